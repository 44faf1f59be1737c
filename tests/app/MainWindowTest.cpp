// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellFixture.h"
#include "app/ApplicationLifecycle.h"
#include "common/ItemTableModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>

namespace {

using MainWindowTest = ShellTest;

// Both lists run in tab order. The identifier is a property of the page widget, kept apart from
// the visible title.
TEST_F(MainWindowTest, FivePagesInOrderWithTheirIdentifiersAndTitles)
{
    QTabWidget *t = tabs();
    // Fatal, because the loop below asks for five pages and widget() returns null past the last
    // one.
    ASSERT_EQ(t->count(), 5);
    const QStringList ids{"experiments", "todos", "reminders", "protocols", "labjournal"};
    const QStringList titles{"Experiments", "To Do List", "Reminders", "Protocols", "Labjournal"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t->widget(i)->property("identifier").toString(), ids[i]);
        EXPECT_EQ(t->tabText(i), titles[i]);
    }
    EXPECT_EQ(page(), QStringLiteral("experiments"));
}

TEST_F(MainWindowTest, MenusCarryTheFixedTitlesWithoutMnemonicsAndStandardKeys)
{
    QStringList texts;
    // Collects the entries of each menu below the menu bar, submenus included. The titles in the
    // bar itself are not among them, and those do carry a mnemonic, as the next test requires.
    for (QMenu *menu : window->menuBar()->findChildren<QMenu *>()) {
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                texts << a->text();
        }
    }
    for (const char *title :
         {"New Experiment", "New To Do Item", "New Reminder", "New Protocol", "Experiments",
          "To Do List", "Reminders", "Protocols", "Labjournal", "Quit"})
        EXPECT_TRUE(texts.contains(QLatin1StringView(title))) << title;
    // An ampersand would become part of the text, and New Item commands are chosen by the exact
    // title, so "&New Reminder" would match no page.
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(QLatin1Char('&'))) << text.toStdString();

    auto *newItem = window->findChild<QAction *>(QStringLiteral("actionNewItem"));
    auto *quit = window->findChild<QAction *>(QStringLiteral("actionQuit"));
    ASSERT_TRUE(newItem && quit);
    EXPECT_TRUE(newItem->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+N"))));
    // The platform decides the standard quit keys and may have none; Ctrl+Q is then expected in
    // their place.
    const QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    EXPECT_EQ(quit->shortcuts(), quitKeys.isEmpty()
                                     ? QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Q"))}
                                     : quitKeys);
    // Actions live on the window, so their keys work whichever menu is closed.
    EXPECT_EQ(newItem->shortcutContext(), Qt::WindowShortcut);
}

TEST_F(MainWindowTest, EveryMenuOpensFromTheKeyboardAndTheCommonCommandsHaveKeys)
{
    QStringList letters;
    // These are the top-level titles. mnemonic() gives an empty sequence for a title without an
    // ampersand, and two menus with the same letter would make that key ambiguous.
    for (QAction *menu : window->menuBar()->actions()) {
        const QKeySequence key = QKeySequence::mnemonic(menu->text());
        EXPECT_FALSE(key.isEmpty()) << menu->text().toStdString();
        EXPECT_FALSE(letters.contains(key.toString())) << menu->text().toStdString();
        letters << key.toString();
    }
    // Without this an empty menu bar would pass, since the loop would have nothing to check.
    EXPECT_GE(letters.size(), 4);
    for (const char *name : {"actionNewItem", "actionEditItem", "actionDeleteItem", "actionQuit",
                             "actionNextPage", "actionPreviousPage"}) {
        auto *action = window->findChild<QAction *>(QLatin1StringView(name));
        ASSERT_TRUE(action) << name;
        EXPECT_FALSE(action->shortcuts().isEmpty()) << name;
    }
}

// Looks for both the class and the object name, so a widget of the right name but the wrong class
// counts as missing. The check is not fatal, which lets one run report each missing name.
template <typename W> void expectWidget(MainWindow &w, const char *name)
{
    EXPECT_TRUE(w.findChild<W *>(QLatin1StringView(name))) << name;
}

TEST_F(MainWindowTest, ExperimentPageAndEditorOutletsExist)
{
    MainWindow &w = *window;
    expectWidget<QTableView>(w, "experimentTableView");
    expectWidget<QComboBox>(w, "timeDisplayPopUp");
    for (const char *n :
         {"nextToFinishExperiment", "nextToFinishStartTime", "nextToFinishStopTime",
          "nextToFinishTitle", "descriptionField", "currentDay", "currentTime", "drawerTitle"})
        expectWidget<QLabel>(w, n);
    expectWidget<QProgressBar>(w, "nextToFinishProgressBar");
    for (const char *n : {"experimentName", "experimentDescription", "experimentEndTimeHour",
                          "experimentEndTimeMinute", "experimentDayDuration",
                          "experimentHourDuration", "experimentMinuteDuration"})
        expectWidget<QLineEdit>(w, n);
    for (const char *n :
         {"experimentStepperDays", "experimentStepperHours", "experimentStepperMinutes"})
        expectWidget<QSpinBox>(w, n);
    expectWidget<QComboBox>(w, "experimentProject");
    expectWidget<QCheckBox>(w, "experimentLogSwitch");
    expectWidget<QPushButton>(w, "experimentStartButton");
    expectWidget<QPushButton>(w, "experimentCancelButton");
    expectWidget<QTextEdit>(w, "labjournalTextView");
    expectWidget<QMenu>(w, "dockSubMenu");

    auto *popUp = w.findChild<QComboBox *>(QStringLiteral("timeDisplayPopUp"));
    ASSERT_TRUE(popUp);
    QStringList items;
    for (int i = 0; i < popUp->count(); ++i)
        items << popUp->itemText(i);
    // Compared as a whole list, so an entry added, renamed or moved fails here.
    EXPECT_EQ(items, (QStringList{"Remaining", "Elapsed", "Start", "Stop"}));

    // The editor lives in the drawer, with the other editor views.
    for (const char *n : {"drawerExperiment", "drawerToDo", "drawerReminder", "drawerProtocol",
                          "drawerLabjournal", "drawerQuickEntry"})
        EXPECT_EQ(drawer()->stack()->indexOf(view(n)) >= 0, true) << n;
    // Being listed in the stack is not enough for the form fields: this one must really sit
    // somewhere below the drawer.
    EXPECT_TRUE(drawer()->isAncestorOf(view("experimentName")));
}

TEST_F(MainWindowTest, ExperimentTableColumnsHaveTheTimeColumnAtIndexThree)
{
    auto *table = window->findChild<QTableView *>(QStringLiteral("experimentTableView"));
    ASSERT_TRUE(table);
    const QStringList ids = table->property("columnIdentifiers").toStringList();
    // Fatal, because ids[3] is read next.
    ASSERT_GE(ids.size(), 4);
    EXPECT_EQ(ids[3], QStringLiteral("remaining"));
    EXPECT_EQ(ids[0], QStringLiteral("name"));
    ItemTableModel *model = ItemTableModel::attach(table);
    // The model has to report the same columns in the same order as the table's property,
    // otherwise a column index would mean one thing to the view and another to the model.
    EXPECT_EQ(model->columnIdentifiers(), ids);
}

TEST_F(MainWindowTest, DrawerStartsClosedAndCountsOpenOnlyBetweenOpenAndClose)
{
    Drawer *d = drawer();
    EXPECT_FALSE(d->isOpen());
    d->open(); // the window is not shown: the drawer is open all the same
    EXPECT_TRUE(d->isOpen());
    d->setContentView(view("drawerReminder"));
    EXPECT_EQ(d->contentView(), view("drawerReminder"));
    // Closing keeps the content view, so the drawer can be opened again with the same editor.
    d->close();
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(d->contentView(), view("drawerReminder"));

    // With the window on screen, visibility must follow the open state. Before that isVisible()
    // would be false either way, as a child of a hidden window is never visible.
    window->show();
    d->open();
    EXPECT_TRUE(d->isVisible());
    d->close();
    EXPECT_FALSE(d->isVisible());
}

TEST_F(MainWindowTest, ADrawerBuiltInCodeMakesItsOwnStack)
{
    Drawer d;
    EXPECT_EQ(d.contentView(), nullptr);
    // Declared after the drawer, so they are destroyed before it and leave its stack by
    // themselves. In the other order the stack would delete child widgets that live on the test's
    // own frame.
    QWidget a, b;
    d.setContentView(&a);
    d.setContentView(&b);
    // Setting a view again switches back to it without adding it twice, hence two entries after
    // three calls.
    d.setContentView(&a);
    EXPECT_EQ(d.contentView(), &a);
    EXPECT_EQ(d.stack()->count(), 2);
    // A null view is ignored and the current one stays.
    d.setContentView(nullptr);
    EXPECT_EQ(d.contentView(), &a);
}

TEST_F(MainWindowTest, TeardownRemovesEveryRegistration)
{
    // Registrations made under the test itself go first, so that the counts below belong to the
    // window and its parts.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Shows that there is something to remove; otherwise the zero at the end would prove nothing.
    EXPECT_GT(NotificationCenter::defaultCenter().observerCount(), 0);
    window.reset();
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), 0);
}

} // namespace
