// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A running experiment as a calendar event, so that any calendar program (a phone's among
// them) shows it and rings when it finishes: a VEVENT from its start to its stop with a
// display alarm at the end (TRIGGER;RELATED=END:PT0S). A finished experiment stays a past
// event, without the alarm, marked X-CORVANTIMBLE-FINISHED with the moment it ended.
namespace experimentevents {

struct Event
{
    QString uid;
    QString name;
    QString description;
    QString project;
    double start = 0;   // seconds since 2001-01-01 UTC, as the records keep it
    double seconds = 0; // the planned length
    bool logging = true;
    // When it ended (seconds since 2001-01-01 UTC); empty while it runs.
    std::optional<double> finishedAt;

    bool operator==(const Event &other) const = default;
};

// One VCALENDAR holding the event.
QByteArray toICalendar(const Event &event);
// The first VEVENT of a calendar text that has a UID, a start and an end; nothing when the
// text holds none (the reason in `error`).
std::optional<Event> fromICalendar(const QByteArray &text, QString *error = nullptr);

} // namespace experimentevents
