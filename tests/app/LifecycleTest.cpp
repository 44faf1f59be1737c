// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellFixture.h"
#include "app/ApplicationLifecycle.h"
#include "common/ItemStore.h"
#include "common/StoreArchive.h"
#include "experiments/Experiment.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>

namespace {

class LifecycleTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        NotificationCenter::defaultCenter().addObserver(
            this, ApplicationLifecycle::willTerminateName,
            [this](const QVariant &) { ++willTerminate; });
        window->lifecycle()->quitEventLoop = [this] { ++quits; };
    }

    int willTerminate = 0;
    int quits = 0;
};

TEST_F(LifecycleTest, QuitPostsWillTerminateOnce)
{
    trigger("actionQuit");
    trigger("actionQuit");
    window->lifecycle()->postWillTerminate(); // the loop's own end comes afterwards
    EXPECT_EQ(willTerminate, 1);
    EXPECT_EQ(quits, 2);
}

TEST_F(LifecycleTest, ClosingTheMainWindowQuitsAndPostsOnce)
{
    EXPECT_TRUE(shell().applicationShouldTerminateAfterLastWindowClosed());
    window->show();
    EXPECT_TRUE(window->close());
    window->lifecycle()->postWillTerminate();
    EXPECT_EQ(willTerminate, 1);
    EXPECT_EQ(quits, 1);
}

// The experiment store is written at the end however the program ends: the file is gone
// before, and back (holding the running experiments) after.
class QuitWritesStoreTest : public LifecycleTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(QuitWritesStoreTest, TheExperimentStoreIsWritten)
{
    const QString path = dataFile(ExperimentList::kStoreFileName);
    ASSERT_FALSE(QFile::exists(path));
    if (GetParam()) {
        trigger("actionQuit");
    } else {
        window->show();
        window->close();
    }
    EXPECT_EQ(willTerminate, 1);
    ASSERT_TRUE(QFile::exists(path));
    QString error;
    const auto entries = decodeStore<Experiment>(testsupport::readFile(path), &error);
    ASSERT_TRUE(entries) << error.toStdString();
    EXPECT_TRUE(entries->empty());
}

INSTANTIATE_TEST_SUITE_P(QuitAndClose, QuitWritesStoreTest, ::testing::Bool());

// The handler only writes into the self-pipe; the event loop turns it into a quit.
class SignalTest : public LifecycleTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SignalTest, SignalQuitsThroughTheEventLoop)
{
    ASSERT_TRUE(window->lifecycle()->installSignalHandlers());
    ::raise(GetParam());
    EXPECT_EQ(willTerminate, 0); // nothing happens inside the handler
    for (int i = 0; i < 100 && quits == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(willTerminate, 1);
    EXPECT_EQ(quits, 1);
    window->lifecycle()->removeSignalHandlers();
    struct sigaction now = {};
    ::sigaction(GetParam(), nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, SignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// True once the process catches the signal, read from the kernel's view of it.
bool catchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ULL << (signal - 1)));
        }
    }
    return false;
}

class ProgramSignalTest : public testsupport::AppTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ProgramSignalTest, TheProgramEndsNormallyOnTheSignal)
{
    const QString program = QStringLiteral(CORVANTIMBLE_BINARY_DIR "/corvantimble");
    if (!QFile::exists(program))
        GTEST_SKIP() << "the program is not built";
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home());
    process.setProcessEnvironment(env);

    // One experiment running for a day, by the real clock the program uses.
    Experiment running;
    running.setStartdate(CalendarDate(SystemClock().now(), QTimeZone("Europe/Berlin")));
    running.setName(QStringLiteral("overnight digest"));
    running.setTime(86400);
    StoreFile store(ExperimentList::kStoreFileName);
    ASSERT_TRUE(store.write(encodeStore<Experiment>({{running.startdate(), &running}})));

    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));

    // Wait for the handlers to be in place (the process starting, not a timer of ours).
    QDeadlineTimer deadline(20000);
    while (!catchesSignal(process.processId(), GetParam()) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(catchesSignal(process.processId(), GetParam()));
    // The store was read before the handlers were installed; its file goes, so that only
    // the write at the end can bring it back.
    ASSERT_TRUE(QFile::remove(store.path()));

    ::kill(pid_t(process.processId()), GetParam());
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    ASSERT_TRUE(QFile::exists(store.path()));
    QString error;
    const auto entries = decodeStore<Experiment>(testsupport::readFile(store.path()), &error);
    ASSERT_TRUE(entries) << error.toStdString();
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().second->name(), QStringLiteral("overnight digest"));
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, ProgramSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

} // namespace
