// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/EditorSession.h"
#include "formats/CalendarDate.h"
#include "protocols/Protocol.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class Drawer;
class ProjectList;
class ProtocolLibrary;
class QComboBox;
class QPushButton;
class QWidget;

namespace Ui {
class ProtocolEditor;
} // namespace Ui

// The protocol editor in the drawer: name, project, description, the steps (name, length
// or none for a checklist step, amounts, note, wait for me), and the protocol's versions,
// any of which can be brought back into the fields. Saving goes through the library.
class ProtocolEditor : public QObject
{
    Q_OBJECT

public:
    ProtocolEditor(ProtocolLibrary *library, Drawer *drawer, ProjectList *projects,
                   QObject *parent = nullptr);
    ~ProtocolEditor() override;

    QWidget *view() const { return m_view; }
    Ui::ProtocolEditor &ui() { return *m_ui; }

    // Where a short message goes, and how a question is asked (the page lends both).
    std::function<void(const QString &)> status;
    std::function<void(const QString &title, const QString &message)> alert;

    // The item commands.
    void prepareNew();
    void prepareEdit(const CalendarDate &key);
    void doubleClicked(const CalendarDate &key);
    bool isEditing() const { return m_session.isEditing(); }

public slots:
    void save();
    void cancel();
    void addStep();
    void removeStep();
    void moveStepUp();
    void moveStepDown();
    void duplicateStep();
    // Appends the steps of the plain step list on the clipboard; a list with a line that
    // cannot be read adds nothing.
    void pasteSteps();
    bool appendStepList(const QString &text, QString *error = nullptr);
    // Puts the version chosen in the history pop-up into the fields.
    void restoreVersion();

private:
    void buildInterface();
    void clearFields();
    void populate(const Protocol &protocol);
    void setSteps(const std::vector<ProtocolStep> &steps);
    void setStepRow(int row, const ProtocolStep &step);
    bool readStepRow(int row, ProtocolStep *step, QString *error) const;
    void moveStep(int from, int to);
    int selectedStep() const;
    void showHistory(const Protocol *protocol);

    ProtocolLibrary *m_library;
    std::unique_ptr<Ui::ProtocolEditor> m_ui;
    QPointer<QWidget> m_view;
    QComboBox *m_versions = nullptr;
    QPushButton *m_restore = nullptr;
    EditorSession m_session;
    CalendarDate m_editedKey; // the protocol being edited, by its key
};
