#pragma once

#include <QString>

class QComboBox;

// The editors' side of the project pop-ups. The project list fills the pop-ups; an editor
// only selects in them and reads what is selected, always through these functions, so the
// experiment, to-do and reminder editors treat a project that is gone the same way.
//
// An item records its project as plain text. A null QString is "no project".
namespace ProjectPopUp {

// Clearing the fields for a new item: the first project in list order, nothing when the
// list is empty.
void selectFirst(QComboBox *popUp);

// Showing an item for editing: the item titled with the item's project. When no item has
// that title (the project was deleted or renamed since), nothing is selected, so that an
// update does not quietly file the item under another project.
void selectTitle(QComboBox *popUp, const QString &title);

// Storing an item: the title of the selected item, or a null QString (no project) when
// nothing is selected.
QString selectedTitle(const QComboBox *popUp);

} // namespace ProjectPopUp
