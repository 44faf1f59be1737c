// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarTransfer.h"

#include "calendar/CalendarLinks.h"
#include "calendar/CalendarStores.h"
#include "calendar/ICalendar.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace {

// Larger files are no one's to-do list; refusing them keeps a wrong choice of file from
// filling memory.
constexpr qint64 kMaxImportBytes = 32 * 1024 * 1024;

QString plural(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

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
    Reminder done = reminder;
    done.setFinished(true);
    ical::Writer writer;
    writer.addReminder(done, uid);
    links.addFinished({CalendarLinks::Kind::Reminder, CalendarLinks::keyText(key), uid, at,
                       writer.text(), false});
}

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
    record.setFinished(true);
    return record;
}

TransferResult exportCalendar(CalendarStores &stores, CalendarLinks &links, const QString &path)
{
    ical::Writer writer;
    const auto toDos = stores.toDos();
    const auto reminders = stores.reminders();
    // Finished records follow, unless their UID is back on a record in the list.
    QSet<QString> listed;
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
    links.save();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(writer.text()) < 0 || !file.commit())
        return {2, QStringLiteral("Could not write \"%1\": %2").arg(path, file.errorString())};
    QString message = QStringLiteral("Exported %1 and %2 to \"%3\".")
                          .arg(plural(int(reminders.size()), "reminder", "reminders"),
                               plural(int(toDos.size()), "to-do", "to-dos"), path);
    if (finished)
        message +=
            QStringLiteral(" %1 as completed.")
                .arg(plural(finished, "finished item was added", "finished items were added"));
    return {0, message};
}

TransferResult importCalendar(CalendarStores &stores, CalendarLinks &links, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {2, QStringLiteral("Could not open \"%1\": %2").arg(path, file.errorString())};
    if (file.size() > kMaxImportBytes)
        return {2, QStringLiteral("\"%1\" is too large for a calendar (%2 MB); nothing was "
                                  "imported.")
                       .arg(path)
                       .arg(file.size() / (1024 * 1024))};
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    ical::Parsed parsed = ical::parse(bytes);
    if (!parsed.ok)
        return {2, QStringLiteral("Nothing was imported from \"%1\". %2").arg(path, parsed.error)};

    int toDos = 0, reminders = 0, known = 0, completed = 0, completedReminders = 0, single = 0;
    for (auto &item : parsed.toDos) {
        if (!item.uid.isEmpty() && (links.keyOfUid(CalendarLinks::Kind::ToDo, item.uid) ||
                                    links.isFinishedUid(CalendarLinks::Kind::ToDo, item.uid))) {
            ++known;
            continue;
        }
        if (item.completed) {
            ++completed;
            continue;
        }
        const CalendarDate key = stores.addToDo(std::make_unique<ToDo>(item.record));
        CalendarLinks::Link &link = links.linkFor(CalendarLinks::Kind::ToDo, key);
        if (!item.uid.isEmpty())
            link.uid = item.uid;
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
        const CalendarDate key = stores.addReminder(std::make_unique<Reminder>(item.record));
        CalendarLinks::Link &link = links.linkFor(CalendarLinks::Kind::Reminder, key);
        if (!item.uid.isEmpty())
            link.uid = item.uid;
        single += item.repeatDropped ? 1 : 0;
        ++reminders;
    }
    const bool saved = stores.save();
    links.save();

    QString message = QStringLiteral("Imported %1 and %2 from \"%3\".")
                          .arg(plural(reminders, "reminder", "reminders"),
                               plural(toDos, "to-do", "to-dos"), path);
    if (known)
        message += QStringLiteral(" %1 already here.").arg(plural(known, "item was", "items were"));
    if (completed)
        message += QStringLiteral(" %1 left out.")
                       .arg(plural(completed, "completed to-do was", "completed to-dos were"));
    if (completedReminders)
        message += QStringLiteral(" %1 left out.")
                       .arg(plural(completedReminders, "completed reminder was",
                                   "completed reminders were"));
    if (single)
        message += QStringLiteral(" %1 a repeat that has no match here and %2 imported as a "
                                  "single reminder.")
                       .arg(plural(single, "event had", "events had"),
                            QLatin1String(single == 1 ? "was" : "were"));
    if (parsed.skipped)
        message += QStringLiteral(" %1 skipped (cancelled, undated or a changed instance).")
                       .arg(plural(parsed.skipped, "entry was", "entries were"));
    if (!saved)
        return {2, message + QStringLiteral(" The stores could not be saved.")};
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
    if (!stores.loadedCleanly())
        return {2, QStringLiteral("A store file could not be read and was moved aside; nothing "
                                  "was imported.")};
    CalendarLinks links;
    return importCalendar(stores, links, path);
}
