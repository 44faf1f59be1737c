#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

class Drawer;
class NotificationCenter;
class QLabel;
class QMenu;
class QTabWidget;
class QWidget;

// The application controller: routes the item commands to the page that is shown (or that
// a menu title names), chooses the drawer's content view for them, turns the pages, and
// answers the application's questions. It never opens or closes the drawer and never calls
// another controller: it posts the page's notification and the page's controller acts.
class CorvantimbleController : public QObject
{
    Q_OBJECT

public:
    explicit CorvantimbleController(QObject *parent = nullptr);
    ~CorvantimbleController() override;

    // Outlets, set by MainWindow before awakeFromNib().
    QLabel *currentDay = nullptr;
    QLabel *currentTime = nullptr;
    Drawer *itemDrawer = nullptr;
    QTabWidget *tabView = nullptr;
    QWidget *drawerExperiment = nullptr;
    QWidget *drawerToDo = nullptr;
    QWidget *drawerReminder = nullptr;
    QWidget *drawerProtocol = nullptr;
    QWidget *drawerLabjournal = nullptr; // connected, never read
    QWidget *drawerQuickEntry = nullptr;
    QMenu *dockSubMenu = nullptr;
    QWidget *mainWindow = nullptr; // brought to the front by the activating commands

    // Whether the application is the active one, and bringing it to the front. They default
    // to the window system; tests replace them to watch the activation.
    std::function<bool()> isApplicationActive;
    std::function<void()> activateApplication;

    // Once every outlet is set: fetches the notification centre and registers the observers.
    void awakeFromNib();

    // The application quits when its main window is closed.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

    // The identifier of the page shown; empty when none.
    QString selectedTabIdentifier() const;

    // The latest dock items of each kind, as posted by the page controllers.
    QVariantMap dockMenuItemsExperiments;
    QVariantMap dockMenuItemsToDos;
    QVariantMap dockMenuItemsReminders;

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

private:
    enum class Command { New, Edit, Delete, Finish, Next, Previous };
    void routePageCommand(Command command);
    void newItemForPage(int page, bool activate);
    void selectTab(const QString &identifier);
    void post(const QString &name);
    QWidget *editorView(int page, Command command) const;

    NotificationCenter *nc = nullptr;
};
