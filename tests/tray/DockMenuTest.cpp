// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayFixture.h"
#include "app/Translations.h"
#include "common/NotificationCenter.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>

namespace {

const QStringList wakeUpTitles = {
    "Start...", "", "Next to finish:", "   None", "   -", "", "To do:", "   -",
    "   -",     "", "Reminders:",      "   None", "   -"};

QStringList titles(const QMenu *menu)
{
    QStringList result;
    for (const QAction *a : menu->actions())
        result << a->text();
    return result;
}

void post(const char *name, const QVariantMap &items)
{
    NotificationCenter::defaultCenter().post(QLatin1StringView(name), items);
}

QVariantMap experiment(const QString &name, const QString &remaining)
{
    return {{"name", name}, {"remaining", remaining}};
}

QVariantMap toDos(const QString &name1, const QString &name2)
{
    return {{"name1", name1}, {"name2", name2}};
}

QVariantMap reminder(const QString &name, const QString &date)
{
    return {{"name", name}, {"date", date}};
}

// The shell on its own, so that no page controller posts dock items of its own meanwhile.
class DockMenu : public TrayTest
{
protected:
    void SetUp() override
    {
        TrayTest::SetUp();
        CorvantimbleController::Widgets widgets;
        widgets.dockSubMenu = &startMenu;
        controller = std::make_unique<CorvantimbleController>(widgets);
    }
    void TearDown() override
    {
        controller.reset();
        TrayTest::TearDown();
    }
    CorvantimbleController &shell() { return *controller; }
    QMenu *menu() { return controller->applicationDockMenu(); }

    QMenu startMenu;
    std::unique_ptr<CorvantimbleController> controller;
};

TEST_F(TrayTest, DockMenuBuiltAtWakeUpAndShownInTheWindow)
{
    openWindow();
    QMenu *dock = shell().applicationDockMenu();
    ASSERT_TRUE(dock);
    EXPECT_EQ(shell().applicationDockMenu(), dock); // the same menu every time
    // The window adds the Protocols page's "Run Protocol" submenu at the end.
    EXPECT_EQ(titles(dock), wakeUpTitles + QStringList{QStringLiteral("Run Protocol")});
    for (const QAction *a : dock->actions()) {
        EXPECT_FALSE(a->isSeparator()) << a->text().toStdString(); // blank lines, not rules
        EXPECT_EQ(a->isEnabled(), !a->text().isEmpty()) << a->text().toStdString();
        EXPECT_TRUE(a->shortcut().isEmpty());
    }
    auto *sub = window->findChild<QMenu *>(QStringLiteral("dockSubMenu"));
    ASSERT_TRUE(sub);
    EXPECT_EQ(dock->actions().at(0)->menu(), sub);
    EXPECT_EQ(dock->actions().at(1)->menu(), nullptr);

    // The same entries in the window's menu bar, for desktops without a tray.
    auto *summary = window->findChild<QMenu *>(QStringLiteral("summaryMenu"));
    ASSERT_TRUE(summary);
    EXPECT_TRUE(window->menuBar()->actions().contains(summary->menuAction()));
    EXPECT_EQ(summary->actions(), dock->actions());

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        ASSERT_TRUE(shell().trayIcon());
        EXPECT_EQ(shell().trayIcon()->contextMenu(), dock);
    } else {
        EXPECT_EQ(shell().trayIcon(), nullptr);
    }
}

TEST_F(DockMenu, RefreshesOnEverySeventhNotificationOfAnyKind)
{
    // Six notifications of mixed kinds change nothing, the seventh rewrites all six lines
    // from the latest dictionary of each kind.
    post("updateDockItemsToDos", toDos("Order tips", "-"));
    post("updateDockItemsReminders", reminder("Seminar", "5-3-2006 9:07"));
    for (int i = 0; i < 4; ++i)
        post("updateDockItemsExperiments", experiment("Old run", "9:59"));
    EXPECT_EQ(titles(menu()), wakeUpTitles);
    EXPECT_EQ(shell().dockMenuCounter, 6);
    post("updateDockItemsExperiments", experiment("PCR run", "2:05"));
    EXPECT_EQ(shell().dockMenuCounter, 0);
    QStringList expected = wakeUpTitles;
    expected[3] = "   PCR run";
    expected[4] = "   2:05 remaining";
    expected[7] = "   \u2022 Order tips";
    expected[8] = "   \u2022 -";
    expected[11] = "   Seminar";
    expected[12] = "   5-3-2006 9:07";
    EXPECT_EQ(titles(menu()), expected);
    EXPECT_EQ(shell().dockMenuItemsReminders, reminder("Seminar", "5-3-2006 9:07"));

    // Emptied lists: their data shows at the 14th notification, not before.
    post("updateDockItemsToDos", toDos("-", "-"));
    post("updateDockItemsReminders", reminder("-", "None"));
    for (int i = 0; i < 4; ++i)
        post("updateDockItemsExperiments", experiment("-", "None"));
    EXPECT_EQ(titles(menu()), expected);
    post("updateDockItemsExperiments", experiment("-", "None"));
    expected[3] = "   -";
    expected[4] = "   None remaining";
    expected[7] = "   \u2022 -";
    expected[8] = "   \u2022 -";
    expected[11] = "   -";
    expected[12] = "   None";
    EXPECT_EQ(titles(menu()), expected);
}

TEST_F(DockMenu, LinesOfAKindNotYetPostedKeepTheirTitles)
{
    for (int i = 0; i < 7; ++i)
        post("updateDockItemsExperiments", experiment("Gel", "0:45"));
    QStringList expected = wakeUpTitles;
    expected[3] = "   Gel";
    expected[4] = "   0:45 remaining";
    EXPECT_EQ(titles(menu()), expected);

    // A dictionary that lacks a key leaves that line as it was.
    post("updateDockItemsToDos", QVariantMap{{"name1", "Only one key"}});
    for (int i = 0; i < 6; ++i)
        post("updateDockItemsExperiments", experiment("Gel", "0:44"));
    expected[4] = "   0:44 remaining";
    expected[7] = "   \u2022 Only one key";
    EXPECT_EQ(titles(menu()), expected);
}

TEST_F(DockMenu, NamesShowAsTyped)
{
    const QString name = QStringLiteral("R&D 100% %1 %@ %d && \u00e9");
    for (int i = 0; i < 7; ++i)
        post("updateDockItemsToDos", toDos(name, "A&B"));
    const QList<QAction *> entries = menu()->actions();
    // '&' is doubled so that it is not taken for a mnemonic; nothing else is touched.
    EXPECT_EQ(entries.at(7)->text(), QStringLiteral("   \u2022 R&&D 100% %1 %@ %d &&&& \u00e9"));
    EXPECT_EQ(entries.at(8)->text(), QStringLiteral("   \u2022 A&&B"));
}

// In German the menu's own words are German; what the pages posted (names, times) stays as
// posted, but for the fixed "None".
TEST_F(DockMenu, ShowsItsOwnWordsInTheWindowsLanguage)
{
    const Translations german(QLocale(QLocale::German, QLocale::Germany));
    controller.reset();
    CorvantimbleController::Widgets widgets;
    widgets.dockSubMenu = &startMenu;
    controller = std::make_unique<CorvantimbleController>(widgets);
    for (int i = 0; i < 6; ++i)
        post("updateDockItemsReminders", reminder("-", "None"));
    post("updateDockItemsExperiments", experiment("PCR run", "2:05"));
    QStringList shown = titles(menu());
    EXPECT_EQ(shown.mid(2, 3), (QStringList{QString::fromUtf8("Als Nächstes fertig:"), "   PCR run",
                                            QString::fromUtf8("   2:05 übrig")}));
    EXPECT_EQ(shown.at(12), QStringLiteral("   Keine"));
    for (int i = 0; i < 7; ++i)
        post("updateDockItemsExperiments", experiment("-", "None"));
    EXPECT_EQ(titles(menu()).at(4), QStringLiteral("   Keine übrig"));
}

} // namespace
