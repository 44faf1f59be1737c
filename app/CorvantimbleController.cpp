// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CorvantimbleController.h"

#include "app/DesktopIdentity.h"
#include "app/VersionCheck.h"
#include "common/Drawer.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/Sheets.h"
#include "common/WindowActivation.h"
#include "formats/Clock.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QWidget>
#include <array>

namespace {

// The five pages, in the order their identifiers and titles are compared.
struct Page
{
    QLatin1StringView identifier;
    QLatin1StringView kind;      // the tail of the page's notification names
    QLatin1StringView title;     // the title that shows the page
    QLatin1StringView menuTitle; // the title of its new-item menu entry; empty for none
    bool hasItemCommands;        // edit, delete, finish, next and previous post anything
};

const std::array<Page, 5> kPages = {{
    {QLatin1StringView("experiments"), QLatin1StringView("Experiment"),
     QLatin1StringView("Experiments"), QLatin1StringView("New Experiment"), true},
    {QLatin1StringView("todos"), QLatin1StringView("ToDo"), QLatin1StringView("To Do List"),
     QLatin1StringView("New To Do Item"), true},
    {QLatin1StringView("reminders"), QLatin1StringView("Reminder"), QLatin1StringView("Reminders"),
     QLatin1StringView("New Reminder"), true},
    {QLatin1StringView("protocols"), QLatin1StringView("Protocol"), QLatin1StringView("Protocols"),
     QLatin1StringView("New Protocol"), true},
    {QLatin1StringView("labjournal"), QLatin1StringView("Labjournal"),
     QLatin1StringView("Labjournal"), QLatin1StringView(), false},
}};

constexpr int kExperiments = 0;
constexpr int kToDos = 1;
constexpr int kReminders = 2;
constexpr int kProtocols = 3;

// The first page whose identifier (or title, or menu title) equals the text exactly.
int pageWhere(QLatin1StringView Page::*field, const QString &text)
{
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < int(kPages.size()); ++i) {
        if (text == kPages[i].*field)
            return i;
    }
    return -1;
}

QString notificationName(const char *command, int page)
{
    return QLatin1StringView(command) + kPages[page].kind;
}

// The summary menu: titles at the start, in order. Entry 0 is "Start..." with the new-item
// submenu; the empty titles are blank lines, not separators.
const std::array<const char *, 13> kDockTitles = {
    QT_TRANSLATE_NOOP("CorvantimbleController", "Start..."),
    "",
    QT_TRANSLATE_NOOP("CorvantimbleController", "Next to finish:"),
    QT_TRANSLATE_NOOP("CorvantimbleController", "   None"),
    "   -",
    "",
    QT_TRANSLATE_NOOP("CorvantimbleController", "To do:"),
    "   -",
    "   -",
    "",
    QT_TRANSLATE_NOOP("CorvantimbleController", "Reminders:"),
    QT_TRANSLATE_NOOP("CorvantimbleController", "   None"),
    "   -"};

// The lines rewritten at each refresh: entry, the stored dictionary, its key, and the text
// around the value (%1), translated when it has words of its own.
using DockItems = QVariantMap CorvantimbleController::*;
struct DockLine
{
    int index;
    DockItems items;
    QLatin1StringView key;
    const char *text;
    bool translated;
};
const std::array<DockLine, 6> kDockLines = {{
    {3, &CorvantimbleController::dockMenuItemsExperiments, Notifications::kDockName, "   %1",
     false},
    {4, &CorvantimbleController::dockMenuItemsExperiments, Notifications::kDockRemaining,
     QT_TRANSLATE_NOOP("CorvantimbleController", "   %1 remaining"), true},
    {7, &CorvantimbleController::dockMenuItemsToDos, Notifications::kDockFirstToDo, "   \u2022 %1",
     false},
    {8, &CorvantimbleController::dockMenuItemsToDos, Notifications::kDockSecondToDo, "   \u2022 %1",
     false},
    {11, &CorvantimbleController::dockMenuItemsReminders, Notifications::kDockName, "   %1", false},
    {12, &CorvantimbleController::dockMenuItemsReminders, Notifications::kDockDate, "   %1", false},
}};

const char kNone[] = QT_TRANSLATE_NOOP("CorvantimbleController", "None");

// A menu entry shows its text as typed: '&' would otherwise mark a mnemonic.
QString menuText(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

const char kUpdatesMarker[] = "updates";

} // namespace

CorvantimbleController::CorvantimbleController(const Widgets &widgets, QObject *parent)
    : QObject(parent), m_currentDay(widgets.currentDay), m_currentTime(widgets.currentTime),
      m_itemDrawer(widgets.itemDrawer), m_tabView(widgets.tabView),
      m_dockSubMenu(widgets.dockSubMenu), m_mainWindow(widgets.mainWindow)
{
    isApplicationActive = [] {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    activateApplication = [this] { WindowActivation::activate(m_mainWindow); };
    openUrl = [](const QUrl &url) { VersionCheck::openUrl(url); };
    m_clockTimer = new LoopTimer(this);
    m_versionReportTimer = new LoopTimer(this);
    start();
}

CorvantimbleController::~CorvantimbleController()
{
    if (m_nc)
        m_nc->removeObserver(this);
    // The tray lets go of the menu before the menu goes.
    m_trayIcon.reset();
    m_dynamicDockMenu.reset();
}

const void *CorvantimbleController::updatesContext()
{
    return kUpdatesMarker;
}

void CorvantimbleController::setEditorViews(const QString &pageIdentifier, QWidget *newView,
                                            QWidget *editView)
{
    const int page = pageWhere(&Page::identifier, pageIdentifier);
    if (page < 0)
        return;
    m_newViews[page] = newView;
    m_editViews[page] = editView;
}

void CorvantimbleController::start()
{
    m_nc = &NotificationCenter::defaultCenter();
    // Registered before any page exists and posts its first dock items.
    m_nc->addObserver(this, Notifications::kDockItemsExperiments,
                      [this](const QVariant &items) { updateDockItemsExperiments(items); });
    m_nc->addObserver(this, Notifications::kDockItemsToDos,
                      [this](const QVariant &items) { updateDockItemsToDos(items); });
    m_nc->addObserver(this, Notifications::kDockItemsReminders,
                      [this](const QVariant &items) { updateDockItemsReminders(items); });
    dockMenuCounter = 0;
    dockMenuItemsExperiments.clear();
    dockMenuItemsToDos.clear();
    dockMenuItemsReminders.clear();
    buildDockMenu();
    // Returns at once: the fetches run in the background and the window does not wait.
    checkForUpdatesAtStartup();
    // The first tick comes a second from now; until then the fields keep what they show.
    m_clockTimer->start(1000, [this] { updateCurrentDateAndTime(); });
}

void CorvantimbleController::buildDockMenu()
{
    m_dynamicDockMenu = std::make_unique<QMenu>();
    m_dynamicDockMenu->setObjectName(QStringLiteral("dynamicDockMenu"));
    // The entries have no action: apart from "Start..." they only show text.
    // The blank lines are disabled: the keyboard passes over them and a screen reader does not
    // offer them as items to choose.
    for (const char *title : kDockTitles)
        m_dynamicDockMenu->addAction(tr(title))->setEnabled(*title != '\0');
    if (m_dockSubMenu)
        m_dynamicDockMenu->actions().constFirst()->setMenu(m_dockSubMenu);

    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_trayIcon = std::make_unique<QSystemTrayIcon>(applicationIcon());
    m_trayIcon->setToolTip(QStringLiteral("Corvantimble"));
    m_trayIcon->setContextMenu(m_dynamicDockMenu.get());
    // A click on the icon itself brings the window forward; the menu is on the other button.
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && activateApplication)
                    activateApplication();
            });
    m_trayIcon->show();
}

void CorvantimbleController::post(const QString &name)
{
    if (m_nc)
        m_nc->post(name);
}

QString CorvantimbleController::selectedTabIdentifier() const
{
    if (!m_tabView || !m_tabView->currentWidget())
        return {};
    return m_tabView->currentWidget()->property("identifier").toString();
}

void CorvantimbleController::selectTab(const QString &identifier)
{
    if (!m_tabView)
        return;
    for (int i = 0; i < m_tabView->count(); ++i) {
        if (m_tabView->widget(i)->property("identifier").toString() == identifier) {
            m_tabView->setCurrentIndex(i);
            return;
        }
    }
}

void CorvantimbleController::routePageCommand(Command command)
{
    const QString identifier = selectedTabIdentifier();
    // A new item brings the application forward whatever the page turns out to be.
    if (command == Command::New && isApplicationActive && !isApplicationActive() &&
        activateApplication)
        activateApplication();

    const int page = pageWhere(&Page::identifier, identifier);
    if (page < 0)
        return;
    if (command != Command::New && !kPages[page].hasItemCommands)
        return;

    // The drawer holds the editor before the post: the page controller opens it in there.
    if (command == Command::New || command == Command::Edit) {
        if (QWidget *view = editorView(page, command); view && m_itemDrawer)
            m_itemDrawer->setContentView(view);
    }
    static const char *const prefixes[] = {"newItem",    "editItem", "deleteItem",
                                           "finishItem", "nextItem", "previousItem"};
    post(notificationName(prefixes[int(command)], page));
}

QWidget *CorvantimbleController::editorView(int page, Command command) const
{
    if (!kPages[page].hasItemCommands && command != Command::New)
        return nullptr;
    return command == Command::New ? m_newViews[page] : m_editViews[page];
}

void CorvantimbleController::newItem()
{
    routePageCommand(Command::New);
}

void CorvantimbleController::editItem()
{
    routePageCommand(Command::Edit);
}

void CorvantimbleController::deleteItem()
{
    routePageCommand(Command::Delete);
}

void CorvantimbleController::finishItem()
{
    routePageCommand(Command::Finish);
}

void CorvantimbleController::nextItem()
{
    routePageCommand(Command::Next);
}

void CorvantimbleController::previousItem()
{
    routePageCommand(Command::Previous);
}

void CorvantimbleController::newItemForPage(int page, bool activate)
{
    if (activate && activateApplication)
        activateApplication();
    if (QWidget *view = editorView(page, Command::New); view && m_itemDrawer)
        m_itemDrawer->setContentView(view);
    post(notificationName("newItem", page));
}

void CorvantimbleController::newItemFromMenu(const QString &title)
{
    const int page = pageWhere(&Page::menuTitle, title);
    if (page < 0)
        return;
    selectTab(kPages[page].identifier);
    newItemForPage(page, false);
}

void CorvantimbleController::newExperimentFromDockMenu()
{
    newItemForPage(kExperiments, true);
}

void CorvantimbleController::newToDoFromDockMenu()
{
    newItemForPage(kToDos, true);
}

void CorvantimbleController::newReminderFromDockMenu()
{
    newItemForPage(kReminders, true);
}

void CorvantimbleController::newProtocolFromDockMenu()
{
    newItemForPage(kProtocols, true);
}

void CorvantimbleController::quickLabjournalEntry()
{
    if (isApplicationActive && !isApplicationActive() && activateApplication)
        activateApplication();
    selectTab(QStringLiteral("labjournal"));
    post(Notifications::kQuickLabjournalEntry);
}

void CorvantimbleController::showTabViewItem(const QString &title)
{
    const int page = pageWhere(&Page::title, title);
    if (page >= 0)
        selectTab(kPages[page].identifier);
}

void CorvantimbleController::nextTabViewItem()
{
    if (!m_tabView || m_tabView->count() == 0)
        return;
    const int i = m_tabView->currentIndex();
    const int n = m_tabView->count();
    m_tabView->setCurrentIndex(i < n - 1 ? i + 1 : 0);
}

void CorvantimbleController::previousTabViewItem()
{
    if (!m_tabView || m_tabView->count() == 0)
        return;
    const int i = m_tabView->currentIndex();
    const int n = m_tabView->count();
    m_tabView->setCurrentIndex(i > 0 ? i - 1 : n - 1);
}

void CorvantimbleController::updateDockItemsExperiments(const QVariant &items)
{
    dockMenuItemsExperiments = items.toMap();
    updateDockMenu();
}

void CorvantimbleController::updateDockItemsToDos(const QVariant &items)
{
    dockMenuItemsToDos = items.toMap();
    updateDockMenu();
}

void CorvantimbleController::updateDockItemsReminders(const QVariant &items)
{
    dockMenuItemsReminders = items.toMap();
    updateDockMenu();
}

void CorvantimbleController::updateDockMenu()
{
    // One counter for the three kinds: every seventh notification, whatever its kind,
    // rewrites all six lines from the latest dictionaries.
    if (dockMenuCounter <= 5) {
        ++dockMenuCounter;
        return;
    }
    if (m_dynamicDockMenu) {
        const QList<QAction *> entries = m_dynamicDockMenu->actions();
        for (const DockLine &line : kDockLines) {
            const QVariantMap &items = this->*line.items;
            const auto value = items.constFind(line.key.toString());
            // A kind that has not posted yet (or lacks the key) keeps the line as it is.
            if (value == items.cend())
                continue;
            const QString text =
                line.translated ? QCoreApplication::translate("CorvantimbleController", line.text)
                                : QString::fromUtf8(line.text);
            // The fixed "None" of a time or a date is shown in the window's language; names
            // (an item may be called "None") and times as they come.
            QString shown = value->toString();
            const bool time =
                line.key == Notifications::kDockRemaining || line.key == Notifications::kDockDate;
            if (time && shown == QLatin1String(kNone))
                shown = QCoreApplication::translate("CorvantimbleController", kNone);
            entries.at(line.index)->setText(menuText(text.arg(shown)));
        }
    }
    dockMenuCounter = 0;
}

void CorvantimbleController::updateCurrentDateAndTime()
{
    m_currentDate = Clock::nowDate();
    if (m_currentDay)
        m_currentDay->setText(m_currentDate.formatShown(QStringLiteral("%A")));
    if (m_currentTime)
        m_currentTime->setText(m_currentDate.format(QStringLiteral("%H:%M:%S")));
}

void CorvantimbleController::checkForUpdatesAtStartup()
{
    if (m_versionCheck)
        return;
    m_versionCheck = new VersionCheck(VersionCheck::configuredHost(), this);
    // The report waits 3.0 s on a timer that also waits while a modal panel runs.
    m_versionCheck->setOneShot([this](int delayMs, std::function<void()> call) {
        m_versionReportTimer->singleShot(delayMs, std::move(call));
    });
    connect(m_versionCheck, &VersionCheck::reportReady, this,
            &CorvantimbleController::reportNewVersion);
    m_versionCheck->checkForUpdatesAtStartup();
}

void CorvantimbleController::reportNewVersion(const QString &title, const QString &message)
{
    QPointer<CorvantimbleController> self(this);
    Sheets::instance().beginAlert(m_mainWindow, title, CorvantimbleController::tr("Visit Web Site"),
                                  CorvantimbleController::tr("Cancel"), QString(), message,
                                  [self](int returnCode) {
                                      if (self)
                                          self->sheetDidEnd(returnCode, updatesContext());
                                  });
}

void CorvantimbleController::sheetDidEnd(int returnCode, const void *contextInfo)
{
    if (contextInfo == updatesContext() && returnCode == Sheets::DefaultReturn && m_versionCheck &&
        openUrl)
        openUrl(m_versionCheck->productPageUrl());
}

void CorvantimbleController::openWebPage(const QUrl &url)
{
    if (url.isValid()) {
        if (openUrl)
            openUrl(url);
        return;
    }
    // Without a host there is no page to open; say so rather than do nothing.
    Sheets::instance().beginAlert(
        m_mainWindow, CorvantimbleController::tr("No Web Site Configured"),
        CorvantimbleController::tr("OK"), QString(), QString(),
        CorvantimbleController::tr(
            "The address of the maker's web site has not been set, so there is no "
            "page to open. To use the web links and the version check at start, "
            "set \"%1\" to the site's host name in %2")
            .arg(VersionCheck::hostSettingsKey(), QSettings().fileName()),
        nullptr);
}

void CorvantimbleController::checkForUpdates()
{
    // Only opens the product page: the version is checked once, at start.
    openWebPage(m_versionCheck ? m_versionCheck->productPageUrl() : QUrl());
}

void CorvantimbleController::giveFeedback()
{
    openWebPage(m_versionCheck ? m_versionCheck->feedbackPageUrl() : QUrl());
}

void CorvantimbleController::goToWebPage()
{
    openWebPage(m_versionCheck ? m_versionCheck->homePageUrl() : QUrl());
}
