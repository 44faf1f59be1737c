// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

class Drawer;
class LoopTimer;
class NotificationCenter;
class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class QWidget;
class VersionCheck;

// The application controller: routes the item commands to the page that is shown (or that
// a menu title names), chooses the drawer's content view for them, turns the pages, and
// answers the application's questions. It never opens or closes the drawer and never calls
// another controller: it posts the page's notification and the page's controller acts.
//
// It also keeps the summary menu (the tray icon's menu, also shown in the window's menu bar)
// from the dock items the page controllers post, shows the weekday and the time, runs the
// start-up version check and opens the pages of the maker's web site.
class CorvantimbleController : public QObject
{
    Q_OBJECT

public:
    // The main window's widgets the shell works with.
    struct Widgets
    {
        QWidget *mainWindow = nullptr; // brought to the front by the activating commands
        Drawer *itemDrawer = nullptr;
        QTabWidget *tabView = nullptr;
        QLabel *currentDay = nullptr;
        QLabel *currentTime = nullptr;
        QMenu *dockSubMenu = nullptr; // the "Start..." submenu of the summary menu
    };

    // Registers the observers of the pages' dock items, builds the summary menu (and the tray
    // icon where the desktop has a tray), starts the version check in the background and the
    // clock. Created before the pages, so that it hears their first dock items.
    explicit CorvantimbleController(const Widgets &widgets, QObject *parent = nullptr);
    ~CorvantimbleController() override;

    // The drawer views a page offers the commands: new item and edit (null where edit shows
    // none). Pages are named by their identifier ("experiments", ...).
    void setEditorViews(const QString &pageIdentifier, QWidget *newView, QWidget *editView);

    // Whether the application is the active one, and bringing it to the front. They default
    // to the window system; tests replace them to watch the activation.
    std::function<bool()> isApplicationActive;
    std::function<void()> activateApplication;

    // Opens an address in the user's web browser; defaults to QDesktopServices::openUrl.
    std::function<void(const QUrl &)> openUrl;

    // The application quits when its main window is closed.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

    // The identifier of the page shown; empty when none.
    QString selectedTabIdentifier() const;

    // The latest dock items of each kind, as posted by the page controllers.
    QVariantMap dockMenuItemsExperiments;
    QVariantMap dockMenuItemsToDos;
    QVariantMap dockMenuItemsReminders;
    // Dock-items notifications since the summary lines were last rewritten (0 to 6).
    qint32 dockMenuCounter = 0;

    // The summary menu: the same object every time. Its 13
    // entries are also what the window's "Summary" menu shows.
    QMenu *applicationDockMenu() const { return m_dynamicDockMenu.get(); }
    // The tray icon, or null where the desktop has no tray.
    QSystemTrayIcon *trayIcon() const { return m_trayIcon.get(); }

    // The date of the latest clock tick.
    const CalendarDate &currentDate() const { return m_currentDate; }
    // The clock's repeating 1.0 s timer and the one-shot of the version report; tests expire
    // them by hand.
    LoopTimer *clockTimer() const { return m_clockTimer; }
    LoopTimer *versionReportTimer() const { return m_versionReportTimer; }
    // The start-up check.
    VersionCheck *versionCheck() const { return m_versionCheck; }

    // The context of the version report's sheet: compared by identity in sheetDidEnd().
    static const void *updatesContext();

public slots:
    // Page commands: routed by the identifier of the page shown.
    void newItem();
    void editItem();
    void deleteItem();
    void finishItem();
    void nextItem();
    void previousItem();

    // New item from a menu entry, routed by its title.
    void newItemFromMenu(const QString &title);

    // The "Start..." entries of the dock menu.
    void newExperimentFromDockMenu();
    void newToDoFromDockMenu();
    void newReminderFromDockMenu();
    void newProtocolFromDockMenu();

    void quickLabjournalEntry();

    // Pages: by the title of a menu entry, and in turn (wrapping both ways).
    void showTabViewItem(const QString &title);
    void nextTabViewItem();
    void previousTabViewItem();

    void updateDockItemsExperiments(const QVariant &items);
    void updateDockItemsToDos(const QVariant &items);
    void updateDockItemsReminders(const QVariant &items);
    // Counts a dock-items notification and rewrites the summary lines on every seventh.
    void updateDockMenu();

    // The clock tick: the weekday and the time of day into their fields.
    void updateCurrentDateAndTime();
    // Starts the version check; the report, if any, comes 3.0 s after both fetches ended.
    void checkForUpdatesAtStartup();
    // Shows the version report's sheet on the main window.
    void reportNewVersion(const QString &title, const QString &message);
    // The end of a sheet this controller opened: "Visit Web Site" on the version report
    // opens the product page; every other answer does nothing.
    void sheetDidEnd(int returnCode, const void *contextInfo);

    // The pages of the maker's web site. With no host set, the user is told so instead.
    void checkForUpdates();
    void giveFeedback();
    void goToWebPage();

private:
    enum class Command { New, Edit, Delete, Finish, Next, Previous };
    void routePageCommand(Command command);
    void newItemForPage(int page, bool activate);
    void selectTab(const QString &identifier);
    void post(const QString &name);
    QWidget *editorView(int page, Command command) const;
    void start();

    void buildDockMenu();
    void openWebPage(const QUrl &url);

    QLabel *m_currentDay = nullptr;
    QLabel *m_currentTime = nullptr;
    Drawer *m_itemDrawer = nullptr;
    QTabWidget *m_tabView = nullptr;
    QMenu *m_dockSubMenu = nullptr;
    QWidget *m_mainWindow = nullptr;
    // Each page's drawer views, in the order of the page table.
    QWidget *m_newViews[5] = {};
    QWidget *m_editViews[5] = {};

    NotificationCenter *m_nc = nullptr;
    std::unique_ptr<QMenu> m_dynamicDockMenu;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    CalendarDate m_currentDate;
    LoopTimer *m_clockTimer = nullptr;         // child of this
    LoopTimer *m_versionReportTimer = nullptr; // child of this
    VersionCheck *m_versionCheck = nullptr;    // child of this
};
