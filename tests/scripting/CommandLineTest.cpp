// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "TestSupport.h"
#include "app/MainWindow.h"
#include "app/Scripting.h"
#include "app/ScriptingCommands.h"
#include "calendar/CalendarIntegration.h"
#include "common/StoreArchive.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"
#include "protocols/ProtocolController.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderController.h"
#include "todos/ToDoController.h"
#include "todos/ToDoList.h"

#include <QFile>
#include <QTableView>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Exercises the command line in two stages: CommandLine on its own, checking and running argument
// lists, then with its commands wired to a live MainWindow. The ScriptedWindow fixture hands the
// window's lists to a Scripting object, attaches the commands, and sends argument lists through
// run(), which gives back a CommandReply with exit code, output and error text. The tests compare
// that reply with the controllers, the stored files or the table selection. Argument lists are
// written without a program name, so withProgram() puts one in front before check() or run() sees
// them.
QStringList withProgram(QStringList arguments)
{
    arguments.prepend(QStringLiteral("corvantimble"));
    return arguments;
}

// The checks a started process makes alone, before it talks to a running program.
TEST(CommandLineCheck, BadArgumentsAreRefusedBeforeAnythingRuns)
{
    CommandLine commandLine;
    // No Scripting object is needed here, because the test only calls check() and never carries a
    // command out.
    addScriptingCommands(commandLine, nullptr);
    const struct
    {
        QStringList arguments;
        // A fragment the error text must contain. It ties each row to its own reason for refusal
        // and leaves the rest of the wording free.
        const char *inError;
    } bad[] = {
        {{"--start-experiment", "PCR"}, "--minutes"},
        {{"--start-experiment", "PCR", "--minutes", "0"}, "not a length"},
        {{"--start-experiment", "PCR", "--minutes", "-3"}, "not a length"},
        {{"--start-experiment", "PCR", "--minutes", "1e9"}, "not a length"},
        {{"--start-experiment", "PCR", "--minutes", "nan"}, "not a length"},
        {{"--start-experiment", "PCR", "--minutes", "5", "--seconds", "3"}, "--minutes N or"},
        {{"--start-experiment", "  ", "--minutes", "5"}, "needs a name"},
        {{"--start-experiment", "PCR", "--minutes", "5", "--priority", "High"}, "does not go"},
        {{"--add-todo"}, "Missing value"},
        {{"--add-todo", "Order tips", "--priority", "urgent"}, "urgent"},
        {{"--add-todo", "A", "--list"}, "Only one command"},
        {{"--add-todo", "a", "--add-todo", "b"}, "--add-todo is given more than once"},
        {{"--start-experiment", "PCR", "--minutes", "5", "--minutes", "6"}, "--minutes is given"},
        {{"--start-experiment", "PCR", "--minutes", "5", "--no-log", "--no-log"}, "--no-log is"},
        {{"--set-reminder", "Feed cells"}, "--at"},
        {{"--set-reminder", "Feed cells", "--at", "31/2/2027"}, "not a date"},
        {{"--list", "--project", "P"}, "does not go"},
        {{"--minutes", "5"}, "goes with a command"},
        {{"--frobnicate"}, "frobnicate"},
        {{"stray"}, "stray"},
    };
    for (const auto &c : bad) {
        const CommandLine::Checked checked = commandLine.check(withProgram(c.arguments));
        // EXPECT lets the remaining rows run after a mismatch, and the joined arguments tell which
        // row failed.
        EXPECT_EQ(checked.action, CommandLine::Action::Error)
            << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(checked.error.contains(QLatin1StringView(c.inError)))
            << checked.error.toStdString();
    }

    // With nothing after the program name the result is an ordinary start, not an error.
    EXPECT_EQ(commandLine.check(withProgram({})).action, CommandLine::Action::Start);
    // Qt's own options are the application object's, in any of their forms.
    EXPECT_EQ(
        commandLine.check(withProgram({"-platform", "offscreen", "-style=Fusion", "--reverse"}))
            .action,
        CommandLine::Action::Start);
    // Here -style takes its value from the next argument, so Fusion has to be passed over with it.
    // Otherwise it would be refused as a stray word, and --list would not be reached as the
    // command.
    EXPECT_EQ(commandLine.check(withProgram({"-style", "Fusion", "--list"})).action,
              CommandLine::Action::Command);
    EXPECT_EQ(commandLine.check(withProgram({"--help"})).action, CommandLine::Action::Help);
    // A length may have a fraction: 2.5 minutes is 150 seconds.
    const CommandLine::Checked good = commandLine.check(
        withProgram({"--start-experiment", "PCR", "--minutes", "2.5", "--no-log"}));
    EXPECT_EQ(good.action, CommandLine::Action::Command);
    // The command is reported without its leading dashes, the same form that addCommand() and
    // setRunner() use.
    EXPECT_EQ(good.command, QStringLiteral("start-experiment"));
}

// A feature adds its own command in a few lines; the running program wires it.
TEST(CommandLineCheck, AddedCommandIsCheckedAndRun)
{
    CommandLine commandLine;
    // Declares the command without a runner. Declaring and running are separate steps, so an
    // argument list can be checked where nothing is able to carry it out.
    commandLine.addCommand(
        {{QStringLiteral("import-thing"), QStringLiteral("Import."), QStringLiteral("FILE")},
         {},
         {},
         {}});
    EXPECT_EQ(
        commandLine.run(withProgram({"--import-thing", "a.txt"}), QStringLiteral("/data")).exitCode,
        1); // known, but nobody does it here
    QString seen;
    commandLine.setRunner(QStringLiteral("import-thing"),
                          [&seen](const CommandLine::Invocation &call) {
                              // The command's own value is looked up under the command's name, so
                              // call.value(call.command) is sub/a.txt. absolutePath() then
                              // resolves it against the folder handed to run(), which gives
                              // /data/sub/a.txt.
                              seen = call.absolutePath(call.value(call.command));
                              return CommandReply::ok();
                          });
    EXPECT_EQ(commandLine.run(withProgram({"--import-thing", "sub/a.txt"}), QStringLiteral("/data"))
                  .exitCode,
              0);
    EXPECT_EQ(seen, QStringLiteral("/data/sub/a.txt"));
}

// The running program with its pages, and the command line of later starts.
class ScriptedWindow : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        // The order matters: the base fixture comes first, the window is built next, Scripting
        // takes its lists from the window, and the commands are added once both exist.
        AppTest::SetUp();
        window = std::make_unique<MainWindow>();
        scripting = std::make_unique<Scripting>(window->experimentList(), window->toDoList(),
                                                window->reminderList());
        addScriptingCommands(commandLine, scripting.get());
        // This and the calendar commands work on objects obtained from the window, so run() must
        // not be used once TearDown() has reset it.
        addProtocolCommands(commandLine, &window->protocolController()->library());
        addCalendarCommands(commandLine, window->findChild<CalendarIntegration *>());
    }
    void TearDown() override
    {
        // Scripting was built on the window's lists, so it goes before the window does. The base
        // fixture is torn down last, the reverse of SetUp().
        scripting.reset();
        window.reset();
        AppTest::TearDown();
    }

    // home() is passed as the caller's folder, so a relative file name in a test is resolved
    // against the test's home folder.
    CommandReply run(const QStringList &arguments)
    {
        return commandLine.run(withProgram(arguments), home());
    }

    // Reads a store back from disk and decodes it, so a test sees what was saved and not just the
    // lists in memory. A store that cannot be decoded is reported as a failure and gives an empty
    // vector, so the caller's size check fails before it reaches for a record.
    template <class Record>
    std::vector<std::pair<CalendarDate, std::unique_ptr<Record>>> storedRecords(const QString &file)
    {
        QString error;
        auto entries = decodeStore<Record>(testsupport::readFile(dataFile(file)), &error);
        EXPECT_TRUE(entries) << error.toStdString();
        // The records are held by unique_ptr, so the entries must be moved out; the vector cannot
        // be copied.
        return entries ? std::move(*entries)
                       : std::vector<std::pair<CalendarDate, std::unique_ptr<Record>>>();
    }

    ExperimentController &experiments() { return *window->experimentController(); }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Scripting> scripting;
    CommandLine commandLine;
};

TEST_F(ScriptedWindow, CommandsCreateItemsInTheStores)
{
    CommandReply reply = run({"--start-experiment", "PCR <b>run</b>", "--minutes", "90",
                              "--project", "Cloning", "--description", "35 cycles", "--no-log"});
    EXPECT_EQ(reply.exitCode, 0) << reply.err.toStdString();
    auto stored = storedRecords<Experiment>(ExperimentList::kStoreFileName);
    // ASSERT stops the test here, because the next line takes element 0.
    ASSERT_EQ(stored.size(), 1u);
    const Experiment &e = *stored[0].second;
    // The markup in the name must come back as typed, neither escaped nor stripped.
    EXPECT_EQ(e.name(), QStringLiteral("PCR <b>run</b>"));
    EXPECT_EQ(e.project(), QStringLiteral("Cloning"));
    EXPECT_EQ(e.description(), QStringLiteral("35 cycles"));
    // Lengths are kept in seconds: 90 minutes is 90 * 60 = 5400. The text form splits the same
    // length into 0 days, 1 hour and 30 minutes.
    EXPECT_EQ(e.time(), 5400.0);
    EXPECT_EQ(e.duration(), QStringLiteral("0d 01h 30m"));
    EXPECT_FALSE(e.logging());
    // Exact equality works because the test clock moves only when a test advances it.
    EXPECT_EQ(e.startdate().timeIntervalSinceReferenceDate(), clock().now());

    reply = run({"--add-todo", "Order tips", "--priority", "high", "--project", "Cloning"});
    EXPECT_EQ(reply.exitCode, 0) << reply.err.toStdString();
    auto toDos = storedRecords<ToDo>(ToDoList::kStoreFileName);
    ASSERT_EQ(toDos.size(), 1u);
    // The priority was typed as "high" but is stored in the program's own spelling, so case does
    // not matter on the command line.
    EXPECT_EQ(toDos[0].second->priority(), QStringLiteral("High"));
    EXPECT_EQ(toDos[0].second->priorityIndex(), 1);
    EXPECT_EQ(toDos[0].second->project(), QStringLiteral("Cloning"));

    reply = run({"--set-reminder", "Feed cells", "--minutes", "30"});
    EXPECT_EQ(reply.exitCode, 0) << reply.err.toStdString();
    ASSERT_EQ(window->reminderController()->count(), 1);
    const Reminder *r = window->reminderController()->reminderAt(0);
    // The fraction of the current second is dropped first, then 30 * 60 = 1800 seconds are added.
    EXPECT_EQ(r->duedate().timeIntervalSinceReferenceDate(), std::floor(clock().now()) + 1800);
    // Neither a repeat nor --no-log was given, so these two checks pin the defaults: index 0 and
    // logging on.
    EXPECT_EQ(r->repeatIndex(), 0);
    EXPECT_TRUE(r->logging());
}

// A reminder set for a minute is due at that minute, to the second, whatever fraction of a
// second "now" is at, by the command line's --at and --minutes and by D-Bus's seconds.
TEST_F(ScriptedWindow, RemindersAreDueOnTheWholeSecondAskedFor)
{
    // A fraction above one half tells cutting off from rounding: cutting off gives 10:30:00,
    // rounding would give 10:30:01.
    clock().advance(0.6); // now: 10:30:00.6
    const double now = clock().now();
    const struct
    {
        const char *door;
        // Creates the reminder when the loop calls it, not when the table is built, and tells
        // whether the request was accepted.
        std::function<bool()> set;
        // Worked out while the table is built. The clock is not advanced after that, so the value
        // still holds when the loop gets to its row.
        double due; // seconds since the reference date
    } doors[] = {
        {"--at",
         [&] {
             return run({"--set-reminder", "At", "--at", "2024-03-15 11:45"}).exitCode == 0;
         },
         CalendarDate::fromFields(2024, 3, 15, 11, 45, 0, clock().systemTimeZone())
             .timeIntervalSinceReferenceDate()},
        {"--minutes",
         [&] {
             return run({"--set-reminder", "Minutes", "--minutes", "30"}).exitCode == 0;
         },
         std::floor(now) + 1800},
        {"D-Bus seconds", [&] { return scripting->setReminder("Seconds", 60, {}, {}, true).ok(); },
         std::floor(now) + 60},
    };
    for (const auto &d : doors) {
        SCOPED_TRACE(d.door);
        const int before = window->reminderController()->count();
        ASSERT_TRUE(d.set());
        ASSERT_EQ(window->reminderController()->count(), before + 1);
        // The new reminder is found by its due time, not its position, so the test does not depend
        // on where the controller puts it. The comparison is exact: a leftover 0.6 of a second
        // would leave found false.
        bool found = false;
        for (int i = 0; i < window->reminderController()->count(); ++i) {
            const Reminder *r = window->reminderController()->reminderAt(i);
            if (r->duedate().timeIntervalSinceReferenceDate() == d.due) {
                found = true;
                EXPECT_EQ(r->duedate().secondOfMinute(), 0);
            }
        }
        EXPECT_TRUE(found);
    }
    const Reminder *at = nullptr;
    for (int i = 0; i < window->reminderController()->count(); ++i)
        if (window->reminderController()->reminderAt(i)->name() == QLatin1String("At"))
            at = window->reminderController()->reminderAt(i);
    ASSERT_TRUE(at);
    // Only the end of the text is compared, so the way the day is written stays free while the
    // time must be the minute asked for.
    EXPECT_TRUE(at->duetime().endsWith(QStringLiteral("11:45")));
}

TEST_F(ScriptedWindow, ListGivesRemainingWholeSecondsInStopOrderAndFinishRemoves)
{
    ASSERT_EQ(run({"--start-experiment", "Gel", "--minutes", "10"}).exitCode, 0);
    clock().advance(1);
    // The list output puts a tab between seconds and name, so a tab inside a name has to come out
    // as a space for each line to split into two fields.
    ASSERT_EQ(run({"--start-experiment", "Spin\tdown", "--seconds", "120"}).exitCode, 0);
    clock().advance(30.5);
    // Counted from the first start, Gel stops at 600 and Spin at 1 + 120 = 121, and it is now
    // 31.5. That leaves 568.5 and 89.5 seconds, cut to 568 and 89, not rounded up. Spin was
    // started later but stops sooner, so it comes first.
    EXPECT_EQ(run({"--list"}).out, QStringLiteral("89\tSpin down\n568\tGel\n"));

    // An unknown name is refused and nothing changes.
    CommandReply reply = run({"--finish-experiment", "Western"});
    EXPECT_EQ(reply.exitCode, kExitBadArguments);
    EXPECT_TRUE(reply.err.contains(QStringLiteral("Western")));
    EXPECT_EQ(experiments().experimentCount(), 2);

    EXPECT_EQ(run({"--finish-experiment", "Gel"}).exitCode, 0);
    EXPECT_EQ(run({"--list"}).out, QStringLiteral("89\tSpin down\n"));
    // The store is read as well, which shows that the removal reached the disk and not only the
    // list.
    EXPECT_EQ(storedRecords<Experiment>(ExperimentList::kStoreFileName).size(), 1u);

    // Past its stop an experiment is listed with no time left until it is answered.
    clock().advance(200);
    // Spin had 89.5 seconds left, so 200 more put it 110.5 seconds past its stop. The output is
    // held at 0 instead of going negative.
    EXPECT_EQ(run({"--list"}).out, QStringLiteral("0\tSpin down\n"));
}

TEST_F(ScriptedWindow, BadArgumentsChangeNothing)
{
    for (const QStringList &arguments :
         {QStringList{"--start-experiment", "PCR", "--minutes", "0"},
          QStringList{"--add-todo", "Order tips", "--priority", "urgent"},
          QStringList{"--add-todo", ""}, QStringList{"--set-reminder", "Feed", "--seconds", "0"}}) {
        const CommandReply reply = run(arguments);
        EXPECT_EQ(reply.exitCode, kExitBadArguments) << arguments.join(' ').toStdString();
        EXPECT_FALSE(reply.err.isEmpty());
    }
    EXPECT_EQ(experiments().experimentCount(), 0);
    EXPECT_EQ((*window->toDoList()).count(), 0);
    EXPECT_EQ(window->reminderController()->count(), 0);
    // A refused command must not create even an empty store, so the files have to be absent and
    // not just free of records.
    EXPECT_FALSE(QFile::exists(dataFile(ExperimentList::kStoreFileName)));
    EXPECT_FALSE(QFile::exists(dataFile(ToDoList::kStoreFileName)));
}

// A script adding an item must not move the user's selection to another record.
TEST_F(ScriptedWindow, SelectionStaysOnItsRecord)
{
    ASSERT_EQ(run({"--start-experiment", "Long", "--minutes", "60"}).exitCode, 0);
    // The table is found by its object name. If that name changes in the window, findChild() gives
    // null and the next assertion stops the test.
    auto *table = window->findChild<QTableView *>(QStringLiteral("experimentTableView"));
    ASSERT_TRUE(table);
    table->selectRow(0);
    ASSERT_EQ(run({"--start-experiment", "Short", "--minutes", "5"}).exitCode, 0);
    ASSERT_EQ(experiments().experimentAt(0)->name(), QStringLiteral("Short"));
    ASSERT_TRUE(table->selectionModel()->hasSelection());
    // Long was selected in row 0, then Short, which stops sooner, went in above it. The selection
    // must follow Long to row 1; one kept by row number would now be on Short.
    EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 1);

    ASSERT_EQ(run({"--add-todo", "Low one", "--priority", "Low"}).exitCode, 0);
    auto *toDoTable = window->findChild<QTableView *>(QStringLiteral("toDoTableView"));
    ASSERT_TRUE(toDoTable);
    toDoTable->selectRow(0);
    ASSERT_EQ(run({"--add-todo", "Urgent", "--priority", "Highest"}).exitCode, 0);
    const int row = toDoTable->selectionModel()->selectedRows().value(0).row();
    // With no selection, value(0) gives a default index whose row is -1, so a lost selection is
    // caught here before at(row) is called with it.
    ASSERT_GE(row, 0);
    // The record is looked up through the selected row instead of an expected number, so the check
    // holds wherever the new to-do is sorted in.
    EXPECT_EQ((*window->toDoList()).at(row)->name(), QStringLiteral("Low one"));
}

// The Protocols page's commands: a file named relative to the caller's folder, then a run.
TEST_F(ScriptedWindow, ProtocolImportedAndRunFromTheCommandLine)
{
    QFile file(home() + QStringLiteral("/miniprep.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Miniprep\nLyse on ice 10 min\nSpin 5 min\n");
    // Closing writes the buffered text to disk, which has to happen before the import opens the
    // file by name.
    file.close();

    CommandReply reply = run({"--import-protocol", "miniprep.txt"}); // cwd: the test's HOME
    EXPECT_EQ(reply.exitCode, 0) << reply.err.toStdString();
    reply = run({"--run-protocol", "Lowry"});
    EXPECT_EQ(reply.exitCode, kExitBadArguments);
    EXPECT_FALSE(reply.err.isEmpty());
    // Neither the import nor the refused name may start anything; the count changes only with the
    // accepted run below.
    EXPECT_EQ(experiments().experimentCount(), 0);

    reply = run({"--run-protocol", "Miniprep"});
    EXPECT_EQ(reply.exitCode, 0) << reply.err.toStdString();
    // The protocol has two timed steps, yet starting it adds one experiment, not one for each
    // step.
    ASSERT_EQ(experiments().experimentCount(), 1);
    EXPECT_TRUE(experiments().experimentAt(0)->name().startsWith(QStringLiteral("Miniprep – ")));
}

TEST_F(ScriptedWindow, CalendarExportedAndImportedFromTheCommandLine)
{
    ASSERT_EQ(run({"--add-todo", "Order tips"}).exitCode, 0);
    // An export that cannot be written changes nothing, the calendar links included.
    const QString links = dataFile(QStringLiteral("Calendar Links.json"));
    // The file must be absent beforehand, or its absence after the failed export would prove
    // nothing.
    ASSERT_FALSE(QFile::exists(links));
    // The write fails because the folder does not exist. That holds for root too, whom missing
    // permissions would not stop.
    CommandReply reply = run({"--export-calendar", "no such folder/lab.ics"});
    EXPECT_NE(reply.exitCode, 0);
    EXPECT_TRUE(reply.err.contains(QStringLiteral("Could not write"))) << reply.err.toStdString();
    EXPECT_FALSE(QFile::exists(links));
    reply = run({"--export-calendar", "lab.ics"}); // cwd: the test's HOME
    EXPECT_EQ(reply.exitCode, 0) << reply.err.toStdString();
    EXPECT_TRUE(QFile::exists(home() + QStringLiteral("/lab.ics")));
    reply = run({"--import-calendar", "missing.ics"});
    EXPECT_EQ(reply.exitCode, kExitBadArguments);
    EXPECT_FALSE(reply.err.isEmpty());
    // The to-do from the start of the test is still the only one, so the failed import added
    // nothing.
    EXPECT_EQ((*window->toDoList()).count(), 1);
}

} // namespace
