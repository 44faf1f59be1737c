// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ExperimentEvents.h"

#include <gtest/gtest.h>

using experimentevents::Event;

namespace experimentevents {
// Checks the translation between an experiment and iCalendar text in both directions. An event is
// written out, searched for the lines other calendar programs depend on, then read back and
// compared with the original; a foreign event and text without an event are read as well. gel()
// supplies the shared sample. PrintTo() sits in the namespace of Event, where googletest looks for
// it, and spells the event out when a comparison fails.
void PrintTo(const Event &e, std::ostream *os)
{
    *os << e.uid.toStdString() << " \"" << e.name.toStdString() << "\" \""
        << e.description.toStdString() << "\" [" << e.project.toStdString() << "] " << e.start
        << " +" << e.seconds << (e.logging ? " log" : " nolog");
    if (e.finishedAt)
        *os << " finished " << *e.finishedAt;
}
} // namespace experimentevents

namespace {

Event gel()
{
    Event e;
    e.uid = QStringLiteral("exp-1@corvantimble");
    // Semicolon, comma and backslash have to be escaped in iCalendar text, as does the line break
    // in the description.
    e.name = QStringLiteral("Gel; 120 V, 45 min \\ lane 3");
    e.description = QStringLiteral("Line one\nLine two, with a comma");
    e.project = QStringLiteral("Lab,Bench");
    // Seconds since the start of 2001 in UTC, here 2026-12-26 17:46:40. With 2700 seconds added
    // the end is 18:31:40, as the DTEND below expects.
    e.start = 820000000;
    e.seconds = 2700;
    e.logging = false;
    return e;
}

TEST(ExperimentEvents, ARunningExperimentRingsAtItsEndOnAnyCalendar)
{
    const QByteArray text = experimentevents::toICalendar(gel());
    for (const char *line :
         {"BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER;RELATED=END:PT0S", "UID:exp-1@corvantimble",
          "DTSTART:20261226T174640Z", "DTEND:20261226T183140Z"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.constData();
    // iCalendar allows an event either an end or a duration, not both.
    EXPECT_FALSE(text.contains("DURATION:"));
    EXPECT_EQ(experimentevents::fromICalendar(text), gel());
}

TEST(ExperimentEvents, AFinishedExperimentIsAPastEventWithoutAlarm)
{
    Event done = gel();
    done.finishedAt = done.start + 600; // finished early
    const QByteArray text = experimentevents::toICalendar(done);
    EXPECT_FALSE(text.contains("VALARM"));
    // The calendar shows the real end, 600 seconds after the start. The planned 2700 seconds must
    // still survive the round trip, or the comparison below fails.
    EXPECT_TRUE(text.contains("DTEND:20261226T175640Z"));
    EXPECT_EQ(experimentevents::fromICalendar(text), done);
}

TEST(ExperimentEvents, AnEventOfAnotherClientIsReadInItsZone)
{
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                            "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nBEGIN:STANDARD\r\n"
                            "DTSTART:19701101T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
                            "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
                            "END:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:phone-7\r\n"
                            "DTSTART;TZID=America/New_York:20270105T090000\r\n"
                            "DTEND;TZID=America/New_York:20270105T093000\r\n"
                            "SUMMARY:Spin d\r\n own\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const auto event = experimentevents::fromICalendar(text);
    ASSERT_TRUE(event);
    // The summary was folded over two lines; the line break and the one space after it are removed
    // on reading.
    EXPECT_EQ(event->name, QStringLiteral("Spin down"));
    EXPECT_EQ(event->seconds, 1800);
    // 14:00 UTC.
    EXPECT_EQ(event->start, 820850400.0);
    // The foreign event says nothing about logging, and that reads as true.
    EXPECT_TRUE(event->logging);
    EXPECT_FALSE(event->finishedAt);
}

TEST(ExperimentEvents, TextWithoutAnEventIsRefused)
{
    QString error;
    // A well-formed calendar with nothing in it is refused too, and the reason is reported.
    EXPECT_FALSE(experimentevents::fromICalendar("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(experimentevents::fromICalendar("not a calendar", &error));
}

} // namespace
