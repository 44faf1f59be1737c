// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/ICalendar.h"

#include <QCryptographicHash>
#include <QStringList>
#include <cmath>

// The values of a record that sync compares, as one digest, and the record as iCalendar.
namespace syncvalues {

// Fields are joined with the character 0x1f before hashing, so ("ab", "c") and ("a", "bc") give
// different digests as long as no field holds that character. Order counts too: moving or adding a
// field changes the digest of an unchanged record.
inline QString digestOf(const QStringList &fields)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(fields.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha1)
            .toHex());
}

inline QString digest(const ToDo &t)
{
    return digestOf({QStringLiteral("todo"), t.name(), t.description(), t.project(),
                     QString::number(t.priorityIndex())});
}

inline QString digest(const Reminder &r)
{
    // The due date is cut to whole seconds, so 100.2 and 100.9 both give "100". A null date gives
    // an empty field that still keeps its place in the list.
    const QString due =
        r.duedate().isNull()
            ? QString()
            : QString::number(std::floor(r.duedate().timeIntervalSinceReferenceDate()), 'f', 0);
    return digestOf({QStringLiteral("reminder"), r.name(), r.description(), r.project(), due,
                     QString::number(r.repeatIndex()),
                     r.logging() ? QStringLiteral("1") : QString()});
}

inline QByteArray calendarOf(const ToDo &t, const QString &uid, const CalendarDate &completed = {})
{
    ical::Writer writer;
    writer.addToDo(t, uid, completed);
    return writer.text();
}

inline QByteArray calendarOf(const Reminder &r, const QString &uid)
{
    ical::Writer writer;
    writer.addReminder(r, uid);
    return writer.text();
}

} // namespace syncvalues
