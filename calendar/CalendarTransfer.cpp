#include "calendar/CalendarTransfer.h"

#include "calendar/CalendarLinks.h"
#include "calendar/CalendarStores.h"
#include "calendar/ICalendar.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Larger files are no one's to-do list; refusing them keeps a wrong choice of file from
// filling memory.
constexpr qint64 kMaxImportBytes = 32 * 1024 * 1024;

QString plural(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

TransferResult exportCalendar(CalendarStores &stores, CalendarLinks &links, const QString &path)
{
    ical::Writer writer;
    const auto toDos = stores.toDos();
    const auto reminders = stores.reminders();
    for (const ToDo *t : toDos)
        writer.addToDo(*t, links.linkFor(CalendarLinks::Kind::ToDo, t->entrydate()).uid);
    for (const Reminder *r : reminders)
        writer.addReminder(*r, links.linkFor(CalendarLinks::Kind::Reminder, r->entrydate()).uid);
    links.save();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(writer.text()) < 0 || !file.commit())
        return {2, QStringLiteral("Could not write \"%1\": %2").arg(path, file.errorString())};
    return {0, QStringLiteral("Exported %1 and %2 to \"%3\".")
                   .arg(plural(int(reminders.size()), "reminder", "reminders"),
                        plural(int(toDos.size()), "to-do", "to-dos"), path)};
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

    int toDos = 0, reminders = 0, known = 0, completed = 0, single = 0;
    for (auto &item : parsed.toDos) {
        if (!item.uid.isEmpty() && links.keyOfUid(CalendarLinks::Kind::ToDo, item.uid)) {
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
        if (!item.uid.isEmpty() && links.keyOfUid(CalendarLinks::Kind::Reminder, item.uid)) {
            ++known;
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
