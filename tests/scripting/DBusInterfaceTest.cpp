// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DBusInterface.h"

#include "PrivateBus.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "app/Scripting.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderController.h"
#include "todos/ToDoController.h"
#include "todos/ToDoList.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The running program's scripting interface on a dbus-daemon of the test's own, called from
// a second connection as a script would.
class DBusScripting : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        // The bus comes first, then the two connections, the window with its lists, and last the
        // interface. It is registered only when there is something behind it to answer a call.
        AppTest::SetUp();
        // A skip in SetUp() leaves out the test body, but TearDown() still runs, with the
        // connections and the window unset.
        if (testsupport::PrivateBus::daemon().isEmpty())
            GTEST_SKIP() << "dbus-daemon not installed (scripts/install-deps --test)";
        ASSERT_TRUE(m_bus.start());
        const QString address = m_bus.address();
        // Two connections with names of their own make this one process two peers on the bus, so
        // calls really travel through the daemon.
        m_program = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("scripting-program")));
        m_script = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("scripting-script")));
        ASSERT_TRUE(m_program->isConnected());
        ASSERT_TRUE(m_script->isConnected());

        window = std::make_unique<MainWindow>();
        scripting = std::make_unique<Scripting>(window->experimentList(), window->toDoList(),
                                                window->reminderList());
        interface = std::make_unique<DBusInterface>(scripting.get());
        ASSERT_TRUE(interface->registerOn(*m_program));
    }

    void TearDown() override
    {
        // Null when SetUp() stopped early, because the daemon is missing or did not start.
        if (m_program) {
            // The object leaves the bus before the interface behind it is destroyed.
            m_program->unregisterObject(DBusInterface::kPath);
            m_program->unregisterService(DBusInterface::kService);
        }
        interface.reset();
        scripting.reset();
        window.reset();
        // The handles are dropped before the connections are closed by name, since Qt keeps a
        // connection open while a QDBusConnection object still refers to it. The daemon is stopped
        // only after that.
        m_program.reset();
        m_script.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("scripting-program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("scripting-script"));
        m_bus.stop();
        AppTest::TearDown();
    }

    // The program answers on this thread's event loop, so the call runs that loop meanwhile.
    QDBusMessage call(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            DBusInterface::kService, DBusInterface::kPath, DBusInterface::kInterface, method);
        message.setArguments(arguments);
        // Plain QDBus::Block would leave the request unanswered until the 10 seconds ran out,
        // because the thread that has to answer would be the one waiting.
        return m_script->call(message, QDBus::BlockWithGui, 10000);
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Scripting> scripting;
    std::unique_ptr<DBusInterface> interface;
    // For messages to another interface than the one call() is fixed to, such as introspection.
    QDBusConnection *scriptConnection() { return m_script.get(); }

private:
    // Declared ahead of the connections, so it is destroyed after them.
    testsupport::PrivateBus m_bus;
    std::unique_ptr<QDBusConnection> m_program;
    std::unique_ptr<QDBusConnection> m_script;
};

TEST_F(DBusScripting, MethodsCreateItemsAndListThem)
{
    // The seconds are given as qint64 because the signature must match exactly; a plain int would
    // travel as an int32 and be refused.
    QDBusMessage reply = call(QStringLiteral("StartExperiment"),
                              {QStringLiteral("Digest"), qint64(600), QStringLiteral("Cloning"),
                               QStringLiteral("EcoRI"), true});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    reply = call(QStringLiteral("StartExperiment"),
                 {QStringLiteral("Ligate"), qint64(90), QString(), QString(), false});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ExperimentController &experiments = *window->experimentController();
    ASSERT_EQ(experiments.experimentCount(), 2);
    // Digest was started first but stops after 600 seconds, Ligate after 90, so Ligate holds row 0
    // and Digest row 1.
    EXPECT_EQ(experiments.experimentAt(1)->project(), QStringLiteral("Cloning"));
    EXPECT_EQ(experiments.experimentAt(1)->description(), QStringLiteral("EcoRI"));
    EXPECT_FALSE(experiments.experimentAt(0)->logging());

    clock().advance(10);
    reply = call(QStringLiteral("ListRunningExperiments"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // An array of structs, each an int64 and a string: the remaining seconds and the name. Scripts
    // depend on this shape, and the extraction below reads the same one.
    ASSERT_EQ(reply.signature(), QStringLiteral("a(xs)"));
    QList<RunningExperiment> running;
    // QtDBus hands over a compound value as a QDBusArgument still to be unpacked, so the list is
    // streamed out of it.
    reply.arguments().value(0).value<QDBusArgument>() >> running;
    ASSERT_EQ(running.size(), 2);
    // Ten seconds have passed: 90 - 10 = 80 here and 600 - 10 = 590 for Digest, again with the
    // sooner stop first.
    EXPECT_EQ(running[0].remainingSeconds, 80);
    EXPECT_EQ(running[0].name, QStringLiteral("Ligate"));
    EXPECT_EQ(running[1].remainingSeconds, 590);

    reply = call(QStringLiteral("FinishExperiment"), {QStringLiteral("Ligate")});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(experiments.experimentCount(), 1);

    reply = call(QStringLiteral("AddToDo"),
                 {QStringLiteral("Order enzyme"), QStringLiteral("Lowest"), QString(), QString()});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ((*window->toDoList()).count(), 1);
    EXPECT_EQ((*window->toDoList()).at(0)->priorityIndex(), 4);

    reply = call(QStringLiteral("SetReminder"), {QStringLiteral("Check plates"), qint64(3600),
                                                 QStringLiteral("Cloning"), QString(), true});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(window->reminderController()->count(), 1);
    // The clock has moved by whole seconds only in this test, so now has no fraction to drop and
    // the due time is exactly an hour later.
    EXPECT_EQ(
        window->reminderController()->reminderAt(0)->duedate().timeIntervalSinceReferenceDate(),
        clock().now() + 3600);
}

TEST_F(DBusScripting, WrongArgumentsAnswerAnErrorAndChangeNothing)
{
    const struct
    {
        const char *method;
        // Each variant carries its own D-Bus type, so a row can be wrong by type alone: 60 goes
        // out as an int32, qint64(60) as an int64. In the row with the shift, the cast makes it 64
        // bits wide and gives about 1.1e12 seconds, too long to be accepted.
        QVariantList arguments;
    } bad[] = {
        {"StartExperiment", {QStringLiteral("PCR"), qint64(0), QString(), QString(), true}},
        {"StartExperiment", {QString(), qint64(60), QString(), QString(), true}},
        {"StartExperiment", {QStringLiteral("PCR"), qint64(1) << 40, QString(), QString(), true}},
        {"AddToDo", {QStringLiteral("Order"), QStringLiteral("Urgent"), QString(), QString()}},
        {"SetReminder", {QStringLiteral("Plates"), qint64(-5), QString(), QString(), true}},
        {"FinishExperiment", {QStringLiteral("Nothing runs")}},
        {"RunProtocol", {QStringLiteral("Miniprep")}},
        // The wrong signature: an int32 for the seconds, a missing or an extra argument.
        {"StartExperiment", {QStringLiteral("PCR"), 60, QString(), QString(), true}},
        {"SetReminder", {QStringLiteral("Plates"), qint64(60), QString(), QString()}},
        {"AddToDo", {QStringLiteral("Order"), QStringLiteral("High"), QString(), QString(), 1}},
        {"FinishExperiment", {}},
    };
    for (const auto &c : bad) {
        const QDBusMessage reply = call(QLatin1StringView(c.method), c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.method;
        // A refused value and a wrong signature give the same error name, so a script can treat
        // both as its own mistake.
        EXPECT_EQ(reply.errorName(), DBusInterface::kInvalidArgs) << c.method;
        EXPECT_FALSE(reply.errorMessage().isEmpty());
    }
    EXPECT_EQ(window->experimentController()->experimentCount(), 0);
    EXPECT_EQ((*window->toDoList()).count(), 0);
    EXPECT_EQ(window->reminderController()->count(), 0);
}

// The interface is seen at its path as it always was.
TEST_F(DBusScripting, IntrospectionShowsTheMethodsAndAnUnknownOneIsUnknown)
{
    // Built by hand because call() always addresses the program's own interface, while Introspect
    // belongs to a standard one at the same path.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        DBusInterface::kService, DBusInterface::kPath,
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QDBusMessage xml = scriptConnection()->call(ask, QDBus::BlockWithGui, 10000);
    ASSERT_EQ(xml.type(), QDBusMessage::ReplyMessage) << xml.errorMessage().toStdString();
    const QString text = xml.arguments().value(0).toString();
    // The names are written out here instead of taken from DBusInterface, so changing a constant
    // there fails this test before it breaks existing scripts.
    EXPECT_TRUE(
        text.contains(QStringLiteral("<interface name=\"org.corvantimble.Corvantimble\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<method name=\"StartExperiment\">")));
    const QDBusMessage unknown = call(QStringLiteral("Frobnicate"));
    // A method that does not exist gives the standard D-Bus error, which keeps it apart from a
    // known method called with wrong arguments.
    EXPECT_EQ(unknown.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
}

TEST_F(DBusScripting, RunProtocolReachesTheRunnerWhenOneIsSet)
{
    QString ran;
    // The fixture sets no runner, and without one RunProtocol is refused, as the wrong-argument
    // test shows. The lambda writes to ran by reference, so the name that arrived can be compared
    // after the call.
    scripting->protocolRunner = [&ran](const QString &name) {
        ran = name;
        return ScriptAnswer::done();
    };
    const QDBusMessage reply = call(QStringLiteral("RunProtocol"), {QStringLiteral("Miniprep")});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(ran, QStringLiteral("Miniprep"));
}

} // namespace

namespace {

// A change that could not be saved answers an error of its own with the store's message.
TEST_F(DBusScripting, AChangeThatWasNotSavedAnswersNotSaved)
{
    // Declared outside the block so that the reply outlives the limit and can be examined once
    // files can be written again.
    QDBusMessage reply;
    {
        // The limit is in force only for this call; it ends with the block, before the checks and
        // TearDown().
        testsupport::FileSizeLimit fullDisk(10);
        reply = call(QStringLiteral("StartExperiment"),
                     {QStringLiteral("Digest"), qint64(600), QString(), QString(), true});
    }
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), DBusInterface::kNotSaved);
    EXPECT_TRUE(reply.errorMessage().startsWith(QStringLiteral("Could not save")))
        << reply.errorMessage().toStdString();
    // The experiment stays in the list although its store could not be written. This error
    // therefore reports a failed save, unlike kInvalidArgs, after which nothing has changed.
    EXPECT_EQ(window->experimentList()->count(), 1);
}

} // namespace
