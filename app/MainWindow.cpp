#include "app/MainWindow.h"

#include "app/ApplicationLifecycle.h"
#include "app/CorvantimbleController.h"
#include "app/DesktopIdentity.h"
#include "calendar/CalendarIntegration.h" // calendar export, import and sync
#include "calendar/PageCalendarStores.h"
#include "common/Drawer.h"
#include "common/EditorKeys.h"
#include "common/StoreFile.h"
#include "common/UserTextLabels.h"
#include "experiments/ExperimentController.h"
#include "journal/JournalTextView.h"
#include "journal/LabjournalController.h"
#include "projects/ProjectController.h"
#include "projects/ProjectsWindow.h"
#include "protocols/ProtocolController.h"
#include "reminders/ReminderController.h"
#include "todos/ToDoController.h"
#include "ui_ExperimentFinishedPanel.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace {

// A standard shortcut, or the usual keys where the platform defines none.
void setStandardShortcut(QAction *action, QKeySequence::StandardKey key, const char *fallback)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty())
        keys.append(QKeySequence(QLatin1StringView(fallback)));
    action->setShortcuts(keys);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()),
      m_lifecycle(std::make_unique<ApplicationLifecycle>())
{
    ui->setupUi(this);
    ui->itemDrawer->close();
    m_experimentFinishedPanel = new QDialog(this);
    m_experimentFinishedUi = std::make_unique<Ui::ExperimentFinishedPanel>();
    m_experimentFinishedUi->setupUi(m_experimentFinishedPanel);
    ui->tabView->setCurrentIndex(0);
    // The journal view takes pictures in: it replaces the plain text edit of the interface
    // file before any controller is handed it.
    ui->labjournalTextView = JournalTextView::replace(ui->labjournalTextView);
    // Store failures (an unreadable file moved aside, a write that failed) are shown to the
    // user here; the controllers' constructors may already report one.
    StoreFile::setFailureReporter(
        [this](const QString &message) { statusBar()->showMessage(message); });

    createControllers();
    connectOutlets();
    connectActions();
    awakeControllers();
    addShellMenus();
    DesktopMenus::install(this, m_corvantimble.get()); // icon, Help, About, Preferences
    // Names and descriptions are shown as typed, never as markup.
    showUserTextPlainly(this);
    // Return in an editor's field presses Start, Update, Add or Set.
    returnPressesStartButtons(this);
}

MainWindow::~MainWindow()
{
    // Controllers go first: their teardown may still look at the widgets they were given.
    // The page controllers are reset here as well, before the shell.
    StoreFile::setFailureReporter(nullptr);
    m_protocols.reset(); // Protocols page
    m_experiments.reset();
    m_toDos.reset();
    m_projects.reset();
    m_reminders.reset();
    m_labjournal.reset();
    m_corvantimble.reset();
}

Drawer *MainWindow::itemDrawer() const
{
    return ui->itemDrawer;
}

void MainWindow::createControllers()
{
    // Each controller's constructor is its init: the page controllers load their stores here.
    m_corvantimble = std::make_unique<CorvantimbleController>();
    m_experiments = std::make_unique<ExperimentController>();
    m_toDos = std::make_unique<ToDoController>();
    m_reminders = std::make_unique<ReminderController>();
    m_protocols = std::make_unique<ProtocolController>(); // Protocols page
    m_labjournal = std::make_unique<LabjournalController>();
    m_projects = std::make_unique<ProjectController>();
}

void MainWindow::connectOutlets()
{
    CorvantimbleController *c = m_corvantimble.get();
    c->currentDay = ui->currentDay;
    c->currentTime = ui->currentTime;
    c->itemDrawer = ui->itemDrawer;
    c->tabView = ui->tabView;
    c->drawerExperiment = ui->drawerExperiment;
    c->drawerToDo = ui->drawerToDo;
    c->drawerReminder = ui->drawerReminder;
    c->drawerProtocol = ui->drawerProtocol;
    c->drawerLabjournal = ui->drawerLabjournal;
    c->drawerQuickEntry = ui->drawerQuickEntry;
    c->dockSubMenu = ui->dockSubMenu;
    c->mainWindow = this;

    // The page controllers get their outlets here, the same way.
    ExperimentController *e = m_experiments.get();
    e->mainWindow = this;
    e->itemDrawer = ui->itemDrawer;
    e->drawerExperiment = ui->drawerExperiment;
    e->descriptionField = ui->descriptionField;
    e->drawerTitle = ui->drawerTitle;
    e->experimentName = ui->experimentName;
    e->experimentDescription = ui->experimentDescription;
    e->experimentEndTimeHour = ui->experimentEndTimeHour;
    e->experimentEndTimeMinute = ui->experimentEndTimeMinute;
    e->experimentDayDuration = ui->experimentDayDuration;
    e->experimentHourDuration = ui->experimentHourDuration;
    e->experimentMinuteDuration = ui->experimentMinuteDuration;
    e->experimentStepperDays = ui->experimentStepperDays;
    e->experimentStepperHours = ui->experimentStepperHours;
    e->experimentStepperMinutes = ui->experimentStepperMinutes;
    e->experimentProject = ui->experimentProject;
    e->experimentLogSwitch = ui->experimentLogSwitch;
    e->experimentStartButton = ui->experimentStartButton;
    e->experimentCancelButton = ui->experimentCancelButton;
    e->experimentTableView = ui->experimentTableView;
    e->timeDisplayPopUp = ui->timeDisplayPopUp;
    e->nextToFinishExperiment = ui->nextToFinishExperiment;
    e->nextToFinishProgressBar = ui->nextToFinishProgressBar;
    e->nextToFinishStartTime = ui->nextToFinishStartTime;
    e->nextToFinishStopTime = ui->nextToFinishStopTime;
    e->nextToFinishTitle = ui->nextToFinishTitle;
    e->experimentFinishedPanel = m_experimentFinishedPanel;
    e->finishedExpName = m_experimentFinishedUi->finishedExpName;
    e->finishedStoptime = m_experimentFinishedUi->finishedStoptime;
    e->finishedDuration = m_experimentFinishedUi->finishedDuration;
    e->finishedLogging = m_experimentFinishedUi->finishedLogging;
    e->finishedCloseButton = m_experimentFinishedUi->finishedCloseButton;
    e->labjournalTextView = ui->labjournalTextView;
    e->statusBar = ui->statusbar;

    ToDoController *t = m_toDos.get();
    t->mainWindow = this;
    t->itemDrawer = ui->itemDrawer;
    t->loadEditor(ui->drawerToDo);
    t->drawerTitle = ui->drawerToDoTitle;
    t->descriptionField = ui->toDoDescriptionField;
    t->tableViewSortButton = ui->tableViewSortButton;
    t->toDoTableView = ui->toDoTableView;
    t->labjournalTextView = ui->labjournalTextView;

    ReminderController *r = m_reminders.get();
    r->mainWindow = this;
    r->itemDrawer = ui->itemDrawer;
    r->drawerReminder = ui->drawerReminder;
    r->descriptionField = ui->reminderDescriptionField;
    r->reminderTableView = ui->reminderTableView;
    r->tableViewSortButton = ui->reminderSortButton;
    r->labjournalTextView = ui->labjournalTextView;
    r->installInterface(); // the editor and the due sheet, with their outlets
    LabjournalController *j = m_labjournal.get();
    j->mainWindow = this;
    j->tabView = ui->tabView;
    j->labjournalTextView = ui->labjournalTextView;

    // The project table lives in a window of its own; the list fills the editors' pop-ups.
    m_projectsWindow = new ProjectsWindow(this);
    m_projectsWindow->connectController(m_projects.get());
    m_projects->experimentProject = ui->experimentProject;
    m_projects->toDoProject = t->toDoProject;
    m_projects->reminderProject = r->reminderProject;

    // Protocols page: its own page and editor, the shared project list, the status bar.
    m_protocols->install(ui->protocolsPage, ui->drawerProtocol, ui->itemDrawer,
                         ui->labjournalTextView, this);
    m_protocols->setProjectModel(ui->experimentProject->model());
    m_protocols->showStatus = [this](const QString &message) { statusBar()->showMessage(message); };
}

void MainWindow::connectActions()
{
    CorvantimbleController *c = m_corvantimble.get();

    setStandardShortcut(ui->actionNewItem, QKeySequence::New, "Ctrl+N");
    setStandardShortcut(ui->actionQuit, QKeySequence::Quit, "Ctrl+Q");
    setStandardShortcut(ui->actionNextPage, QKeySequence::NextChild, "Ctrl+Tab");
    setStandardShortcut(ui->actionPreviousPage, QKeySequence::PreviousChild, "Ctrl+Shift+Tab");
    ui->actionQuit->setMenuRole(QAction::QuitRole);

    connect(ui->actionNewItem, &QAction::triggered, c, &CorvantimbleController::newItem);
    connect(ui->actionEditItem, &QAction::triggered, c, &CorvantimbleController::editItem);
    connect(ui->actionDeleteItem, &QAction::triggered, c, &CorvantimbleController::deleteItem);
    connect(ui->actionFinishItem, &QAction::triggered, c, &CorvantimbleController::finishItem);
    connect(ui->actionNextItem, &QAction::triggered, c, &CorvantimbleController::nextItem);
    connect(ui->actionPreviousItem, &QAction::triggered, c, &CorvantimbleController::previousItem);
    connect(ui->actionQuickLabjournalEntry, &QAction::triggered, c,
            &CorvantimbleController::quickLabjournalEntry);

    // These two commands read the title of the entry that sent them.
    for (QAction *a : {ui->actionNewExperiment, ui->actionNewToDo, ui->actionNewReminder,
                       ui->actionNewProtocol}) {
        connect(a, &QAction::triggered, c, [c, a] { c->newItemFromMenu(a->text()); });
    }
    for (QAction *a : {ui->actionShowExperiments, ui->actionShowToDos, ui->actionShowReminders,
                       ui->actionShowProtocols, ui->actionShowLabjournal}) {
        connect(a, &QAction::triggered, c, [c, a] { c->showTabViewItem(a->text()); });
    }
    connect(ui->actionNextPage, &QAction::triggered, c, &CorvantimbleController::nextTabViewItem);
    connect(ui->actionPreviousPage, &QAction::triggered, c,
            &CorvantimbleController::previousTabViewItem);

    connect(ui->actionDockNewExperiment, &QAction::triggered, c,
            &CorvantimbleController::newExperimentFromDockMenu);
    connect(ui->actionDockNewToDo, &QAction::triggered, c,
            &CorvantimbleController::newToDoFromDockMenu);
    connect(ui->actionDockNewReminder, &QAction::triggered, c,
            &CorvantimbleController::newReminderFromDockMenu);
    connect(ui->actionDockNewProtocol, &QAction::triggered, c,
            &CorvantimbleController::newProtocolFromDockMenu);

    auto *showProjects = new QAction(QStringLiteral("Projects..."), this);
    showProjects->setObjectName(QStringLiteral("actionShowProjects"));
    addAction(showProjects);
    ui->menuPage->addSeparator();
    ui->menuPage->addAction(showProjects);
    connect(showProjects, &QAction::triggered, m_projectsWindow, &ProjectsWindow::showAndRaise);

    connect(ui->actionQuit, &QAction::triggered, m_lifecycle.get(),
            &ApplicationLifecycle::requestQuit);

    // The journal's commands, in the File menu above Quit.
    LabjournalController *j = m_labjournal.get();
    auto journalAction = [this](const char *name, const QString &text) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1StringView(name));
        ui->menuFile->insertAction(ui->actionQuit, action);
        return action;
    };
    QAction *exportLog =
        journalAction("actionExportLabjournal", QStringLiteral("Export Labjournal..."));
    QAction *printLog =
        journalAction("actionPrintLabjournal", QStringLiteral("Print Labjournal..."));
    QAction *clearLog = journalAction("actionClearLabjournal", QStringLiteral("Clear Labjournal"));
    ui->menuFile->insertSeparator(ui->actionQuit);
    setStandardShortcut(exportLog, QKeySequence::SaveAs, "Ctrl+Shift+S");
    setStandardShortcut(printLog, QKeySequence::Print, "Ctrl+P");
    connect(exportLog, &QAction::triggered, j, &LabjournalController::exportLog);
    connect(printLog, &QAction::triggered, j, &LabjournalController::printLabjournal);
    connect(clearLog, &QAction::triggered, j, &LabjournalController::clearLog);

    // Calendar export, import and sync: the commands, the dialog and the timers live in
    // calendar/; the pages redraw and write their stores after it changed them.
    installCalendar(this, ui->menuFile, ui->actionQuit,
                    std::make_unique<PageCalendarStores>(
                        m_toDos->calendarStore(), m_reminders->calendarStore(),
                        [t = m_toDos.get()] {
                            t->setTableViewDisplay();
                            t->storeToDos();
                            t->updateDockMenu();
                        },
                        [r = m_reminders.get()] {
                            r->setTableViewDisplay();
                            r->storeReminders();
                        }));
}

void MainWindow::awakeControllers()
{
    // The shell wakes first, so that it already listens for the dock items that the to-do
    // controller posts during its own wake-up.
    m_corvantimble->awakeFromNib();
    // Then the page controllers, in any order.
    m_experiments->awakeFromNib();
    m_toDos->awakeFromNib();
    m_reminders->awakeFromNib();
    m_projects->awakeFromNib();
    m_labjournal->awakeFromNib();
}

void MainWindow::addShellMenus()
{
    CorvantimbleController *c = m_corvantimble.get();

    // The summary menu of the tray icon, also in the menu bar: the same entries, so the
    // two always read alike, and a desktop without a tray still shows it.
    QMenu *summary = menuBar()->addMenu(QStringLiteral("Summary"));
    summary->setObjectName(QStringLiteral("summaryMenu"));
    if (QMenu *dock = c->applicationDockMenu()) {
        dock->addAction(m_protocols->runMenu()->menuAction()); // Protocols page
        summary->addActions(dock->actions());
    }

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    const struct
    {
        const char *name;
        const char *title;
        void (CorvantimbleController::*action)();
    } links[] = {
        {"actionCheckForUpdates", "Check for Updates", &CorvantimbleController::checkForUpdates},
        {"actionGiveFeedback", "Send Feedback", &CorvantimbleController::giveFeedback},
        {"actionGoToWebPage", "Corvantimble Web Site", &CorvantimbleController::goToWebPage},
    };
    for (const auto &link : links) {
        QAction *a = help->addAction(QLatin1StringView(link.title));
        a->setObjectName(QLatin1StringView(link.name));
        connect(a, &QAction::triggered, c, link.action);
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_corvantimble->applicationShouldTerminateAfterLastWindowClosed())
        m_lifecycle->requestQuit();
}
