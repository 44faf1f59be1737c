// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ReminderTimes.h"

#include "reminders/Reminder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTime>
#include <cmath>

// Works out a repeating reminder's next due date at the wall-clock time its user chose, and keeps
// such times and the ends of snoozes in a JSON file. Two maps hold them, keyed by the reminder
// key's seconds since the reference date; load empties and refills both, so it has to come before
// the calls that change them. A repeat goes through advance, which tests the kept time against the
// due date, gets the next date from nextDueDateAt and hands it to setDue.
const QString ReminderSideTimes::kFileName = QStringLiteral("Reminder Times.json");

namespace {

QString keyText(double key)
{
    // Six decimals and no exponent: 700000000.5 becomes "700000000.500000". load compares keys as
    // text in this form, so another format here would make it drop the entries of files already
    // written.
    return QString::number(key, 'f', 6);
}

QString timeText(const WallClock &t)
{
    return QTime(t.hour, t.minute, t.second).toString(QStringLiteral("HH:mm:ss"));
}

std::optional<WallClock> timeFromText(const QString &text)
{
    // A JSON value that is not a string arrives as empty text and fails here just as "25:00:00"
    // does; load then drops the entry.
    const QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        return std::nullopt;
    return WallClock{t.hour(), t.minute(), t.second()};
}

} // namespace

WallClock wallClockOf(const CalendarDate &date)
{
    return {date.hourOfDay(), date.minuteOfHour(), date.secondOfMinute()};
}

CalendarDate nextDueDateAt(const CalendarDate &due, int repeatIndex, const WallClock &chosen)
{
    const CalendarDate next = Reminder::nextDueDate(due, repeatIndex);
    // Outside 1 to kLastRepeatIndex there is no step to rebuild, so `chosen` plays no part.
    if (repeatIndex < 1 || repeatIndex > Reminder::kLastRepeatIndex)
        return next;
    const WallClock at = wallClockOf(due);
    if (at == chosen)
        return next;
    // The same calendar step, with the time fields set to the chosen ones: the zone's rules
    // then place that wall-clock time on the new day.
    const Reminder::RepeatStep step = Reminder::repeatStep(repeatIndex);
    // The time goes in as differences from due's own fields. With due at 03:30, 02:30 chosen and a
    // daily repeat, this adds 1 day and -1 hour, which gives 02:30 on the next day.
    return due.dateByAdding(step.years, step.months, step.days, chosen.hour - at.hour,
                            chosen.minute - at.minute, chosen.second - at.second);
}

void ReminderSideTimes::load(const QList<CalendarDate> &keys, double now)
{
    // Cleared before the read, so that a file that can't be read leaves both maps empty instead of
    // holding entries from an earlier load.
    m_chosen.clear();
    m_snoozed.clear();
    const StoreFile::ReadResult read = m_file.read();
    if (read.status != StoreFile::ReadStatus::Read)
        return;
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(read.data, &error).object();
    if (error.error != QJsonParseError::NoError) {
        // Moved away before any later save can write over the text that did not parse.
        m_file.moveAside(error.errorString());
        return;
    }
    QSet<QString> known;
    for (const CalendarDate &key : keys)
        known.insert(keyText(key.timeIntervalSinceReferenceDate()));
    const QJsonObject chosen = root.value(QStringLiteral("chosenTimes")).toObject();
    for (auto it = chosen.begin(); it != chosen.end(); ++it)
        if (const auto t = timeFromText(it.value().toString()); t && known.contains(it.key()))
            m_chosen[it.key().toDouble()] = *t;
    const QJsonObject snoozed = root.value(QStringLiteral("snoozedUntil")).toObject();
    for (auto it = snoozed.begin(); it != snoozed.end(); ++it)
        if (it.value().toDouble() > now && known.contains(it.key()))
            m_snoozed[it.key().toDouble()] = it.value().toDouble();
    // A smaller map means that entries were dropped: their reminder is gone, their time is
    // unreadable or their snooze is over. The file is then rewritten without them.
    if (m_chosen.size() != size_t(chosen.size()) || m_snoozed.size() != size_t(snoozed.size()))
        save();
}

CalendarDate ReminderSideTimes::advance(const CalendarDate &key, const CalendarDate &due,
                                        int repeatIndex)
{
    // The chosen time holds only while the due date is where that time fell on its day: a due
    // date set elsewhere since (a calendar import) brings its own time.
    std::optional<WallClock> kept = chosenTime(key);
    if (kept && CalendarDate::fromFields(due.yearOfCommonEra(), due.monthOfYear(), due.dayOfMonth(),
                                         kept->hour, kept->minute, kept->second, due.timeZone())
                        .timeIntervalSinceReferenceDate() !=
                    std::floor(due.timeIntervalSinceReferenceDate()))
        kept.reset();
    // Without a kept time, or after the reset above, due's own time counts as the chosen one. If
    // 02:30 was kept and an import moved the due date to 09:00, the repeats go on at 09:00.
    const WallClock chosen = kept.value_or(wallClockOf(due));
    const CalendarDate next = nextDueDateAt(due, repeatIndex, chosen);
    setDue(key, next, chosen);
    return next;
}

void ReminderSideTimes::setDue(const CalendarDate &key, const CalendarDate &due,
                               const WallClock &chosen)
{
    const double k = key.timeIntervalSinceReferenceDate();
    // An entry exists only while the due date is off the chosen time. The two returns below leave
    // the file alone when the map already says so.
    const bool off = wallClockOf(due) != chosen;
    const auto it = m_chosen.find(k);
    if (!off && it == m_chosen.end())
        return;
    if (off && it != m_chosen.end() && it->second == chosen)
        return;
    if (off)
        m_chosen[k] = chosen;
    else
        m_chosen.erase(it);
    // The erase above has a valid iterator, because the case of no entry and nothing to keep has
    // already returned.
    save();
}

std::optional<WallClock> ReminderSideTimes::chosenTime(const CalendarDate &key) const
{
    const auto it = m_chosen.find(key.timeIntervalSinceReferenceDate());
    if (it == m_chosen.end())
        return std::nullopt;
    return it->second;
}

std::optional<double> ReminderSideTimes::snoozedUntil(const CalendarDate &key) const
{
    // The end is not compared with the clock: one that has passed is still returned until
    // endSnooze, forget or the next load removes it.
    const auto it = m_snoozed.find(key.timeIntervalSinceReferenceDate());
    if (it == m_snoozed.end())
        return std::nullopt;
    return it->second;
}

void ReminderSideTimes::snooze(const CalendarDate &key, double until)
{
    m_snoozed[key.timeIntervalSinceReferenceDate()] = until;
    save();
}

void ReminderSideTimes::endSnooze(const CalendarDate &key)
{
    if (m_snoozed.erase(key.timeIntervalSinceReferenceDate()))
        save();
}

void ReminderSideTimes::forget(const CalendarDate &key)
{
    const double k = key.timeIntervalSinceReferenceDate();
    // Added with + and not joined with ||, which would skip the second erase whenever the first
    // one removed something.
    if (m_chosen.erase(k) + m_snoozed.erase(k))
        save();
}

void ReminderSideTimes::save()
{
    QJsonObject chosen;
    for (const auto &[key, time] : m_chosen)
        chosen.insert(keyText(key), timeText(time));
    QJsonObject snoozed;
    for (const auto &[key, until] : m_snoozed)
        snoozed.insert(keyText(key), until);
    const QJsonObject root{{QStringLiteral("chosenTimes"), chosen},
                           {QStringLiteral("snoozedUntil"), snoozed}};
    m_file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
}
