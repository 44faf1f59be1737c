// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class ItemPage;
class ProjectList;
struct PageHost;
class NotificationCenter;
class QComboBox;
class ToDoEditor;
class ToDoList;

namespace Ui {
class ToDosPage;
} // namespace Ui

// The To Do List page over the to-do list model: the table in the order of the sort pop-up,
// the description line, the shell's item commands (new, edit, delete and finish with their
// questions, next and previous) and the editor in the shared drawer.
class ToDoController : public QObject
{
    Q_OBJECT

public:
    // Builds the page from its interface file over `list`; the editor's pop-up shows the
    // project list.
    ToDoController(const PageHost &host, ProjectList *projects, ToDoList *list,
                   QObject *parent = nullptr);
    ~ToDoController() override;

    // The tab page and the editor view for the drawer; the main window puts them in place.
    QWidget *page() const { return m_page; }
    QWidget *editorView() const;
    ToDoEditor &editor() const { return *m_editor; }
    bool isEditing() const;

public slots:
    void setTableViewDisplay();
    void prepareNew();
    void prepareEdit();
    void tableViewDoubleClicked();
    void nextToDo();
    void previousToDo();
    void deleteToDo();
    void finishToDo();

private:
    void showOrderInHeader(int column);

    QWidget *m_mainWindow = nullptr;
    ToDoList *m_list;
    QPointer<QWidget> m_page; // the page owns its widgets
    std::unique_ptr<Ui::ToDosPage> m_pageUi;
    QComboBox *m_tableViewSortButton = nullptr;
    ItemPage *m_items = nullptr;
    std::unique_ptr<ToDoEditor> m_editor;
    NotificationCenter *m_nc = nullptr;
};
