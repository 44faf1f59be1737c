// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class Drawer;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;

// The open and close rules that every item editor in the drawer follows. The controller
// keeps its own objectBeingEdited; the session keeps the mode, the title line and the
// button, and opens and closes the drawer.
//
//  - prepareNew / prepareEdit while the drawer is open close the editor (the command
//    toggles it);
//  - a new item: clearFields, open the drawer, select the name field's text;
//  - an existing item: edit title and button text, button enabled, populate, open;
//  - cancel: leaving edit mode puts the new-item texts back; in every case the drawer
//    closes, the fields are cleared, the button is disabled and edit mode ends.
//
// Whenever edit mode ends, or a new item starts, forgetItem lets the controller drop its
// objectBeingEdited, so a closed editor never names a record.
class EditorSession
{
public:
    struct Texts
    {
        QString newTitle;   // e.g. "New ToDo item:"
        QString newButton;  // e.g. "Add"
        QString editTitle;  // e.g. "Edit ToDo item:"
        QString editButton; // e.g. "Update"
    };

    explicit EditorSession(Texts texts) : m_texts(std::move(texts)) {}

    Drawer *drawer = nullptr;
    QWidget *editorView = nullptr; // the page's editor view, put into the drawer on double-click
    QLabel *title = nullptr;
    QAbstractButton *startButton = nullptr;
    QLineEdit *nameField = nullptr; // focused with its text selected when a new item opens
    std::function<void()> clearFields;
    std::function<void()> forgetItem;

    bool isEditing() const { return m_editing; }
    bool isDrawerOpen() const;

    // The new-item command: closes an open editor, or opens it for a new item. Returns true
    // when it opened.
    bool prepareNew();
    // The edit command: closes an open editor (returns false); with no item to edit does
    // nothing (false); otherwise enters edit mode, calls populate and opens the drawer.
    bool prepareEdit(bool haveItem, const std::function<void()> &populate);
    // A double-click in the table: closes an open editor, otherwise shows the editor view in
    // the drawer and calls prepareEdit (the controller's own).
    void doubleClicked(const std::function<void()> &prepareEdit);
    // The cancel button, and the end of every add or update.
    void cancel();

private:
    Texts m_texts;
    bool m_editing = false;
};
