// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QAbstractItemModel;
class QComboBox;

// The editors' side of the project pop-ups. A pop-up is bound to the project list (a model of
// names) and refills itself when the list changes; an editor only selects in it and reads what
// is selected, always through these functions, so the experiment, to-do and reminder editors
// treat a project that is gone the same way.
//
// An item records its project as plain text. A null QString is "no project". An item keeps
// its project even when the list no longer has it: the pop-up then shows the item's own title
// as an extra entry, set apart below a separator, until the user picks a listed one. The same
// extra entry serves any pop-up of fixed titles (the to-do's priority).
namespace ProjectPopUp {

// Fills the pop-up with the list's names and keeps it filled as the list changes. A refill
// keeps the selected title, as an extra entry when the list lost it, so that an open editor
// never quietly files its item under another project.
void bind(QComboBox *popUp, QAbstractItemModel *projects);

// Clearing the fields for a new item: the first project in list order, nothing when the
// list is empty. The extra entry goes.
void selectFirst(QComboBox *popUp);

// Selecting by place in the list (the extra entry goes); -1 selects nothing.
void selectIndex(QComboBox *popUp, int index);

// Showing an item for editing: the entry titled with the item's project (exact,
// case-sensitive). When no entry has that title, the title is added as the extra entry and
// selected. A null title (no project) selects nothing.
void selectTitle(QComboBox *popUp, const QString &title);

// Storing an item: the title of the selected entry, extra or not, or a null QString (no
// project) when nothing is selected.
QString selectedTitle(const QComboBox *popUp);

// Whether the selected entry is the extra one, which is in no list.
bool isExtraSelected(const QComboBox *popUp);

} // namespace ProjectPopUp
