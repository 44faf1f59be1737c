// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include "TestSupport.h"
#include "common/StoreArchive.h"
#include "common/StoreFile.h"
#include "todos/ToDoController.h"
#include "todos/ToDoList.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

namespace {

// The two literals are joined at compile time, so the build has to define CORVANTIMBLE_BINARY_DIR
// as a quoted string.
const QString kProgram = QStringLiteral(CORVANTIMBLE_BINARY_DIR "/corvantimble");

// Signal 0 delivers nothing and only checks that the process can be signalled. The test for pid >
// 0 has to come first, because kill() takes 0 and negative numbers as process groups, and
// lockHolder() gives 0 when there is no holder.
bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// Polls every 50 ms and looks once more after the deadline, so a condition that came true during
// the last sleep still counts. It runs no event loop: a condition about a QProcess must let that
// object handle its own events.
template <typename Condition> bool waitFor(Condition condition, int ms = 20000)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

// The real program, started as other processes with the test's HOME and a runtime folder of
// the test's own (where the lock and the socket live), and no session bus.
class TwoProcesses : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(QFile::exists(kProgram));
        m_runtime = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_runtime->isValid());
        // Owner-only access is what the XDG base directory rules ask of a runtime folder.
        QFile::setPermissions(m_runtime->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Set in the test's own process too, because the tests call SingleInstance directly and
        // must look for the lock and socket where the started programs put them.
        qputenv("XDG_RUNTIME_DIR", m_runtime->path().toLocal8Bit());
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), home());
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Nothing creates this socket, so a started program cannot reach the session bus of
        // whoever runs the tests.
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                             QStringLiteral("unix:path=") + m_runtime->path() +
                                 QStringLiteral("/no-bus"));
    }

    // Stops every program before the folders go. The lock holder has to be looked up while
    // XDG_RUNTIME_DIR still names the test's folder, so the variable is restored only afterwards.
    void TearDown() override
    {
        for (auto &p : m_running) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                // Waiting also collects the ended child; until that is done, a killed process
                // would still count as alive in processAlive().
                p->waitForFinished(5000);
            }
        }
        // A program started in the background by a command is not our child.
        const qint64 holder = SingleInstance::lockHolder(dataFolder());
        // The lock can name a process that is already dead, since its file outlives a SIGKILL, or
        // nobody at all.
        if (processAlive(holder)) {
            ::kill(pid_t(holder), SIGKILL);
            waitFor([holder] { return !processAlive(holder); }, 5000);
        }
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        m_runtime.reset();
        AppTest::TearDown();
    }

    // Returns once the process has started, which is earlier than when it listens; callers that
    // need the running window wait for listening(). The QProcess stays owned by m_running, and the
    // pointer remains good while the vector grows, because only the unique_ptrs move.
    QProcess *startProgram(const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_environment);
        process->setWorkingDirectory(home());
        process->start(kProgram, arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        m_running.push_back(std::move(process));
        return m_running.back().get();
    }

    struct Result
    {
        // Stays -1 for a program that crashed, as exitCode() means something only after a normal
        // exit.
        int exitCode = -1;
        QString out, err;
    };
    Result runProgram(const QStringList &arguments)
    {
        QProcess *process = startProgram(arguments);
        EXPECT_TRUE(process->waitForFinished(30000)) << arguments.join(' ').toStdString();
        return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                QString::fromLocal8Bit(process->readAllStandardOutput()),
                QString::fromLocal8Bit(process->readAllStandardError())};
    }

    bool listening() const { return SingleInstance::isRunning(dataFolder()); }

    // Reads the file without going through a running program. A missing file and one that cannot
    // be decoded both give an empty list.
    QStringList storedToDoNames()
    {
        QFile file(dataFile(ToDoList::kStoreFileName));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString error;
        auto entries = decodeStore<ToDo>(file.readAll(), &error);
        QStringList names;
        if (entries)
            for (const auto &[key, record] : *entries)
                names << record->name();
        names.sort();
        return names;
    }

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    QByteArray m_oldRuntime;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<QProcess>> m_running;
};

TEST_F(TwoProcesses, SecondStartHandsOverAndItemsFromBothAreKept)
{
    QProcess *first = startProgram();
    ASSERT_TRUE(waitFor([this] { return listening(); }));
    // The lock must name the process that shows the window, not some helper.
    EXPECT_EQ(SingleInstance::lockHolder(dataFolder()), first->processId());

    // A plain second start comes to the running window and ends.
    const Result second = runProgram({});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);

    // Later starts with commands: both to-dos reach the one store.
    Result added = runProgram({"--add-todo", "Order tips", "--priority", "High"});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    added = runProgram({"--add-todo", "Autoclave", "--project", "Lab"});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    // Read without waiting: a command may report success only once its to-do is in the file.
    EXPECT_EQ(storedToDoNames(), (QStringList{"Autoclave", "Order tips"}));

    const Result list = runProgram({"--start-experiment", "PCR", "--minutes", "5"});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    const Result listed = runProgram({"--list"});
    EXPECT_EQ(listed.exitCode, 0);
    // Five minutes are 300 seconds, so the pattern accepts 290 to 300 seconds left, which allows
    // ten seconds between starting the experiment and listing it.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^(29\\d|300)\tPCR\n$")).match(listed.out).hasMatch())
        << listed.out.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}

// After a crash, a plain start and a command take the stale lock over alike.
TEST_F(TwoProcesses, LockOfACrashedProgramIsTakenOver)
{
    for (const bool plainStart : {true, false}) {
        SCOPED_TRACE(plainStart ? "plain start" : "command");
        // In the second round this start itself meets a stale lock, the one left by the holder
        // killed at the end of the first.
        QProcess *crashed = startProgram();
        ASSERT_TRUE(waitFor([this] { return listening(); }));
        crashed->kill(); // SIGKILL: the lock file and the socket stay behind
        ASSERT_TRUE(crashed->waitForFinished(5000));
        ASSERT_TRUE(QFile::exists(SingleInstance::lockPath(dataFolder())));
        // The lock file is still there, but the process it names is dead, so there is no live
        // holder.
        EXPECT_EQ(SingleInstance::liveLockHolder(dataFolder()), 0);

        const QString name = plainStart ? QStringLiteral("After a start") : QStringLiteral("b");
        if (plainStart) {
            QProcess *next = startProgram();
            ASSERT_TRUE(waitFor([this] { return listening(); }));
            EXPECT_EQ(SingleInstance::lockHolder(dataFolder()), next->processId());
        }
        // After a plain start this goes to the program that took over. In the other round nothing
        // runs, so the command itself has to get past the stale lock and bring a program up.
        const Result added = runProgram({"--add-todo", name});
        EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
        EXPECT_TRUE(storedToDoNames().contains(name));
        const qint64 holder = SingleInstance::liveLockHolder(dataFolder());
        EXPECT_TRUE(processAlive(holder));
        ::kill(pid_t(holder), SIGKILL);
        // The old holder must be gone before the next round, or that round's wait for listening()
        // could be answered by it.
        waitFor([holder] { return !processAlive(holder); }, 5000);
    }
}

// Several copies started at once: one wins, every other hands over to it and ends well.
TEST_F(TwoProcesses, CopiesStartedTogetherAllHandOverToOne)
{
    std::vector<QProcess *> copies;
    for (int i = 0; i < 4; ++i)
        copies.push_back(startProgram());
    // The short waitForFinished() calls are what let each QProcess notice that its program ended;
    // without them state() would stay at Running here. The count must be exactly 3 of the 4, so it
    // also fails if no copy survives.
    ASSERT_TRUE(waitFor([&] {
        for (QProcess *copy : copies)
            copy->waitForFinished(10);
        return std::count_if(copies.begin(), copies.end(),
                             [](QProcess *p) { return p->state() == QProcess::NotRunning; }) == 3;
    }));
    for (QProcess *copy : copies) {
        if (copy->state() == QProcess::NotRunning) {
            EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(copy->exitCode(), 0) << copy->readAllStandardError().toStdString();
        } else {
            // The copy still running has to be the one that holds the lock.
            EXPECT_EQ(SingleInstance::lockHolder(dataFolder()), copy->processId());
        }
    }
    EXPECT_TRUE(listening());
}

TEST_F(TwoProcesses, CommandStartsTheProgramInTheBackgroundWhenNoneRuns)
{
    const Result added = runProgram({"--add-todo", "Thaw samples"});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.isEmpty());
    // Checked without waitFor(): when the command returns, the program it started must already be
    // listening. That program is not a child of the test, so TearDown finds it through the lock.
    EXPECT_TRUE(listening());
    EXPECT_TRUE(processAlive(SingleInstance::lockHolder(dataFolder())));
    EXPECT_EQ(storedToDoNames(), QStringList{"Thaw samples"});
}

TEST_F(TwoProcesses, BadArgumentsStartNothingAndChangeNothing)
{
    // One case each for a priority that is not accepted, an experiment without its minutes, an
    // unknown option and an option given twice.
    for (const QStringList &arguments :
         {QStringList{"--add-todo", "Order tips", "--priority", "urgent"},
          QStringList{"--start-experiment", "PCR"}, QStringList{"--bogus"},
          QStringList{"--add-todo", "a", "--add-todo", "b"}}) {
        const Result bad = runProgram(arguments);
        EXPECT_EQ(bad.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(bad.err.startsWith(QStringLiteral("corvantimble: "))) << bad.err.toStdString();
        EXPECT_TRUE(bad.out.isEmpty());
    }
    EXPECT_FALSE(listening());
    EXPECT_EQ(SingleInstance::lockHolder(dataFolder()), 0);
    // Not even the data folder may appear, so the arguments have to be checked before anything is
    // written.
    EXPECT_FALSE(QDir(dataFolder()).exists());

    const Result help = runProgram({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--start-experiment <NAME>")));
    EXPECT_FALSE(listening());
}

TEST_F(TwoProcesses, CalendarCommandsNeedNoWindowWhenNoneRuns)
{
    QFile ics(home() + QStringLiteral("/in.ics"));
    ASSERT_TRUE(ics.open(QIODevice::WriteOnly));
    ics.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
              "BEGIN:VTODO\r\nUID:plain-run-1\r\nDTSTAMP:20270101T090000Z\r\n"
              "SUMMARY:Order gloves\r\nPRIORITY:3\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    // Closed by hand because ics lives until the end of the test, and text still in its buffer
    // would be missing for the program that reads the file.
    ics.close();

    // The bare file name works because startProgram() makes home() the working directory, where
    // in.ics was written.
    const Result imported = runProgram({"--import-calendar", "in.ics"});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_FALSE(listening()) << "no program was started for it";
    EXPECT_EQ(storedToDoNames(), QStringList{"Order gloves"});

    const Result exported = runProgram({"--export-calendar", "out.ics"});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_FALSE(listening());
    QFile out(home() + QStringLiteral("/out.ics"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.readAll().contains("SUMMARY:Order gloves"));

    // A file that is not there ends with 2, like bad arguments, and leaves the stored to-dos
    // alone.
    const Result bad = runProgram({"--import-calendar", "out.ics.missing"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_FALSE(bad.err.isEmpty());
    EXPECT_EQ(storedToDoNames(), QStringList{"Order gloves"});
}

} // namespace
