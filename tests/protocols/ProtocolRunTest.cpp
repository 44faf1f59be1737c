// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolRun.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

// The runner with the Experiments page played by the test: each request is recorded and
// answered with a key of its own.
class ProtocolRunTest : public testsupport::AppTest
{
protected:
    // The base set-up runs first; the shared runner then gets its callbacks before a test body can
    // start a run on it.
    void SetUp() override
    {
        AppTest::SetUp();
        wire(runner);
    }
    // The runner is a parameter so that a test can hook up a second one, which then shares the
    // same requests, keys, entries and waiting lists. The callbacks capture the fixture, so a
    // wired runner must not be used once the fixture is gone.
    void wire(ProtocolRunner &r)
    {
        r.startExperiment =
            [this](const ProtocolRun::ExperimentRequest &request) -> std::optional<CalendarDate> {
            // A refusal leaves before anything is recorded, so requests and keys stay equally long
            // and the last key belongs to the last request.
            if (refuseExperiments)
                return std::nullopt;
            requests.push_back(request);
            // Several requests may come at one clock reading, so a key is shifted by a quarter
            // second for each key handed out before it: the first gets +0 s, the second +0.25 s,
            // the third +0.5 s.
            keys.push_back(Clock::nowDate().addingTimeInterval(0.25 * double(keys.size())));
            return keys.back();
        };
        r.appendJournal = [this](const QStringList &pieces) { entries << pieces.join(QString()); };
        r.waitingForUser = [this](int id) { waiting << id; };
    }
    // Values in a step are name, planned seconds, note and the wait flag. Lyse has a note and Spin
    // alone has the flag, so one run passes through both ways of going on.
    static Protocol threeSteps()
    {
        Protocol p;
        p.name = QStringLiteral("Lysis");
        p.project = QStringLiteral("Kinases");
        p.steps = {{QStringLiteral("Lyse"), 600, QStringLiteral("on ice"), false},
                   {QStringLiteral("Spin"), 300, QString(), true},
                   {QStringLiteral("Wash"), 120, QString(), false}};
        return p;
    }
    // The finished sheet of the last step's experiment is closed `after` seconds from now.
    void closeLast(ProtocolRunner &r, double after)
    {
        // The clock moves before the close is reported, because the close time is what the run
        // records as the end of the step. keys.back() is the newest key of any run or runner, so
        // with two runs going this closes whichever step was requested last.
        clock().advance(after);
        r.experimentClosed(keys.back(), Clock::nowDate());
    }

    ProtocolRunner runner;
    std::vector<ProtocolRun::ExperimentRequest> requests;
    std::vector<CalendarDate> keys;
    QStringList entries;
    QList<int> waiting;
    bool refuseExperiments = false;
};

TEST_F(ProtocolRunTest, StepsRunInOrderAndWaitWhereTheStepSaysSo)
{
    const int id = runner.start(threeSteps(), Clock::nowDate());
    ASSERT_NE(id, 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, QStringLiteral("Lysis: Lyse"));
    EXPECT_EQ(requests[0].description, QStringLiteral("Step 1 of 3: on ice"));
    EXPECT_EQ(requests[0].project, QStringLiteral("Kinases"));
    EXPECT_EQ(requests[0].seconds, 600);

    // A sheet closed for some other experiment moves nothing.
    runner.experimentClosed(keys.back().addingTimeInterval(100), Clock::nowDate());
    EXPECT_EQ(requests.size(), 1u);

    // Ten seconds over the planned 600: the next step counts from the real close at 10:40:10, not
    // from the planned end at 10:40:00.
    closeLast(runner, 610);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].description, QStringLiteral("Step 2 of 3"));

    // Spin says "wait for me": nothing starts until the user says go.
    closeLast(runner, 320);
    // The wait comes after the step that carries the flag, so Spin has already run and closed here
    // while Wash has not been requested.
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(waiting, QList<int>{id});
    EXPECT_EQ(runner.run(id)->placeText(), QStringLiteral("waiting after step 2 of 3: Spin"));
    closeLast(runner, 5); // a stale close of the finished step changes nothing
    EXPECT_EQ(requests.size(), 2u);

    // The five idle seconds belong to no step: Wash starts at 10:45:35 and, 125 s later, ends at
    // 10:47:40, which the journal cuts to 10:47.
    runner.proceed(id, Clock::nowDate());
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].name, QStringLiteral("Lysis: Wash"));
    EXPECT_TRUE(entries.isEmpty());

    closeLast(runner, 125);
    // Closing the last step ends the run: it leaves the list and its whole log arrives in one
    // callback, which wire() joins into one entry.
    EXPECT_EQ(runner.runs().size(), 0u);
    ASSERT_EQ(entries.size(), 1);
    // Started 10:30:00 (Berlin) ; Lyse 610 s, Spin 320 s, a 5 s pause, Wash 125 s.
    EXPECT_EQ(entries[0].toStdString(),
              "\r\rFri 15 March 2024 10:47 \tProtocol: Lysis \r"
              "Project:\t\t Kinases \r"
              "Step 1:\t\t Lyse, planned 10 min, took 10 min 10 s, 10:30-10:40 \r"
              "Step 2:\t\t Spin, planned 5 min, took 5 min 20 s, 10:40-10:45 \r"
              "Step 3:\t\t Wash, planned 2 min, took 2 min 5 s, 10:45-10:47 \r");
}

TEST_F(ProtocolRunTest, AStoppedRunIsLoggedWithWhatRanAndTwoRunsGoSideBySide)
{
    const int first = runner.start(threeSteps(), Clock::nowDate());
    clock().advance(60);
    const int second = runner.start(threeSteps(), Clock::nowDate());
    ASSERT_NE(first, second);
    EXPECT_EQ(runner.runs().size(), 2u);

    // Closing the second run's experiment moves only the second run.
    closeLast(runner, 600);
    EXPECT_EQ(runner.run(first)->current, 0);
    EXPECT_EQ(runner.run(second)->current, 1);

    clock().advance(30);
    // The first run has been in Lyse since 10:30:00, so stopping it logs 60 + 600 + 30 = 690 s,
    // which is 11 min 30 s, for a step that never closed.
    runner.stop(first, Clock::nowDate());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(
        QStringLiteral("Step 1:\t\t Lyse, planned 10 min, took 11 min 30 s, 10:30-10:41 \r")));
    EXPECT_TRUE(entries[0].contains(QStringLiteral("Step 2:\t\t Spin, planned 5 min, not run")));
    EXPECT_TRUE(
        entries[0].endsWith(QStringLiteral("Stopped:\t\t at 10:41, during step 1 of 3 \r")));
    // Its experiment's sheet closing later starts nothing.
    runner.experimentClosed(keys[0], Clock::nowDate());
    // The three are Lyse for each run and Spin for the second.
    EXPECT_EQ(requests.size(), 3u);

    // The user deleted the second run's running experiment: that run stops too.
    runner.experimentDeleted(keys.back(), Clock::nowDate());
    EXPECT_TRUE(runner.runs().empty());
    EXPECT_EQ(entries.size(), 2);
}

TEST_F(ProtocolRunTest, ARunSurvivesARestartAndGoesOnWhereItWas)
{
    const int id = runner.start(threeSteps(), Clock::nowDate());
    closeLast(runner, 600);
    closeLast(runner, 300); // waits after Spin
    ASSERT_EQ(runner.run(id)->state, ProtocolRun::State::Waiting);

    // Nothing is saved explicitly: the first runner has written its state while running, and the
    // new one picks it up from the same data folder.
    ProtocolRunner restarted;
    wire(restarted);
    restarted.load();
    ASSERT_EQ(restarted.runs().size(), 1u);
    const ProtocolRun &run = restarted.runs().front();
    EXPECT_EQ(run.state, ProtocolRun::State::Waiting);
    EXPECT_EQ(run.current, 1);
    EXPECT_EQ(run.protocol, threeSteps());
    // The doubles are compared exactly, so a start instant must survive the file without rounding.
    EXPECT_EQ(run.started[0].timeIntervalSinceReferenceDate(),
              runner.run(id)->started[0].timeIntervalSinceReferenceDate());

    restarted.proceed(run.id, Clock::nowDate());
    ASSERT_EQ(requests.size(), 3u);
    // The key being closed is the one given to the restarted runner's request, since both runners
    // draw from the same list.
    closeLast(restarted, 120);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(
        QStringLiteral("Step 1:\t\t Lyse, planned 10 min, took 10 min, 10:30-10:40")));
    // Over and logged: the next start finds nothing to resume.
    ProtocolRunner third;
    third.load();
    EXPECT_TRUE(third.runs().empty());
}

TEST_F(ProtocolRunTest, ARunWhoseFirstStepCannotStartLeavesNothingBehind)
{
    refuseExperiments = true;
    UserMessage error;
    // Zero is the id that stands for no run; real runs get another number.
    EXPECT_EQ(runner.start(threeSteps(), Clock::nowDate(), &error), 0);
    EXPECT_TRUE(error.english().contains(QStringLiteral("Lysis: Lyse")))
        << error.english().toStdString();
    EXPECT_TRUE(runner.runs().empty());
    EXPECT_TRUE(entries.isEmpty());
    // A file left here would make the next start resume a run whose first step never began.
    EXPECT_FALSE(QFile::exists(dataFile(ProtocolRunner::kFileName)));

    Protocol empty;
    empty.name = QStringLiteral("Empty");
    EXPECT_EQ(runner.start(empty, Clock::nowDate(), &error), 0);
}

TEST_F(ProtocolRunTest, AnUnreadableRunsFileIsMovedAside)
{
    // Two of these are valid JSON but describe impossible runs: a current step of 5 with no steps
    // at all, and a state name that does not exist.
    for (const char *bad :
         {"nonsense", R"({"runs":[{"state":"running","current":5,"steps":[]}]})",
          R"({"runs":[{"state":"odd","current":0,"steps":[{"name":"a","seconds":5}]}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ProtocolRunner::fromJson(QByteArray(bad)));
    }
    // Opening a QFile creates no folders, so the data folder has to exist first.
    QDir().mkpath(dataFolder());
    QFile f(dataFile(ProtocolRunner::kFileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nonsense");
    // Closing flushes the buffered bytes, so load() below reads the whole content.
    f.close();
    ProtocolRunner r;
    r.load();
    EXPECT_TRUE(r.runs().empty());
    EXPECT_FALSE(QFile::exists(dataFile(ProtocolRunner::kFileName)));
}

} // namespace
