// SPDX-License-Identifier: GPL-3.0-or-later
#include "todos/ToDoController.h"

#include "formats/Clock.h"
#include "common/Drawer.h"
#include "common/ItemTableModel.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/PageHost.h"
#include "common/ProjectPopUp.h"
#include "common/Sheets.h"
#include "common/TableNavigation.h"
#include "journal/Journal.h"
#include "projects/ProjectList.h"
#include "ui_ToDoEditor.h"
#include "ui_ToDosPage.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVariantMap>
#include <algorithm>
#include <array>
#include <iterator>

const QString ToDoController::kStoreFileName = QStringLiteral("Current ToDos.corvantimble");

namespace {

// The priority a new to-do starts with: "Normal", the third title.
constexpr int kDefaultPriorityIndex = 2;

// The priorities as stored, in the editor's order: the editor shows them translated, the
// to-do keeps these. Their translations are the editor pop-up's.
const std::array<const char *, 5> kPriorityTitles = {
    QT_TRANSLATE_NOOP("ToDoEditor", "Highest"), QT_TRANSLATE_NOOP("ToDoEditor", "High"),
    QT_TRANSLATE_NOOP("ToDoEditor", "Normal"), QT_TRANSLATE_NOOP("ToDoEditor", "Low"),
    QT_TRANSLATE_NOOP("ToDoEditor", "Lowest")};

// A stored priority as the window shows it: one of the titles in the window's language, any
// other text as it is.
QString shownPriority(const QString &stored)
{
    for (const char *title : kPriorityTitles)
        if (stored == QLatin1StringView(title))
            return QCoreApplication::translate("ToDoEditor", title);
    return stored;
}

QString storedPriority(const QComboBox *popUp)
{
    const int i = popUp->currentIndex();
    if (i >= 0 && i < int(kPriorityTitles.size()) && !ProjectPopUp::isExtraSelected(popUp))
        return QString::fromLatin1(kPriorityTitles[i]);
    return popUp->currentText();
}

void selectPriority(QComboBox *popUp, const QString &stored)
{
    for (int i = 0; i < int(kPriorityTitles.size()) && i < popUp->count(); ++i) {
        if (stored == QLatin1StringView(kPriorityTitles[i])) {
            ProjectPopUp::selectIndex(popUp, i);
            return;
        }
    }
    ProjectPopUp::selectTitle(popUp, stored);
}

// The comparator of each sort pop-up item and the table column it selects.
struct SortChoice
{
    ItemStore<ToDo>::Comparator comparator;
    int column;
};
const SortChoice kSortChoices[] = {
    {&ToDo::sortToDosOnPriority, 0},
    {&ToDo::sortToDosOnProject, 2},
    {&ToDo::sortToDosOnEntrydate, 3},
};

} // namespace

ToDoController::ToDoController(const PageHost &host, ProjectList *projects, Journal *journal,
                               QObject *parent)
    : QObject(parent), m_mainWindow(host.window), m_itemDrawer(host.drawer),
      m_pageUi(std::make_unique<Ui::ToDosPage>()), m_editorUi(std::make_unique<Ui::ToDoEditor>()),
      m_journal(journal), m_store(kStoreFileName),
      m_session({tr("New ToDo item:"), tr("Add"), tr("Edit ToDo item:"), tr("Update")})
{
    m_store.load(&ToDo::sortToDosOnPriority);
    // Changed on disk by another program: shown as it is there now, in the chosen order.
    m_store.watch(&ToDo::sortToDosOnPriority, [this] {
        setTableViewDisplay();
        reloadTable();
    });

    m_page = new QWidget;
    m_pageUi->setupUi(m_page);
    m_toDoTableView = m_pageUi->toDoTableView;
    m_tableViewSortButton = m_pageUi->tableViewSortButton;
    m_descriptionField = m_pageUi->toDoDescriptionField;

    m_drawerToDo = new QWidget;
    m_editorUi->setupUi(m_drawerToDo);
    m_drawerTitle = m_editorUi->drawerToDoTitle;
    m_toDoName = m_editorUi->toDoName;
    m_toDoDescription = m_editorUi->toDoDescription;
    m_toDoPriority = m_editorUi->toDoPriority;
    m_toDoProject = m_editorUi->toDoProject;
    m_toDoStartButton = m_editorUi->toDoStartButton;
    m_toDoCancelButton = m_editorUi->toDoCancelButton;
    ProjectPopUp::bind(m_toDoProject, projects);

    m_session.drawer = m_itemDrawer;
    m_session.editorView = m_drawerToDo;
    m_session.title = m_drawerTitle;
    m_session.startButton = m_toDoStartButton;
    m_session.nameField = m_toDoName;
    m_session.clearFields = [this] { clearFields(); };
    m_session.forgetItem = [this] { m_objectBeingEdited = nullptr; };

    if (m_toDoTableView) {
        m_model = ItemTableModel::attach(m_toDoTableView);
        m_model->setDataSource([this] { return m_store.count(); },
                               [this](int row, const QString &identifier) -> QVariant {
                                   const ToDo *record = m_store.recordAt(row);
                                   if (!record)
                                       return {};
                                   // The entry date in the locale's own short form.
                                   if (identifier == QLatin1String("entrydate"))
                                       return record->entrydate().shortDateTimeShown();
                                   if (identifier == QLatin1String("priority"))
                                       return shownPriority(record->priority());
                                   return record->valueForKey(identifier);
                               });
        connect(m_toDoTableView, &QTableView::clicked, this, &ToDoController::tableViewClick);
        // A header click sorts by that column's order where there is one, and the sort pop-up
        // follows; elsewhere the arrow stays on the order in force.
        connect(m_toDoTableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int column) {
                    for (int i = 0; i < int(std::size(kSortChoices)); ++i) {
                        if (kSortChoices[i].column != column)
                            continue;
                        if (m_tableViewSortButton)
                            m_tableViewSortButton->setCurrentIndex(i);
                        setTableViewDisplay();
                        return;
                    }
                    const int current =
                        m_tableViewSortButton ? m_tableViewSortButton->currentIndex() : 0;
                    if (current >= 0 && current < int(std::size(kSortChoices)))
                        m_toDoTableView->horizontalHeader()->setSortIndicator(
                            kSortChoices[current].column, Qt::AscendingOrder);
                });
        connect(m_toDoTableView, &QTableView::doubleClicked, this,
                &ToDoController::tableViewDoubleClicked);
    }
    if (m_tableViewSortButton)
        connect(m_tableViewSortButton, &QComboBox::activated, this,
                &ToDoController::setTableViewDisplay);
    connect(m_toDoStartButton, &QPushButton::clicked, this, &ToDoController::newToDo);
    connect(m_toDoCancelButton, &QPushButton::clicked, this, &ToDoController::cancelNew);
    // Only the user's typing counts, as with a text field's delegate.
    connect(m_toDoName, &QLineEdit::textEdited, this, &ToDoController::checkStartButton);

    m_objectBeingEdited = nullptr;
    tableViewClick();

    m_nc = &NotificationCenter::defaultCenter();
    const std::pair<const char *, void (ToDoController::*)()> observers[] = {
        {"newItemToDo", &ToDoController::prepareNew},
        {"editItemToDo", &ToDoController::prepareEdit},
        {"deleteItemToDo", &ToDoController::deleteToDo},
        {"finishItemToDo", &ToDoController::finishToDo},
        {"nextItemToDo", &ToDoController::nextToDo},
        {"previousItemToDo", &ToDoController::previousToDo},
    };
    for (const auto &[name, operation] : observers)
        m_nc->addObserver(this, QLatin1StringView(name),
                          [this, op = operation](const QVariant &) { (this->*op)(); });
    m_nc->addObserver(this, Notifications::kWillTerminate,
                      [this](const QVariant &) { updateDockMenu(); });

    updateDockMenu();
}

ToDoController::~ToDoController()
{
    if (m_nc)
        m_nc->removeObserver(this);
    delete m_page;
    delete m_drawerToDo;
}

void ToDoController::storeToDos()
{
    m_store.store();
}

void ToDoController::reloadTable()
{
    if (m_model)
        m_model->reloadData();
}

void ToDoController::setTableViewDisplay()
{
    const int index = m_tableViewSortButton ? m_tableViewSortButton->currentIndex() : 0;
    if (index >= 0 && index < int(std::size(kSortChoices))) {
        const SortChoice &choice = kSortChoices[index];
        m_store.sortKeys(choice.comparator);
        if (m_toDoTableView) {
            // The table selects whole rows; the chosen column is marked in the header, and
            // the row selection goes, as selecting a column would take it.
            if (QItemSelectionModel *selection = m_toDoTableView->selectionModel()) {
                selection->clearSelection();
                selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
            }
            m_toDoTableView->horizontalHeader()->setSortIndicatorShown(true);
            m_toDoTableView->horizontalHeader()->setSortIndicator(choice.column,
                                                                  Qt::AscendingOrder);
        }
    }
    tableViewClick();
    reloadTable();
}

// --- The editor ---

void ToDoController::prepareNew()
{
    m_session.prepareNew();
}

void ToDoController::prepareEdit()
{
    ToDo *record = selectedToDo();
    m_session.prepareEdit(record != nullptr, [this, record] {
        m_objectBeingEdited = record;
        populateFields(*record);
    });
}

void ToDoController::tableViewDoubleClicked()
{
    m_session.doubleClicked([this] { prepareEdit(); });
}

void ToDoController::cancelNew()
{
    m_session.cancel();
}

void ToDoController::clearFields()
{
    m_toDoName->clear();
    m_toDoDescription->clear();
    ProjectPopUp::selectIndex(m_toDoPriority,
                              std::min(kDefaultPriorityIndex, m_toDoPriority->count() - 1));
    ProjectPopUp::selectFirst(m_toDoProject);
    if (m_toDoName) {
        m_toDoName->setFocus();
        m_toDoName->selectAll();
    }
    checkStartButton();
}

void ToDoController::populateFields(const ToDo &record)
{
    m_toDoName->setText(record.name());
    m_toDoDescription->setText(record.description());
    // A title this editor does not offer (stored by another version) is kept, set apart.
    selectPriority(m_toDoPriority, record.priority());
    ProjectPopUp::selectTitle(m_toDoProject, record.project());
    if (m_toDoName) {
        m_toDoName->setFocus();
        m_toDoName->selectAll();
    }
}

void ToDoController::checkStartButton()
{
    m_toDoStartButton->setEnabled(m_toDoName && !m_toDoName->text().isEmpty());
}

// --- Add and update ---

void ToDoController::newToDo()
{
    const CalendarDate now = Clock::nowDate();
    if (m_session.isEditing()) {
        if (!m_objectBeingEdited || m_store.rowOf(m_objectBeingEdited) < 0) {
            // The to-do was deleted or finished while the editor was open on it: it stays
            // gone, and the user is told that the changes went nowhere.
            cancelNew();
            QApplication::beep();
            Sheets::instance().beginAlert(
                m_mainWindow, tr("Warning!"), tr("OK"), QString(), QString(),
                tr("The ToDo item was deleted or finished while it was being "
                   "edited. Your changes were not stored."),
                [](int) {});
            return;
        }
        extractUpdatedFields();
    } else {
        const CalendarDate key = m_store.freshKey(now);
        ToDo *record = m_store.insert(key, std::make_unique<ToDo>());
        extractFields(*record, key);
        setTableViewDisplay();
        selectRowWithKey(key);
    }
    cancelNew();
    updateDockMenu();
    tableViewClick();
    reloadTable();
}

void ToDoController::extractFields(ToDo &record, const CalendarDate &entryDate)
{
    record.setName(m_toDoName->text());
    record.setDescription(m_toDoDescription->text());
    record.setPriority(storedPriority(m_toDoPriority));
    record.setPriorityIndex(m_toDoPriority->currentIndex());
    record.setProject(ProjectPopUp::selectedTitle(m_toDoProject));
    record.setEntrydate(entryDate);
    storeToDos();
}

void ToDoController::extractUpdatedFields()
{
    ToDo &record = *m_objectBeingEdited;
    record.setName(m_toDoName->text());
    record.setDescription(m_toDoDescription->text());
    // The to-do's own priority, when it is not one of the editor's titles, stays as it is.
    if (!ProjectPopUp::isExtraSelected(m_toDoPriority)) {
        record.setPriority(storedPriority(m_toDoPriority));
        record.setPriorityIndex(m_toDoPriority->currentIndex());
    }
    record.setProject(ProjectPopUp::selectedTitle(m_toDoProject));
    setTableViewDisplay();
    selectRowWithKey(record.entrydate());
    storeToDos();
}

void ToDoController::selectRowWithKey(const CalendarDate &key)
{
    if (!m_toDoTableView)
        return;
    reloadTable();
    ItemTableModel::selectRow(m_toDoTableView, m_store.rowOfKey(key));
}

// --- Selection ---

void ToDoController::tableViewClick()
{
    if (!m_descriptionField)
        return;
    const ToDo *record = selectedToDo();
    m_descriptionField->setText(record ? record->description() : QStringLiteral("-"));
}

void ToDoController::nextToDo()
{
    TableNavigation::selectNext(m_toDoTableView);
}

void ToDoController::previousToDo()
{
    TableNavigation::selectPrevious(m_toDoTableView);
}

// --- Delete and finish ---

int ToDoController::liveRow(const ToDo *record, const CalendarDate &key) const
{
    const int row = m_store.rowOf(record);
    return row >= 0 && m_store.keyAt(row).compare(key) == 0 ? row : -1;
}

ToDo *ToDoController::selectedToDo() const
{
    return m_toDoTableView ? m_store.recordAt(ItemTableModel::selectedRow(m_toDoTableView))
                           : nullptr;
}

void ToDoController::askAboutSelected(const QString &title, const QString &defaultButton,
                                      const QString &alternateButton, const QString &otherButton,
                                      const QString &message, SheetDidEnd didEnd)
{
    const ToDo *record = selectedToDo();
    if (!record)
        return;
    // The answer finds the to-do by record and key: it may have left the store meanwhile.
    const CalendarDate key = m_store.keyAt(m_store.rowOf(record));
    QApplication::beep();
    Sheets::instance().beginAlert(
        m_mainWindow, title, defaultButton, alternateButton, otherButton, message,
        [this, record, key, didEnd](int returnCode) { (this->*didEnd)(returnCode, record, key); });
}

void ToDoController::deleteToDo()
{
    askAboutSelected(tr("Warning!"), tr("Delete"), tr("Don't Delete"), QString(),
                     tr("Are you sure you want to delete the selected ToDo item?"),
                     &ToDoController::deleteSheetDidEnd);
}

void ToDoController::deleteSheetDidEnd(int returnCode, const ToDo *record, const CalendarDate &key)
{
    if (returnCode == Sheets::DefaultReturn && liveRow(record, key) >= 0)
        removeRecord(record);
}

void ToDoController::finishToDo()
{
    askAboutSelected(tr("Attention!"), tr("Yes"), tr("Cancel"), tr("No"),
                     tr("Do you want to log the finished ToDo item?"),
                     &ToDoController::finishSheetDidEnd);
}

void ToDoController::finishSheetDidEnd(int returnCode, const ToDo *record, const CalendarDate &key)
{
    if (liveRow(record, key) < 0)
        return;
    // Calendar: a finished to-do is done, not deleted (kept there as completed).
    if (m_nc && (returnCode == Sheets::DefaultReturn || returnCode == Sheets::OtherReturn))
        m_nc->post(QStringLiteral("toDoFinished"),
                   QVariantMap{{QStringLiteral("key"), key.timeIntervalSinceReferenceDate()},
                               {QStringLiteral("name"), record->name()},
                               {QStringLiteral("description"), record->description()},
                               {QStringLiteral("project"), record->project()},
                               {QStringLiteral("priorityIndex"), record->priorityIndex()}});
    // End of calendar lines.
    if (returnCode == Sheets::DefaultReturn) {
        registerInLabjournal(*record);
        removeRecord(record);
    } else if (returnCode == Sheets::OtherReturn) {
        removeRecord(record);
    }
}

void ToDoController::removeRecord(const ToDo *record)
{
    if (record == m_objectBeingEdited)
        m_objectBeingEdited = nullptr;
    std::unique_ptr<ToDo> removed = m_store.removeAt(m_store.rowOf(record));
    reloadTable();
    tableViewClick();
    updateDockMenu();
    storeToDos();
}

void ToDoController::registerInLabjournal(const ToDo &record)
{
    if (!m_journal)
        return;
    m_journal->append(record.journalEntry(Clock::nowDate()));
    if (m_nc)
        m_nc->post(Notifications::kSaveLabjournal);
}

// --- Dock items ---

void ToDoController::updateDockMenu()
{
    const ToDo *first = m_store.recordAt(0);
    const ToDo *second = m_store.recordAt(1);
    QVariantMap items;
    items.insert(Notifications::kDockFirstToDo, first ? first->name() : QStringLiteral("-"));
    items.insert(Notifications::kDockSecondToDo, second ? second->name() : QStringLiteral("-"));
    NotificationCenter::defaultCenter().post(Notifications::kDockItemsToDos, items);
}

// --- Scripting -----------------------------------------------------------------------------

void ToDoController::addToDo(const QString &name, const QString &description,
                             const QString &project, int priorityIndex, const QString &priority)
{
    const ToDo *selected = selectedToDo();
    const CalendarDate key = m_store.freshKey(Clock::nowDate());
    ToDo *record = m_store.insert(key, std::make_unique<ToDo>());
    record->setName(name);
    record->setDescription(description);
    record->setProject(project);
    record->setPriority(priority);
    record->setPriorityIndex(priorityIndex);
    record->setEntrydate(key);
    storeToDos();
    setTableViewDisplay();
    reloadTable();
    if (selected)
        selectRowWithKey(selected->entrydate());
    updateDockMenu();
}
