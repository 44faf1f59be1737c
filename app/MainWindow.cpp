#include "app/MainWindow.h"

#include "app/ApplicationLifecycle.h"
#include "app/CorvantimbleController.h"
#include "common/Drawer.h"
#include "common/StoreFile.h"
#include "experiments/ExperimentController.h"
#include "ui_ExperimentFinishedPanel.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QStatusBar>
#include <QKeySequence>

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
    // A store that cannot be written says so where the user looks, not only in the log.
    QPointer<QStatusBar> status = ui->statusbar;
    StoreFile::setFailureReporter([status](const QString &message) {
        if (status)
            status->showMessage(message);
    });

    m_experimentFinishedPanel = new QDialog(this);
    m_experimentFinishedUi = std::make_unique<Ui::ExperimentFinishedPanel>();
    m_experimentFinishedUi->setupUi(m_experimentFinishedPanel);
    ui->tabView->setCurrentIndex(0);

    createControllers();
    connectOutlets();
    connectActions();
    awakeControllers();
}

MainWindow::~MainWindow()
{
    // Controllers go first: their teardown may still look at the widgets they were given.
    // The page controllers are reset here as well, before the shell.
    m_experiments.reset();
    m_corvantimble.reset();
    StoreFile::setFailureReporter(nullptr);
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
    // m_experiments = std::make_unique<ExperimentController>(); and likewise for the to-do,
    // reminder, project and journal controllers (the Protocols page has none).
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

    connect(ui->actionQuit, &QAction::triggered, m_lifecycle.get(),
            &ApplicationLifecycle::requestQuit);
}

void MainWindow::awakeControllers()
{
    // The shell wakes first, so that it already listens for the dock items that the to-do
    // controller posts during its own wake-up.
    m_corvantimble->awakeFromNib();
    // Then the page controllers, in any order.
    m_experiments->awakeFromNib();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_corvantimble->applicationShouldTerminateAfterLastWindowClosed())
        m_lifecycle->requestQuit();
}
