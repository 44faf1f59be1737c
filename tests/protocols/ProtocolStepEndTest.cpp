// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/CommandLine.h"
#include "app/CorvantimbleController.h"
#include "app/DBusInterface.h"
#include "app/MainWindow.h"
#include "app/Scripting.h"
#include "app/ScriptingCommands.h"
#include "common/ItemTableModel.h"
#include "common/LoopTimer.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentFinishedSheet.h"
#include "experiments/ExperimentList.h"
#include "protocols/ProtocolController.h"
#include "protocols/ProtocolLibrary.h"

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <functional>

namespace {

// A run of a two-step protocol in the real window, its first step's experiment ended by each
// door there is: whichever it was, the run goes on to its second step, and its journal entry
// says when the first one really ended.
class ProtocolStepEndTest : public testsupport::AppTest
{
protected:
    // Replaces what would reach outside the test: the list's ticker is stopped, so no periodic
    // update runs between a test's own steps, and the page takes the application as active and
    // rings without a sound. The sheets double is built before the window, so it is there for
    // whatever the window opens.
    void SetUp() override
    {
        AppTest::SetUp();
        sheets = std::make_unique<SheetsTestDouble>();
        window = std::make_unique<MainWindow>();
        list().ticker()->stop();
        page().isApplicationActive = [] { return true; };
        page().activateApplication = [] {};
        page().soundAlarm = [] {};
        // Scripting gets plain pointers to lists inside the window, and the command line and D-Bus
        // object then get a plain pointer to scripting, so each has to be built after what it
        // points to.
        scripting =
            std::make_unique<Scripting>(&list(), window->toDoList(), window->reminderList());
        addScriptingCommands(commandLine, scripting.get());
        dbus = std::make_unique<DBusInterface>(scripting.get());
        // Each journal entry arrives in pieces and is kept as one string, so the size of `entries`
        // is the number of entries logged.
        QObject::connect(&library(), &ProtocolLibrary::journalEntry,
                         [this](const QStringList &pieces) { entries << pieces.join(QString()); });
    }
    // Undoes SetUp from the users back to what they use: D-Bus before scripting, scripting before
    // the window whose lists it points to, and the sheets double after the window.
    void TearDown() override
    {
        dbus.reset();
        scripting.reset();
        window.reset();
        sheets.reset();
        AppTest::TearDown();
    }
    // These look the object up through `window` at each call, so they still hold after a test has
    // replaced the window; a reference kept across that would not.
    ExperimentList &list() { return *window->experimentList(); }
    ExperimentController &page() { return *window->experimentController(); }
    ProtocolLibrary &library() { return window->protocolController()->library(); }
    // The step's experiment runs out (the time and a second more), rings, and its sheet opens;
    // `answer` is what the user clicks on it.
    void runOut(double seconds, const char *answer)
    {
        // Set before the timer fires, because the sheet opens inside fire() and is answered there.
        sheets->onModal = [answer](QWidget *panel) {
            panel->findChild<QPushButton *>(QLatin1StringView(answer))->click();
        };
        // With 600 the clock moves 601 seconds, one past the end.
        clock().advance(seconds + 1);
        page().updateExperiments();
        // The update rings and arms the sheet timer; firing it by hand opens the sheet without a
        // real wait.
        ASSERT_TRUE(page().sheetTimer()->isActive());
        page().sheetTimer()->fire();
        sheets->onModal = nullptr;
    }
    // finishItem() and deleteItem() work on the selected row, so the tab with the experiments is
    // brought forward first. Row 0 is enough, since a run has one experiment in the list at a
    // time.
    void selectOnly()
    {
        window->findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(0);
        ItemTableModel::selectRow(window->findChild<QTableView *>("experimentTableView"), 0);
    }

    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Scripting> scripting;
    std::unique_ptr<DBusInterface> dbus;
    CommandLine commandLine;
    QStringList entries;
};

TEST_F(ProtocolStepEndTest, EveryWayTheStepsExperimentEndsMovesTheRunOn)
{
    // The step's experiment, by its name as the list shows it.
    const auto step = [this] { return list().at(0)->name(); };
    const struct
    {
        const char *door;
        std::function<void()> end;
    } doors[] = {
        {"sheet OK", [&] { runOut(600, "finishedCloseButton"); }},
        {"sheet Restart, then OK",
         [&] {
             // Restart keeps the step's experiment, so the list still holds one and the run has
             // not moved. The step ends at the second sheet, 601 + 601 = 1202 seconds after its
             // start.
             runOut(600, "finishedRestartButton");
             ASSERT_EQ(list().count(), 1);
             runOut(600, "finishedCloseButton");
         }},
        {"Add 5 Minutes, then OK",
         [&] {
             // The five added minutes are run out as 300 + 1 seconds, so this step ends 601 + 301
             // = 902 seconds after its start.
             runOut(600, "finishedAddFiveButton");
             ASSERT_EQ(list().count(), 1);
             runOut(300, "finishedCloseButton");
         }},
        {"Item > Finish early",
         [&] {
             // 420 of the 600 seconds: finished early, the step must be logged with 7 minutes and
             // not its planned 10.
             clock().advance(420);
             selectOnly();
             sheets->onModal = [](QWidget *panel) {
                 panel->findChild<QPushButton *>("finishedCloseButton")->click();
             };
             window->corvantimbleController()->finishItem();
             sheets->onModal = nullptr;
         }},
        {"--finish-experiment",
         [&] {
             clock().advance(90);
             const CommandReply reply = commandLine.run(
                 {QStringLiteral("corvantimble"), QStringLiteral("--finish-experiment"), step()},
                 home());
             EXPECT_EQ(reply.exitCode, 0) << reply.err.toStdString();
         }},
        {"D-Bus FinishExperiment",
         [&] {
             clock().advance(30);
             dbus->FinishExperiment(step());
         }},
        {"the notification's Finish Without Logging",
         [&] {
             clock().advance(601);
             page().updateExperiments(); // rang; its sheet is still to come
             // Answers before the sheet has opened. The armed timer has to stop with it, or a
             // sheet would open for an experiment that has already ended.
             page().finishedSheet()->answer(list().keyAt(0), false);
             EXPECT_FALSE(page().sheetTimer()->isActive()) << "its sheet no longer comes";
         }},
    };
    for (const auto &d : doors) {
        SCOPED_TRACE(d.door);
        // The doors share one window, so entries of the pass before are dropped; the size check
        // further down counts this run's alone.
        entries.clear();
        // Taken just before the run starts and compared for equality below, which works because
        // the clock moves only when the test advances it.
        const CalendarDate start = Clock::nowDate();
        Protocol protocol;
        protocol.name = QStringLiteral("Lysis");
        protocol.steps = {{QStringLiteral("Lyse"), 600}, {QStringLiteral("Spin"), 300}};
        const int id = library().startRun(protocol, QStringLiteral("clone 3"));
        ASSERT_NE(id, 0);
        ASSERT_EQ(list().count(), 1);

        d.end();
        const CalendarDate ended = Clock::nowDate();
        const ProtocolRun *run = library().run(id);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->state, ProtocolRun::State::Running);
        // Steps count from 0, so 1 is "Spin", while started[0] and ended[0] belong to "Lyse".
        EXPECT_EQ(run->current, 1);
        EXPECT_EQ(run->started[0].compare(start), 0);
        EXPECT_EQ(run->ended[0].compare(ended), 0);
        ASSERT_EQ(list().count(), 1);
        EXPECT_TRUE(list().at(0)->name().endsWith(QStringLiteral("Spin")));

        // The second step ends too: the run's entry has the first step's true end.
        clock().advance(60);
        EXPECT_TRUE(list().finish(list().keyAt(0)));
        // A run that has finished its last step is gone from the library, so its id finds nothing.
        EXPECT_FALSE(library().run(id));
        ASSERT_EQ(entries.size(), 1);
        // Cuts out the first step's line: what follows "Step 1:" up to the next carriage return.
        const QString firstStep =
            entries[0].section(QStringLiteral("Step 1:"), 1).section('\r', 0, 0);
        // A step started at 10:00:00 and finished early after 420 seconds must read "10:00-10:07".
        EXPECT_TRUE(firstStep.contains(start.format(QStringLiteral("%H:%M")) + QLatin1Char('-') +
                                       ended.format(QStringLiteral("%H:%M"))))
            << firstStep.toStdString();
        // An hour between passes keeps the times of one run apart from those of the next.
        clock().advance(3600);
    }
}

// Deleting the step's experiment stops the run, which logs what ran.
TEST_F(ProtocolStepEndTest, DeletingTheStepsExperimentStopsTheRun)
{
    Protocol protocol;
    protocol.name = QStringLiteral("Lysis");
    protocol.steps = {{QStringLiteral("Lyse"), 600}, {QStringLiteral("Spin"), 300}};
    const int id = library().startRun(protocol);
    clock().advance(120);
    selectOnly();
    window->corvantimbleController()->deleteItem();
    // The deletion waits for an answer to its sheet; the default button confirms it.
    ASSERT_TRUE(sheets->answer(Sheets::DefaultReturn));
    EXPECT_EQ(list().count(), 0);
    EXPECT_FALSE(library().run(id));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(QStringLiteral("Stopped"))) << entries[0].toStdString();
}

// A step's experiment that vanished while the program was closed (its store edited) cannot be
// heard ending: at the next start the run moves on, and its entry says the end was not seen.
TEST_F(ProtocolStepEndTest, AStepsExperimentGoneWhileClosedMovesTheRunOnAtTheNextStart)
{
    Protocol protocol;
    protocol.name = QStringLiteral("Lysis");
    protocol.steps = {{QStringLiteral("Lyse"), 600}, {QStringLiteral("Spin"), 300}};
    ASSERT_NE(library().startRun(protocol), 0);
    const CalendarDate start = Clock::nowDate();
    // Closes in the same order as TearDown and opens a new window on the same data folder. The new
    // window has a new library, so the journal connection is made again. Scripting and D-Bus are
    // not rebuilt: nothing after a restart may use them or the command line.
    const auto restart = [this] {
        dbus.reset();
        scripting.reset();
        window.reset();
        window = std::make_unique<MainWindow>();
        list().ticker()->stop();
        QObject::connect(&library(), &ProtocolLibrary::journalEntry,
                         [this](const QStringList &pieces) { entries << pieces.join(QString()); });
    };
    // The window goes before the file does, so that no open list can write the store again.
    window.reset();
    clock().advance(900);
    ASSERT_TRUE(QFile::remove(dataFile(ExperimentList::kStoreFileName)));
    restart();
    // The real end is unknown, so the run takes the moment of this start, 900 seconds after the
    // step began, as the end of step 1.
    const CalendarDate seen = Clock::nowDate();
    ASSERT_EQ(library().runs().size(), 1u);
    EXPECT_EQ(library().runs()[0].current, 1);
    EXPECT_EQ(library().runs()[0].ended[0].compare(seen), 0);
    ASSERT_EQ(list().count(), 1);
    EXPECT_TRUE(list().at(0)->name().endsWith(QStringLiteral("Spin")));

    // Its next step's experiment is there: the run stays where it is, and it remembers.
    clock().advance(60);
    restart();
    ASSERT_EQ(library().runs().size(), 1u);
    EXPECT_EQ(library().runs()[0].current, 1);
    EXPECT_TRUE(list().finish(list().keyAt(0)));
    // `entries` belongs to the fixture and outlives both restarts, so this also shows that neither
    // restart logged an entry of its own.
    ASSERT_EQ(entries.size(), 1);
    const QString firstStep = entries[0].section(QStringLiteral("Step 1:"), 1).section('\r', 0, 0);
    EXPECT_TRUE(firstStep.contains(
        QStringLiteral("started %1, its end was not seen (over by %2)")
            .arg(start.format(QStringLiteral("%H:%M")), seen.format(QStringLiteral("%H:%M")))))
        << firstStep.toStdString();
}

} // namespace
