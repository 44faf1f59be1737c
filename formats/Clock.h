// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimeZone>

class CalendarDate;

// The one source of "now". Nothing else reads the wall clock: the application uses the
// system clock, tests install a FakeClock and move it by hand.
class Clock
{
public:
    virtual ~Clock() = default;

    // Seconds since 2001-01-01 00:00:00 UTC.
    virtual double now() const = 0;
    // The zone that "now" carries (the system time zone).
    virtual QTimeZone systemTimeZone() const = 0;

    // The clock in force; the system clock unless a test installed another.
    static const Clock &current();
    // Installs a clock (not owned); nullptr goes back to the system clock.
    static void setCurrent(const Clock *clock);

    // The current date with the system time zone, as the controllers use it.
    static CalendarDate nowDate();
};

class SystemClock : public Clock
{
public:
    double now() const override;
    QTimeZone systemTimeZone() const override;
};

class FakeClock : public Clock
{
public:
    explicit FakeClock(double secondsSinceReference = 0,
                       QTimeZone zone = QTimeZone(QByteArrayLiteral("UTC")))
        : m_now(secondsSinceReference), m_zone(std::move(zone))
    {
    }

    double now() const override { return m_now; }
    QTimeZone systemTimeZone() const override { return m_zone; }

    void set(double secondsSinceReference) { m_now = secondsSinceReference; }
    void set(const CalendarDate &date);
    void advance(double seconds) { m_now += seconds; }
    void setSystemTimeZone(const QTimeZone &zone) { m_zone = zone; }

private:
    double m_now;
    QTimeZone m_zone;
};
