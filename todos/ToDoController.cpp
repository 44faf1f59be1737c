#include "todos/ToDoController.h"

#include "common/Clock.h"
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
#include <iterator>

const QString ToDoController::kStoreFileName = QStringLiteral("Current ToDos.corvantimble");

namespace {

const QString kEntryDateColumnFormat = QStringLiteral("%d %b %Y %H:%M");
// The priority a new to-do starts with: "Normal", the third title.
constexpr int kDefaultPriorityIndex = 2;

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
    : QObject(parent), mainWindow(host.window), itemDrawer(host.drawer),
      m_pageUi(std::make_unique<Ui::ToDosPage>()), m_editorUi(std::make_unique<Ui::ToDoEditor>()),
      m_journal(journal), m_store(kStoreFileName),
      m_session({QStringLiteral("New ToDo item:"), QStringLiteral("Add"),
                 QStringLiteral("Edit ToDo item:"), QStringLiteral("Update")})
{
    m_store.load(&ToDo::sortToDosOnPriority);

    m_page = new QWidget;
    m_pageUi->setupUi(m_page);
    toDoTableView = m_pageUi->toDoTableView;
    tableViewSortButton = m_pageUi->tableViewSortButton;
    descriptionField = m_pageUi->toDoDescriptionField;

    drawerToDo = new QWidget;
    m_editorUi->setupUi(drawerToDo);
    drawerTitle = m_editorUi->drawerToDoTitle;
    toDoName = m_editorUi->toDoName;
    toDoDescription = m_editorUi->toDoDescription;
    toDoPriority = m_editorUi->toDoPriority;
    toDoProject = m_editorUi->toDoProject;
    toDoStartButton = m_editorUi->toDoStartButton;
    toDoCancelButton = m_editorUi->toDoCancelButton;
    ProjectPopUp::bind(toDoProject, projects);

    m_session.drawer = itemDrawer;
    m_session.editorView = drawerToDo;
    m_session.title = drawerTitle;
    m_session.startButton = toDoStartButton;
    m_session.nameField = toDoName;
    m_session.clearFields = [this] { clearFields(); };
    m_session.forgetItem = [this] { m_objectBeingEdited = nullptr; };

    if (toDoTableView) {
        m_model = ItemTableModel::attach(toDoTableView);
        m_model->setDataSource([this] { return m_store.count(); },
                               [this](int row, const QString &identifier) -> QVariant {
                                   const ToDo *record = m_store.recordAt(row);
                                   if (!record)
                                       return {};
                                   if (identifier == QLatin1String("entrydate"))
                                       return record->entrydate().format(kEntryDateColumnFormat);
                                   return record->valueForKey(identifier);
                               });
        connect(toDoTableView, &QTableView::clicked, this, &ToDoController::tableViewClick);
        connect(toDoTableView, &QTableView::doubleClicked, this,
                &ToDoController::tableViewDoubleClicked);
    }
    if (tableViewSortButton)
        connect(tableViewSortButton, &QComboBox::activated, this,
                &ToDoController::setTableViewDisplay);
    if (toDoStartButton)
        connect(toDoStartButton, &QPushButton::clicked, this, &ToDoController::newToDo);
    if (toDoCancelButton)
        connect(toDoCancelButton, &QPushButton::clicked, this, &ToDoController::cancelNew);
    // Only the user's typing counts, as with a text field's delegate.
    if (toDoName)
        connect(toDoName, &QLineEdit::textEdited, this, &ToDoController::checkStartButton);

    m_objectBeingEdited = nullptr;
    tableViewClick();

    nc = &NotificationCenter::defaultCenter();
    const std::pair<const char *, void (ToDoController::*)()> observers[] = {
        {"newItemToDo", &ToDoController::prepareNew},
        {"editItemToDo", &ToDoController::prepareEdit},
        {"deleteItemToDo", &ToDoController::deleteToDo},
        {"finishItemToDo", &ToDoController::finishToDo},
        {"nextItemToDo", &ToDoController::nextToDo},
        {"previousItemToDo", &ToDoController::previousToDo},
    };
    for (const auto &[name, operation] : observers)
        nc->addObserver(this, QLatin1StringView(name),
                        [this, op = operation](const QVariant &) { (this->*op)(); });
    nc->addObserver(this, Notifications::kWillTerminate,
                    [this](const QVariant &) { updateDockMenu(); });

    updateDockMenu();
}

ToDoController::~ToDoController()
{
    if (nc)
        nc->removeObserver(this);
    delete m_page;
    delete drawerToDo;
}

ItemStore<ToDo> ToDoController::readStore()
{
    ItemStore<ToDo> store(kStoreFileName);
    store.load(&ToDo::sortToDosOnPriority);
    return store;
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
    const int index = tableViewSortButton ? tableViewSortButton->currentIndex() : 0;
    if (index >= 0 && index < int(std::size(kSortChoices))) {
        const SortChoice &choice = kSortChoices[index];
        m_store.sortKeys(choice.comparator);
        if (toDoTableView) {
            // The table selects whole rows; the chosen column is marked in the header, and
            // the row selection goes, as selecting a column would take it.
            if (QItemSelectionModel *selection = toDoTableView->selectionModel()) {
                selection->clearSelection();
                selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
            }
            toDoTableView->horizontalHeader()->setSortIndicatorShown(true);
            toDoTableView->horizontalHeader()->setSortIndicator(choice.column, Qt::AscendingOrder);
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
    if (toDoName)
        toDoName->clear();
    if (toDoDescription)
        toDoDescription->clear();
    ProjectPopUp::selectIndex(toDoPriority,
                              std::min(kDefaultPriorityIndex, toDoPriority->count() - 1));
    ProjectPopUp::selectFirst(toDoProject);
    if (toDoName) {
        toDoName->setFocus();
        toDoName->selectAll();
    }
    checkStartButton();
}

void ToDoController::populateFields(const ToDo &record)
{
    if (toDoName)
        toDoName->setText(record.name());
    if (toDoDescription)
        toDoDescription->setText(record.description());
    // A title this editor does not offer (stored by another version) is kept, set apart.
    ProjectPopUp::selectTitle(toDoPriority, record.priority());
    ProjectPopUp::selectTitle(toDoProject, record.project());
    if (toDoName) {
        toDoName->setFocus();
        toDoName->selectAll();
    }
}

void ToDoController::checkStartButton()
{
    if (toDoStartButton)
        toDoStartButton->setEnabled(toDoName && !toDoName->text().isEmpty());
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
                mainWindow, QStringLiteral("Warning!"), QStringLiteral("OK"), QString(), QString(),
                QStringLiteral("The ToDo item was deleted or finished while it was being "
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
    record.setName(toDoName->text());
    record.setDescription(toDoDescription->text());
    record.setPriority(toDoPriority->currentText());
    record.setPriorityIndex(toDoPriority->currentIndex());
    record.setProject(ProjectPopUp::selectedTitle(toDoProject));
    record.setEntrydate(entryDate);
    storeToDos();
}

void ToDoController::extractUpdatedFields()
{
    ToDo &record = *m_objectBeingEdited;
    record.setName(toDoName->text());
    record.setDescription(toDoDescription->text());
    // The to-do's own priority, when it is not one of the editor's titles, stays as it is.
    if (!ProjectPopUp::isExtraSelected(toDoPriority)) {
        record.setPriority(toDoPriority->currentText());
        record.setPriorityIndex(toDoPriority->currentIndex());
    }
    record.setProject(ProjectPopUp::selectedTitle(toDoProject));
    setTableViewDisplay();
    selectRowWithKey(record.entrydate());
    storeToDos();
}

void ToDoController::selectRowWithKey(const CalendarDate &key)
{
    if (!toDoTableView)
        return;
    reloadTable();
    ItemTableModel::selectRow(toDoTableView, m_store.rowOfKey(key));
}

// --- Selection ---

void ToDoController::tableViewClick()
{
    if (!descriptionField)
        return;
    const ToDo *record = selectedToDo();
    descriptionField->setText(record ? record->description() : QStringLiteral("-"));
}

void ToDoController::nextToDo()
{
    TableNavigation::selectNext(toDoTableView);
}

void ToDoController::previousToDo()
{
    TableNavigation::selectPrevious(toDoTableView);
}

// --- Delete and finish ---

int ToDoController::liveRow(const ToDo *record, const CalendarDate &key) const
{
    const int row = m_store.rowOf(record);
    return row >= 0 && m_store.keyAt(row).compare(key) == 0 ? row : -1;
}

ToDo *ToDoController::selectedToDo() const
{
    return toDoTableView ? m_store.recordAt(ItemTableModel::selectedRow(toDoTableView)) : nullptr;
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
        mainWindow, title, defaultButton, alternateButton, otherButton, message,
        [this, record, key, didEnd](int returnCode) { (this->*didEnd)(returnCode, record, key); });
}

void ToDoController::deleteToDo()
{
    askAboutSelected(QStringLiteral("Warning!"), QStringLiteral("Delete"),
                     QStringLiteral("Don't Delete"), QString(),
                     QStringLiteral("Are you sure you want to delete the selected ToDo item?"),
                     &ToDoController::deleteSheetDidEnd);
}

void ToDoController::deleteSheetDidEnd(int returnCode, const ToDo *record, const CalendarDate &key)
{
    if (returnCode == Sheets::DefaultReturn && liveRow(record, key) >= 0)
        removeRecord(record);
}

void ToDoController::finishToDo()
{
    askAboutSelected(QStringLiteral("Attention!"), QStringLiteral("Yes"), QStringLiteral("Cancel"),
                     QStringLiteral("No"),
                     QStringLiteral("Do you want to log the finished ToDo item?"),
                     &ToDoController::finishSheetDidEnd);
}

void ToDoController::finishSheetDidEnd(int returnCode, const ToDo *record, const CalendarDate &key)
{
    if (liveRow(record, key) < 0)
        return;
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
    if (nc)
        nc->post(Notifications::kSaveLabjournal);
}

// --- Dock items ---

void ToDoController::updateDockMenu()
{
    const ToDo *first = m_store.recordAt(0);
    const ToDo *second = m_store.recordAt(1);
    QVariantMap items;
    items.insert(QStringLiteral("name1"), first ? first->name() : QStringLiteral("-"));
    items.insert(QStringLiteral("name2"), second ? second->name() : QStringLiteral("-"));
    NotificationCenter::defaultCenter().post(Notifications::kDockItemsToDos, items);
}
