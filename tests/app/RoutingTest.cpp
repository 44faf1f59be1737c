// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellFixture.h"

#include <QAction>

namespace {

// Pages in tab order; a command's expected outcome: the posted name ("" for none) and the
// drawer content afterwards ("-" for untouched).
const char *const kPageIds[] = {"experiments", "todos", "reminders", "protocols", "labjournal"};

// One cell of the routing table, a notification name and the object name of a drawer view. The
// labjournal row is the odd one: its new command selects drawerQuickEntry, and the other five
// neither post nor touch the drawer.
struct Outcome
{
    const char *posted;
    const char *drawer;
};

// Rows: pages in tab order. Columns: new, edit, delete, finish, next, previous.
const Outcome kRouting[5][6] = {
    {{"newItemExperiment", "drawerExperiment"},
     {"editItemExperiment", "drawerExperiment"},
     {"deleteItemExperiment", "-"},
     {"finishItemExperiment", "-"},
     {"nextItemExperiment", "-"},
     {"previousItemExperiment", "-"}},
    {{"newItemToDo", "drawerToDo"},
     {"editItemToDo", "drawerToDo"},
     {"deleteItemToDo", "-"},
     {"finishItemToDo", "-"},
     {"nextItemToDo", "-"},
     {"previousItemToDo", "-"}},
    {{"newItemReminder", "drawerReminder"},
     {"editItemReminder", "drawerReminder"},
     {"deleteItemReminder", "-"},
     {"finishItemReminder", "-"},
     {"nextItemReminder", "-"},
     {"previousItemReminder", "-"}},
    {{"newItemProtocol", "drawerProtocol"},
     {"editItemProtocol", "drawerProtocol"},
     {"deleteItemProtocol", "-"},
     {"finishItemProtocol", "-"},
     {"nextItemProtocol", "-"},
     {"previousItemProtocol", "-"}},
    {{"newItemLabjournal", "drawerQuickEntry"},
     {"", "-"},
     {"", "-"},
     {"", "-"},
     {"", "-"},
     {"", "-"}},
};

using Command = void (CorvantimbleController::*)();
// The order must match the columns of kRouting and the names below, because the same index is used
// for all three. A command moved here alone would be checked against another command's outcome.
const Command kCommands[] = {
    &CorvantimbleController::newItem,    &CorvantimbleController::editItem,
    &CorvantimbleController::deleteItem, &CorvantimbleController::finishItem,
    &CorvantimbleController::nextItem,   &CorvantimbleController::previousItem};
// Used for the trace text, so that a failure says which command was running.
const char *const kCommandNames[] = {"new", "edit", "delete", "finish", "next", "previous"};

// The shell's part alone: the page controllers' own reactions to the posts (the experiment
// editor opening the drawer) are theirs to test.
class RoutingTest : public ShellTest
{
protected:
    // ShellTest::SetUp() comes first because the controller to unregister belongs to the window.
    // With it gone, a new experiment post no longer opens the drawer.
    void SetUp() override
    {
        ShellTest::SetUp();
        NotificationCenter::defaultCenter().removeObserver(window->experimentController());
    }
};

// The routing itself never opens the drawer; a page controller that observes the new-item
// name opens its editor (edit needs a selected row, which these tests never have).
bool pageOpensEditor(const QStringList &posted)
{
    // Compares the whole list, so it is true for exactly one post with one of these names. The
    // experiment name is absent because the fixture unregisters that controller.
    return posted == QStringList{QStringLiteral("newItemToDo")} ||
           posted == QStringList{QStringLiteral("newItemReminder")} ||
           posted == QStringList{QStringLiteral("newItemProtocol")};
}

TEST_F(RoutingTest, EachPageAndCommandPostsItsNameAndSetsTheDrawer)
{
    for (int p = 0; p < 5; ++p) {
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE(std::string(kPageIds[p]) + " x " + kCommandNames[c]);
            showPage(p);
            // A view the routing never chooses, so that "untouched" shows.
            drawer()->setContentView(view("drawerLabjournal"));
            // One window serves all thirty combinations, so an editor opened by the previous
            // command has to be closed again.
            drawer()->close();
            // Cleared after the page and the drawer are prepared, so that what is recorded from
            // here on comes from the command alone.
            posted.clear();
            activations = 0;
            applicationActive = false;

            (shell().*kCommands[c])();

            const Outcome &want = kRouting[p][c];
            // Comparing lists also catches a name posted twice, or a second name beside the right
            // one.
            EXPECT_EQ(posted, *want.posted ? QStringList{want.posted} : QStringList());
            // A dash stands for the view put in above: delete on the first page must leave
            // drawerLabjournal in place, while edit must replace it with drawerExperiment.
            EXPECT_EQ(drawerContent(),
                      QLatin1StringView(*want.drawer == '-' ? "drawerLabjournal" : want.drawer));
            EXPECT_EQ(page(), QLatin1StringView(kPageIds[p]));
            EXPECT_EQ(drawer()->isOpen(), pageOpensEditor(posted));
            // Only the new-item command brings the application forward.
            EXPECT_EQ(activations, c == 0 ? 1 : 0);
        }
    }
}

TEST_F(RoutingTest, DrawerHoldsTheEditorAlreadyWhenTheObserverRuns)
{
    QString seen;
    // The observer notes the drawer's content at the moment of the post. An editor put in after
    // posting would leave the earlier view in seen, and the observer would fill the wrong form.
    NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("newItemReminder"), [&](const QVariant &) { seen = drawerContent(); });
    showPage(2);
    shell().newItem();
    EXPECT_EQ(seen, QStringLiteral("drawerReminder"));
}

TEST_F(RoutingTest, NewItemActivatesOnlyWhenInactiveEvenForAnUnknownPage)
{
    showPage(0);
    // An application already in front must not be activated again.
    applicationActive = true;
    shell().newItem();
    EXPECT_EQ(activations, 0);

    // Identifiers are matched with their case, so this capital letter makes the page unknown to
    // the routing.
    tabs()->currentWidget()->setProperty("identifier", QStringLiteral("Experiments"));
    applicationActive = false;
    posted.clear();
    drawer()->setContentView(view("drawerLabjournal"));
    shell().newItem();
    // Activation does not depend on the page being known; the post and the drawer change do.
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(drawerContent(), QStringLiteral("drawerLabjournal"));
}

// One menu title with its outcome. When nothing is posted, the page stays where the test put it.
struct MenuCase
{
    const char *title;
    const char *page;   // "" when nothing happens
    const char *drawer; // expected content afterwards
    const char *posted;
};

TEST_F(RoutingTest, NewItemFromMenuSelectsThePageByItsExactTitle)
{
    // The first four rows are the titles that work. The others vary the case, shorten a title,
    // name a page that has no such entry, or are empty, and must do nothing.
    const MenuCase cases[] = {
        {"New Experiment", "experiments", "drawerExperiment", "newItemExperiment"},
        {"New To Do Item", "todos", "drawerToDo", "newItemToDo"},
        {"New Reminder", "reminders", "drawerReminder", "newItemReminder"},
        {"New Protocol", "protocols", "drawerProtocol", "newItemProtocol"},
        {"new experiment", "", "drawerLabjournal", ""},
        {"NEW REMINDER", "", "drawerLabjournal", ""},
        {"New To Do", "", "drawerLabjournal", ""},
        {"New Labjournal", "", "drawerLabjournal", ""},
        {"", "", "drawerLabjournal", ""},
    };
    for (const MenuCase &mc : cases) {
        SCOPED_TRACE(mc.title);
        // Starts on the labjournal, which no row selects, so each page change is visible.
        showPage(4);
        drawer()->setContentView(view("drawerLabjournal"));
        posted.clear();
        applicationActive = false;
        activations = 0;

        shell().newItemFromMenu(QString::fromLatin1(mc.title));

        EXPECT_EQ(page(), QLatin1StringView(*mc.page ? mc.page : "labjournal"));
        EXPECT_EQ(drawerContent(), QLatin1StringView(mc.drawer));
        EXPECT_EQ(posted, *mc.posted ? QStringList{mc.posted} : QStringList());
        // Unlike newItem(), this command leaves activation alone even while the application is in
        // the background.
        EXPECT_EQ(activations, 0);
    }
}

TEST_F(RoutingTest, DockCommandsActivateSetTheDrawerAndLeaveThePage)
{
    const struct
    {
        Command command;
        const char *drawer;
        const char *posted;
    } cases[] = {
        {&CorvantimbleController::newExperimentFromDockMenu, "drawerExperiment",
         "newItemExperiment"},
        {&CorvantimbleController::newToDoFromDockMenu, "drawerToDo", "newItemToDo"},
        {&CorvantimbleController::newReminderFromDockMenu, "drawerReminder", "newItemReminder"},
        {&CorvantimbleController::newProtocolFromDockMenu, "drawerProtocol", "newItemProtocol"},
    };
    for (const auto &dc : cases) {
        SCOPED_TRACE(dc.posted);
        // The page stays on the experiments throughout, so a dock command for another kind has to
        // choose its drawer view from the kind and not from the current page.
        showPage(0);
        drawer()->close();
        posted.clear();
        activations = 0;
        applicationActive = true; // activates without asking

        (shell().*dc.command)();

        EXPECT_EQ(activations, 1);
        EXPECT_EQ(page(), QStringLiteral("experiments"));
        EXPECT_EQ(drawerContent(), QLatin1StringView(dc.drawer));
        EXPECT_EQ(posted, QStringList{dc.posted});
        // Opening is again the work of the page controllers: true for to-do items, reminders and
        // protocols, false for experiments in this fixture.
        EXPECT_EQ(drawer()->isOpen(), pageOpensEditor(posted));
    }
}

TEST_F(RoutingTest, QuickJournalEntryShowsTheJournalAndLeavesTheDrawer)
{
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "in the background");
        showPage(1);
        // A view that does not belong to the journal, so that the check below shows the drawer was
        // left alone.
        drawer()->setContentView(view("drawerToDo"));
        posted.clear();
        activations = 0;
        applicationActive = active;

        shell().quickLabjournalEntry();

        EXPECT_EQ(page(), QStringLiteral("labjournal"));
        EXPECT_EQ(posted, QStringList{QStringLiteral("quickLabournalEntry")});
        EXPECT_EQ(drawerContent(), QStringLiteral("drawerToDo"));
        // Activates just when in the background, where the dock commands do so in either case.
        EXPECT_EQ(activations, active ? 0 : 1);
    }
}

TEST_F(RoutingTest, ShowTabViewItemTakesOnlyTheExactTitles)
{
    // Each case starts on the reminders, so for a title that matches nothing, "reminders" means
    // the page did not move.
    const struct
    {
        const char *title;
        const char *page;
    } cases[] = {
        {"Experiments", "experiments"}, {"To Do List", "todos"},
        {"Reminders", "reminders"},     {"Protocols", "protocols"},
        {"Labjournal", "labjournal"},   {"To Do", "reminders"},
        {"experiments", "reminders"},   {"", "reminders"},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.title);
        showPage(2);
        drawer()->setContentView(view("drawerExperiment"));
        posted.clear();
        shell().showTabViewItem(QString::fromLatin1(tc.title));
        EXPECT_EQ(page(), QLatin1StringView(tc.page));
        EXPECT_EQ(drawerContent(), QStringLiteral("drawerExperiment"));
        // Showing a page is no item command, so nothing may be posted.
        EXPECT_TRUE(posted.isEmpty());
    }
}

TEST_F(RoutingTest, PageTurningWrapsBothWaysAndKeepsTheDrawer)
{
    drawer()->setContentView(view("drawerExperiment"));
    showPage(0);
    QStringList forward;
    // Six turns over five pages pass the end once and go one step further, which shows that
    // turning goes on normally after the wrap.
    for (int i = 0; i < 6; ++i) {
        shell().nextTabViewItem();
        forward << page();
    }
    EXPECT_EQ(forward, (QStringList{"todos", "reminders", "protocols", "labjournal", "experiments",
                                    "todos"}));
    showPage(0);
    QStringList backward;
    for (int i = 0; i < 6; ++i) {
        // Going back from the first page must reach the last one, so the labjournal comes first in
        // this list.
        shell().previousTabViewItem();
        backward << page();
    }
    EXPECT_EQ(backward, (QStringList{"labjournal", "protocols", "reminders", "todos", "experiments",
                                     "labjournal"}));
    EXPECT_EQ(drawerContent(), QStringLiteral("drawerExperiment"));
    EXPECT_TRUE(posted.isEmpty());
}

// The menu entries reach the commands with their own titles.
TEST_F(RoutingTest, MenuEntriesSendTheirCommands)
{
    // Each case starts on the to-do page. The item commands therefore post to-do names, and the
    // page commands land on its neighbours, reminders and experiments. The dock entry posts for an
    // experiment while the page stays.
    const struct
    {
        const char *action;
        const char *page;
        const char *posted;
    } cases[] = {
        {"actionNewItem", "todos", "newItemToDo"},
        {"actionEditItem", "todos", "editItemToDo"},
        {"actionDeleteItem", "todos", "deleteItemToDo"},
        {"actionFinishItem", "todos", "finishItemToDo"},
        {"actionNextItem", "todos", "nextItemToDo"},
        {"actionPreviousItem", "todos", "previousItemToDo"},
        {"actionNewReminder", "reminders", "newItemReminder"},
        {"actionNewProtocol", "protocols", "newItemProtocol"},
        {"actionQuickLabjournalEntry", "labjournal", "quickLabournalEntry"},
        {"actionShowExperiments", "experiments", ""},
        {"actionShowLabjournal", "labjournal", ""},
        {"actionNextPage", "reminders", ""},
        {"actionPreviousPage", "experiments", ""},
        {"actionDockNewExperiment", "todos", "newItemExperiment"},
    };
    for (const auto &mc : cases) {
        SCOPED_TRACE(mc.action);
        showPage(1);
        posted.clear();
        // Goes through the action itself, so a missing connection fails here even if the command
        // works when called directly.
        trigger(mc.action);
        EXPECT_EQ(page(), QLatin1StringView(mc.page));
        EXPECT_EQ(posted, *mc.posted ? QStringList{mc.posted} : QStringList());
    }
}

TEST_F(RoutingTest, DockItemsAreKeptPerKind)
{
    const QVariantMap items{{QStringLiteral("name"), QStringLiteral("PCR")},
                            {QStringLiteral("time"), QStringLiteral("0:42")}};
    // The items travel as the payload of the post. They are read back on the next line without
    // running the event loop, so delivery has to happen within post().
    NotificationCenter::defaultCenter().post(QStringLiteral("updateDockItemsExperiments"), items);
    EXPECT_EQ(shell().dockMenuItemsExperiments, items);
    // The to-do list posts its (empty) items at wake-up; the experiments' post leaves them.
    const QVariantMap noToDos{{QStringLiteral("name1"), QStringLiteral("-")},
                              {QStringLiteral("name2"), QStringLiteral("-")}};
    EXPECT_EQ(shell().dockMenuItemsToDos, noToDos);
    NotificationCenter::defaultCenter().post(QStringLiteral("updateDockItemsReminders"), items);
    // The same map sent under the reminders' name must arrive in the reminders' own member.
    EXPECT_EQ(shell().dockMenuItemsReminders, items);
}

} // namespace
