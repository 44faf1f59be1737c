// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarTransfer.h"

#include "calendar/CalendarLinks.h"
#include "calendar/CalendarStores.h"
#include "calendar/ICalendar.h"
#include "formats/Clock.h"
#include "formats/FileWrite.h"

#include <QFile>
#include <QSet>
#include <algorithm>

namespace {

// Larger files are no one's to-do list; refusing them keeps a wrong choice of file from
// filling memory.
constexpr qint64 kMaxImportBytes = 32 * 1024 * 1024;

// Both forms are marked for translation where they are written; "%1" is the count.
UserMessage plural(int n, const char *one, const char *many)
{
    // The singular text carries no "%1", so the count is filled into the plural alone. Zero takes
    // the plural form as well: n = 0 gives "0 reminders".
    return n == 1 ? userMessage("CalendarTransfer", one)
                  : userMessage("CalendarTransfer", many).arg(n);
}

} // namespace

// The to-do is kept as iCalendar text rather than as a record, and finishedToDo() parses that text
// again later. The link is looked up by entry date, so this has to be called with the entry date
// the to-do had in its list; otherwise the UID would belong to another key.
void recordFinished(CalendarLinks &links, const ToDo &toDo, const CalendarDate &at)
{
    const CalendarDate key = toDo.entrydate();
    const QString uid = links.linkFor(CalendarLinks::Kind::ToDo, key).uid;
    ical::Writer writer;
    writer.addToDo(toDo, uid, at);
    links.addFinished(
        {CalendarLinks::Kind::ToDo, CalendarLinks::keyText(key), uid, at, writer.text(), false});
}

void recordFinished(CalendarLinks &links, const Reminder &reminder, const CalendarDate &at)
{
    const CalendarDate key = reminder.entrydate();
    const QString uid = links.linkFor(CalendarLinks::Kind::Reminder, key).uid;
    // The finished mark is set on a copy because the caller's reminder is const. The writer gets
    // no completion time for a reminder, unlike for a to-do, so the mark has to be on the record
    // before it is written; the time itself goes into the Finished entry.
    Reminder done = reminder;
    done.setFinished(true);
    ical::Writer writer;
    writer.addReminder(done, uid);
    links.addFinished({CalendarLinks::Kind::Reminder, CalendarLinks::keyText(key), uid, at,
                       writer.text(), false});
}

// Takes the first to-do of the kept text, which recordFinished() wrote with exactly one. The time
// of completion is not part of the result: callers that need it use finished.finishedAt, as
// exportCalendar() does.
std::optional<ToDo> finishedToDo(const CalendarLinks::Finished &finished)
{
    ical::Parsed parsed = ical::parse(finished.calendar);
    if (!parsed.ok || parsed.toDos.empty())
        return std::nullopt;
    return parsed.toDos.front().record;
}

std::optional<Reminder> finishedReminder(const CalendarLinks::Finished &finished)
{
    ical::Parsed parsed = ical::parse(finished.calendar);
    if (!parsed.ok || parsed.reminders.empty())
        return std::nullopt;
    Reminder record = parsed.reminders.front().record;
    // The mark is set again after parsing, so the result counts as finished whatever the parser
    // made of the text.
    record.setFinished(true);
    return record;
}

TransferResult exportCalendar(CalendarStores &stores, CalendarLinks &links, const QString &path)
{
    // A failed export changes nothing: the new UIDs are kept only once the file is written.
    const CalendarLinks::Snapshot before = links.snapshot();
    ical::Writer writer;
    const auto toDos = stores.toDos();
    const auto reminders = stores.reminders();
    // Finished records follow, unless their UID is back on a record in the list.
    QSet<QString> listed;
    // linkFor() can hand out a new UID here, which is why the snapshot is taken before this loop.
    // Every UID written is also put into `listed` for the check on finished records further down.
    for (const ToDo *t : toDos) {
        const QString uid = links.linkFor(CalendarLinks::Kind::ToDo, t->entrydate()).uid;
        writer.addToDo(*t, uid);
        listed.insert(uid);
    }
    for (const Reminder *r : reminders) {
        const QString uid = links.linkFor(CalendarLinks::Kind::Reminder, r->entrydate()).uid;
        writer.addReminder(*r, uid);
        listed.insert(uid);
    }
    int finished = 0;
    for (const auto &f : links.finished(CalendarLinks::Kind::ToDo)) {
        const auto toDo = finishedToDo(f);
        // A record that was finished and then put back in the list has its UID in `listed`, so it
        // is written once, as the open record, and not a second time as completed. Entries whose
        // text cannot be read back are passed over and not counted.
        if (toDo && !listed.contains(f.uid)) {
            writer.addToDo(*toDo, f.uid, f.finishedAt);
            ++finished;
        }
    }
    for (const auto &f : links.finished(CalendarLinks::Kind::Reminder)) {
        const auto reminder = finishedReminder(f);
        if (reminder && !listed.contains(f.uid)) {
            writer.addReminder(*reminder, f.uid);
            ++finished;
        }
    }
    QString error;
    // The links are saved after the calendar file is in place. When writing fails, the snapshot
    // takes back the UIDs handed out above, so the links in memory match what they were before the
    // call.
    if (!FileWrite::replaceFile(path, writer.text(), &error)) {
        links.restore(before);
        return {2,
                userMessage("CalendarTransfer", "Could not write \"%1\": %2").arg(path).arg(error)};
    }
    links.save();
    UserMessage message =
        userMessage("CalendarTransfer", "Exported %1 and %2 to \"%3\".")
            .arg(plural(int(reminders.size()), QT_TRANSLATE_NOOP("CalendarTransfer", "1 reminder"),
                        QT_TRANSLATE_NOOP("CalendarTransfer", "%1 reminders")))
            .arg(plural(int(toDos.size()), QT_TRANSLATE_NOOP("CalendarTransfer", "1 to-do"),
                        QT_TRANSLATE_NOOP("CalendarTransfer", "%1 to-dos")))
            .arg(path);
    // The counts in the first sentence cover the listed records alone. Finished ones get their own
    // sentence: 3 open to-dos and 2 finished ones read as "3 to-dos" and "2 finished items".
    if (finished)
        message +=
            UserMessage(QStringLiteral(" ")) +
            plural(finished,
                   QT_TRANSLATE_NOOP("CalendarTransfer", "1 finished item was added as completed."),
                   QT_TRANSLATE_NOOP("CalendarTransfer",
                                     "%1 finished items were added as completed."));
    return {0, message};
}

TransferResult importCalendar(CalendarStores &stores, CalendarLinks &links, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {2, userMessage("CalendarTransfer", "Could not open \"%1\": %2")
                       .arg(path)
                       .arg(file.errorString())};
    // The size is checked before anything is read. The message divides in whole numbers, so a file
    // of 40,000,000 bytes is reported as 38 MB.
    if (file.size() > kMaxImportBytes)
        return {2, userMessage("CalendarTransfer",
                               "\"%1\" is too large for a calendar (%2 MB); nothing was imported.")
                       .arg(path)
                       .arg(file.size() / (1024 * 1024))};
    // The read has its own bound, so memory use stays limited even when the file grows after the
    // size check.
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    ical::Parsed parsed = ical::parse(bytes);
    // Parsing is complete before the first record is added, so leaving here has touched neither
    // stores nor links.
    if (!parsed.ok)
        return {2, userMessage("CalendarTransfer", "Nothing was imported from \"%1\". %2")
                       .arg(path)
                       .arg(parsed.error)};

    int toDos = 0, reminders = 0, known = 0, completed = 0, completedReminders = 0, single = 0;
    int past = 0, exceptionsLost = 0;
    for (auto &item : parsed.toDos) {
        // An item without a UID cannot be recognised, so importing the same file twice adds it
        // twice. The check comes before the one for completion: a completed to-do whose UID is
        // known counts as already here, not as left out.
        if (!item.uid.isEmpty() && (links.keyOfUid(CalendarLinks::Kind::ToDo, item.uid) ||
                                    links.isFinishedUid(CalendarLinks::Kind::ToDo, item.uid))) {
            ++known;
            continue;
        }
        if (item.completed) {
            ++completed;
            continue;
        }
        // The store takes ownership of a copy of the parsed record and returns the key it is filed
        // under. The link has to use that returned key, since links are looked up by key.
        const CalendarDate key = stores.addToDo(std::make_unique<ToDo>(item.record));
        CalendarLinks::Link link = links.linkFor(CalendarLinks::Kind::ToDo, key);
        // The file's UID replaces the one linkFor() gave, so a later import of the same file finds
        // the item and an export writes it under the UID it came with. An item without a UID keeps
        // the one from linkFor().
        if (!item.uid.isEmpty()) {
            link.uid = item.uid;
            links.setLink(CalendarLinks::Kind::ToDo, key, link);
        }
        ++toDos;
    }
    for (auto &item : parsed.reminders) {
        if (!item.uid.isEmpty() && (links.keyOfUid(CalendarLinks::Kind::Reminder, item.uid) ||
                                    links.isFinishedUid(CalendarLinks::Kind::Reminder, item.uid))) {
            ++known;
            continue;
        }
        if (item.completed) {
            ++completedReminders;
            continue;
        }
        // What happened before the import does not ring now: a repeating event comes in at
        // its next start, one that is over is left out.
        bool lost = false;
        // This may change the item itself, so it has to run before the record is copied into the
        // store. A false result means that no start is left from now on, and the event is dropped.
        if (!ical::bringAhead(item, Clock::nowDate(), &lost)) {
            ++past;
            continue;
        }
        // Counted after the check above, so an event that is left out as over does not also
        // produce a note about its exceptions.
        exceptionsLost += lost ? 1 : 0;
        const CalendarDate key = stores.addReminder(std::make_unique<Reminder>(item.record));
        CalendarLinks::Link link = links.linkFor(CalendarLinks::Kind::Reminder, key);
        if (!item.uid.isEmpty()) {
            link.uid = item.uid;
            links.setLink(CalendarLinks::Kind::Reminder, key, link);
        }
        single += item.repeatDropped ? 1 : 0;
        ++reminders;
    }
    // The result is held until the end, so that a failed save is reported after the full account
    // of what was read.
    const bool saved = stores.save();
    links.save();

    UserMessage message =
        userMessage("CalendarTransfer", "Imported %1 and %2 from \"%3\".")
            .arg(plural(reminders, QT_TRANSLATE_NOOP("CalendarTransfer", "1 reminder"),
                        QT_TRANSLATE_NOOP("CalendarTransfer", "%1 reminders")))
            .arg(plural(toDos, QT_TRANSLATE_NOOP("CalendarTransfer", "1 to-do"),
                        QT_TRANSLATE_NOOP("CalendarTransfer", "%1 to-dos")))
            .arg(path);
    // Each note below brings its own leading space, so notes that do not apply leave no gap in the
    // message.
    const UserMessage blank(QStringLiteral(" "));
    if (known)
        message +=
            blank + plural(known, QT_TRANSLATE_NOOP("CalendarTransfer", "1 item was already here."),
                           QT_TRANSLATE_NOOP("CalendarTransfer", "%1 items were already here."));
    if (completed)
        message +=
            blank +
            plural(completed,
                   QT_TRANSLATE_NOOP("CalendarTransfer", "1 completed to-do was left out."),
                   QT_TRANSLATE_NOOP("CalendarTransfer", "%1 completed to-dos were left out."));
    if (completedReminders)
        message +=
            blank +
            plural(completedReminders,
                   QT_TRANSLATE_NOOP("CalendarTransfer", "1 completed reminder was left out."),
                   QT_TRANSLATE_NOOP("CalendarTransfer", "%1 completed reminders were left out."));
    if (single)
        message +=
            blank +
            plural(single,
                   QT_TRANSLATE_NOOP("CalendarTransfer",
                                     "1 event had a repeat that has no match here and was "
                                     "imported as a single reminder."),
                   QT_TRANSLATE_NOOP("CalendarTransfer",
                                     "%1 events had a repeat that has no match here and were "
                                     "imported as single reminders."));
    // This count and `skipped` come from the parser, which ran over the whole file before the
    // loops above. They therefore do not depend on which items were added.
    if (parsed.badPriorities)
        message += blank + plural(parsed.badPriorities,
                                  QT_TRANSLATE_NOOP("CalendarTransfer",
                                                    "1 priority was not a number and was read as "
                                                    "Normal."),
                                  QT_TRANSLATE_NOOP("CalendarTransfer",
                                                    "%1 priorities were not a number and were "
                                                    "read as Normal."));
    if (past)
        message +=
            blank +
            plural(past,
                   QT_TRANSLATE_NOOP("CalendarTransfer", "1 event that is over was left out."),
                   QT_TRANSLATE_NOOP("CalendarTransfer", "%1 events that are over were left out."));
    if (exceptionsLost)
        message +=
            blank +
            plural(exceptionsLost,
                   QT_TRANSLATE_NOOP("CalendarTransfer",
                                     "1 repeating event leaves out later dates (EXDATE) that "
                                     "cannot be kept here; it repeats without those exceptions."),
                   QT_TRANSLATE_NOOP("CalendarTransfer",
                                     "%1 repeating events leave out later dates (EXDATE) that "
                                     "cannot be kept here; they repeat without those exceptions."));
    if (parsed.skipped)
        message +=
            blank + plural(parsed.skipped,
                           QT_TRANSLATE_NOOP("CalendarTransfer",
                                             "1 entry was skipped (cancelled, undated or a changed "
                                             "instance)."),
                           QT_TRANSLATE_NOOP("CalendarTransfer",
                                             "%1 entries were skipped (cancelled, undated or a "
                                             "changed instance)."));
    // The exit code turns on the stores alone. Items left out or changed on the way are mentioned
    // in the message but still end with code 0.
    if (!saved)
        return {2, message + blank +
                       userMessage("CalendarTransfer", "The stores could not be saved.")};
    return {0, message};
}

TransferResult exportCalendarFile(const QString &path)
{
    FileCalendarStores stores;
    CalendarLinks links;
    return exportCalendar(stores, links, path);
}

TransferResult importCalendarFile(const QString &path)
{
    FileCalendarStores stores;
    // Checked before the links are even loaded: with a store file moved aside, the lists in memory
    // do not show what the user had, and an import would save on top of that state.
    if (!stores.loadedCleanly())
        return {2, userMessage("CalendarTransfer", "A store file could not be read and was "
                                                   "moved aside; nothing was imported.")};
    CalendarLinks links;
    return importCalendar(stores, links, path);
}
