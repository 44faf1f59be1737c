// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/EditorSession.h"
#include "common/ItemTableModel.h"
#include "formats/CalendarDate.h"
#include "protocols/ProtocolRun.h"
#include "protocols/ProtocolStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class Drawer;
class Journal;
class LoopTimer;
class ExperimentList;
class ProjectList;
struct PageHost;
class NotificationCenter;
class QMenu;
class QWidget;

namespace Ui {
class ProtocolsPage;
class ProtocolEditor;
} // namespace Ui

// The Protocols page: the stored protocols (a table in name order), the editor in the drawer,
// the runs under way, sharing protocols as files, and the "Run Protocol" menu.
//
// It hears the shell's item commands through notifications ("newItemProtocol" ...); a run's
// steps are experiments of the experiment list, which it follows (followExperiments).
class ProtocolController : public QObject
{
    Q_OBJECT

public:
    // Loads the protocols and the runs under way, builds the page and its editor from their
    // interface files and listens for the commands and the experiments. The editor's pop-up
    // shows the project list; runs write their steps to the journal.
    ProtocolController(const PageHost &host, ProjectList *projects, Journal *journal,
                       QObject *parent = nullptr);
    ~ProtocolController() override;

    // "Run Protocol": one entry per stored protocol, kept up to date.
    QMenu *runMenu() const { return m_runMenu.get(); }

    // How the page asks for a file; tests replace them.
    std::function<QString(const QString &title)> chooseFileToOpen;
    std::function<QString(const QString &title, const QString &suggested)> chooseFileToSave;
    // Where a short message goes (the main window's status bar).
    std::function<void(const QString &)> showStatus;

    // Runs the steps as experiments of that list, from now on.
    void followExperiments(ExperimentList *experiments);

    ProtocolStore &store() { return m_store; }
    ProtocolRunner &runner() { return m_runner; }
    // The tab page and the editor view for the drawer; the main window puts them in place.
    QWidget *page() const { return m_pageView; }
    QWidget *editorView() const { return m_editorView; }
    int selectedRow() const;
    void selectRow(int row);

    // Stores a protocol (under a free name); answers the name it was stored under.
    QString addProtocol(Protocol protocol);
    // Starts a run of the stored row; false with *error when it could not start.
    bool runProtocol(int row, UserMessage *error = nullptr);

public slots:
    // Item commands.
    void prepareNew();
    void prepareEdit();
    void deleteProtocol();
    void finishProtocol(); // runs the selected protocol
    void nextProtocol();
    void previousProtocol();

    // Editor.
    void saveEditor();
    void cancelEditor();
    void addStep();
    void removeStep();
    void moveStepUp();
    void moveStepDown();
    void duplicateStep();
    // Appends the steps of the plain step list on the clipboard; a list with a line that has
    // no length adds nothing.
    void pasteSteps();
    bool appendStepList(const QString &text, QString *error = nullptr);

    // Files and runs.
    void exportSelected();
    void importFromFile();
    void continueSelectedRun();
    void stopSelectedRun();

private:
    void buildInterface(Drawer *drawer, Journal *journal, QWidget *mainWindow);
    void observe();
    void reloadTable();
    void reloadRuns();
    void rebuildRunMenu();
    void sortRows(int column);
    void clearFields();
    void populateFields(const Protocol &protocol);
    void setStepRow(int row, const ProtocolStep &step);
    bool readStepRow(int row, ProtocolStep *step, QString *error) const;
    void moveStep(int from, int to);
    int selectedStep() const;
    int selectedRunId() const;
    void askToContinue(int runId);
    void alert(const QString &title, const QString &message);
    void status(const QString &message);

    ProtocolStore m_store;
    ProtocolRunner m_runner;
    NotificationCenter *nc = nullptr;
    std::unique_ptr<Ui::ProtocolsPage> m_page;
    std::unique_ptr<Ui::ProtocolEditor> m_editor;
    QPointer<QWidget> m_pageView;
    QPointer<QWidget> m_editorView;
    QWidget *m_mainWindow = nullptr;
    Journal *m_journal = nullptr;
    QPointer<ItemTableModel> m_model; // owned by the table view, which may outlive this
    std::unique_ptr<QMenu> m_runMenu;
    LoopTimer *m_resumeTimer = nullptr;
    EditorSession m_session;
    CalendarDate m_editedKey; // the protocol being edited, by its key
    int m_sortColumn = 0;
    // The reply to a start request arrives during the post that asked for it.
};
