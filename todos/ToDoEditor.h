// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/EditorSession.h"
#include "formats/CalendarDate.h"
#include "todos/ToDo.h"

#include <QObject>
#include <QPointer>
#include <memory>

class ChangedElsewhereNotice;
class Drawer;
class ProjectList;
class QLabel;
class ToDoList;
class QWidget;

namespace Ui {
class ToDoEditor;
} // namespace Ui

// The to-do editor in the drawer: a new to-do, or the one under a key. The editor keeps the
// values it showed; Update writes only the fields the user changed since, so a change made
// elsewhere meanwhile (the file read again, the calendar, a command) keeps the fields the
// user left alone, and the drawer says that it happened. When the to-do has gone, Update
// offers to add it again.
class ToDoEditor : public QObject
{
    Q_OBJECT

public:
    ToDoEditor(ToDoList *list, ProjectList *projects, Drawer *drawer, QWidget *window,
               QObject *parent = nullptr);
    ~ToDoEditor() override;

    QWidget *view() const { return m_view; }
    bool isEditing() const { return m_session.isEditing(); }
    // The key of the to-do being edited; null for a new one or a closed editor.
    const CalendarDate &editedKey() const { return m_key; }

    void prepareNew();
    // Opens on the to-do under `key`; does nothing for a null key (and closes an open editor).
    void prepareEdit(const CalendarDate &key);
    void doubleClicked(const CalendarDate &key);
    void cancel();
    // The Add or Update button.
    void store();

signals:
    // A to-do was added or updated from the editor: the page selects it.
    void stored(const CalendarDate &key);

private:
    void clearFields();
    void populateFields(const ToDo &record);
    void checkStartButton();
    ToDo fieldValues() const;

    ToDoList *m_list;
    QWidget *m_window;
    QPointer<QWidget> m_view;
    std::unique_ptr<Ui::ToDoEditor> m_ui;
    ChangedElsewhereNotice *m_notice = nullptr;
    EditorSession m_session;
    CalendarDate m_key;
    ToDo m_shown; // the values the fields were filled with
};
