// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/Clock.h"

#include "formats/CalendarDate.h"

#include <QDateTime>

namespace {
// Keeps the process-wide choice of clock: current() answers with the installed one or a system
// clock built on first use, and nowDate() joins its seconds and its zone into a CalendarDate.
const Clock *g_clock = nullptr;

const SystemClock &systemClock()
{
    static const SystemClock clock;
    return clock;
}
} // namespace

const Clock &Clock::current()
{
    return g_clock ? *g_clock : systemClock();
}

void Clock::setCurrent(const Clock *clock)
{
    g_clock = clock;
}

CalendarDate Clock::nowDate()
{
    const Clock &c = current();
    return CalendarDate(c.now(), c.systemTimeZone());
}

double SystemClock::now() const
{
    // Turns milliseconds since 1970 into seconds since 2001: 978307201500 gives 1.5.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - CalendarDate::kReferenceToUnixEpoch;
}

QTimeZone SystemClock::systemTimeZone() const
{
    return QTimeZone::systemTimeZone();
}

void FakeClock::set(const CalendarDate &date)
{
    m_now = date.timeIntervalSinceReferenceDate();
}
