// SPDX-License-Identifier: GPL-3.0-or-later
#include "todos/ToDoEditor.h"

#include "common/ItemPage.h"
#include "common/ProjectPopUp.h"
#include "common/Sheets.h"
#include "common/Sound.h"
#include "projects/ProjectList.h"
#include "todos/ToDoList.h"
#include "todos/ToDoPriorities.h"
#include "ui_ToDoEditor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Connects the drawer's form to the to-do list, with the session object running the opening and
// closing and calling back to clear the fields or forget the item. Each time the fields are
// filled, their values are read back into m_shown, and store() later compares the form with that
// snapshot to find what the user changed. m_key names the to-do being edited. store() then takes
// one of three ways: add a new to-do, update the one under m_key, or ask whether to add it again
// if it has gone.
ToDoEditor::ToDoEditor(ToDoList *list, ProjectList *projects, Drawer *drawer, QWidget *window,
                       QObject *parent)
    : QObject(parent), m_list(list), m_window(window), m_ui(std::make_unique<Ui::ToDoEditor>()),
      m_session({tr("New ToDo item:"), tr("Add"), tr("Edit ToDo item:"), tr("Update")})
{
    m_view = new QWidget;
    m_ui->setupUi(m_view);
    ProjectPopUp::bind(m_ui->toDoProject, projects);
    // The notice asks for m_key each time through the closure, so it follows whichever to-do the
    // editor is on.
    m_notice = new ChangedElsewhereNotice(
        m_ui->drawerToDoLayout, QStringLiteral("toDoChangedElsewhere"), m_list,
        [this] { return m_key; },
        tr("This ToDo item was changed elsewhere. Update stores only the fields you changed "
           "here."),
        tr("This ToDo item was deleted or finished elsewhere. Update offers to add it again."),
        this);

    m_session.drawer = drawer;
    m_session.editorView = m_view;
    m_session.title = m_ui->drawerToDoTitle;
    m_session.startButton = m_ui->toDoStartButton;
    m_session.nameField = m_ui->toDoName;
    m_session.clearFields = [this] { clearFields(); };
    m_session.forgetItem = [this] {
        m_key = CalendarDate();
        m_notice->hide();
    };

    connect(m_ui->toDoStartButton, &QPushButton::clicked, this, &ToDoEditor::store);
    connect(m_ui->toDoCancelButton, &QPushButton::clicked, this, &ToDoEditor::cancel);
    // Only the user's typing counts, as with a text field's delegate.
    connect(m_ui->toDoName, &QLineEdit::textEdited, this, &ToDoEditor::checkStartButton);
}

ToDoEditor::~ToDoEditor()
{
    // The view may already have been deleted with a parent widget; the QPointer is then null.
    delete m_view;
}

void ToDoEditor::prepareNew()
{
    m_session.prepareNew();
}

void ToDoEditor::prepareEdit(const CalendarDate &key)
{
    // The closure keeps a plain pointer to the record, so it has to run before the list can drop
    // that record.
    const ToDo *record = m_list->find(key);
    m_session.prepareEdit(record != nullptr, [this, record, key] {
        m_key = key;
        populateFields(*record);
    });
}

void ToDoEditor::doubleClicked(const CalendarDate &key)
{
    m_session.doubleClicked([this, key] { prepareEdit(key); });
}

void ToDoEditor::cancel()
{
    m_session.cancel();
}

void ToDoEditor::clearFields()
{
    m_ui->toDoName->clear();
    m_ui->toDoDescription->clear();
    // The default index is clamped to the last entry: with five titles it is 2, with two it would
    // be 1, and an empty pop-up gives -1.
    ProjectPopUp::selectIndex(m_ui->toDoPriority, std::min(ToDoList::kDefaultPriorityIndex,
                                                           m_ui->toDoPriority->count() - 1));
    ProjectPopUp::selectFirst(m_ui->toDoProject);
    m_ui->toDoName->setFocus();
    m_ui->toDoName->selectAll();
    m_shown = fieldValues();
    // clear() does not emit textEdited, so the button is brought up to date by hand.
    checkStartButton();
}

void ToDoEditor::populateFields(const ToDo &record)
{
    m_ui->toDoName->setText(record.name());
    m_ui->toDoDescription->setText(record.description());
    // A title this editor does not offer (stored by another version) is kept, set apart.
    ToDoPriorities::select(m_ui->toDoPriority, record.priority());
    ProjectPopUp::selectTitle(m_ui->toDoProject, record.project());
    m_ui->toDoName->setFocus();
    m_ui->toDoName->selectAll();
    // Read back from the widgets and not copied from the record, so a value that a widget alters
    // when it is set does not later pass for the user's change.
    m_shown = fieldValues();
}

void ToDoEditor::checkStartButton()
{
    // A name of spaces alone counts as a name, as the text is not trimmed.
    m_ui->toDoStartButton->setEnabled(!m_ui->toDoName->text().isEmpty());
}

ToDo ToDoEditor::fieldValues() const
{
    ToDo values;
    values.setName(m_ui->toDoName->text());
    values.setDescription(m_ui->toDoDescription->text());
    values.setPriority(ToDoPriorities::stored(m_ui->toDoPriority));
    values.setPriorityIndex(m_ui->toDoPriority->currentIndex());
    values.setProject(ProjectPopUp::selectedTitle(m_ui->toDoProject));
    return values;
}

void ToDoEditor::store()
{
    // The fields are read before cancel() closes the session, which may clear them.
    const ToDo typed = fieldValues();
    if (!m_session.isEditing()) {
        const ItemSave added = m_list->add(typed);
        cancel();
        emit stored(added.key);
        return;
    }
    // A copy, because forgetItem empties m_key while the key is still needed for the signal at the
    // end.
    const CalendarDate key = m_key;
    if (!m_list->find(key)) {
        // Deleted or finished while the editor was open on it: it stays gone unless the
        // user wants it back, as a new to-do with what the editor holds.
        cancel();
        Sound::beep();
        Sheets::instance().beginAlert(
            m_window, tr("Warning!"), tr("Add Again"), tr("Discard"), QString(),
            tr("The ToDo item was deleted or finished while it was being edited. Add it "
               "again with your changes?"),
            [this, typed](int returnCode) {
                // Adding files the to-do under a new key, so that key is announced and not the one
                // it was edited under.
                if (returnCode == Sheets::DefaultReturn)
                    emit stored(m_list->add(typed).key);
            });
        return;
    }
    // Only what the user changed since the fields were filled.
    ToDoList::Changes changes;
    // Compared with what was shown, not with the record. If the field showed "A", another place
    // made it "B" and the user left it alone, the name stays unset and "B" survives.
    if (typed.name() != m_shown.name())
        changes.name = typed.name();
    if (typed.description() != m_shown.description())
        changes.description = typed.description();
    if (typed.project() != m_shown.project())
        changes.project = typed.project();
    // The to-do's own priority, when it is not one of the editor's titles, stays as it is.
    if (!ProjectPopUp::isExtraSelected(m_ui->toDoPriority) &&
        (typed.priority() != m_shown.priority() ||
         typed.priorityIndex() != m_shown.priorityIndex()))
        changes.priority = std::make_pair(typed.priority(), typed.priorityIndex());
    // Runs even when nothing was changed; every optional is then empty and no field is
    // overwritten.
    m_list->update(key, changes);
    cancel();
    emit stored(key);
}
