// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/EditorSession.h"
#include "common/ItemStore.h"
#include "todos/ToDo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class Drawer;
class ItemTableModel;
class Journal;
class ProjectList;
struct PageHost;
class NotificationCenter;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace Ui {
class ToDosPage;
class ToDoEditor;
} // namespace Ui

// The To Do List page: the to-do store (every ToDo keyed by its entry date, in one file),
// the table in the order of the sort pop-up, the description line, the editor in the shared
// drawer, delete and finish with their sheets, the journal entry of a finished to-do, and
// the first two names for the dock menu.
class ToDoController : public QObject
{
    Q_OBJECT

public:
    static const QString kStoreFileName; // "Current ToDos.corvantimble"

    // Loads the store, in priority order (nothing is written), builds the page from its
    // interface files and posts the first dock items. The editor's pop-up shows the project
    // list; finished to-dos are logged to the journal.
    ToDoController(const PageHost &host, ProjectList *projects, Journal *journal,
                   QObject *parent = nullptr);
    ~ToDoController() override;

    // The tab page and the editor view for the drawer; the main window puts them in place.
    QWidget *page() const { return m_page; }
    QWidget *editorView() const { return m_drawerToDo; }

    // The store in table order (row r of the table is record r).
    const ItemStore<ToDo> &store() const { return m_store; }
    // Calendar export, import and sync (calendar/) change the store itself.
    ItemStore<ToDo> &calendarStore() { return m_store; }
    bool isEditing() const { return m_session.isEditing(); }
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

    // The widgets of the interface files.
    QWidget *m_mainWindow = nullptr;
    Drawer *m_itemDrawer = nullptr;
    QPointer<QWidget> m_drawerToDo;
    QLabel *m_descriptionField = nullptr;
    QLabel *m_drawerTitle = nullptr;
    QLineEdit *m_toDoName = nullptr;
    QLineEdit *m_toDoDescription = nullptr;
    QComboBox *m_toDoPriority = nullptr;
    QComboBox *m_toDoProject = nullptr;
    QComboBox *m_tableViewSortButton = nullptr;
    QPushButton *m_toDoStartButton = nullptr;
    QPushButton *m_toDoCancelButton = nullptr;
    QTableView *m_toDoTableView = nullptr;

    QPointer<QWidget> m_page; // the page owns its widgets
    std::unique_ptr<Ui::ToDosPage> m_pageUi;
    std::unique_ptr<Ui::ToDoEditor> m_editorUi;
    Journal *m_journal = nullptr;

    ItemStore<ToDo> m_store;
    ItemTableModel *m_model = nullptr;
    EditorSession m_session;
    ToDo *m_objectBeingEdited = nullptr; // not owned; cleared when the record leaves
    NotificationCenter *m_nc = nullptr;
};
