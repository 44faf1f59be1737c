// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayFixture.h"
#include "app/DesktopIdentity.h"
#include "common/LoopTimer.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

const QString shortMessage = QStringLiteral(
    "A new version of Corvantimble is available! Would you like to visit our web site?\r");

TEST_F(TrayTest, ServedVersionDecidesTheReportSheet)
{
    struct Case
    {
        QByteArray version;
        QByteArray whatsNew; // null: no such file on the site
        const char *title;   // null: no sheet
    };
    const Case cases[] = {
        {"1.2\n", "Faster <b>timers</b> & 100% %@ \xc3\xa9t\xc3\xa9\r\nSecond line",
         "New Version: Corvantimble 1.2"},
        {"1.1", QByteArray(), nullptr},
        {"1.10", QByteArray(), nullptr},
        {"1.05", QByteArray(), nullptr},
        {"1.11", QByteArray(), "New Version: Corvantimble 1.1"},
        {" 1.3", QByteArray(), "New Version: Corvantimble 1.3"},
        {"version 2", "Ignored", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.constData());
        site.files.clear();
        site.files.insert(QStringLiteral("/versionCorvantimble.txt"), c.version);
        if (!c.whatsNew.isNull())
            site.files.insert(QStringLiteral("/whatsnewCorvantimble.txt"), c.whatsNew);
        const size_t alertsBefore = sheets.alerts().size();
        openWindow(site.host());
        ASSERT_TRUE(waitForCheck());
        LoopTimer *report = shell().versionReportTimer();
        if (!c.title) {
            EXPECT_FALSE(report->isActive());
            EXPECT_EQ(sheets.alerts().size(), alertsBefore);
            continue;
        }
        // The sheet comes 3.0 s after the check, not before.
        ASSERT_TRUE(report->isActive());
        EXPECT_TRUE(report->isSingleShot());
        EXPECT_EQ(report->interval(), 3000);
        EXPECT_EQ(sheets.alerts().size(), alertsBefore);
        report->fire();
        ASSERT_EQ(sheets.alerts().size(), alertsBefore + 1);
        const SheetsTestDouble::Alert &alert = sheets.alerts().back();
        EXPECT_EQ(alert.title, QString::fromUtf8(c.title));
        EXPECT_EQ(alert.parent, window.get());
        EXPECT_EQ(alert.defaultButton, QStringLiteral("Visit Web Site"));
        EXPECT_EQ(alert.alternateButton, QStringLiteral("Cancel"));
        EXPECT_EQ(alert.otherButton, QString());
        const QString expected = c.whatsNew.isNull()
                                     ? shortMessage
                                     : shortMessage + QStringLiteral("New in this version: ") +
                                           QString::fromUtf8(c.whatsNew) + QStringLiteral(" \r");
        EXPECT_EQ(alert.message, expected);
        sheets.answer(0);
    }
    EXPECT_TRUE(opened.isEmpty()); // "Cancel" only closes the sheet
}

TEST_F(TrayTest, VisitWebSiteOpensTheProductPage)
{
    site.files.insert(QStringLiteral("/versionCorvantimble.txt"), "2.0");
    openWindow(site.host());
    ASSERT_TRUE(waitForCheck());
    shell().versionReportTimer()->fire();
    ASSERT_EQ(sheets.pendingAlertCount(), 1);
    ASSERT_TRUE(sheets.answer(1));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("http://" + site.host() + "/corvantimble")});

    // The texts are gone after the report: it never comes twice.
    shell().versionCheck()->reportNewVersion();
    EXPECT_EQ(sheets.alerts().size(), 1u);
    // Another sheet's answer opens nothing.
    shell().sheetDidEnd(1, "updates");
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(TrayTest, SilentServerDoesNotHoldUpTheWindow)
{
    site.silent = true;
    openWindow(site.host());
    // The window exists and the fetch is still going on in the background.
    ASSERT_TRUE(shell().versionCheck());
    EXPECT_TRUE(shell().versionCheck()->isFetching());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !site.requested.isEmpty(); }, 3000));

    // The window answers commands and the clock ticks while the server says nothing.
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabView"));
    ASSERT_TRUE(tabs);
    const int page = tabs->currentIndex();
    auto *next = window->findChild<QAction *>(QStringLiteral("actionNextPage"));
    ASSERT_TRUE(next);
    next->trigger();
    EXPECT_NE(tabs->currentIndex(), page);
    shell().clockTimer()->fire();
    EXPECT_FALSE(window->findChild<QLabel *>(QStringLiteral("currentTime"))->text().isEmpty());
    EXPECT_TRUE(shell().versionCheck()->isFetching());
    EXPECT_TRUE(sheets.alerts().empty());
    window.reset(); // closing while the fetch goes on is safe
}

TEST_F(TrayTest, NoHostMeansNoCheckAndTheLinksSaySo)
{
    openWindow(QStringLiteral("")); // set, and empty: overrides any built-in default
    ASSERT_TRUE(shell().versionCheck());
    EXPECT_FALSE(shell().versionCheck()->isFetching());
    EXPECT_FALSE(shell().versionReportTimer()->isActive());
    EXPECT_TRUE(site.requested.isEmpty());

    // The links are disabled and their tooltip says why, rather than an alert after the click.
    for (const char *name : {"actionCheckForUpdates", "actionGiveFeedback", "actionGoToWebPage"}) {
        auto *action = window->findChild<QAction *>(QLatin1StringView(name));
        ASSERT_TRUE(action) << name;
        EXPECT_FALSE(action->isEnabled()) << name;
        EXPECT_EQ(action->toolTip(), DesktopMenus::noHostToolTip()) << name;
        action->trigger();
    }
    EXPECT_TRUE(sheets.alerts().empty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(TrayTest, WebLinksOpenTheirPages)
{
    openWindow(site.host());
    ASSERT_TRUE(waitForCheck()); // nothing served: no report
    const QString root = QStringLiteral("http://") + site.host();
    window->findChild<QAction *>(QStringLiteral("actionCheckForUpdates"))->trigger();
    window->findChild<QAction *>(QStringLiteral("actionGiveFeedback"))->trigger();
    window->findChild<QAction *>(QStringLiteral("actionGoToWebPage"))->trigger();
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(root + "/corvantimble"),
                                   QUrl(root + "/corvantimble/feedback"), QUrl(root)}));
    // Checking for updates opens the page only; the version is fetched once, at start.
    EXPECT_EQ(site.requested.size(), 2);
    EXPECT_TRUE(sheets.alerts().empty());
}

} // namespace
