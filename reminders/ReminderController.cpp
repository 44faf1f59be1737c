// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ReminderController.h"

#include "common/ItemPage.h"
#include "common/NotificationCenter.h"
#include "common/PageHost.h"
#include "common/Sheets.h"
#include "reminders/ReminderDateFields.h"
#include "reminders/ReminderDueSheet.h"
#include "reminders/ReminderEditor.h"
#include "reminders/ReminderList.h"
#include "reminders/ReminderRepeats.h"
#include "ui_RemindersPage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace {

// The table's cells: the time texts with the window's day and month names, the repeat
// translated; the rest as the record gives it.
QVariant shownValue(const Reminder &r, const QString &identifier)
{
    // The time texts are built here from the date, not taken from valueForKey(), so that they show
    // the session's zone even when the record keeps another one. A null date fails the test and
    // falls through to valueForKey().
    if (identifier == QLatin1String("duetime") && !r.duedate().isNull())
        return ReminderDateFields::inUserZone(r.duedate()).formatShown(Reminder::kDuetimeFormat);
    if (identifier == QLatin1String("entrytime") && !r.entrydate().isNull())
        return ReminderDateFields::inUserZone(r.entrydate())
            .formatShown(Reminder::kEntrytimeFormat);
    if (identifier == QLatin1String("repeats"))
        return ReminderRepeats::shown(r.repeats());
    return r.valueForKey(identifier);
}

// The orders of the sort pop-up, each the order of the column at its index.
const ReminderList::Order kOrders[] = {&Reminder::sortRemindersOnDuedate,
                                       &Reminder::sortRemindersOnEntrydate,
                                       &Reminder::sortRemindersOnProject};

} // namespace

// The order matters: the page's widgets come first, then the ItemPage over the table, then the
// editor and the due sheet. The shell's notifications are observed last, so that no command
// arrives before the objects it uses exist.
ReminderController::ReminderController(const PageHost &host, ProjectList *projects,
                                       ReminderList *list, QObject *parent)
    : QObject(parent), m_mainWindow(host.window), m_list(list),
      m_pageUi(std::make_unique<Ui::RemindersPage>())
{
    m_page = new QWidget;
    m_pageUi->setupUi(m_page);
    m_tableViewSortButton = m_pageUi->reminderSortButton;
    QTableView *table = m_pageUi->reminderTableView;

    // The ItemPage knows the list only through these callbacks by row. The last two dereference
    // at(row) without a test, so they may be asked only for rows below count().
    m_items = new ItemPage(table, m_pageUi->reminderDescriptionField, m_list,
                           {[this] { return m_list->count(); },
                            [this](int row) { return m_list->keyAt(row); },
                            [this](int row, const QString &identifier) {
                                return shownValue(*m_list->at(row), identifier);
                            },
                            [this](int row) { return m_list->at(row)->description(); }},
                           this);
    m_editor = std::make_unique<ReminderEditor>(m_list, projects, host.drawer, m_mainWindow);
    // The stored reminder is selected by key, not by row, because its place in the table depends
    // on the sort order.
    connect(m_editor.get(), &ReminderEditor::stored, this,
            [this](const CalendarDate &key) { m_items->selectKey(key); });
    m_dueSheet = std::make_unique<ReminderDueSheet>(m_list, m_mainWindow);

    if (table) {
        table->horizontalHeader()->setSortIndicatorShown(true);
        // This places only the arrow, on the due date column that matches kOrders[0]; the list's
        // own order is not set until setTableViewDisplay() runs.
        table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        connect(table, &QTableView::doubleClicked, this,
                &ReminderController::tableViewDoubleClicked);
        // The first three columns (due, entered, project) are the three orders of the sort
        // pop-up: a header click sorts by it and the pop-up follows; elsewhere the arrow stays.
        connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, table](int column) {
                    // A column sorts only if the pop-up has an entry for it and it is one of the
                    // first three: with three entries, column 2 sorts and column 3 goes on to the
                    // reset below. Without a pop-up no column sorts.
                    const int orders = m_tableViewSortButton ? m_tableViewSortButton->count() : 0;
                    if (column >= 0 && column < std::min(orders, 3)) {
                        m_tableViewSortButton->setCurrentIndex(column);
                        // setCurrentIndex() does not emit activated, which Qt keeps for the user's
                        // own choice, so the order has to be applied by hand.
                        setTableViewDisplay();
                        return;
                    }
                    // The header has already moved its arrow to the clicked column by itself; this
                    // puts it back on the order in force.
                    table->horizontalHeader()->setSortIndicator(
                        m_tableViewSortButton ? m_tableViewSortButton->currentIndex() : 0,
                        Qt::AscendingOrder);
                });
    }
    if (m_tableViewSortButton)
        connect(m_tableViewSortButton, &QComboBox::activated, this,
                &ReminderController::setTableViewDisplay);
    m_items->reload();

    m_nc = &NotificationCenter::defaultCenter();
    const std::pair<const char *, void (ReminderController::*)()> observed[] = {
        {"newItemReminder", &ReminderController::prepareNew},
        {"editItemReminder", &ReminderController::prepareEdit},
        {"deleteItemReminder", &ReminderController::deleteReminder},
        {"finishItemReminder", &ReminderController::finishReminder},
        {"nextItemReminder", &ReminderController::nextReminder},
        {"previousItemReminder", &ReminderController::previousReminder},
    };
    // Each command drops the notification's payload, so one that needs a reminder takes it from
    // the page's selection. `this` is the observer under which the destructor removes them again.
    for (const auto &[name, method] : observed)
        m_nc->addObserver(this, QLatin1StringView(name),
                          [this, method](const QVariant &) { (this->*method)(); });
}

// The observers go first, so that no command reaches a controller half taken down. The due sheet
// and the editor are reset by hand because, as members, they would otherwise outlive the page
// deleted below.
ReminderController::~ReminderController()
{
    if (m_nc)
        m_nc->removeObserver(this);
    m_dueSheet.reset();
    m_editor.reset();
    // The page may already be gone with the window it was put in; the QPointer is then null and
    // the delete does nothing.
    delete m_page;
}

QWidget *ReminderController::editorView() const
{
    return m_editor->view();
}

QDialog *ReminderController::duePanel() const
{
    return m_dueSheet->panel();
}

int ReminderController::count() const
{
    return m_list->count();
}

// The row is a place in the current order and may name another reminder after a new sort, so keep
// the key to follow one.
const Reminder *ReminderController::reminderAt(int row) const
{
    return m_list->at(row);
}

bool ReminderController::isEditing() const
{
    return m_editor->isEditing();
}

LoopTimer *ReminderController::ticker() const
{
    return m_list->ticker();
}

LoopTimer *ReminderController::sheetTimer() const
{
    return m_dueSheet->sheetTimer();
}

// Both the pop-up and a header click end here, with the pop-up's index as the one source of the
// order. Without a pop-up the index is 0, the due date.
void ReminderController::setTableViewDisplay()
{
    const int index = m_tableViewSortButton ? m_tableViewSortButton->currentIndex() : 0;
    // The index is -1 when the pop-up has no current entry; then, as for an entry beyond the three
    // orders, list and arrow stay as they are.
    if (index < 0 || index >= int(std::size(kOrders)))
        return;
    // The column of the order is marked in the header; the selection stays on its reminder.
    m_list->setOrder(kOrders[index]);
    // Ascending is set each time because a second click on the same header turns the arrow round,
    // while kOrders holds no reversed order.
    if (QTableView *table = m_items->table())
        table->horizontalHeader()->setSortIndicator(index, Qt::AscendingOrder);
}

// The clicked index is dropped: the editor gets the key of the selected reminder.
void ReminderController::tableViewDoubleClicked()
{
    m_editor->doubleClicked(m_items->selectedKey());
}

void ReminderController::nextReminder()
{
    m_items->selectNext();
}

void ReminderController::previousReminder()
{
    m_items->selectPrevious();
}

void ReminderController::prepareNew()
{
    m_editor->prepareNew();
}

void ReminderController::prepareEdit()
{
    m_editor->prepareEdit(m_items->selectedKey());
}

void ReminderController::deleteReminder()
{
    // The answer comes with the key of the reminder asked about, so the removal does not depend on
    // a row that may have moved meanwhile. Any code but DefaultReturn leaves the list alone.
    m_items->askAboutSelected(m_mainWindow, tr("Warning!"), tr("Delete"), tr("Don't Delete"),
                              QString(),
                              tr("Are you sure you want to delete the selected reminder?"),
                              [this](int returnCode, const CalendarDate &key) {
                                  if (returnCode == Sheets::DefaultReturn)
                                      m_list->remove(key);
                              });
}

void ReminderController::finishReminder()
{
    // The answer takes the same path as the due sheet's own: DefaultReturn finishes the reminder
    // with a log entry, AlternateReturn only dismisses it, and other codes finish it without
    // logging, except StoppedReturn, which follows the sheet's log box.
    m_items->askAboutSelected(m_mainWindow, tr("Attention!"), tr("Yes"), tr("Cancel"), tr("No"),
                              tr("Do you want to log the due reminder item?"),
                              [this](int returnCode, const CalendarDate &key) {
                                  m_dueSheet->finishSheetDidEnd(returnCode, key);
                              });
}
