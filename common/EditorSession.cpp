// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/EditorSession.h"

#include "common/Drawer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

// Moves the drawer's editor between closed, new item and edit; m_editing tells the last two apart.
// The methods that open it first test isDrawerOpen() and turn into cancel() when it is open, so
// repeating a command closes the editor. Pointers and callbacks left null are skipped, and a
// missing drawer counts as closed.
bool EditorSession::isDrawerOpen() const
{
    return drawer && drawer->isOpen();
}

bool EditorSession::prepareNew()
{
    if (isDrawerOpen()) {
        cancel();
        return false;
    }
    m_editing = false;
    if (forgetItem)
        forgetItem();
    if (clearFields)
        clearFields();
    if (drawer)
        drawer->open();
    // Follows open(), because a field in a hidden drawer cannot take the focus yet.
    if (nameField) {
        nameField->selectAll();
        nameField->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

bool EditorSession::prepareEdit(bool haveItem, const std::function<void()> &populate)
{
    if (isDrawerOpen()) {
        cancel();
        return false;
    }
    if (!haveItem)
        return false;
    m_editing = true;
    if (title)
        title->setText(m_texts.editTitle);
    if (startButton) {
        startButton->setText(m_texts.editButton);
        startButton->setEnabled(true);
    }
    if (populate)
        populate();
    if (drawer)
        drawer->open();
    return true;
}

void EditorSession::doubleClicked(const std::function<void()> &prepareEdit)
{
    if (isDrawerOpen()) {
        cancel();
        return;
    }
    // Set before prepareEdit opens the drawer, so it appears with the right view.
    if (drawer && editorView)
        drawer->setContentView(editorView);
    if (prepareEdit)
        prepareEdit();
}

void EditorSession::cancel()
{
    if (m_editing) {
        if (title)
            title->setText(m_texts.newTitle);
        if (startButton)
            startButton->setText(m_texts.newButton);
    }
    if (clearFields)
        clearFields();
    if (startButton)
        startButton->setEnabled(false);
    // Closed after the fields are cleared, which puts the focus on the name field: the window
    // then gives the focus to the page.
    if (drawer)
        drawer->close();
    // Reset late, so clearFields and closedWithFocus handlers still see the mode being left.
    m_editing = false;
    if (forgetItem)
        forgetItem();
}
