// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "app/DBusInterface.h"
#include "app/SingleInstance.h"
#include "common/StoreArchive.h"
#include "todos/ToDoController.h"
#include "todos/ToDoList.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

// The installed service file, pointed at the program just built: a call to the interface
// starts the program on a bus of the test's own.
TEST(DBusActivation, ACallStartsTheProgramThroughTheServiceFile)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon not installed (scripts/install-deps --test)";
    // Starting from the service file in the build folder means that its service name and arguments
    // are tested too, not a copy written here.
    QFile shipped(QStringLiteral(CORVANTIMBLE_BINARY_DIR "/org.corvantimble.Corvantimble.service"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QString service = QString::fromUtf8(shipped.readAll());
    const qsizetype exec = service.indexOf(QStringLiteral("Exec="));
    ASSERT_GE(exec, 0);
    // Only the program's path is replaced, from Exec= up to the first space after it, so the
    // arguments that follow stay as shipped. Without a space indexOf() gives -1 and the next
    // assertion fails.
    const qsizetype args = service.indexOf(QLatin1Char(' '), exec);
    ASSERT_GT(args, exec);
    service.replace(exec, args - exec,
                    QStringLiteral("Exec=" CORVANTIMBLE_BINARY_DIR "/corvantimble"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("services"));
    QDir(dir.path()).mkpath(QStringLiteral("home"));
    QDir(dir.path()).mkpath(QStringLiteral("runtime"));
    // The XDG rules ask for a runtime folder that only its owner can use, so the mode is set here
    // and not left to the umask.
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // Both files close at the end of this block, which writes out their buffers before the
        // daemon starts and reads them.
        QFile file(dir.filePath(QStringLiteral("services/org.corvantimble.Corvantimble.service")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(service.toUtf8());
        QFile config(dir.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // arg() fills in both places marked %1: the socket's path and the folder searched for
        // service files.
        config.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:path=%1/bus</listen>"
                "<servicedir>%1/services</servicedir>"
                "<policy context=\"default\"><allow send_destination=\"*\"/>"
                "<allow receive_sender=\"*\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n")
                .arg(dir.path())
                .toUtf8());
    }

    // The started program inherits the bus's environment, which names the bus (a desktop
    // session's bus has it from the session).
    const QString home = dir.filePath(QStringLiteral("home"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The started program derives its data folder from HOME, so its store ends up in the temporary
    // folder and not among the user's own data.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // This must name the same socket as the listen element in bus.conf.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("bus")));
    QProcess bus;
    bus.setProcessEnvironment(environment);
    // With --nofork the daemon stays this QProcess's child and can be stopped at the end.
    // --print-address=1 sends the address to standard output, where the lines below wait for it.
    bus.start(daemon, {QStringLiteral("--config-file=") + dir.filePath(QStringLiteral("bus.conf")),
                       QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();

    qint64 started = 0;
    {
        QDBusConnection script =
            QDBusConnection::connectToBus(address, QStringLiteral("activation-script"));
        ASSERT_TRUE(script.isConnected());
        QDBusMessage call =
            QDBusMessage::createMethodCall(DBusInterface::kService, DBusInterface::kPath,
                                           DBusInterface::kInterface, QStringLiteral("AddToDo"));
        call << QStringLiteral("Calibrate pH meter") << QStringLiteral("High") << QString()
             << QString();
        // The bus holds the call until the program has started and taken the service name, so the
        // 30 seconds cover that start too. Plain blocking is enough because the answer comes from
        // another process.
        const QDBusMessage reply = script.call(call, QDBus::Block, 30000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();

        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        // The variable is switched for this one lookup, so that it sees the same runtime folder as
        // the started program, and is then put back.
        qputenv("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("runtime")).toLocal8Bit());
        started = SingleInstance::lockHolder(home + QStringLiteral("/Documents/Corvantimble Data"));
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    }
    // The block above has already dropped the QDBusConnection object; Qt keeps a connection open
    // while one still refers to it.
    QDBusConnection::disconnectFromBus(QStringLiteral("activation-script"));

    // The store is read while the program is still running, so the to-do must have been saved by
    // the time the reply came, not at exit.
    QFile store(home + QStringLiteral("/Documents/Corvantimble Data/") + ToDoList::kStoreFileName);
    EXPECT_TRUE(store.open(QIODevice::ReadOnly));
    QString error;
    const auto toDos = decodeStore<ToDo>(store.readAll(), &error);
    ASSERT_TRUE(toDos) << error.toStdString();
    ASSERT_EQ(toDos->size(), 1u);
    EXPECT_EQ(toDos->front().second->name(), QStringLiteral("Calibrate pH meter"));

    EXPECT_GT(started, 0);
    // Only a positive id names a single process; kill() with 0 would signal the test's own process
    // group.
    if (started > 0) {
        ::kill(pid_t(started), SIGTERM);
        const QDeadlineTimer deadline(10000);
        // Signal 0 delivers nothing and only tells whether the process exists. The program is not
        // a child of this process and cannot be waited for, so it is polled every 50 ms for up to
        // 10 seconds before SIGKILL.
        while (::kill(pid_t(started), 0) == 0 && !deadline.hasExpired())
            QThread::msleep(50);
        if (::kill(pid_t(started), 0) == 0)
            ::kill(pid_t(started), SIGKILL);
    }
    bus.terminate();
    if (!bus.waitForFinished(5000))
        bus.kill();
}

} // namespace
