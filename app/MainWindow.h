// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <memory>

class ApplicationLifecycle;
class CorvantimbleController;
class Drawer;
class ExperimentController;
class ExperimentList;
class Journal;
class LabjournalController;
class ProjectController;
class ProjectList;
class ProjectsWindow;
class ProtocolController;
class QDialog;
class ReminderController;
class ReminderDueSheet;
class ReminderList;
class ToDoController;
class ToDoList;

namespace Ui {
class MainWindow;
}

// The main window: the shell's frame (clock, tab view, drawer, menus), the pages created and
// connected in connectPages(), the journal and the project list they share. The caller shows
// the window.
//
// The three item stores are read and decoded side by side on worker threads while the window
// builds its widgets; each page shows its store whole when the constructor returns.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // How the journal is restored: at once (everything is there when the constructor returns),
    // or in the background while the window comes up, as the program starts it (see Journal).
    enum class JournalRestore { Now, InBackground };

    explicit MainWindow(QWidget *parent = nullptr);
    explicit MainWindow(JournalRestore journalRestore, QWidget *parent = nullptr);
    ~MainWindow() override;

    CorvantimbleController *corvantimbleController() const { return m_corvantimble.get(); }
    ApplicationLifecycle *lifecycle() const { return m_lifecycle.get(); }
    Drawer *itemDrawer() const;
    Journal *journal() const { return m_journal.get(); }
    ProjectList *projectList() const { return m_projectList.get(); }

    // The running experiments, which every door changes.
    ExperimentList *experimentList() const { return m_experimentList.get(); }
    // The experiments' alarm, as the page sounds it when one runs out.
    void soundExperimentAlarm() const;

    // The pages.
    ExperimentController *experimentController() const { return m_experiments.get(); }
    // The finished sheet of the Experiments page.
    QDialog *experimentFinishedPanel() const;
    ToDoController *toDoController() const { return m_toDos.get(); }
    ReminderController *reminderController() const { return m_reminders.get(); }
    ToDoList *toDoList() const { return m_toDoList.get(); }
    ReminderList *reminderList() const { return m_reminderList.get(); }
    ReminderDueSheet *reminderDueSheet() const;
    LabjournalController *labjournalController() const { return m_labjournal.get(); }
    ProjectsWindow *projectsWindow() const { return m_projectsWindow; }
    ProjectController *projectController() const;
    ProtocolController *protocolController() const { return m_protocols.get(); }

    // Gives each menu of the bar that has none a mnemonic (Alt and a letter opens it); called
    // again when a menu is added later.
    void giveMenusMnemonics();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window's size and place and the drawer's open width, kept between runs; a first
    // run opens wide enough for the widest table beside the open drawer.
    void restoreSizes();
    void saveSizes() const;
    int m_drawerOpenWidth = 0;
    // Creates the pages over the shared journal and project list, puts their views in the tab
    // view and the drawer, and connects the menu commands: the one place where the window
    // and its pages meet.
    void connectPages(JournalRestore journalRestore);
    // Puts a page's view in the tab view under its title.
    void addPage(QWidget *page, const QString &title);
    // The shell's commands in the File, Item and Page menus.
    void connectShellActions();
    // The summary (tray) menu and the Help menu with the web links, added to the menu bar.
    void addShellMenus();

    std::unique_ptr<Ui::MainWindow> m_ui;
    std::unique_ptr<ApplicationLifecycle> m_lifecycle;
    std::unique_ptr<CorvantimbleController> m_corvantimble;
    // Shared by the pages: pages add entries to the journal and file items under the list.
    std::unique_ptr<Journal> m_journal;
    std::unique_ptr<ProjectList> m_projectList;
    std::unique_ptr<ExperimentList> m_experimentList;
    std::unique_ptr<ExperimentController> m_experiments;
    std::unique_ptr<ToDoList> m_toDoList;
    std::unique_ptr<ReminderList> m_reminderList;
    std::unique_ptr<ToDoController> m_toDos;
    std::unique_ptr<ReminderController> m_reminders;
    std::unique_ptr<ProtocolController> m_protocols;
    std::unique_ptr<LabjournalController> m_labjournal;
    ProjectsWindow *m_projectsWindow = nullptr; // a child window, shown from the Page menu
};
