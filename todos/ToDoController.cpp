// SPDX-License-Identifier: GPL-3.0-or-later
#include "todos/ToDoController.h"

#include "common/ItemPage.h"
#include "common/NotificationCenter.h"
#include "common/PageHost.h"
#include "common/Sheets.h"
#include "todos/ToDoEditor.h"
#include "todos/ToDoList.h"
#include "todos/ToDoPriorities.h"
#include "ui_ToDosPage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <iterator>

namespace {

// The comparator of each sort pop-up item and the table column it selects.
struct SortChoice
{
    ToDoList::Order comparator;
    // The header's logical column number, as sectionClicked reports it. Column 1 appears in no
    // entry, so a click there keeps the order in force.
    int column;
};
// An entry's position is also the index of its item in the sort pop-up, so the two must stay in
// the same sequence. Index 1, for example, sorts by project and marks column 2.
const SortChoice kSortChoices[] = {
    {&ToDo::sortToDosOnPriority, 0},
    {&ToDo::sortToDosOnProject, 2},
    {&ToDo::sortToDosOnEntrydate, 3},
};

} // namespace

// The order of the steps matters: setupUi creates the widgets before their pointers are read, and
// m_items and m_editor exist before the notifications that use them are observed. The list is
// borrowed and must outlive the page.
ToDoController::ToDoController(const PageHost &host, ProjectList *projects, ToDoList *list,
                               QObject *parent)
    : QObject(parent), m_mainWindow(host.window), m_list(list),
      m_pageUi(std::make_unique<Ui::ToDosPage>())
{
    m_page = new QWidget;
    m_pageUi->setupUi(m_page);
    m_tableViewSortButton = m_pageUi->tableViewSortButton;
    QTableView *table = m_pageUi->toDoTableView;

    // The page helper reads the list through these closures on demand, so it holds no to-do data
    // of its own that could fall behind the list.
    m_items = new ItemPage(table, m_pageUi->toDoDescriptionField, m_list,
                           {[this] { return m_list->count(); },
                            [this](int row) { return m_list->keyAt(row); },
                            [this](int row, const QString &identifier) -> QVariant {
                                // The row must be below count(), because the record is used
                                // without a null check.
                                const ToDo *record = m_list->at(row);
                                // The entry date in the locale's own short form.
                                if (identifier == QLatin1String("entrydate"))
                                    return record->entrydate().shortDateTimeShown();
                                if (identifier == QLatin1String("priority"))
                                    return ToDoPriorities::shown(record->priority());
                                return record->valueForKey(identifier);
                            },
                            [this](int row) { return m_list->at(row)->description(); }},
                           this);
    m_editor = std::make_unique<ToDoEditor>(m_list, projects, host.drawer, m_mainWindow);
    // The editor reports a key and not a row, since the row of a stored to-do depends on the sort
    // order.
    connect(m_editor.get(), &ToDoEditor::stored, this,
            [this](const CalendarDate &key) { m_items->selectKey(key); });

    if (table) {
        // A header click sorts by that column's order where there is one, and the sort pop-up
        // follows; elsewhere the arrow stays on the order in force.
        connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            // Turns the clicked column into a pop-up index: column 3 is found at i = 2, the entry
            // date order.
            for (int i = 0; i < int(std::size(kSortChoices)); ++i) {
                if (kSortChoices[i].column != column)
                    continue;
                if (m_tableViewSortButton)
                    m_tableViewSortButton->setCurrentIndex(i);
                // Setting the index from code does not emit QComboBox::activated, which only a
                // user's choice does, so the sort has to be started here.
                setTableViewDisplay();
                return;
            }
            // Qt has already moved the arrow to the clicked section by now, so it is put back on
            // the column of the current order.
            const int current = m_tableViewSortButton ? m_tableViewSortButton->currentIndex() : 0;
            if (current >= 0 && current < int(std::size(kSortChoices)))
                showOrderInHeader(kSortChoices[current].column);
        });
        connect(table, &QTableView::doubleClicked, this, &ToDoController::tableViewDoubleClicked);
    }
    if (m_tableViewSortButton)
        connect(m_tableViewSortButton, &QComboBox::activated, this,
                &ToDoController::setTableViewDisplay);
    m_items->reload();

    m_nc = &NotificationCenter::defaultCenter();
    // Maps the shell's command names to member functions. They take no arguments, so whatever a
    // notification carries is dropped.
    const std::pair<const char *, void (ToDoController::*)()> observers[] = {
        {"newItemToDo", &ToDoController::prepareNew},
        {"editItemToDo", &ToDoController::prepareEdit},
        {"deleteItemToDo", &ToDoController::deleteToDo},
        {"finishItemToDo", &ToDoController::finishToDo},
        {"nextItemToDo", &ToDoController::nextToDo},
        {"previousItemToDo", &ToDoController::previousToDo},
    };
    // The member pointer is copied into the closure because the observers array ends with the
    // constructor, while the closure is called long after.
    for (const auto &[name, operation] : observers)
        m_nc->addObserver(this, QLatin1StringView(name),
                          [this, op = operation](const QVariant &) { (this->*op)(); });
}

ToDoController::~ToDoController()
{
    // Observing stops first, so that no command can reach the object once its editor and page are
    // gone.
    if (m_nc)
        m_nc->removeObserver(this);
    m_editor.reset();
    // m_page is a QPointer: if a parent widget has already deleted the page, it is null and this
    // does nothing.
    delete m_page;
}

QWidget *ToDoController::editorView() const
{
    return m_editor->view();
}

bool ToDoController::isEditing() const
{
    return m_editor->isEditing();
}

// Shows which order is in force; the list's comparators do the ordering. The arrow is set to
// ascending every time because the comparators have one direction, so a second click on a column
// does not reverse it.
void ToDoController::showOrderInHeader(int column)
{
    if (QTableView *table = m_items->table()) {
        table->horizontalHeader()->setSortIndicatorShown(true);
        table->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    }
}

void ToDoController::setTableViewDisplay()
{
    // Without a pop-up the first choice, priority, applies. An index of -1 (nothing chosen) or 3
    // and above returns before the selection or the order is touched.
    const int index = m_tableViewSortButton ? m_tableViewSortButton->currentIndex() : 0;
    if (index < 0 || index >= int(std::size(kSortChoices)))
        return;
    // The table selects whole rows; the chosen column is marked in the header, and the row
    // selection goes, as selecting a column would take it.
    m_items->clearSelection();
    // The order has to be set before the reload, which reads the rows again in their new places.
    m_list->setOrder(kSortChoices[index].comparator);
    showOrderInHeader(kSortChoices[index].column);
    m_items->reload();
}

void ToDoController::prepareNew()
{
    m_editor->prepareNew();
}

void ToDoController::prepareEdit()
{
    m_editor->prepareEdit(m_items->selectedKey());
}

void ToDoController::tableViewDoubleClicked()
{
    m_editor->doubleClicked(m_items->selectedKey());
}

void ToDoController::nextToDo()
{
    m_items->selectNext();
}

void ToDoController::previousToDo()
{
    m_items->selectPrevious();
}

void ToDoController::deleteToDo()
{
    m_items->askAboutSelected(m_mainWindow, tr("Warning!"), tr("Delete"), tr("Don't Delete"),
                              QString(),
                              tr("Are you sure you want to delete the selected ToDo item?"),
                              [this](int returnCode, const CalendarDate &key) {
                                  // The answer comes with the key asked about, so the right to-do
                                  // is removed even if rows have moved meanwhile. An answer other
                                  // than Delete leaves it alone.
                                  if (returnCode == Sheets::DefaultReturn)
                                      m_list->remove(key);
                              });
}

void ToDoController::finishToDo()
{
    m_items->askAboutSelected(m_mainWindow, tr("Attention!"), tr("Yes"), tr("Cancel"), tr("No"),
                              tr("Do you want to log the finished ToDo item?"),
                              [this](int returnCode, const CalendarDate &key) {
                                  // Yes finishes the to-do and logs it, No finishes it without
                                  // logging, and Cancel matches neither test, so the to-do stays
                                  // in the list.
                                  if (returnCode == Sheets::DefaultReturn ||
                                      returnCode == Sheets::OtherReturn)
                                      m_list->finish(key, returnCode == Sheets::DefaultReturn);
                              });
}
