// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ProjectPopUp.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QSignalBlocker>

namespace ProjectPopUp {

namespace {

// Marks the extra entry (and the separator above it) among the pop-up's entries.
constexpr int kExtraRole = Qt::UserRole + 0x50;
// Set once watch() has connected its handlers, so that bind() and repeated addExtra() calls do not
// connect them twice.
const char *const kWatchedProperty = "projectPopUpWatched";
// The title selected last by the editor or the user (a refill's own selection does not
// count); invalid while none is.
const char *const kChosenProperty = "projectPopUpChosen";

bool isExtra(const QComboBox *popUp, int index)
{
    return index >= 0 && popUp->itemData(index, kExtraRole).toBool();
}

void removeExtra(QComboBox *popUp)
{
    // Backwards, so that a removal does not shift the entries still to be checked.
    for (int i = popUp->count() - 1; i >= 0; --i) {
        if (isExtra(popUp, i))
            popUp->removeItem(i);
    }
}

// Notes the selection as the one to keep across refills; no selection is kept as such (a
// null title), so that a refill never picks a project for an item that has none.
void noteChoice(QComboBox *popUp)
{
    popUp->setProperty(kChosenProperty, QVariant(selectedTitle(popUp)));
}

void watch(QComboBox *popUp)
{
    if (popUp->property(kWatchedProperty).toBool())
        return;
    popUp->setProperty(kWatchedProperty, true);
    QObject::connect(popUp, &QComboBox::currentIndexChanged, popUp, [popUp] { noteChoice(popUp); });
    // Picking a listed entry drops the extra one.
    QObject::connect(popUp, &QComboBox::activated, popUp, [popUp](int index) {
        if (!isExtra(popUp, index)) {
            // The listed entries come before the extra one and its separator, so index still names
            // the picked entry after the removal.
            const QSignalBlocker blocker(popUp);
            removeExtra(popUp);
            popUp->setCurrentIndex(index);
        }
    });
}

void addExtra(QComboBox *popUp, const QString &title)
{
    removeExtra(popUp);
    // With three listed entries the separator goes to 3 and the title to 4; both carry the mark,
    // so removeExtra() takes them out together.
    const int separator = popUp->count();
    popUp->insertSeparator(separator);
    popUp->setItemData(separator, true, kExtraRole);
    popUp->addItem(title);
    const int extra = popUp->count() - 1;
    popUp->setItemData(extra, true, kExtraRole);
    popUp->setItemData(
        extra, QCoreApplication::translate("ProjectPopUp", "Not in the list; kept from the item"),
        Qt::ToolTipRole);
    QFont italic = popUp->font();
    italic.setItalic(true);
    popUp->setItemData(extra, italic, Qt::FontRole);
    // A pop-up of fixed titles may not have gone through bind(), so the handlers are connected
    // here too.
    watch(popUp);
}

void refill(QComboBox *popUp, const QAbstractItemModel *projects)
{
    const QVariant chosen = popUp->property(kChosenProperty);
    const QSignalBlocker blocker(popUp);
    popUp->clear();
    for (int row = 0; row < projects->rowCount(); ++row)
        popUp->addItem(projects->index(row, 0).data().toString());
    if (chosen.isValid())
        selectTitle(popUp, chosen.toString());
    else
        popUp->setCurrentIndex(-1);
}

} // namespace

void bind(QComboBox *popUp, QAbstractItemModel *projects)
{
    if (!popUp || !projects)
        return;
    watch(popUp);
    refill(popUp, projects);
    auto again = [popUp, projects] { refill(popUp, projects); };
    QObject::connect(projects, &QAbstractItemModel::modelReset, popUp, again);
    QObject::connect(projects, &QAbstractItemModel::rowsInserted, popUp, again);
    QObject::connect(projects, &QAbstractItemModel::rowsRemoved, popUp, again);
    // A renamed project counts as a lost one: with "A" chosen and renamed to "B", refill() finds
    // no "A" and selectTitle() brings it back as the extra entry.
    QObject::connect(projects, &QAbstractItemModel::dataChanged, popUp, again);
    QObject::connect(projects, &QAbstractItemModel::layoutChanged, popUp, again);
}

void selectFirst(QComboBox *popUp)
{
    selectIndex(popUp, 0);
}

void selectIndex(QComboBox *popUp, int index)
{
    if (!popUp)
        return;
    // Goes first, so that the range check counts listed entries only: with three listed and an
    // extra one, count() drops from 5 to 3 and index 4 selects nothing.
    removeExtra(popUp);
    popUp->setCurrentIndex(index >= 0 && index < popUp->count() ? index : -1);
    // Noted explicitly, as setCurrentIndex() emits nothing when the entry is already the current
    // one, such as the first one after bind().
    noteChoice(popUp);
}

void selectTitle(QComboBox *popUp, const QString &title)
{
    if (!popUp)
        return;
    if (title.isNull()) {
        removeExtra(popUp);
        popUp->setCurrentIndex(-1);
        noteChoice(popUp);
        return;
    }
    // Exact and case-sensitive: a project that differs only in case is another project.
    for (int i = 0; i < popUp->count(); ++i) {
        // The extra entry is passed over, so a title that is in the list again is selected there
        // and the extra one goes.
        if (!isExtra(popUp, i) && popUp->itemText(i) == title) {
            removeExtra(popUp);
            popUp->setCurrentIndex(i);
            noteChoice(popUp);
            return;
        }
    }
    addExtra(popUp, title);
    popUp->setCurrentIndex(popUp->count() - 1);
    noteChoice(popUp);
}

QString selectedTitle(const QComboBox *popUp)
{
    if (!popUp || popUp->currentIndex() < 0)
        return QString();
    QString title = popUp->itemText(popUp->currentIndex());
    // An empty project name is a name: keep it apart from "no project".
    if (title.isNull())
        title = QStringLiteral("");
    return title;
}

bool isExtraSelected(const QComboBox *popUp)
{
    // With nothing selected the index is -1, for which isExtra() returns false.
    return popUp && isExtra(popUp, popUp->currentIndex());
}

} // namespace ProjectPopUp
