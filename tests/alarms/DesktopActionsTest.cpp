// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateBus.h"
#include "ReminderValues.h"
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "common/DesktopAttention.h"
#include "common/LoopTimer.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderController.h"
#include "reminders/ReminderDueSheet.h"
#include "reminders/ReminderList.h"

#include <QAction>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A notification server of our own that records what it is sent and can press a button.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // GetCapabilities returns this list. It names "actions" but not "body-markup", so a client
    // that follows the notification protocol may offer buttons but can't expect tags to be
    // rendered.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    struct Shown
    {
        uint id;
        QString summary, body;
        QStringList actions;
    };
    // Entries are appended in order of arrival and never removed, so shown[n] keeps the id n + 1
    // for the whole test, even after its notification was closed.
    QList<Shown> shown;
    QList<uint> closed;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // The replaces-id argument is ignored, as are the icon, hints and timeout: each call adds an
    // entry, so the size of shown counts calls.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int)
    {
        // Ids start at 1, because the protocol doesn't allow 0 as a notification id.
        const uint id = uint(shown.size() + 1);
        shown.append({id, summary, body, actions});
        return id;
    }
    // Only records the request; no NotificationClosed signal goes back to the program.
    void CloseNotification(uint id) { closed.append(id); }
};

// The real main window with its alarms on a private bus, the window never active (so every
// alarm goes to the desktop too) and sheets run by the test.
class DesktopActions : public testsupport::AppTest
{
protected:
    // The bus comes first, then both connections, then the server, and the window last, so that a
    // notification server is already answering when the program starts. A failed assertion or a
    // skip here keeps the test body from running, but TearDown still runs.
    void SetUp() override
    {
        AppTest::SetUp();
        if (testsupport::PrivateBus::daemon().isEmpty())
            GTEST_SKIP() << "dbus-daemon not installed (scripts/install-deps --test)";
        ASSERT_TRUE(m_bus.start());
        const QString address = m_bus.address();
        // Program and server get separately named connections, so that calls and signals between
        // them really cross the bus as they would between two processes.
        m_program = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("actions-program")));
        m_server = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("actions-server")));
        ASSERT_TRUE(m_program->isConnected() && m_server->isConnected());
        // The object is exported before the service name is claimed, so nobody can see the name
        // and find no object behind it.
        ASSERT_TRUE(m_server->registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                             &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_server->registerService(QStringLiteral("org.freedesktop.Notifications")));
        DesktopAttention::setBus(*m_program);

        startProgram();
    }

    // Builds a fresh window and test double, and can be called again in the middle of a test. The
    // server's lists and the alarm count belong to the fixture and carry over, so tests compare
    // them with earlier values.
    void startProgram()
    {
        window.reset();
        sheets.reset(); // before the next one: each puts back the sheets it found
        sheets = std::make_unique<SheetsTestDouble>();
        window = std::make_unique<MainWindow>();
        experiments().isApplicationActive = [] { return false; };
        experiments().activateApplication = [] {};
        // Experiments and reminders count into the same variable. The lambdas hold the fixture
        // pointer, which stays valid because the window is destroyed before the fixture is.
        experiments().soundAlarm = [this] { ++alarms; };
        reminders().dueSheet().isApplicationActive = [] { return false; };
        reminders().dueSheet().activateApplication = [] {};
        reminders().dueSheet().soundAlarm = [this] { ++alarms; };
    }

    // Takes things down in the reverse order of SetUp: the window before the sheets it uses, and
    // the bus process last.
    void TearDown() override
    {
        window.reset();
        sheets.reset();
        DesktopAttention::clearBus();
        // Null when SetUp skipped the test before it made the connections.
        if (m_server) {
            m_server->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            m_server->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        }
        // A QDBusConnection object is a reference to the named connection, which closes only once
        // the last reference is gone. The handles are therefore dropped before the names are
        // disconnected.
        m_program.reset();
        m_server.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("actions-program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("actions-server"));
        m_bus.stop();
        AppTest::TearDown();
    }

    // The user presses a button of the notification on the desktop.
    void press(uint id, const QString &action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        // The arguments follow the protocol's order: the notification id, then the action key
        // (such as "log"), not the button's label.
        signal << id << action;
        // Sending doesn't wait for the program to react, so callers must run the event loop before
        // they check the effect.
        ASSERT_TRUE(m_server->send(signal));
    }

    // The count is the total since the test began, not the number of new ones: a second
    // notification is awaited with 2. Waiting runs the event loop, which also lets the fake
    // server's slots be called.
    bool waitShown(int count)
    {
        return QTest::qWaitFor([&] { return server.shown.size() >= count; }, 5000);
    }

    // Looked up through the window on each call, because startProgram replaces the window and its
    // controllers.
    ExperimentController &experiments() { return *window->experimentController(); }
    ReminderController &reminders() { return *window->reminderController(); }
    QString journal()
    {
        return window->findChild<QTextEdit *>(QStringLiteral("labjournalTextView"))->toPlainText();
    }

    // An experiment of one minute that has just run out, its alarm rung.
    void finishExperiment(const QString &name, bool log)
    {
        // Sixty seconds long and the clock moved on by 61, so the stop time is one second past
        // when updateExperiments looks.
        window->experimentList()->add({name, QString(), QStringLiteral("Cloning"), 60, log});
        clock().advance(61);
        experiments().updateExperiments();
    }

    // A reminder that has just come due, its alarm rung.
    void dueReminder(const QString &name, int repeatIndex = 0)
    {
        Reminder values = reminderValues(name, QString(), QStringLiteral("Cells"),
                                         Clock::nowDate().addingTimeInterval(60), true);
        // With index 0 the reminder is left without a repeat; an answer such as Log or Done then
        // removes it from the list.
        if (repeatIndex > 0) {
            values.setRepeatIndex(repeatIndex);
            values.setRepeats(QStringLiteral("Daily"));
        }
        reminders().list().add(values);
        clock().advance(61);
        // The tick is fired by hand, because moving the test clock doesn't by itself make the
        // controller look for due reminders.
        reminders().ticker()->fire();
    }

    FakeNotifications server;
    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
    int alarms = 0;

private:
    testsupport::PrivateBus m_bus;
    std::unique_ptr<QDBusConnection> m_program;
    std::unique_ptr<QDBusConnection> m_server;
};

TEST_F(DesktopActions, FinishedExperimentOffersTheSheetsAnswers)
{
    finishExperiment(QStringLiteral("Digest <i>EcoRI</i>"), true);
    ASSERT_TRUE(waitShown(1));
    EXPECT_EQ(server.shown[0].summary, QStringLiteral("Experiment finished"));
    // The tags in the name must arrive as typed, since this server doesn't announce markup
    // support.
    EXPECT_EQ(server.shown[0].body, QStringLiteral("Digest <i>EcoRI</i>\nProject: Cloning"));
    // The protocol sends actions as a flat list of pairs, key then label. The key is what comes
    // back in ActionInvoked.
    EXPECT_EQ(server.shown[0].actions,
              (QStringList{"log", "Log to Journal", "finish", "Finish Without Logging"}));
}

// Each button does what the sheet's answer does, whether the sheet is up or not yet open.
TEST_F(DesktopActions, ExperimentActionsAnswerLikeTheSheet)
{
    // The four cases cross both buttons with both sheet states; logged is the expected result,
    // whatever the experiment's own setting says.
    const struct
    {
        const char *action;
        bool sheetOpen;
        bool logged;
    } cases[] = {
        {"log", true, true},
        {"finish", true, false},
        {"log", false, true},
        {"finish", false, false},
    };
    int shownBefore = 0;
    for (const auto &c : cases) {
        // Each case gets its own name, "Run 0" to "Run 3", so a journal entry from an earlier case
        // can't satisfy a later check.
        const QString name = QStringLiteral("Run %1").arg(shownBefore);
        // Logging set the other way round: the button decides.
        finishExperiment(name, !c.logged);
        ASSERT_TRUE(waitShown(shownBefore + 1)) << c.action;
        const uint id = server.shown.last().id;
        ++shownBefore;
        if (c.sheetOpen) {
            // The press has to happen inside this callback, while the sheet is up: fire() below
            // opens the sheet and returns only after it has ended. Waiting for stopCount gives the
            // signal time to arrive and close it.
            sheets->onModal = [&](QWidget *) {
                press(id, QLatin1StringView(c.action));
                EXPECT_TRUE(QTest::qWaitFor([&] { return sheets->stopCount() > 0; }, 5000));
            };
            experiments().sheetTimer()->fire();
            sheets->onModal = nullptr;
            EXPECT_EQ(sheets->modalPanels().size(), 1);
        } else {
            // The sheet timer is pending but hasn't fired, so the answer must both finish the
            // experiment and cancel the sheet that was to come.
            press(id, QLatin1StringView(c.action));
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return experiments().experimentCount() == 0; }, 5000));
            EXPECT_FALSE(experiments().sheetTimer()->isActive()) << "no sheet any more";
            EXPECT_TRUE(sheets->modalPanels().isEmpty());
        }
        EXPECT_EQ(experiments().experimentCount(), 0) << c.action;
        EXPECT_EQ(journal().contains(name), c.logged) << c.action << " " << c.sheetOpen;
        // The next case starts with a new window and new sheet records, while server.shown keeps
        // growing; that is why shownBefore is carried along.
        startProgram();
    }
}

TEST_F(DesktopActions, AnsweredInTheWindowTheNotificationIsWithdrawn)
{
    finishExperiment(QStringLiteral("Gel"), false);
    ASSERT_TRUE(waitShown(1));
    sheets->onModal = [this](QWidget *panel) {
        panel->findChild<QPushButton *>(QStringLiteral("finishedCloseButton"))->click();
    };
    experiments().sheetTimer()->fire();
    EXPECT_EQ(experiments().experimentCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.closed.contains(server.shown[0].id); }, 5000));

    // A press that comes after the answer does nothing.
    finishExperiment(QStringLiteral("Blot"), true);
    ASSERT_TRUE(waitShown(2));
    // This is the id of the Gel notification, already answered, while Blot's is still open.
    press(server.shown[0].id, QStringLiteral("log"));
    // A fixed wait, as there is no event to wait for when nothing should happen. It gives the
    // signal time to reach the program.
    QTest::qWait(100);
    // Blot must still be there: a stale id may not be taken as an answer for whichever experiment
    // is waiting now.
    EXPECT_EQ(experiments().experimentCount(), 1);
    EXPECT_FALSE(journal().contains(QStringLiteral("Gel")));
}

TEST_F(DesktopActions, DueReminderOffersLogDoneAndSnooze)
{
    dueReminder(QStringLiteral("Feed cells"));
    ASSERT_TRUE(waitShown(1));
    EXPECT_EQ(server.shown[0].summary, QStringLiteral("Reminder due"));
    EXPECT_EQ(server.shown[0].body, QStringLiteral("Feed cells\nProject: Cells"));
    EXPECT_EQ(server.shown[0].actions,
              (QStringList{"log", "Log", "done", "Done", "snooze", "Snooze 10 Minutes"}));

    // Log with the sheet up: closes it, logged, removed (it does not repeat).
    sheets->onModal = [&](QWidget *) {
        press(server.shown[0].id, QStringLiteral("log"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheets->stopCount() > 0; }, 5000));
    };
    reminders().sheetTimer()->fire();
    EXPECT_EQ(reminders().count(), 0);
    EXPECT_TRUE(journal().contains(QStringLiteral("Feed cells")));

    // Done before the sheet opened: not logged, removed, no sheet.
    dueReminder(QStringLiteral("Split cells"));
    ASSERT_TRUE(waitShown(2));
    press(server.shown[1].id, QStringLiteral("done"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reminders().count() == 0; }, 5000));
    EXPECT_FALSE(journal().contains(QStringLiteral("Split cells")));
    // The one panel is from the Log step above; Done opened no second one.
    EXPECT_EQ(sheets->modalPanels().size(), 1);
}

// Snoozed (from the desktop or the sheet's menu), a reminder comes due again after the
// snooze; its repeat steps from the regular due date, and the journal entry is written
// when it is finally answered.
TEST_F(DesktopActions, SnoozeBringsTheReminderBackAndKeepsItsRepeat)
{
    dueReminder(QStringLiteral("Check plates"), 1);
    // Both dates are copied before any answer. The due date shows later whether the repeat moved,
    // and the entry date is the key under which the list keeps the snooze.
    const CalendarDate due = reminders().reminderAt(0)->duedate();
    const CalendarDate key = reminders().reminderAt(0)->entrydate();
    ASSERT_TRUE(waitShown(1));
    sheets->onModal = [&](QWidget *) {
        press(server.shown[0].id, QStringLiteral("snooze"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheets->stopCount() > 0; }, 5000));
    };
    reminders().sheetTimer()->fire();
    ASSERT_EQ(reminders().count(), 1);
    EXPECT_FALSE(journal().contains(QStringLiteral("Check plates")));
    EXPECT_EQ(reminders().reminderAt(0)->duedate().compare(due), 0);
    // The snooze counts from the moment of the answer, not from the due date. With the test
    // starting at 0, the reminder was due at 60, the clock stands at 61 and the snooze ends at
    // 661.
    EXPECT_EQ(reminders().list().snoozedUntil(key).timeIntervalSinceReferenceDate(),
              clock().now() + 600);

    const int alarmsBefore = alarms;
    // Brings the clock to 660, one second short of the snooze's end, so the tick must stay silent.
    clock().advance(599);
    reminders().ticker()->fire();
    EXPECT_EQ(alarms, alarmsBefore);
    EXPECT_FALSE(reminders().sheetTimer()->isActive());

    // At 661 the time is exactly reached, and that already counts as due.
    clock().advance(1);
    reminders().ticker()->fire();
    EXPECT_EQ(alarms, alarmsBefore + 1);
    ASSERT_TRUE(waitShown(2));

    // This time from the sheet's own Snooze menu, 30 minutes.
    sheets->onModal = [](QWidget *panel) {
        auto *menu = panel->findChild<QMenu *>(QStringLiteral("finishedSnoozeMenu"));
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), 4);
        EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("30 Minutes"));
        // The menu entry replaces the close button as the answer: triggering it ends the sheet.
        menu->actions()[2]->trigger();
    };
    reminders().sheetTimer()->fire();
    // Again from now: 661 + 1800 = 2461, which the later advance of 1800 reaches exactly.
    EXPECT_EQ(reminders().list().snoozedUntil(key).timeIntervalSinceReferenceDate(),
              clock().now() + 1800);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.closed.contains(server.shown[1].id); }, 5000));

    clock().advance(1800);
    reminders().ticker()->fire();
    sheets->onModal = [](QWidget *panel) {
        panel->findChild<QCheckBox *>(QStringLiteral("finishedLogging"))->setChecked(true);
        panel->findChild<QPushButton *>(QStringLiteral("finishedCloseButton"))->click();
    };
    reminders().sheetTimer()->fire();
    ASSERT_EQ(reminders().count(), 1);
    EXPECT_TRUE(journal().contains(QStringLiteral("Check plates")));
    // The next due date is one day after the original one. Had it been stepped from the last
    // snooze, it would be 2401 seconds later, and each snooze would shift the daily time.
    EXPECT_EQ(reminders().reminderAt(0)->duedate().compare(due.dateByAdding(0, 0, 1, 0, 0, 0)), 0);
    // The final answer also clears the snooze, so it can't hold back the next day's reminder.
    EXPECT_TRUE(reminders().list().snoozedUntil(key).isNull());
}

} // namespace

#include "DesktopActionsTest.moc"
