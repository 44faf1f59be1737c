#include "app/CorvantimbleController.h"

#include "common/Drawer.h"
#include "common/NotificationCenter.h"

#include <QGuiApplication>
#include <QTabWidget>
#include <QWidget>
#include <array>

namespace {

using ViewOutlet = QWidget *CorvantimbleController::*;

// The five pages, in the order their identifiers and titles are compared.
struct Page
{
    QLatin1StringView identifier;
    QLatin1StringView kind;      // the tail of the page's notification names
    QLatin1StringView title;     // the title that shows the page
    QLatin1StringView menuTitle; // the title of its new-item menu entry; empty for none
    ViewOutlet newView;          // put into the drawer by the new-item command
    ViewOutlet editView;         // by the edit command; none where edit does nothing
    bool hasItemCommands;        // edit, delete, finish, next and previous post anything
};

const std::array<Page, 5> kPages = {{
    {QLatin1StringView("experiments"), QLatin1StringView("Experiment"),
     QLatin1StringView("Experiments"), QLatin1StringView("New Experiment"),
     &CorvantimbleController::drawerExperiment, &CorvantimbleController::drawerExperiment, true},
    {QLatin1StringView("todos"), QLatin1StringView("ToDo"), QLatin1StringView("To Do List"),
     QLatin1StringView("New To Do Item"), &CorvantimbleController::drawerToDo,
     &CorvantimbleController::drawerToDo, true},
    {QLatin1StringView("reminders"), QLatin1StringView("Reminder"), QLatin1StringView("Reminders"),
     QLatin1StringView("New Reminder"), &CorvantimbleController::drawerReminder,
     &CorvantimbleController::drawerReminder, true},
    {QLatin1StringView("protocols"), QLatin1StringView("Protocol"), QLatin1StringView("Protocols"),
     QLatin1StringView("New Protocol"), &CorvantimbleController::drawerProtocol,
     &CorvantimbleController::drawerProtocol, true},
    {QLatin1StringView("labjournal"), QLatin1StringView("Labjournal"),
     QLatin1StringView("Labjournal"), QLatin1StringView(),
     &CorvantimbleController::drawerQuickEntry, nullptr, false},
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

} // namespace

CorvantimbleController::CorvantimbleController(QObject *parent) : QObject(parent)
{
    isApplicationActive = [] {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    activateApplication = [this] {
        if (!mainWindow)
            return;
        if (mainWindow->isMinimized())
            mainWindow->showNormal();
        mainWindow->show();
        mainWindow->raise();
        mainWindow->activateWindow();
    };
}

CorvantimbleController::~CorvantimbleController()
{
    if (nc)
        nc->removeObserver(this);
}

void CorvantimbleController::awakeFromNib()
{
    nc = &NotificationCenter::defaultCenter();
    // Registered before any page controller wakes and posts its first dock items.
    nc->addObserver(this, QStringLiteral("updateDockItemsExperiments"),
                    [this](const QVariant &items) { updateDockItemsExperiments(items); });
    nc->addObserver(this, QStringLiteral("updateDockItemsToDos"),
                    [this](const QVariant &items) { updateDockItemsToDos(items); });
    nc->addObserver(this, QStringLiteral("updateDockItemsReminders"),
                    [this](const QVariant &items) { updateDockItemsReminders(items); });
    dockMenuItemsExperiments.clear();
    dockMenuItemsToDos.clear();
    dockMenuItemsReminders.clear();
    // The dock menu, the start-up version check and the clock start here.
}

void CorvantimbleController::post(const QString &name)
{
    // Commands only come once the interface is awake; before that there is nobody to tell.
    if (nc)
        nc->post(name);
}

QString CorvantimbleController::selectedTabIdentifier() const
{
    if (!tabView || !tabView->currentWidget())
        return {};
    return tabView->currentWidget()->property("identifier").toString();
}

void CorvantimbleController::selectTab(const QString &identifier)
{
    if (!tabView)
        return;
    for (int i = 0; i < tabView->count(); ++i) {
        if (tabView->widget(i)->property("identifier").toString() == identifier) {
            tabView->setCurrentIndex(i);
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
        if (QWidget *view = editorView(page, command); view && itemDrawer)
            itemDrawer->setContentView(view);
    }
    static const char *const prefixes[] = {"newItem",    "editItem", "deleteItem",
                                           "finishItem", "nextItem", "previousItem"};
    post(notificationName(prefixes[int(command)], page));
}

QWidget *CorvantimbleController::editorView(int page, Command command) const
{
    const ViewOutlet outlet =
        command == Command::New ? kPages[page].newView : kPages[page].editView;
    return outlet ? this->*outlet : nullptr;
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
    if (QWidget *view = editorView(page, Command::New); view && itemDrawer)
        itemDrawer->setContentView(view);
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
    // The observers listen for this spelling.
    post(QStringLiteral("quickLabournalEntry"));
}

void CorvantimbleController::showTabViewItem(const QString &title)
{
    const int page = pageWhere(&Page::title, title);
    if (page >= 0)
        selectTab(kPages[page].identifier);
}

void CorvantimbleController::nextTabViewItem()
{
    if (!tabView || tabView->count() == 0)
        return;
    const int i = tabView->currentIndex();
    const int n = tabView->count();
    tabView->setCurrentIndex(i < n - 1 ? i + 1 : 0);
}

void CorvantimbleController::previousTabViewItem()
{
    if (!tabView || tabView->count() == 0)
        return;
    const int i = tabView->currentIndex();
    const int n = tabView->count();
    tabView->setCurrentIndex(i > 0 ? i - 1 : n - 1);
}

void CorvantimbleController::updateDockItemsExperiments(const QVariant &items)
{
    dockMenuItemsExperiments = items.toMap();
}

void CorvantimbleController::updateDockItemsToDos(const QVariant &items)
{
    dockMenuItemsToDos = items.toMap();
}

void CorvantimbleController::updateDockItemsReminders(const QVariant &items)
{
    dockMenuItemsReminders = items.toMap();
}
