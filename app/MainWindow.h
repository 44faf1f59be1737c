#pragma once

#include <QMainWindow>
#include <memory>

class ApplicationLifecycle;
class CorvantimbleController;
class Drawer;
class ExperimentController;
class QDialog;
class ToDoController;
class ReminderController;
class LabjournalController;
class ProjectController;
class ProjectsWindow;
class ProtocolController;

namespace Ui {
class MainWindow;
class ExperimentFinishedPanel;
}

// The main window: loads the interface file, creates the controllers, hands each its
// outlets, wakes them all once every outlet is set, and connects the menu commands. The
// caller shows the window.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    CorvantimbleController *corvantimbleController() const { return m_corvantimble.get(); }
    ApplicationLifecycle *lifecycle() const { return m_lifecycle.get(); }
    Drawer *itemDrawer() const;
    ExperimentController *experimentController() const { return m_experiments.get(); }
    // The finished sheet of the Experiments page (a panel of its own interface file).
    QDialog *experimentFinishedPanel() const { return m_experimentFinishedPanel; }
    ToDoController *toDoController() const { return m_toDos.get(); }
    ReminderController *reminderController() const { return m_reminders.get(); }
    LabjournalController *labjournalController() const { return m_labjournal.get(); }
    ProjectController *projectController() const { return m_projects.get(); }
    ProjectsWindow *projectsWindow() const { return m_projectsWindow; }
    ProtocolController *protocolController() const { return m_protocols.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControllers();
    void connectOutlets();
    void connectActions();
    void awakeControllers();
    // The summary (tray) menu and the Help menu with the web links, added to the menu bar.
    void addShellMenus();

    std::unique_ptr<Ui::MainWindow> ui;
    std::unique_ptr<ApplicationLifecycle> m_lifecycle;
    // The page controllers (experiments, to-dos, reminders, projects, journal) sit beside
    // this one: a member here, one block in each of the four steps of the constructor.
    std::unique_ptr<CorvantimbleController> m_corvantimble;
    std::unique_ptr<ExperimentController> m_experiments;
    std::unique_ptr<Ui::ExperimentFinishedPanel> m_experimentFinishedUi;
    QDialog *m_experimentFinishedPanel = nullptr; // child of the window
    std::unique_ptr<ToDoController> m_toDos;
    std::unique_ptr<ReminderController> m_reminders;
    std::unique_ptr<LabjournalController> m_labjournal;
    std::unique_ptr<ProjectController> m_projects;
    ProjectsWindow *m_projectsWindow = nullptr; // a child window, shown from the Page menu
    std::unique_ptr<ProtocolController> m_protocols; // Protocols page
};
