// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScriptingCommands.h"

#include "app/CommandLine.h"
#include "app/Scripting.h"
#include "calendar/CalendarIntegration.h"
#include "formats/CalendarDate.h"
#include "formats/Clock.h"
#include "protocols/ProtocolCommands.h"
#include "protocols/ProtocolLibrary.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <optional>

namespace {

// Registers the command-line commands that drive the running program and gives each one a check
// and an action. A check returns an error text, empty when the call is fine, and the action reads
// the same options again and passes them to a Scripting, ProtocolLibrary or CalendarIntegration.
// Without that object the action is an empty std::function, so just the check is left. The helpers
// that parse lengths and due times serve both steps, which keeps what is accepted and what is done
// in agreement. What comes back is turned into a CommandReply with an exit status and text.
const QString kMinutes = QStringLiteral("minutes");
const QString kSeconds = QStringLiteral("seconds");
const QString kAt = QStringLiteral("at");
const QString kProject = QStringLiteral("project");
const QString kDescription = QStringLiteral("description");
const QString kNoLog = QStringLiteral("no-log");
const QString kPriority = QStringLiteral("priority");

// A length in whole seconds from --minutes N or --seconds N (N a decimal number, a point
// for the fraction), or the reason why there is none.
std::optional<qint64> lengthSeconds(const CommandLine::Invocation &call, QString *error)
{
    const bool minutes = call.isSet(kMinutes);
    // Equal flags mean that neither option or both were given; exactly one must be set.
    if (minutes == call.isSet(kSeconds)) {
        *error = QStringLiteral("--%1 needs --minutes N or --seconds N.").arg(call.command);
        return std::nullopt;
    }
    const QString text = call.value(minutes ? kMinutes : kSeconds).trimmed();
    bool ok = false;
    // The C locale makes the point the decimal sign whatever language the user runs.
    const double number = QLocale::c().toDouble(text, &ok);
    // Rounded after the conversion to seconds: --minutes 1.5 gives 90, --minutes 0.01 gives 0.6
    // and so 1, while --minutes 0.005 gives 0.3 and so 0, which is refused below.
    const double seconds = std::round(number * (minutes ? 60.0 : 1.0));
    // The finite test is needed because NaN compares false with both bounds and would pass them.
    // The range is checked while the value is still a double, so the cast to qint64 at the end
    // cannot overflow.
    if (!ok || !std::isfinite(number) || seconds < 1 ||
        seconds > double(Scripting::maxExperimentSeconds())) {
        *error = QStringLiteral("--%1 \"%2\" is not a length from 1 second to %3 minutes.")
                     .arg(minutes ? kMinutes : kSeconds, text)
                     .arg(Scripting::maxExperimentSeconds() / 60);
        return std::nullopt;
    }
    return qint64(seconds);
}

// The command's own argument is stored under the command's name, hence value(call.command).
// Trimming is for this test alone: a name of blanks is refused, but an accepted one is passed on
// with its spaces. The file commands use this check for their FILE too.
QString checkName(const CommandLine::Invocation &call)
{
    if (call.value(call.command).trimmed().isEmpty())
        return QStringLiteral("--%1 needs a name.").arg(call.command);
    return {};
}

// Parses the length just for its error text and drops the number; the action parses it again. A
// missing name is reported before a bad length.
QString checkExperiment(const CommandLine::Invocation &call)
{
    QString error = checkName(call);
    if (error.isEmpty())
        lengthSeconds(call, &error);
    return error;
}

// A call without --priority passes. One that is given must match a known priority, in any letter
// case.
QString checkToDo(const CommandLine::Invocation &call)
{
    QString error = checkName(call);
    if (error.isEmpty() && call.isSet(kPriority) &&
        Scripting::priorityIndex(call.value(kPriority)) < 0)
        error = QStringLiteral("--priority \"%1\" is not one of %2.")
                    .arg(call.value(kPriority), Scripting::priorities().join(QLatin1Char('|')));
    return error;
}

// --at "YYYY-MM-DD HH:MM" as a date of the system zone, on the minute.
std::optional<CalendarDate> atDate(const CommandLine::Invocation &call)
{
    // Empty both when --at is absent and when it cannot be read, so a caller that must tell these
    // apart asks isSet(kAt) itself.
    if (!call.isSet(kAt))
        return std::nullopt;
    // Read as fields: a time that a daylight-saving change skips is still a time asked for.
    const QStringList parts = call.value(kAt).trimmed().split(QLatin1Char(' '));
    // value(0) and value(1) give an empty string for a missing part, so a text without a space
    // ends as an invalid time instead of an index out of range.
    const QDate date = QDate::fromString(parts.value(0), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts.value(1), QStringLiteral("HH:mm"));
    // Exactly one space may separate the parts: two in a row make an empty middle part and a count
    // of 3. Days that do not exist, such as 2027-02-30, fail as invalid dates.
    if (parts.size() != 2 || !date.isValid() || !time.isValid())
        return std::nullopt;
    return CalendarDate::fromFields(date.year(), date.month(), date.day(), time.hour(),
                                    time.minute(), 0, Clock::current().systemTimeZone());
}

// Seconds from now to the reminder's due time: --minutes N from now, or --at a local time.
std::optional<qint64> dueSeconds(const CommandLine::Invocation &call, QString *error)
{
    // True when --at comes together with a length, or when neither is there. --minutes along with
    // --seconds gets past this and is refused by lengthSeconds.
    if (call.isSet(kAt) == (call.isSet(kMinutes) || call.isSet(kSeconds))) {
        *error = QStringLiteral("--set-reminder needs --at \"YYYY-MM-DD HH:MM\" or --minutes N.");
        return std::nullopt;
    }
    // A relative time has the same bounds as an experiment's length, since the same parser reads
    // it.
    if (!call.isSet(kAt))
        return lengthSeconds(call, error);
    const std::optional<CalendarDate> at = atDate(call);
    if (!at) {
        *error = QStringLiteral("--at \"%1\" is not a date and time like \"2027-03-31 14:05\".")
                     .arg(call.value(kAt));
        return std::nullopt;
    }
    // Rounded down, so the time left is never overstated: 90.7 seconds give 90, and 0.9 gives 0,
    // which is refused as not in the future.
    const qint64 seconds = qint64(std::floor(at->timeIntervalSinceNow()));
    if (seconds < 1) {
        *error = QStringLiteral("--at \"%1\" is not in the future.").arg(call.value(kAt));
        return std::nullopt;
    }
    return seconds;
}

// The result holds for this moment only: an --at time can pass before the action runs, which is
// why the action calls dueSeconds again.
QString checkReminder(const CommandLine::Invocation &call)
{
    QString error = checkName(call);
    if (error.isEmpty())
        dueSeconds(call, &error);
    return error;
}

// A name as one line of the list: its line breaks and tabs become spaces.
QString oneLine(QString name)
{
    // A reader of --list can then split the output at newlines and each line at its tab. Every
    // character is replaced by itself, so a CR LF pair becomes two spaces.
    for (QChar &c : name)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
            c == QChar(0x2028) || c == QChar(0x2029))
            c = QLatin1Char(' ');
    return name;
}

// Translates the outcome of a Scripting call into the reply for the caller; the message goes along
// for both kinds of failure.
CommandReply answer(const ScriptAnswer &answer)
{
    switch (answer.kind) {
    case ScriptAnswer::Kind::Done:
        return CommandReply::ok();
    case ScriptAnswer::Kind::BadArguments:
        return CommandReply::badArguments(answer.message);
    case ScriptAnswer::Kind::NotSaved:
        return CommandReply::failed(answer.message);
    }
    // Whatever falls past the switch is answered as success, so a kind added to ScriptAnswer needs
    // its own case above.
    return CommandReply::ok();
}

} // namespace

// Declares the options first, then the commands, each with the list of options it accepts. The
// actions keep the bare target pointer, so the target must live as long as the commands can be
// run.
void addScriptingCommands(CommandLine &commandLine, Scripting *target)
{
    commandLine.addOption({kMinutes, QStringLiteral("The length in minutes (a decimal number)."),
                           QStringLiteral("N")});
    commandLine.addOption(
        {kSeconds, QStringLiteral("The length in seconds."), QStringLiteral("N")});
    commandLine.addOption({kAt, QStringLiteral("When the reminder is due (local time)."),
                           QStringLiteral("YYYY-MM-DD HH:MM")});
    commandLine.addOption(
        {kProject, QStringLiteral("The project of the new item."), QStringLiteral("P")});
    commandLine.addOption(
        {kDescription, QStringLiteral("The description of the new item."), QStringLiteral("D")});
    commandLine.addOption(
        {kNoLog, QStringLiteral("Do not log the item to the journal when it ends.")});
    // The help text takes the names from Scripting::priorities(), the same list that checkToDo's
    // error message shows.
    commandLine.addOption({kPriority,
                           QStringLiteral("The to-do's priority: %1 (default Normal).")
                               .arg(Scripting::priorities().join(QLatin1Char('|'))),
                           QStringLiteral("PRIORITY")});

    using Call = CommandLine::Invocation;
    commandLine.addCommand(
        {{QStringLiteral("start-experiment"),
          QStringLiteral("Start an experiment timer (with --minutes or --seconds)."),
          QStringLiteral("NAME")},
         {kMinutes, kSeconds, kProject, kDescription, kNoLog},
         checkExperiment,
         target ? [target](const Call &call) {
             // Parsed anew because the check kept no result; a failure here is still answered as
             // bad arguments, before anything is started.
             QString error;
             const auto seconds = lengthSeconds(call, &error);
             if (!seconds)
                 return CommandReply::badArguments(error);
             // The option is negative and the parameter positive: without --no-log the experiment
             // is logged.
             return answer(target->startExperiment(call.value(call.command), *seconds,
                                                   call.value(kProject), call.value(kDescription),
                                                   !call.isSet(kNoLog)));
         } : std::function<CommandReply(const Call &)>()});
    commandLine.addCommand(
        {{QStringLiteral("add-todo"), QStringLiteral("Add a to-do."), QStringLiteral("NAME")},
         {kPriority, kProject, kDescription},
         checkToDo,
         target ? [target](const Call &call) {
             // checkToDo lets a missing --priority through, so the default is left to addToDo.
             return answer(target->addToDo(call.value(call.command), call.value(kPriority),
                                           call.value(kProject), call.value(kDescription)));
         } : std::function<CommandReply(const Call &)>()});
    commandLine.addCommand(
        {{QStringLiteral("set-reminder"),
          QStringLiteral("Set a reminder (with --at or --minutes from now)."),
          QStringLiteral("NAME")},
         {kAt, kMinutes, kSeconds, kProject, kDescription, kNoLog},
         checkReminder,
         target ? [target](const Call &call) {
             QString error;
             // For --at the seconds only prove that the time is still ahead; the date itself is
             // what gets set. Asked at 14:03:20.4 for 14:05, they are 99.6 rounded down to 99, and
             // counting them from 14:03:20 would end at 14:04:59.
             const auto seconds = dueSeconds(call, &error);
             if (!seconds)
                 return CommandReply::badArguments(error);
             // A time of day is due at that minute, to the second.
             if (const auto due = atDate(call))
                 return answer(target->setReminderAt(call.value(call.command), *due,
                                                     call.value(kProject), call.value(kDescription),
                                                     !call.isSet(kNoLog)));
             // Reached for --minutes and --seconds only, as dueSeconds has already refused an --at
             // that atDate cannot read.
             return answer(target->setReminder(call.value(call.command), *seconds,
                                               call.value(kProject), call.value(kDescription),
                                               !call.isSet(kNoLog)));
         } : std::function<CommandReply(const Call &)>()});
    commandLine.addCommand(
        {{QStringLiteral("finish-experiment"),
          QStringLiteral("Finish the running experiment of that name (logged as it was set)."),
          QStringLiteral("NAME")},
         {},
         checkName,
         target
             ? [target](
                   const Call
                       &call) { return answer(target->finishExperiment(call.value(call.command))); }
             : std::function<CommandReply(const Call &)>()});
    commandLine.addCommand(
        {{QStringLiteral("list"),
          QStringLiteral("List the running experiments, next to finish first: the remaining "
                         "seconds, a tab, the name.")},
         {},
         {},
         target ? [target](const Call &) {
             // With nothing running the output stays empty and the command still succeeds. An
             // experiment with 90 seconds left gives "90", a tab, its name and a newline.
             QString out;
             for (const Scripting::Running &r : target->runningExperiments())
                 out += QString::number(r.remainingSeconds) + QLatin1Char('\t') +
                        oneLine(r.name) + QLatin1Char('\n');
             return CommandReply::ok(out);
         } : std::function<CommandReply(const Call &)>()});
}

// Follows the same pattern as the scripting commands, with the library as the object that may be
// null.
void addProtocolCommands(CommandLine &commandLine, ProtocolLibrary *library)
{
    using Call = CommandLine::Invocation;
    // Captured by value in the actions below, because they are called after this function has
    // returned.
    const auto reply = [](const ProtocolCommands::Result &result) {
        CommandReply r;
        r.exitCode = result.exitCode();
        // Adds a newline only where the message lacks one, and leaves an empty message empty so
        // that no blank line is printed.
        const QString line = result.message.isEmpty() || result.message.endsWith(QLatin1Char('\n'))
                                 ? result.message
                                 : result.message + QLatin1Char('\n');
        (result.ok ? r.out : r.err) = line;
        return r;
    };
    commandLine.addCommand(
        {{QStringLiteral("import-protocol"),
          QStringLiteral("Import a protocol: its JSON file, or a text file (the name, then one "
                         "step a line)."),
          QStringLiteral("FILE")},
         {},
         checkName,
         library ? [library, reply](const Call &call) {
             // The path is made absolute from the call, since the program that does the import may
             // have another working directory than the caller.
             return reply(ProtocolCommands::importFile(
                 *library, call.absolutePath(call.value(call.command))));
         } : std::function<CommandReply(const Call &)>()});
    commandLine.addCommand(
        {{QStringLiteral("run-protocol"), QStringLiteral("Start a run of the stored protocol."),
          QStringLiteral("NAME")},
         {},
         checkName,
         library ? [library, reply](const Call &call) {
             return reply(ProtocolCommands::runByName(*library, call.value(call.command)));
         } : std::function<CommandReply(const Call &)>()});
}

// Export and import differ only in the direction of the transfer; both need a file argument and
// accept no options.
void addCalendarCommands(CommandLine &commandLine, CalendarIntegration *calendar)
{
    using Call = CommandLine::Invocation;
    // Here the exit code alone picks the stream: 0 sends the message to the output, any other code
    // to the errors.
    const auto reply = [](const TransferResult &result) {
        CommandReply r;
        r.exitCode = result.exitCode;
        const QString line = result.message.isEmpty() || result.message.endsWith(QLatin1Char('\n'))
                                 ? result.message
                                 : result.message + QLatin1Char('\n');
        (result.exitCode == 0 ? r.out : r.err) = line;
        return r;
    };
    commandLine.addCommand(
        {{QStringLiteral("export-calendar"),
          QStringLiteral("Write the reminders and to-dos to an iCalendar file (.ics)."),
          QStringLiteral("FILE")},
         {},
         checkName,
         calendar ? [calendar, reply](const Call &call) {
             return reply(calendar->exportTo(call.absolutePath(call.value(call.command))));
         } : std::function<CommandReply(const Call &)>()});
    commandLine.addCommand(
        {{QStringLiteral("import-calendar"),
          QStringLiteral("Add the reminders and to-dos of an iCalendar file."),
          QStringLiteral("FILE")},
         {},
         checkName,
         calendar ? [calendar, reply](const Call &call) {
             return reply(calendar->importFrom(call.absolutePath(call.value(call.command))));
         } : std::function<CommandReply(const Call &)>()});
}
