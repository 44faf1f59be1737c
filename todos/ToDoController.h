#pragma once

#include "common/EditorSession.h"
#include "common/ItemStore.h"
#include "todos/ToDo.h"

#include <QObject>
#include <QString>

class Drawer;
class ItemTableModel;
class NotificationCenter;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class QWidget;

// The To Do List page: the to-do store (every ToDo keyed by its entry date, in one file),
// the table in the order of the sort pop-up, the description line, the editor in the shared
// drawer, delete and finish with their sheets, the journal entry of a finished to-do, and
// the first two names for the dock menu.
class ToDoController : public QObject
{
    Q_OBJECT

public:
    static const QString kStoreFileName; // "Current ToDos.corvantimble"

    // Loads the store, in priority order. Nothing is written.
    explicit ToDoController(QObject *parent = nullptr);
    ~ToDoController() override;

    // Outlets, set by MainWindow before awakeFromNib().
    QWidget *mainWindow = nullptr;
    Drawer *itemDrawer = nullptr;
    QWidget *drawerToDo = nullptr;
    QLabel *descriptionField = nullptr;
    QLabel *drawerTitle = nullptr;
    QLineEdit *toDoName = nullptr;
    QLineEdit *toDoDescription = nullptr;
    QComboBox *toDoPriority = nullptr;
    QComboBox *toDoProject = nullptr;
    QComboBox *tableViewSortButton = nullptr;
    QPushButton *toDoStartButton = nullptr;
    QPushButton *toDoCancelButton = nullptr;
    QTableView *toDoTableView = nullptr;
    QTextEdit *labjournalTextView = nullptr;

    // Builds the editor form (ToDoEditor.ui) into the drawer's to-do view, under its title
    // line, and sets the editor outlets (drawerToDo, toDoName ... toDoCancelButton).
    void loadEditor(QWidget *drawerToDoView);

    // Once every outlet is set: table, actions, observers, first dock items.
    void awakeFromNib();

    // The store in table order (row r of the table is record r).
    const ItemStore<ToDo> &store() const { return m_store; }
    // Calendar export, import and sync (calendar/) change the store itself.
    ItemStore<ToDo> &calendarStore() { return m_store; }
    bool toDoBeingEdited() const { return m_session.isEditing(); }
    const ToDo *objectBeingEdited() const { return m_objectBeingEdited; }

    // Scripting (command line, D-Bus): adds a to-do without the editor; priorityIndex 0 is
    // Highest ... 4 Lowest. The selection stays on its record.
    void addToDo(const QString &name, const QString &description, const QString &project,
                 int priorityIndex, const QString &priority);

public slots:
    void storeToDos();
    void setTableViewDisplay();
    void prepareNew();
    void prepareEdit();
    void tableViewDoubleClicked();
    void cancelNew();
    void newToDo();
    void checkStartButton();
    void tableViewClick();
    void nextToDo();
    void previousToDo();
    void deleteToDo();
    void finishToDo();
    void updateDockMenu();

private:
    void clearFields();
    void populateFields(const ToDo &record);
    void extractFields(ToDo &record, const CalendarDate &entryDate);
    void extractUpdatedFields();
    using SheetDidEnd = void (ToDoController::*)(int returnCode, const ToDo *record,
                                                 const CalendarDate &key);
    ToDo *selectedToDo() const;
    // Asks the question about the selected to-do, if any, and hands the answer to didEnd.
    void askAboutSelected(const QString &title, const QString &defaultButton,
                          const QString &alternateButton, const QString &otherButton,
                          const QString &message, SheetDidEnd didEnd);
    void deleteSheetDidEnd(int returnCode, const ToDo *record, const CalendarDate &key);
    void finishSheetDidEnd(int returnCode, const ToDo *record, const CalendarDate &key);
    void registerInLabjournal(const ToDo &record);
    void removeRecord(const ToDo *record);
    void selectRowWithKey(const CalendarDate &key);
    // The row of a record a sheet was opened for, -1 when it has left the store meanwhile.
    int liveRow(const ToDo *record, const CalendarDate &key) const;
    void reloadTable();

    ItemStore<ToDo> m_store;
    ItemTableModel *m_model = nullptr;
    EditorSession m_session;
    ToDo *m_objectBeingEdited = nullptr; // not owned; cleared when the record leaves
    NotificationCenter *nc = nullptr;
};
