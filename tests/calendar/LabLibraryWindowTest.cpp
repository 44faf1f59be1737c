// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarFixture.h"
#include "MemorySecretStore.h"
#include "SheetsTestDouble.h"
#include "WebDavServer.h"
#include "calendar/LabLibraryDialog.h"
#include "calendar/LabLibraryIntegration.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace calendartest;

namespace {

// Takes the lab library through its widgets, from no library at all to a second published version,
// with a WebDavServer behind it. The fixture puts the integration on a bare main window, adds its
// menu action and panel, and gives the panel hooks that only record what they are asked to run or
// copy. The test types into the settings dialog and clicks the panel's buttons. Answers from the
// server come through the event loop, so it then waits for a signal or for the table to change.
Protocol westernBlot()
{
    Protocol p;
    p.name = QStringLiteral("Western blot");
    p.project = QStringLiteral("Signalling");
    p.steps = {{QStringLiteral("Block in milk"), 3600, {}, false},
               {QStringLiteral("Primary antibody"), 7200, QStringLiteral("1:1000"), true}};
    return p;
}

class LabLibraryWindowTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (!server.start())
            GTEST_SKIP() << server.error().toStdString();
        page = new QWidget(&window);
        new QVBoxLayout(page);
        window.setCentralWidget(page);
        integration = new LabLibraryIntegration(&window, &secrets);
        menu = window.menuBar()->addMenu(QStringLiteral("File"));
        integration->addAction(menu, nullptr);
        LabLibraryPanel::Hooks hooks;
        hooks.run = [this](const LabProtocol &p) {
            runs << p.protocol.name + QLatin1Char(' ') + QString::number(p.revision);
        };
        // Returning true tells the panel that the copy was made; the second argument is left
        // untouched.
        hooks.copy = [this](const Protocol &p, QString *) {
            copies << p.name;
            return true;
        };
        // Reads own at the moment of the call, so a test changes the selected protocol by
        // assigning the field. Empty means that nothing is selected.
        hooks.ownSelected = [this]() -> std::optional<Protocol> { return own; };
        panel = integration->addPanel(page, hooks);
        Sheets::setInstance(&sheets);
    }
    void TearDown() override
    {
        // The double is a member of this fixture, so the global pointer to it is withdrawn before
        // the fixture is destroyed.
        Sheets::setInstance(nullptr);
        AppTest::TearDown();
    }
    QTableWidget *table()
    {
        return panel->findChild<QTableWidget *>(QStringLiteral("labLibraryTable"));
    }
    // The name must equal the widget's object name; findChild() gives null for any other.
    QPushButton *button(const char *name)
    {
        return panel->findChild<QPushButton *>(QLatin1String(name));
    }

    WebDavServer server;
    QMainWindow window;
    QWidget *page = nullptr;
    QMenu *menu = nullptr;
    MemorySecretStore secrets;
    LabLibraryIntegration *integration = nullptr;
    LabLibraryPanel *panel = nullptr;
    SheetsTestDouble sheets;
    QStringList runs;
    QStringList copies;
    std::optional<Protocol> own;
};

TEST_F(LabLibraryWindowTest, SetUpInTheDialogPublishedAndRunFromThePanel)
{
    EXPECT_TRUE(panel->isHidden()); // no library set up
    // The call returns while the dialog is still open, which is what lets the test fill in its
    // fields.
    LabLibraryDialog *dialog = integration->openSettings();
    auto *folder = dialog->findChild<QLineEdit *>(QStringLiteral("libraryFolder"));
    QTest::keyClicks(folder, server.url().toString());
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("libraryUser")),
                     QString::fromLatin1(WebDavServer::kUser));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("libraryPassword")),
                     QString::fromLatin1(WebDavServer::kPassword));
    // The test server is plain http: the dialog says what that means for the password.
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("libraryAddressHint"))
                    ->text()
                    .contains(QLatin1String("not encrypted")));
    // Attached before Save is clicked, because saving the account is what starts the first
    // refresh.
    QSignalSpy refreshed(&integration->library(), &LabLibrary::refreshed);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
    ASSERT_TRUE(waitUntil([&] { return !refreshed.isEmpty(); }));
    EXPECT_EQ(refreshed.first().at(0).toString(), QString());
    EXPECT_EQ(secrets.secrets.size(), 1);
    QSettings settings;
    // The check below reads the settings file itself, so pending changes have to be written out
    // first.
    settings.sync();
    EXPECT_FALSE(testsupport::readFile(settings.fileName()).contains(WebDavServer::kPassword));
    // The panel was hidden at the start and appears once a library is set up.
    EXPECT_FALSE(panel->isHidden());

    // Publishing needs one of the user's own protocols selected.
    button("publishProtocol")->click();
    EXPECT_TRUE(panel->findChild<QLabel *>(QStringLiteral("labLibraryStatus"))
                    ->text()
                    .startsWith(QLatin1String("Select one of your protocols")));
    own = westernBlot();
    refreshed.clear();
    button("publishProtocol")->click();
    ASSERT_TRUE(waitUntil([&] { return table()->rowCount() == 1; }));
    EXPECT_EQ(table()->item(0, 0)->text(), QStringLiteral("Western blot"));
    EXPECT_EQ(table()->item(0, 1)->text(), QStringLiteral("1"));
    EXPECT_TRUE(table()->item(0, 2)->text().startsWith(QLatin1String("librarian")));

    // The button is enabled only with a row selected, and click() on a disabled button does
    // nothing, so selectRow() has to come first.
    EXPECT_FALSE(button("runLibraryProtocol")->isEnabled());
    table()->selectRow(0);
    button("runLibraryProtocol")->click();
    button("copyLibraryProtocol")->click();
    // The hooks run inside click(), so the lists can be compared without waiting.
    EXPECT_EQ(runs, QStringList{QStringLiteral("Western blot 1")});
    EXPECT_EQ(copies, QStringList{QStringLiteral("Western blot")});

    // Published again: the next version of the same protocol.
    server.settle();
    // Drops the signals of the earlier refreshes; otherwise the wait below would end at once.
    refreshed.clear();
    integration->library().refresh();
    ASSERT_TRUE(waitUntil([&] { return !refreshed.isEmpty(); }));
    // Only the duration changes. The name stays the same, so the next publish becomes revision 2
    // in the same row and not a second row.
    own->steps.front().seconds = 5400;
    button("publishProtocol")->click();
    // The row count is 1 already, so the wait needs the revision column to know that the new
    // version has arrived.
    ASSERT_TRUE(waitUntil([&] {
        return table()->rowCount() == 1 && table()->item(0, 1)->text() == QLatin1String("2");
    }));
}

} // namespace
