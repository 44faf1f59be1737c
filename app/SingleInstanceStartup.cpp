// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstanceStartup.h"

#include "app/CommandLine.h"
#include "app/DBusInterface.h"
#include "app/MainWindow.h"
#include "app/Scripting.h"
#include "app/ScriptingCommands.h"
#include "app/SingleInstance.h"
#include "calendar/CalendarCommands.h"
#include "calendar/CalendarIntegration.h"
#include "common/StoreFile.h"
#include "protocols/ProtocolController.h"
#include "protocols/ProtocolLibrary.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

// One limit for the whole wait in forward(), counted from before the program is launched.
constexpr int kStartTimeoutMs = 20000;

void print(FILE *stream, const QString &text)
{
    if (text.isEmpty())
        return;
    // Flushed at once, so that in finish() the output comes before the errors when both go to one
    // terminal.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int finish(const CommandReply &reply)
{
    print(stdout, reply.out);
    print(stderr, reply.err);
    return reply.exitCode;
}

// Waits until the program for the data folder listens, while a lock shows one starting up.
bool waitUntilListening(const QString &dataFolder, const QDeadlineTimer &deadline)
{
    // Polls by connecting. A probe may itself take up to a second, so the wait can run slightly
    // past the deadline.
    while (!deadline.hasExpired()) {
        if (SingleInstance::isRunning(dataFolder))
            return true;
        QThread::msleep(100);
    }
    return false;
}

CommandReply forward(const QStringList &arguments, bool startIfNeeded)
{
    const QString dataFolder = StoreFile::dataFolder();
    const QString cwd = QDir::currentPath();
    CommandReply reply = SingleInstance::send(dataFolder, arguments, cwd);
    if (reply.exitCode != -1)
        return reply;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // A lock held by a live program means one is starting or stopping: give it time to
    // listen. A lock left by a crash is no program: one is started, and takes it over.
    if (SingleInstance::liveLockHolder(dataFolder) == 0 && startIfNeeded) {
        // The program's own messages go to its log, not into the caller's output.
        QProcess program;
        program.setProgram(QCoreApplication::applicationFilePath());
        program.setArguments({QStringLiteral("--background")});
        program.setStandardInputFile(QProcess::nullDevice());
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setStandardErrorFile(QProcess::nullDevice());
        if (!program.startDetached())
            return CommandReply::failed(QStringLiteral("Could not start Corvantimble."));
    }
    if (!waitUntilListening(dataFolder, deadline))
        return CommandReply::failed(
            QStringLiteral("Corvantimble did not start; start it alone to see why."));
    reply = SingleInstance::send(dataFolder, arguments, cwd);
    if (reply.exitCode == -1)
        reply.exitCode = 1;
    return reply;
}

// The calendar's export and import need no window: with no program running they work on
// the store files themselves, holding the program's lock so that none starts meanwhile.
std::optional<CommandReply> runWithoutWindow(const QStringList &arguments)
{
    // Drops the program name. Nothing returned from this function means that the caller should
    // forward the command instead.
    const QStringList options = arguments.mid(1);
    // Matches by prefix, so a form with an attached value, such as "--export-calendar=file",
    // counts too.
    const bool calendar = std::any_of(options.begin(), options.end(), [](const QString &a) {
        return a.startsWith(QLatin1String("--export-calendar")) ||
               a.startsWith(QLatin1String("--import-calendar"));
    });
    if (!calendar)
        return std::nullopt;
    const QString dataFolder = StoreFile::dataFolder();
    if (SingleInstance::isRunning(dataFolder))
        return std::nullopt;
    QDir().mkpath(QFileInfo(SingleInstance::lockPath(dataFolder)).absolutePath());
    QLockFile lock(SingleInstance::lockPath(dataFolder));
    if (!lock.tryLock(0))
        return std::nullopt; // one is starting: it answers
    // The lock is a local of this function and so stays held until the transfer has ended and the
    // reply is built.
    const std::optional<TransferResult> result = CalendarCommands::fromArguments(options);
    if (!result)
        return std::nullopt;
    CommandReply reply;
    reply.exitCode = result->exitCode;
    QString line = result->message;
    // Ends the message with exactly one newline: "done" becomes "done\n", while "done\n" and an
    // empty message stay as they are.
    if (!line.isEmpty() && !line.endsWith(QLatin1Char('\n')))
        line += QLatin1Char('\n');
    (result->exitCode == 0 ? reply.out : reply.err) = line;
    return reply;
}

} // namespace

std::optional<int> handleCommandLine(int argc, char **argv, bool *background)
{
    // Lives only for this call. Qt allows one application object at a time, so it has to be gone
    // before the program creates its own.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvantimble"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANTIMBLE_VERSION));
    CommandLine commandLine;
    // The null targets are enough here: the commands are only registered for check() and the help
    // text, and are run elsewhere.
    addScriptingCommands(commandLine, nullptr);
    addProtocolCommands(commandLine, nullptr);
    addCalendarCommands(commandLine, nullptr);
    const CommandLine::Checked checked = commandLine.check(core.arguments(), QDir::currentPath());
    *background = checked.background;
    switch (checked.action) {
    case CommandLine::Action::Start:
        return std::nullopt;
    case CommandLine::Action::Help:
        print(stdout, commandLine.helpText());
        return 0;
    case CommandLine::Action::Version:
        print(stdout,
              QStringLiteral("Corvantimble %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    case CommandLine::Action::Error:
        print(stderr, QStringLiteral("corvantimble: %1\n").arg(checked.error));
        return kExitBadArguments;
    case CommandLine::Action::Command:
        break;
    }
    // Calendar transfers get the first try; whatever that declines goes to the running program,
    // started if need be.
    if (const std::optional<CommandReply> done = runWithoutWindow(core.arguments()))
        return finish(*done);
    return finish(forward(core.arguments(), true));
}

std::optional<int> becomeSingleInstance(SingleInstance &instance)
{
    QString error;
    if (instance.becomePrimary(&error))
        return std::nullopt;
    // Several copies started at once: every one but the winner hands over to it.
    if (!instance.heldElsewhere()) {
        // Not another program: the lock or the socket could not be made at all.
        print(stderr, QStringLiteral("corvantimble: %1\n").arg(error));
        return 1;
    }
    return finish(forward(QCoreApplication::arguments(), false));
}

ScriptingHost::ScriptingHost(MainWindow *window, SingleInstance *instance, QObject *parent)
    : QObject(parent), m_window(window), m_commandLine(std::make_unique<CommandLine>())
{
    m_scripting = new Scripting(window->experimentList(), window->toDoList(),
                                window->reminderList(), this);
    addScriptingCommands(*m_commandLine, m_scripting);
    ProtocolLibrary *protocols =
        window->protocolController() ? &window->protocolController()->library() : nullptr;
    addProtocolCommands(*m_commandLine, protocols);
    addCalendarCommands(*m_commandLine, window->findChild<CalendarIntegration *>());
    if (protocols)
        m_scripting->runProtocolsWith(protocols);
    if (instance) {
        instance->setHandler([this](const QStringList &arguments, const QString &cwd) {
            const CommandLine::Checked checked = m_commandLine->check(arguments, cwd);
            // A second plain start comes to the running window instead.
            if (checked.action == CommandLine::Action::Start && !checked.background)
                bringForward();
            return m_commandLine->run(arguments, cwd);
        });
    }
    m_dbus = new DBusInterface(m_scripting, this);
    connect(m_dbus, &DBusInterface::activateRequested, this, &ScriptingHost::bringForward);
    m_dbus->registerOn(QDBusConnection::sessionBus());
}

// Defined here, where CommandLine is a complete type, as the unique_ptr needs that to delete it.
ScriptingHost::~ScriptingHost() = default;

void ScriptingHost::bringForward()
{
    m_window->show();
    // Changes just two bits, so a maximised window that was minimised comes back maximised.
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->raise();
    m_window->activateWindow();
    // Window managers may refuse to hand over the focus; the alert then still marks the window for
    // the user.
    QApplication::alert(m_window);
}
