// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include "app/ApplicationLifecycle.h"
#include "app/CorvantimbleController.h"
#include "app/DesktopIdentity.h"
#include "calendar/CalendarIntegration.h" // calendar export, import and sync
#include "calendar/CalendarStores.h"
#include "calendar/ExperimentListSource.h"
#include "calendar/LabLibraryIntegration.h" // the lab's shared protocols
#include "common/Drawer.h"
#include "common/EditingKeys.h"
#include "common/EditorKeys.h"
#include "common/PageHost.h"
#include "common/ScreenFit.h"
#include "common/SettingsWrite.h"
#include "common/StoreFile.h"
#include "common/StorePreload.h"
#include "common/UserTextLabels.h"
#include "experiments/Experiment.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"
#include "formats/Clock.h"
#include "journal/Journal.h"
#include "journal/LabjournalController.h"
#include "projects/ProjectList.h"
#include "projects/ProjectsWindow.h"
#include "protocols/ProtocolController.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderController.h"
#include "reminders/ReminderList.h"
#include "todos/ToDo.h"
#include "todos/ToDoController.h"
#include "todos/ToDoList.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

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

MainWindow::MainWindow(QWidget *parent) : MainWindow(JournalRestore::Now, parent) {}

MainWindow::MainWindow(JournalRestore journalRestore, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::MainWindow>()),
      m_lifecycle(std::make_unique<ApplicationLifecycle>())
{
    // The stores' decoding runs beside the building of the widgets; the pages take the
    // records as they load (common/StorePreload.h).
    preloadStore<Experiment>(ExperimentList::kStoreFileName);
    preloadStore<ToDo>(ToDoList::kStoreFileName);
    preloadStore<Reminder>(ReminderList::kStoreFileName);
    m_ui->setupUi(this);
    m_ui->itemDrawer->close();
    // Store failures (an unreadable file moved aside, a write that failed) are shown to the
    // user here; the pages' stores may already report one while they load.
    StoreFile::setFailureReporter(
        [this](const QString &message) { statusBar()->showMessage(message); });

    connectPages(journalRestore);
    // Any preload a page did not take is not left running.
    storepreload::dropAll();
    // The journal's read begins once the stores are decoded, so that it does not slow them:
    // it goes on while the window is shown.
    m_journal->startRestore();
    connectShellActions();
    addShellMenus();
    DesktopMenus::install(this, m_corvantimble.get()); // icon, Help, About, Preferences
    // Names and descriptions are shown as typed, never as markup.
    showUserTextPlainly(this);
    // Return in an editor's field presses Start, Update, Add or Set.
    returnPressesStartButtons(this);
    // Editing keys edit the focused field; Delete in a table, Escape in the editor.
    QList<QAbstractItemView *> tables;
    for (const char *name :
         {"experimentTableView", "toDoTableView", "reminderTableView", "protocolTableView"})
        tables << findChild<QAbstractItemView *>(QLatin1StringView(name));
    installEditingKeys(this, m_ui->actionDeleteItem, tables, m_ui->itemDrawer);
    // When the drawer closes with the focus in it (Start, Update, Cancel), the focus goes to
    // the page's table, where the item just added or changed is selected.
    connect(m_ui->itemDrawer, &Drawer::closedWithFocus, this, [this, tables] {
        QWidget *page = m_ui->tabView->currentWidget();
        for (QAbstractItemView *table : tables)
            if (table && page && page->isAncestorOf(table) && table->isVisible()) {
                table->setFocus(Qt::OtherFocusReason);
                return;
            }
        if (page)
            page->nextInFocusChain()->setFocus(Qt::OtherFocusReason);
    });
    giveMenusMnemonics();
    restoreSizes();
}

MainWindow::~MainWindow()
{
    // The pages go first, while the widgets they were built into and the journal and project
    // list they use still exist; the shell last. Of the pages the journal's goes first: its
    // saving as the user types must not see the other pages' widgets go.
    StoreFile::setFailureReporter(nullptr);
    saveSizes();
    m_labjournal.reset();
    m_protocols.reset();
    m_experiments.reset();
    m_experimentList.reset();
    m_toDos.reset();
    m_reminders.reset();
    m_toDoList.reset();
    m_reminderList.reset();
    delete m_projectsWindow;
    m_projectList.reset();
    m_journal.reset();
    m_corvantimble.reset();
}

ReminderDueSheet *MainWindow::reminderDueSheet() const
{
    return m_reminders ? &m_reminders->dueSheet() : nullptr;
}

Drawer *MainWindow::itemDrawer() const
{
    return m_ui->itemDrawer;
}

void MainWindow::soundExperimentAlarm() const
{
    if (m_experiments && m_experiments->soundAlarm)
        m_experiments->soundAlarm();
}

QDialog *MainWindow::experimentFinishedPanel() const
{
    return m_experiments->finishedPanel();
}

ProjectController *MainWindow::projectController() const
{
    return m_projectsWindow->controller();
}

void MainWindow::addPage(QWidget *page, const QString &title)
{
    m_ui->tabView->addTab(page, title);
}

void MainWindow::connectPages(JournalRestore journalRestore)
{
    // The shell first: it hears the dock items each page posts as it starts.
    m_corvantimble = std::make_unique<CorvantimbleController>(
        CorvantimbleController::Widgets{this, m_ui->itemDrawer, m_ui->tabView, m_ui->currentDay,
                                        m_ui->currentTime, m_ui->dockSubMenu});
    CorvantimbleController *shell = m_corvantimble.get();
    const PageHost host{this, m_ui->itemDrawer, m_ui->statusbar, m_ui->tabView};
    // Read on a worker when asked (see below): the window does not wait for the journal.
    m_journal = std::make_unique<Journal>(journalRestore == JournalRestore::InBackground
                                              ? Journal::Restore::OnStart
                                              : Journal::Restore::Now);
    m_projectList = std::make_unique<ProjectList>();

    // The pages, in tab order. Each builds its own widgets and loads its store.
    m_experimentList = std::make_unique<ExperimentList>(m_journal.get());
    m_experiments =
        std::make_unique<ExperimentController>(host, m_projectList.get(), m_experimentList.get());
    // The to-do and reminder lists: every door (the pages, the command line and D-Bus, the
    // calendar, the tray) goes through them.
    m_toDoList = std::make_unique<ToDoList>(m_journal.get());
    m_reminderList = std::make_unique<ReminderList>(m_journal.get());
    m_toDos = std::make_unique<ToDoController>(host, m_projectList.get(), m_toDoList.get());
    m_reminders =
        std::make_unique<ReminderController>(host, m_projectList.get(), m_reminderList.get());
    m_protocols = std::make_unique<ProtocolController>(host, m_projectList.get(), m_journal.get());
    m_protocols->followExperiments(m_experimentList.get());
    m_labjournal = std::make_unique<LabjournalController>(host, m_journal.get());
    m_projectsWindow = new ProjectsWindow(m_projectList.get(), this);

    {
        // Filling the tab view is no turning of pages: nobody hears of it.
        const QSignalBlocker quietTabs(m_ui->tabView);
        addPage(m_experiments->page(), tr("Experiments"));
        addPage(m_toDos->page(), tr("To Do List"));
        addPage(m_reminders->page(), tr("Reminders"));
        addPage(m_protocols->page(), tr("Protocols"));
        addPage(m_labjournal->page(), tr("Labjournal"));
        m_ui->tabView->setCurrentIndex(0);
    }

    // The drawer views, and which of them the shell's new and edit commands show.
    for (QWidget *view :
         {m_experiments->editorView(), m_toDos->editorView(), m_reminders->editorView(),
          m_protocols->editorView(), m_labjournal->drawerView(), m_labjournal->quickEntryView()})
        m_ui->itemDrawer->stack()->addWidget(view);
    // Room for about 55 characters of the drawer's font, and never less than its views need:
    // a fixed width would cut the editors' texts under a larger font.
    m_ui->itemDrawer->setMinimumWidth(
        std::max(m_ui->itemDrawer->fontMetrics().averageCharWidth() * 55,
                 m_ui->itemDrawer->minimumSizeHint().width()));
    shell->setEditorViews(QStringLiteral("experiments"), m_experiments->editorView(),
                          m_experiments->editorView());
    shell->setEditorViews(QStringLiteral("todos"), m_toDos->editorView(), m_toDos->editorView());
    shell->setEditorViews(QStringLiteral("reminders"), m_reminders->editorView(),
                          m_reminders->editorView());
    shell->setEditorViews(QStringLiteral("protocols"), m_protocols->editorView(),
                          m_protocols->editorView());
    shell->setEditorViews(QStringLiteral("labjournal"), m_labjournal->quickEntryView(), nullptr);

    // The project list's window, from the Page menu.
    auto *showProjects = new QAction(MainWindow::tr("Projects..."), this);
    showProjects->setObjectName(QStringLiteral("actionShowProjects"));
    addAction(showProjects);
    m_ui->menuPage->addSeparator();
    m_ui->menuPage->addAction(showProjects);
    connect(showProjects, &QAction::triggered, m_projectsWindow, &ProjectsWindow::showAndRaise);

    // The journal's commands, in the File menu above Quit.
    LabjournalController *j = m_labjournal.get();
    auto journalAction = [this](const char *name, const QString &text) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1StringView(name));
        m_ui->menuFile->insertAction(m_ui->actionQuit, action);
        return action;
    };
    QAction *exportLog =
        journalAction("actionExportLabjournal", MainWindow::tr("Export Labjournal..."));
    QAction *printLog =
        journalAction("actionPrintLabjournal", MainWindow::tr("Print Labjournal..."));
    QAction *clearLog = journalAction("actionClearLabjournal", MainWindow::tr("Clear Labjournal"));
    m_ui->menuFile->insertSeparator(m_ui->actionQuit);
    setStandardShortcut(exportLog, QKeySequence::SaveAs, "Ctrl+Shift+S");
    setStandardShortcut(printLog, QKeySequence::Print, "Ctrl+P");
    connect(exportLog, &QAction::triggered, j, &LabjournalController::exportLog);
    connect(printLog, &QAction::triggered, j, &LabjournalController::printLabjournal);
    connect(clearLog, &QAction::triggered, j, &LabjournalController::clearLog);

    // The Protocols page's files and runs, in the File menu above the journal's commands.
    m_ui->menuFile->insertAction(exportLog, m_protocols->importAction());
    m_ui->menuFile->insertAction(exportLog, m_protocols->exportAction());
    m_ui->menuFile->insertMenu(exportLog, m_protocols->runMenu());
    m_ui->menuFile->insertSeparator(exportLog);

    // Hooks of the other parts of the shell (calendar, command line and D-Bus, about, help and
    // preferences) go below, one call each.

    // Calendar export, import and sync: the commands, the dialog and the timers live in
    // calendar/; it changes the lists, and the pages follow them.
    CalendarIntegration *calendar =
        installCalendar(this, m_ui->menuFile, m_ui->actionQuit,
                        std::make_unique<ListCalendarStores>(*m_toDoList, *m_reminderList));
    // The running experiments in the calendar chosen for them.
    calendar->setExperimentSource(new ExperimentListSource(*m_experimentList, calendar));

    // The lab's protocol library: File > Protocol Library... and its panel on the Protocols
    // page, which runs and copies its protocols through the page.
    LabLibraryPanel::Hooks library;
    library.run = [p = m_protocols.get()](const LabProtocol &shared) {
        // The run's record names the library's version of the protocol.
        Protocol protocol = shared.protocol;
        protocol.version = shared.revision;
        UserMessage error;
        SaveResult saved;
        const bool started = p->library().startRun(protocol, QString(), 1, &error, &saved) != 0;
        // A run that could not start, or whose record is not on disk, says why.
        if (p->showStatus && (!started || !saved.saved))
            p->showStatus(!started ? error.shown() : saved.message.shown());
    };
    library.copy = [p = m_protocols.get()](const Protocol &shared, QString *error) {
        const ProtocolLibrary::Saved saved = p->library().add(shared);
        if (!saved.saved && error)
            *error = saved.message.shown();
        return saved.saved;
    };
    library.ownSelected = [p = m_protocols.get()]() -> std::optional<Protocol> {
        const Protocol *own = p->library().at(p->selectedRow());
        return own ? std::optional<Protocol>(*own) : std::nullopt;
    };
    installLabLibrary(this, m_ui->menuFile, m_ui->actionQuit, m_protocols->page(),
                      std::move(library));
}

void MainWindow::connectShellActions()
{
    CorvantimbleController *c = m_corvantimble.get();

    setStandardShortcut(m_ui->actionNewItem, QKeySequence::New, "Ctrl+N");
    setStandardShortcut(m_ui->actionQuit, QKeySequence::Quit, "Ctrl+Q");
    // The page keys as the keyboard sends them: Shift+Tab arrives as Backtab, so the standard
    // "previous child" sequence (Ctrl+Shift+Tab) never matches on its own.
    m_ui->actionNextPage->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    m_ui->actionPreviousPage->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                            QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    m_ui->actionQuit->setMenuRole(QAction::QuitRole);

    connect(m_ui->actionNewItem, &QAction::triggered, c, &CorvantimbleController::newItem);
    connect(m_ui->actionEditItem, &QAction::triggered, c, &CorvantimbleController::editItem);
    connect(m_ui->actionDeleteItem, &QAction::triggered, c, &CorvantimbleController::deleteItem);
    connect(m_ui->actionFinishItem, &QAction::triggered, c, &CorvantimbleController::finishItem);
    connect(m_ui->actionNextItem, &QAction::triggered, c, &CorvantimbleController::nextItem);
    connect(m_ui->actionPreviousItem, &QAction::triggered, c,
            &CorvantimbleController::previousItem);
    connect(m_ui->actionQuickLabjournalEntry, &QAction::triggered, c,
            &CorvantimbleController::quickLabjournalEntry);

    // These two commands route by the English title of the entry that sent them, kept apart
    // from its visible (translated) text.
    const std::pair<QAction *, const char *> newEntries[] = {
        {m_ui->actionNewExperiment, "New Experiment"},
        {m_ui->actionNewToDo, "New To Do Item"},
        {m_ui->actionNewReminder, "New Reminder"},
        {m_ui->actionNewProtocol, "New Protocol"}};
    for (const auto &[a, key] : newEntries) {
        a->setData(QString::fromLatin1(key));
        connect(a, &QAction::triggered, c, [c, a] { c->newItemFromMenu(a->data().toString()); });
    }
    const std::pair<QAction *, const char *> showEntries[] = {
        {m_ui->actionShowExperiments, "Experiments"},
        {m_ui->actionShowToDos, "To Do List"},
        {m_ui->actionShowReminders, "Reminders"},
        {m_ui->actionShowProtocols, "Protocols"},
        {m_ui->actionShowLabjournal, "Labjournal"}};
    for (const auto &[a, key] : showEntries) {
        a->setData(QString::fromLatin1(key));
        connect(a, &QAction::triggered, c, [c, a] { c->showTabViewItem(a->data().toString()); });
    }
    connect(m_ui->actionNextPage, &QAction::triggered, c, &CorvantimbleController::nextTabViewItem);
    connect(m_ui->actionPreviousPage, &QAction::triggered, c,
            &CorvantimbleController::previousTabViewItem);

    connect(m_ui->actionDockNewExperiment, &QAction::triggered, c,
            &CorvantimbleController::newExperimentFromDockMenu);
    connect(m_ui->actionDockNewToDo, &QAction::triggered, c,
            &CorvantimbleController::newToDoFromDockMenu);
    connect(m_ui->actionDockNewReminder, &QAction::triggered, c,
            &CorvantimbleController::newReminderFromDockMenu);
    connect(m_ui->actionDockNewProtocol, &QAction::triggered, c,
            &CorvantimbleController::newProtocolFromDockMenu);

    connect(m_ui->actionQuit, &QAction::triggered, m_lifecycle.get(),
            &ApplicationLifecycle::requestQuit);
}

void MainWindow::addShellMenus()
{
    CorvantimbleController *c = m_corvantimble.get();

    // The summary menu of the tray icon, also in the menu bar: the same entries, so the
    // two always read alike, and a desktop without a tray still shows it.
    QMenu *summary = menuBar()->addMenu(MainWindow::tr("Summary"));
    summary->setObjectName(QStringLiteral("summaryMenu"));
    if (QMenu *dock = c->applicationDockMenu()) {
        dock->addAction(m_protocols->runMenu()->menuAction()); // "Run Protocol"
        summary->addActions(dock->actions());
    }

    QMenu *help = menuBar()->addMenu(MainWindow::tr("Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    const struct
    {
        const char *name;
        const char *title;
        void (CorvantimbleController::*action)();
    } links[] = {
        {"actionCheckForUpdates", QT_TRANSLATE_NOOP("MainWindow", "Check for Updates"),
         &CorvantimbleController::checkForUpdates},
        {"actionGiveFeedback", QT_TRANSLATE_NOOP("MainWindow", "Send Feedback"),
         &CorvantimbleController::giveFeedback},
        {"actionGoToWebPage", QT_TRANSLATE_NOOP("MainWindow", "Corvantimble Web Site"),
         &CorvantimbleController::goToWebPage},
    };
    for (const auto &link : links) {
        QAction *a = help->addAction(MainWindow::tr(link.title));
        a->setObjectName(QLatin1StringView(link.name));
        connect(a, &QAction::triggered, c, link.action);
    }
}

namespace {

const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
const QString kDrawerWidthKey = QStringLiteral("MainWindow/drawerWidth");

} // namespace

void MainWindow::giveMenusMnemonics()
{
    // Alt and a letter opens each menu of the bar: the first letter of its title that no
    // menu before it took. The commands inside keep their titles and their own keys.
    QString taken;
    for (QAction *menu : menuBar()->actions()) {
        QString title = menu->text();
        if (title.isEmpty())
            continue;
        if (const qsizetype given = title.indexOf(QLatin1Char('&')); given >= 0) {
            if (given + 1 < title.size())
                taken.append(title.at(given + 1).toLower());
            continue;
        }
        for (int i = 0; i < title.size(); ++i) {
            const QChar letter = title.at(i).toLower();
            if (!letter.isLetter() || taken.contains(letter))
                continue;
            taken.append(letter);
            title.insert(i, QLatin1Char('&'));
            menu->setText(title);
            break;
        }
    }
}

void MainWindow::restoreSizes()
{
    Drawer *drawer = m_ui->itemDrawer;
    drawer->installEventFilter(this);
    connect(drawer, &Drawer::opened, this, [this, drawer] {
        if (m_drawerOpenWidth > 0)
            resizeDocks({drawer}, {m_drawerOpenWidth}, Qt::Horizontal);
    });

    QSettings settings;
    m_drawerOpenWidth = settings.value(kDrawerWidthKey, 0).toInt();
    if (restoreGeometry(settings.value(kGeometryKey).toByteArray())) {
        // Saved on a larger screen, or at a smaller scale: within this one.
        ScreenFit::fitWindow(this);
        return;
    }

    // Wide enough for the widest table's columns beside the widest drawer view, with room for
    // the frames and a vertical scroll bar.
    int tables = 0;
    for (const QTableView *table : findChildren<QTableView *>()) {
        int needed = table->horizontalHeader()->length() + 2 * table->frameWidth() +
                     table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (table->verticalHeader()->isVisibleTo(table))
            needed += table->verticalHeader()->sizeHint().width();
        tables = std::max(tables, needed);
    }
    const int drawerWidth = drawer->stack()->sizeHint().width();
    constexpr int kFramesAndMargins = 64;
    resize(std::max(width(), tables + drawerWidth + kFramesAndMargins), height());
    // A large text or scale factor makes the wanted size larger than the screen.
    ScreenFit::fitWindow(this);
}

void MainWindow::saveSizes() const
{
    QSettings settings;
    settings.setValue(kGeometryKey, saveGeometry());
    if (m_drawerOpenWidth > 0)
        settings.setValue(kDrawerWidthKey, m_drawerOpenWidth);
    SettingsWrite::sync(settings);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The drawer's width as the user left it while it was open.
    if (watched == m_ui->itemDrawer && event->type() == QEvent::Resize &&
        m_ui->itemDrawer->isOpen() && m_ui->itemDrawer->isVisible())
        m_drawerOpenWidth = m_ui->itemDrawer->width();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveSizes();
    event->accept();
    if (m_corvantimble->applicationShouldTerminateAfterLastWindowClosed())
        m_lifecycle->requestQuit();
}
