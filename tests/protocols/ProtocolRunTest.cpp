// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "protocols/ProtocolLibrary.h"
#include "protocols/ProtocolRunFile.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace {

// The library with the Experiments page played by the test: each request is recorded and
// answered with a key of its own.
class ProtocolRunTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        library = open();
    }
    // Wires a new library to the fixture. The recorded requests, keys, entries and asked ids
    // belong to the fixture, not to the library, so their counts carry on when a test opens a
    // second library as a restart.
    std::unique_ptr<ProtocolLibrary> open()
    {
        auto l = std::make_unique<ProtocolLibrary>();
        l->startExperiment =
            [this](const ProtocolRun::ExperimentRequest &request) -> std::optional<CalendarDate> {
            // The refusal comes before anything is recorded, so a refused request leaves no trace
            // in `requests` or `keys`.
            if (refuseExperiments)
                return std::nullopt;
            requests.push_back(request);
            // Runs are matched to experiments by key alone, so two keys made at the same clock
            // time must differ. Each gets a quarter second more than the one before: +0, +0.25,
            // +0.5 and so on.
            keys.push_back(Clock::nowDate().addingTimeInterval(0.25 * double(keys.size())));
            return keys.back();
        };
        QObject::connect(l.get(), &ProtocolLibrary::journalEntry,
                         [this](const QStringList &pieces) { entries << pieces.join(QString()); });
        QObject::connect(l.get(), &ProtocolLibrary::runNeedsUser, [this](int id) { asked << id; });
        return l;
    }
    static Protocol threeSteps()
    {
        Protocol p;
        p.name = QStringLiteral("Lysis");
        p.project = QStringLiteral("Kinases");
        // Each step gives name, planned seconds, description and whether the run waits for the
        // user afterwards. Only Spin waits, and only Lyse has a description, so both forms of the
        // request text come up.
        p.steps = {{QStringLiteral("Lyse"), 600, QStringLiteral("on ice"), false},
                   {QStringLiteral("Spin"), 300, QString(), true},
                   {QStringLiteral("Wash"), 120, QString(), false}};
        return p;
    }
    // The last step's experiment ends `after` seconds from now.
    void endLast(double after)
    {
        // The clock moves first because the end time is taken when the end is reported.
        // `keys.back()` is the newest key of any run, so with several runs this ends the
        // experiment started last, and at least one must have been started.
        clock().advance(after);
        library->experimentEnded(keys.back());
    }

    std::unique_ptr<ProtocolLibrary> library;
    std::vector<ProtocolRun::ExperimentRequest> requests;
    // Runs parallel to `requests`: `keys[i]` answers `requests[i]`.
    std::vector<CalendarDate> keys;
    QStringList entries;
    QList<int> asked;
    bool refuseExperiments = false;
};

TEST_F(ProtocolRunTest, StepsRunInOrderWaitWhereTheStepSaysSoAndTheRunIsLoggedOnce)
{
    // Starting a run requests its first step's experiment at once. The id is never 0 on success,
    // since 0 reports failure.
    const int id = library->startRun(threeSteps(), QStringLiteral("clones 3–6"));
    ASSERT_NE(id, 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, QStringLiteral("Lysis – clones 3–6: Lyse"));
    EXPECT_EQ(requests[0].description, QStringLiteral("Step 1 of 3: on ice"));
    EXPECT_EQ(requests[0].project, QStringLiteral("Kinases"));
    EXPECT_EQ(requests[0].seconds, 600);

    // Another experiment's end moves nothing.
    library->experimentEnded(keys.back().addingTimeInterval(100));
    EXPECT_EQ(requests.size(), 1u);

    // Ten seconds over the planned 600, so that the log has to tell planned time from time taken.
    endLast(610);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].description, QStringLiteral("Step 2 of 3"));

    // Spin says "wait for me": nothing starts until the user says go.
    endLast(320);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(asked, QList<int>{id});
    EXPECT_EQ(library->run(id)->placeText(), QStringLiteral("waiting after step 2 of 3: Spin"));
    // No new experiment was requested, so the newest key is still Spin's. The clock moves on all
    // the same, which puts Wash's start at 10:45:35.
    endLast(5); // a stale end of the finished step changes nothing
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_FALSE(library->tick(id)); // nothing to tick off

    EXPECT_TRUE(library->proceed(id));
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].name, QStringLiteral("Lysis – clones 3–6: Wash"));
    EXPECT_TRUE(entries.isEmpty());

    endLast(125);
    EXPECT_TRUE(library->runs().empty());
    ASSERT_EQ(entries.size(), 1);
    // Started 10:30:00 (Berlin); Lyse 610 s, Spin 320 s, a 5 s pause, Wash 125 s.
    EXPECT_EQ(entries[0].toStdString(),
              "\r\rFri 15 March 2024 10:47 \tProtocol: Lysis, version 1 \r"
              "Run:\t\t clones 3–6 \r"
              "Project:\t\t Kinases \r"
              "Started:\t\t Fri 15 March 2024 10:30 \r"
              "Step 1:\t\t Lyse, planned 10 min, took 10 min 10 s, 10:30-10:40 \r"
              "Step 2:\t\t Spin, planned 5 min, took 5 min 20 s, 10:40-10:45 \r"
              "Step 3:\t\t Wash, planned 2 min, took 2 min 5 s, 10:45-10:47 \r");
}

TEST_F(ProtocolRunTest, AStoppedRunSaysWhereAndAfterHowLongAndTwoRunsGoSideBySide)
{
    const int first = library->startRun(threeSteps());
    clock().advance(60);
    const int second = library->startRun(threeSteps());
    ASSERT_NE(first, second);
    EXPECT_EQ(library->runs().size(), 2u);
    // Without a label a run is told apart by its date and time.
    EXPECT_EQ(library->run(second)->label, Clock::nowDate().shortDateTimeShown());

    // The second run started at 10:31:00, so this end falls at 10:41:00. It moves only the run
    // that owns the key, and that run then requests Spin as the third experiment.
    endLast(600); // the second run's experiment
    EXPECT_EQ(library->run(first)->current, 0);
    EXPECT_EQ(library->run(second)->current, 1);

    clock().advance(30);
    // Steps are counted from 0 here but from 1 in the log, so this note appears under "Step 1".
    EXPECT_TRUE(library->setNote(first, 0, QStringLiteral("lot 4711")));
    // The stop comes 60 + 600 + 30 = 690 s after the first run began, hence 11 min 30 s. The
    // unfinished step is logged as lasting until the stop, and later ones as "not run".
    EXPECT_TRUE(library->stopRun(first));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(
        QStringLiteral("Step 1:\t\t Lyse, planned 10 min, took 11 min 30 s, 10:30-10:41 \r"
                       "\t\t Note: lot 4711 \r"
                       "Step 2:\t\t Spin, planned 5 min, not run \r")))
        << entries[0].toStdString();
    EXPECT_TRUE(entries[0].endsWith(
        QStringLiteral("Stopped:\t\t at step 1 of 3 (\"Lyse\"), after 11 min 30 s, 10:41 \r")))
        << entries[0].toStdString();
    // Its experiment ending later starts nothing.
    library->experimentEnded(keys[0]);
    EXPECT_EQ(requests.size(), 3u);

    // The second run's running experiment was deleted: that run stops too.
    library->experimentGone(keys.back());
    EXPECT_TRUE(library->runs().empty());
    EXPECT_EQ(entries.size(), 2);

    // A run stopped while it waits for the user stopped after its step, not in it.
    const int third = library->startRun(threeSteps());
    endLast(600);
    endLast(300);
    ASSERT_EQ(library->run(third)->state, ProtocolRun::State::Waiting);
    library->stopRun(third);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[2].endsWith(QStringLiteral(
        "Stopped:\t\t waiting after step 2 of 3 (\"Spin\"), after 15 min, 10:56 \r")))
        << entries[2].toStdString();
}

TEST_F(ProtocolRunTest, ChecklistStepsWaitForTheTickAndAmountsAreScaled)
{
    Protocol p;
    p.name = QStringLiteral("Miniprep");
    // A step of 0 seconds is a checklist step. The inner lists hold the amounts: name, quantity,
    // unit and a remark.
    p.steps = {{QStringLiteral("Add P1 and invert 6 times"),
                0,
                QString(),
                false,
                {{QStringLiteral("P1 buffer"), 250, QStringLiteral("µl"), QString()}}},
               {QStringLiteral("Lyse"),
                300,
                QString(),
                false,
                {{QStringLiteral("Proteinase K"), 20, QStringLiteral("µl"),
                  QStringLiteral("of 20 mg/ml")}}}};
    // The last argument scales the amounts: 250 µl becomes 1000 and 20 µl becomes 80. Remarks such
    // as "of 20 mg/ml" stay as they are.
    const int id = library->startRun(p, QStringLiteral("Miniprep – clones 3–6"), 4);
    ASSERT_NE(id, 0);
    // A checklist step starts no experiment; the user is asked to tick it off.
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(library->run(id)->state, ProtocolRun::State::Checklist);
    EXPECT_EQ(asked, QList<int>{id});
    // `proceed` answers only a run that waits after a step, and `tick` only a checklist step. Each
    // returns false in the other's state.
    EXPECT_FALSE(library->proceed(id));

    clock().advance(90);
    EXPECT_TRUE(library->tick(id));
    ASSERT_EQ(requests.size(), 1u);
    // A label that names the protocol already is the title as it is.
    EXPECT_EQ(requests[0].name, QStringLiteral("Miniprep – clones 3–6: Lyse"));
    EXPECT_EQ(requests[0].description,
              QStringLiteral("Step 2 of 2; Proteinase K 80 µl of 20 mg/ml"));
    endLast(300);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(
        QStringLiteral("Scaled:\t\t × 4 \r"
                       "Started:\t\t Fri 15 March 2024 10:30 \r"
                       "Step 1:\t\t Add P1 and invert 6 times, checklist, ticked 10:31 \r"
                       "\t\t P1 buffer 1000 µl \r"
                       "Step 2:\t\t Lyse, planned 5 min, took 5 min, 10:31-10:36 \r"
                       "\t\t Proteinase K 80 µl of 20 mg/ml \r")))
        << entries[0].toStdString();
    EXPECT_FALSE(entries[0].contains(QStringLiteral("Project:")));
}

TEST_F(ProtocolRunTest, ARunSurvivesARestartAndGoesOnWhereItWas)
{
    const int id = library->startRun(threeSteps(), QStringLiteral("gel 2"));
    // A note can be set for a step that has not started yet.
    library->setNote(id, 1, QStringLiteral("rotor 3"));
    endLast(600);
    endLast(300); // waits after Spin
    ASSERT_EQ(library->run(id)->state, ProtocolRun::State::Waiting);
    // A copy, because the run itself goes when the old library is replaced below.
    const ProtocolRun before = *library->run(id);

    // The new library is built before the assignment destroys the old one. It can therefore find
    // only what was saved as the run went along, not something written on destruction.
    library = open();
    ASSERT_EQ(library->runs().size(), 1u);
    const ProtocolRun &run = library->runs().front();
    EXPECT_EQ(run.state, ProtocolRun::State::Waiting);
    EXPECT_EQ(run.current, 1);
    EXPECT_EQ(run.protocol, threeSteps());
    EXPECT_EQ(run.label, QStringLiteral("gel 2"));
    EXPECT_EQ(run.notes, before.notes);
    EXPECT_EQ(run.started[0].timeIntervalSinceReferenceDate(),
              before.started[0].timeIntervalSinceReferenceDate());

    library->proceed(run.id);
    // Two requests came from the first library and this third one from the reopened one, so the
    // finished steps are not started again.
    ASSERT_EQ(requests.size(), 3u);
    endLast(120);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(QStringLiteral("\t\t Note: rotor 3 \r")));
    // Over and logged: the next start finds nothing to resume.
    EXPECT_TRUE(open()->runs().empty());
}

TEST_F(ProtocolRunTest, ARunWhoseFirstStepCannotStartLeavesNothingBehind)
{
    refuseExperiments = true;
    UserMessage error;
    EXPECT_EQ(library->startRun(threeSteps(), QStringLiteral("x"), 1, &error), 0);
    EXPECT_TRUE(error.english().contains(QStringLiteral("Lysis – x: Lyse")))
        << error.english().toStdString();
    EXPECT_TRUE(library->runs().empty());
    EXPECT_TRUE(entries.isEmpty());
    // The runs file is not even created when the first step is refused.
    EXPECT_FALSE(QFile::exists(dataFile(ProtocolRunFile::kFileName)));

    Protocol empty;
    empty.name = QStringLiteral("Empty");
    EXPECT_EQ(library->startRun(empty, QString(), 1, &error), 0);
}

TEST_F(ProtocolRunTest, AnUnreadableRunsFileIsMovedAsideAndAnOlderOneIsRead)
{
    // In turn: no JSON at all, a current step beyond the step list, an unknown state, and a
    // checklist state on a step that has a duration.
    for (const char *bad :
         {"nonsense", R"({"runs":[{"state":"running","current":5,"steps":[]}]})",
          R"({"runs":[{"state":"odd","current":0,"steps":[{"name":"a","seconds":5}]}]})",
          R"({"runs":[{"state":"checklist","current":0,"steps":[{"name":"a","seconds":5}]}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ProtocolRunFile::fromJson(QByteArray(bad)));
    }
    // A file of the version before labels, notes and checklist steps.
    const auto old = ProtocolRunFile::fromJson(
        R"({"runs":[{"name":"Lysis","state":"waiting","current":0,"experiment":null,
            "steps":[{"name":"a","seconds":5,"started":null,"ended":null},
                     {"name":"b","seconds":6,"started":null,"ended":null}]}]})");
    ASSERT_TRUE(old);
    // Missing fields get neutral values: a scale of 1 leaves amounts unchanged, and the notes are
    // filled up to one for each of the two steps.
    EXPECT_EQ(old->front().scale, 1);
    EXPECT_EQ(old->front().notes.size(), 2u);

    QDir().mkpath(dataFolder());
    QFile f(dataFile(ProtocolRunFile::kFileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nonsense");
    // Closing flushes the text to disk, so that the library opened next reads it.
    f.close();
    EXPECT_TRUE(open()->runs().empty());
    EXPECT_FALSE(QFile::exists(dataFile(ProtocolRunFile::kFileName)));
}

} // namespace
