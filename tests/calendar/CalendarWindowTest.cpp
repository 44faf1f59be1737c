// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarFixture.h"
#include "MemorySecretStore.h"
#include "RadicaleServer.h"
#include "app/MainWindow.h"
#include "calendar/CalendarIntegration.h"
#include "calendar/CalendarSync.h"
#include "calendar/CalendarSyncDialog.h"
#include "calendar/CalendarTransfer.h"
#include "calendar/SecretStore.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

using namespace calendartest;

namespace {

// Drives the calendar commands the way a user does, through menu actions, the settings dialog and
// the status bar. The fixture supplies a bare main window with a File menu, stores in the test's
// home folder and secrets kept in memory; install() then attaches a CalendarIntegration to them.
// The settings test talks to a local Radicale server, so it waits with waitUntil() for each answer
// before checking. The last test uses the program's MainWindow instead, which brings its own
// integration.
class CalendarWindowTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Settings are cleared here and again in TearDown, so an account saved by one test does
        // not reach the next.
        QSettings().clear();
        // Made once HOME is the test's own: the stores read and write their files there.
        storesInHome = std::make_unique<FileCalendarStores>();
        file = window.menuBar()->addMenu(QStringLiteral("File"));
        quit = file->addAction(QStringLiteral("Quit"));
        // The first call creates the status bar; the tests read its messages later.
        window.statusBar();
    }
    void TearDown() override
    {
        // The integration holds pointers to the stores, so it has to go before them.
        integration.reset();
        storesInHome.reset();
        QSettings().clear();
        AppTest::TearDown();
    }
    CalendarIntegration &install()
    {
        integration = std::make_unique<CalendarIntegration>(&window, &stores(), &secrets);
        // Without a parent the object belongs to the unique_ptr alone, and the window does not
        // delete it as a child.
        integration->setParent(nullptr);
        integration->addActions(file, quit);
        return *integration;
    }
    // Looks the action up by object name, so it finds the calendar commands only after install()
    // has added them; an unknown name gives nullptr.
    QAction *action(const char *name) { return window.findChild<QAction *>(QLatin1String(name)); }

    QMainWindow window;
    QMenu *file = nullptr;
    QAction *quit = nullptr;
    std::unique_ptr<FileCalendarStores> storesInHome;
    // Valid from SetUp to TearDown only, as the pointer is empty outside them.
    FileCalendarStores &stores() { return *storesInHome; }
    MemorySecretStore secrets;
    std::unique_ptr<CalendarIntegration> integration;
};

TEST_F(CalendarWindowTest, TheFileMenuOffersTheCalendarCommandsBeforeQuit)
{
    install();
    QStringList titles;
    for (QAction *a : file->actions())
        titles << a->text();
    // The order counts here, not just the presence of the commands. A separator has no text, hence
    // the empty string before Quit.
    EXPECT_EQ(titles, (QStringList{
                          QStringLiteral("Export Calendar..."),
                          QStringLiteral("Import Calendar..."), QStringLiteral("Calendar Sync..."),
                          QStringLiteral("Sync Calendar Now"), QString(), QStringLiteral("Quit")}));
    // Not set up yet: asking for a sync says so instead of doing nothing.
    action("actionSyncCalendarNow")->trigger();
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QLatin1String("not set up")));
}

TEST_F(CalendarWindowTest, AFailedImportIsShownAndChangesNothing)
{
    install();
    // One record that must still be there, alone, after the failed import.
    stores().addToDo(makeToDo(QStringLiteral("Keep"), 1));
    const QString path = home() + QStringLiteral("/cut.ics");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text breaks off inside the to-do: neither the VTODO nor the VCALENDAR is closed.
    f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nSUMMARY:Half");
    f.close();
    bool reloaded = false;
    // The connection is direct, so the flag would already be set when importFrom() returns.
    QObject::connect(integration.get(), &CalendarIntegration::storesChanged,
                     [&] { reloaded = true; });
    integration->importFrom(path);
    // The box can be looked up right after the call because importFrom() returns while it is still
    // open, instead of waiting for an answer.
    auto *box = window.findChild<QMessageBox *>(QStringLiteral("calendarImportFailed"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QLatin1String("truncated")));
    EXPECT_TRUE(
        window.statusBar()->currentMessage().contains(QLatin1String("Nothing was imported")));
    EXPECT_FALSE(reloaded);
    EXPECT_EQ(stores().toDos().size(), 1u);
    box->close();
}

TEST_F(CalendarWindowTest, TheSettingsDialogFindsCalendarsAndKeepsThePasswordOutOfTheSettings)
{
    RadicaleServer server;
    // Where the server cannot start, the test is skipped with the reason rather than failed.
    if (!server.start())
        GTEST_SKIP() << server.error().toStdString();
    // One calendar takes events and the other to-dos, so the dialog has to tell them apart by what
    // they can hold.
    const QString reminders =
        server.makeCalendar(QStringLiteral("Lab reminders"), QStringLiteral("VEVENT"));
    const QString toDos =
        server.makeCalendar(QStringLiteral("Lab to-dos"), QStringLiteral("VTODO"));
    ASSERT_FALSE(reminders.isEmpty());
    // One record of each kind gives the sync something to send, and both are counted again after
    // the server has gone.
    stores().addReminder(
        makeReminder(QStringLiteral("Passage cells"), berlin(2024, 3, 18, 9, 0), 3));
    stores().addToDo(makeToDo(QStringLiteral("Order agar"), 0));
    install();

    // The dialog deletes itself once closed.
    QPointer<CalendarSyncDialog> dialog = integration->openSettings();
    ASSERT_NE(dialog, nullptr);
    auto *serverField = dialog->findChild<QLineEdit *>(QStringLiteral("calendarServer"));
    auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("calendarUser"));
    auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("calendarPassword"));
    auto *find = dialog->findChild<QPushButton *>(QStringLiteral("findCalendars"));
    auto *reminderBox = dialog->findChild<QComboBox *>(QStringLiteral("reminderCalendar"));
    auto *toDoBox = dialog->findChild<QComboBox *>(QStringLiteral("toDoCalendar"));
    auto *status = dialog->findChild<QLabel *>(QStringLiteral("calendarSyncStatus"));
    auto *warning = dialog->findChild<QLabel *>(QStringLiteral("calendarServerWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(serverField->placeholderText().startsWith(QLatin1String("https://")));
    EXPECT_TRUE(warning->isHidden());
    // The test server is plain http: the dialog says what that means for the password.
    QTest::keyClicks(serverField, server.url().toString());
    EXPECT_FALSE(warning->isHidden());
    EXPECT_TRUE(warning->text().contains(QLatin1String("plain text")));
    QTest::keyClicks(user, QString::fromLatin1(RadicaleServer::kUser));
    // A wrong password first, to see the refusal; the same dialog must then accept the right one.
    QTest::keyClicks(password, QStringLiteral("not the password"));
    QTest::mouseClick(find, Qt::LeftButton);
    // The button being enabled again is the sign that the search has ended. This relies on the
    // click disabling it at once; otherwise the wait would end before the answer came.
    ASSERT_TRUE(waitUntil([&] { return find->isEnabled(); }));
    EXPECT_EQ(status->text(), QStringLiteral("The server refused the user name or password."));

    // keyClicks() types into what is already there, so the wrong password has to be removed first.
    password->clear();
    QTest::keyClicks(password, QString::fromLatin1(RadicaleServer::kPassword));
    QTest::mouseClick(find, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find->isEnabled(); }));
    EXPECT_EQ(status->text(), QStringLiteral("Found 2 calendars."));
    // Each list offers the calendars that can hold its kind.
    ASSERT_EQ(reminderBox->count(), 2);
    // Nobody has touched the boxes: the dialog itself chose the calendar that fits each kind.
    EXPECT_EQ(reminderBox->currentText(), QStringLiteral("Lab reminders"));
    EXPECT_EQ(toDoBox->currentText(), QStringLiteral("Lab to-dos"));

    const QString shots = qEnvironmentVariable("CORVANTIMBLE_CALENDAR_SCREENSHOT");
    // Only when the variable names a file is a picture of the dialog saved. The status text is
    // replaced just for that picture, after the checks on it are done.
    if (!shots.isEmpty()) {
        status->setText(QStringLiteral("Calendar synced."));
        dialog->grab().save(shots);
    }

    // Set up before Save is clicked, because saving starts the sync and its end must not be
    // missed.
    QSignalSpy synced(&integration->sync(), &CalendarSync::finished);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
    // The dialog may be hidden or already deleted; the QPointer turns null in the second case, so
    // it is tested first.
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    // The key is the prefix caldav: followed by user and host, without a port.
    EXPECT_EQ(secrets.secrets.value(
                  QStringLiteral("scientist@127.0.0.1").prepend(QStringLiteral("caldav:"))),
              QString::fromLatin1(RadicaleServer::kPassword));
    QSettings settings;
    // Brings the file on disk up to date, since the password check below reads the file itself.
    settings.sync();
    // As the server names them (percent-encoded).
    EXPECT_EQ(settings.value(QStringLiteral("calendar/reminderCollection")).toString(),
              QString::fromLatin1(QUrl(reminders).toEncoded()));
    EXPECT_EQ(settings.value(QStringLiteral("calendar/toDoCollection")).toString(),
              QString::fromLatin1(QUrl(toDos).toEncoded()));
    // Searching the whole file finds the password under whatever key it might have been written.
    EXPECT_FALSE(testsupport::readFile(settings.fileName()).contains(RadicaleServer::kPassword));

    // Saving starts a sync; its outcome shows in the status bar.
    ASSERT_TRUE(waitUntil([&] { return !synced.isEmpty() && !integration->sync().isRunning(); }));
    // The signal carries success first and the message second; the message is printed if the sync
    // failed.
    EXPECT_TRUE(synced.last().at(0).toBool()) << synced.last().at(1).toString().toStdString();
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Calendar synced."));

    // The server going away: the status bar says so and the items stay.
    server.stop();
    // The finished sync is still recorded in the spy and would end the next wait at once.
    synced.clear();
    action("actionSyncCalendarNow")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !synced.isEmpty(); }));
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith(
        QLatin1String("Calendar sync failed: The server cannot be reached")))
        << window.statusBar()->currentMessage().toStdString();
    // A failed sync must leave the local records alone: still the one to-do and the one reminder
    // from the start.
    EXPECT_EQ(stores().toDos().size(), 1u);
    EXPECT_EQ(stores().reminders().size(), 1u);
    // ...and the settings dialog, opened again, tells the same.
    dialog = integration->openSettings();
    // This is a new dialog, so the failure has to come from what the integration remembers, not
    // from an old label.
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("calendarSyncStatus"))
                    ->text()
                    .startsWith(QLatin1String("The server cannot be reached")));
    dialog->close();
}

// Adds nothing to the base, but gives the tests on the real main window a suite of their own,
// without the bare window and its menu.
class CalendarInTheMainWindow : public testsupport::AppTest
{
};

TEST_F(CalendarInTheMainWindow, ImportFillsThePagesAndTheirStores)
{
    {
        MainWindow window;
        // The main window makes its own integration, so the test looks it up instead of calling
        // install().
        auto *integration = window.findChild<CalendarIntegration *>();
        ASSERT_NE(integration, nullptr);
        QStringList menu;
        for (QAction *a : window.findChild<QMenu *>(QStringLiteral("menuFile"))->actions())
            menu << a->text();
        EXPECT_TRUE(menu.contains(QStringLiteral("Import Calendar...")));

        // A file made elsewhere: one to-do, one weekly reminder.
        QTemporaryDir elsewhere;
        // The stores find their folder through HOME. Pointing it elsewhere for a moment makes this
        // process act as another computer, and the old value is kept to return to.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", elsewhere.path().toLocal8Bit());
        {
            FileCalendarStores other;
            other.addToDo(makeToDo(QStringLiteral("Order agar"), 1));
            other.addReminder(
                makeReminder(QStringLiteral("Passage"), berlin(2024, 3, 18, 9, 0), 3));
            // The export below takes only a target path and reads the records from the data
            // folder, so they must be on disk by then.
            other.save();
        }
        const QString ics = elsewhere.path() + QStringLiteral("/lab.ics");
        // Has to run while HOME still points elsewhere; after the switch back it would export the
        // test's own records.
        ASSERT_EQ(exportCalendarFile(ics).exitCode, 0);
        // Back before the import, so that the pages save into the test's own folder.
        qputenv("HOME", home);

        integration->importFrom(ics);
        // The first 38 characters end with the opening quotation mark. What follows depends on the
        // temporary folder and is not compared.
        EXPECT_EQ(window.statusBar()->currentMessage().left(38),
                  QStringLiteral("Imported 1 reminder and 1 to-do from \""));
        EXPECT_EQ(
            window.findChild<QTableView *>(QStringLiteral("toDoTableView"))->model()->rowCount(),
            1);
        EXPECT_EQ(window.findChild<QTableView *>(QStringLiteral("reminderTableView"))
                      ->model()
                      ->rowCount(),
                  1);
        // Written by the pages, as after any edit.
        FileCalendarStores onDisk;
        // A new store object reads the files afresh, so this shows what was saved and not what the
        // pages hold in memory.
        ASSERT_EQ(onDisk.reminders().size(), 1u);
        // The weekly repeat went through the calendar file and came back as the same index.
        EXPECT_EQ(onDisk.reminders()[0]->repeatIndex(), 3);
        EXPECT_EQ(onDisk.toDos().size(), 1u);
    }
}

} // namespace
