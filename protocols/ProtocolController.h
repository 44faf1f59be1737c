// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ItemTableModel.h"
#include "common/UserMessage.h"
#include "formats/CalendarDate.h"
#include "protocols/ProtocolLibrary.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class Journal;
class LoopTimer;
class ProjectList;
class ProtocolEditor;
class ExperimentList;
class ProtocolExperimentLink;
class ProtocolItemMenu;
class ProtocolRunView;
struct PageHost;
class NotificationCenter;
class QAction;
class QMenu;
class QTableWidget;
class QLabel;
class QPushButton;
class QWidget;

namespace Ui {
class ProtocolsPage;
} // namespace Ui

// The Protocols page: the stored protocols (a table in name order) with the selected one's
// steps, the editor in the drawer, the runs under way, sharing protocols as files, and the
// "Run Protocol" menu. It is a view over the ProtocolLibrary, which it creates.
//
// It meets the rest of the program through notifications only: the shell's item commands
// ("newItemProtocol" ...), and the experiment list through the experiment link.
class ProtocolController : public QObject
{
    Q_OBJECT

public:
    ProtocolController(const PageHost &host, ProjectList *projects, Journal *journal,
                       QObject *parent = nullptr);
    ~ProtocolController() override;

    // A run's steps are experiments of that list, from now on.
    void followExperiments(ExperimentList *experiments);

    ProtocolLibrary &library() { return *m_library; }
    ProtocolRunView &runView() { return *m_runView; }
    ProtocolEditor &editor() { return *m_editor; }

    // "Run Protocol": one entry per stored protocol, kept up to date; and the menu bar's
    // Import Protocol... and Export Protocol...
    QMenu *runMenu() const { return m_runMenu.get(); }
    QAction *importAction() const { return m_importAction; }
    QAction *exportAction() const { return m_exportAction; }

    // How the page asks for a file; tests replace them.
    std::function<QString(const QString &title)> chooseFileToOpen;
    std::function<QString(const QString &title, const QString &suggested)> chooseFileToSave;
    // Where a short message goes (the main window's status bar).
    std::function<void(const QString &)> showStatus;

    // The tab page and the editor view for the drawer; the main window puts them in place.
    QWidget *page() const { return m_pageView; }
    QWidget *editorView() const;
    int selectedRow() const;
    void selectRow(int row);

public slots:
    // Item commands.
    void prepareNew();
    void prepareEdit();
    void deleteProtocol();
    void finishProtocol(); // runs the selected protocol, asking for its label
    void nextProtocol();
    void previousProtocol();

    void exportSelected();
    void importFromFile();

private:
    void buildInterface(QWidget *mainWindow);
    void observe();
    void reloadTable();
    void showSelected();
    void rebuildRunMenu();
    void sortRows(int column);
    // Asks for the label and scale, then starts the run.
    void askAndRun(const CalendarDate &key);
    void alert(const QString &title, const QString &message);
    void status(const QString &message);
    void rememberSelection();
    CalendarDate selectedKey() const;

    QPointer<ProtocolLibrary> m_library;
    std::unique_ptr<ProtocolExperimentLink> m_link;
    std::unique_ptr<ProtocolEditor> m_editor;
    std::unique_ptr<ProtocolRunView> m_runView;
    std::unique_ptr<ProtocolItemMenu> m_itemMenu; // the Item menu while this page is shown
    NotificationCenter *nc = nullptr;
    std::unique_ptr<Ui::ProtocolsPage> m_page;
    QPointer<QWidget> m_pageView;
    QWidget *m_mainWindow = nullptr;
    Journal *m_journal = nullptr;
    QPointer<ItemTableModel> m_model; // owned by the table view, which may outlive this
    QPointer<QTableWidget> m_preview;
    QPointer<QLabel> m_total;
    QPointer<QPushButton> m_deleteButton;
    std::unique_ptr<QMenu> m_runMenu;
    QAction *m_importAction = nullptr;
    QAction *m_exportAction = nullptr;
    LoopTimer *m_resumeTimer = nullptr;
    int m_sortColumn = 0;
    bool m_restoringSelection = false;
    bool m_reloading = false;
    CalendarDate m_selectedKey; // the selection, by key, across reloads and reorders
};
