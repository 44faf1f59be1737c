// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiments/Experiment.h"

#include "common/StoreArchive.h"
#include "common/TextNumbers.h"
#include "formats/Clock.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {
// "%d:%02d" of two small numbers, built by hand: QString::arg costs more than the rest of a
// record's restore.
QString hourMinute(int hour, int minute)
{
    char buffer[24];
    char *end = std::to_chars(buffer, buffer + 16, hour).ptr;
    *end++ = ':';
    *end++ = char('0' + minute / 10);
    *end++ = char('0' + minute % 10);
    return QString::fromLatin1(buffer, qsizetype(end - buffer));
}

// What the short-time text of s seconds shows, as one number: hours * 60 + minutes, -1 for
// "0:00" from no time left, -2 for lengths too large to be worth keeping track of.
long long shownMinutes(double seconds)
{
    if (!(seconds > 0))
        return -1;
    const double hours = std::trunc(seconds / 3600.0);
    if (hours >= 1e12)
        return -2;
    const auto wholeHours = (long long)hours;
    const auto minutes = (long long)std::trunc((seconds - double(wholeHours * 3600LL)) / 60.0);
    return wholeHours * 60 + minutes;
}

bool &showSecondsSetting()
{
    static bool on = false;
    return on;
}

// The short-time text of a length as the elapsed and remaining columns show it.
QString shortTimeText(double seconds)
{
    if (showSecondsSetting())
        return Experiment::secondsText(seconds);
    const long long shown = shownMinutes(seconds);
    if (shown < 0)
        return convertShortTime(seconds);
    // "h:mm" built by hand: this runs for every cell painted.
    char buffer[32];
    char *end = std::to_chars(buffer, buffer + 24, shown / 60).ptr;
    *end++ = ':';
    *end++ = char('0' + (shown % 60) / 10);
    *end++ = char('0' + shown % 10);
    return QString::fromLatin1(buffer, qsizetype(end - buffer));
}
} // namespace

QString Experiment::starttime() const
{
    return m_startdate.isNull() ? QString() : clockText(m_startdate);
}

QString Experiment::stoptime() const
{
    if (m_startdate.isNull())
        return QString();
    const CalendarDate stop = stopdate();
    // Only the day of the year is compared: a stop in the next year shows as a clock time.
    if (stop.dayOfYear() > m_startdate.dayOfYear())
        return QString::number(stop.dayOfMonth()) + QLatin1Char('/') +
               QString::number(stop.monthOfYear());
    return clockText(stop);
}

QString Experiment::elapsed() const
{
    return m_refreshed ? shortTimeText(m_elapsedSeconds) : QString();
}

QString Experiment::remaining() const
{
    return m_refreshed ? shortTimeText(m_remainingSeconds) : QString();
}

void Experiment::setElapsedRemainingProgress()
{
    setElapsedRemainingProgress(Clock::current().now());
}

void Experiment::setElapsedRemainingProgress(double now)
{
    if (m_startdate.isNull())
        return;
    if (m_startdate.timeIntervalSinceReferenceDate() + m_time - now < 0)
        m_experimentFinished = true;
    m_elapsedSeconds = now - m_startdate.timeIntervalSinceReferenceDate();
    m_remainingSeconds = m_time - m_elapsedSeconds;
    // A zero length would divide by zero; it shows as complete instead of as NaN.
    m_progress = m_time != 0 ? float(m_elapsedSeconds / m_time * 100.0) : 100.0f;
    m_refreshed = true;
}

QString Experiment::clockText(const CalendarDate &date)
{
    // The 1,440 times of a day, made once and shared by every record.
    static const std::vector<QString> times = [] {
        std::vector<QString> all;
        all.reserve(24 * 60);
        for (int i = 0; i < 24 * 60; ++i)
            all.push_back(hourMinute(i / 60, i % 60));
        return all;
    }();
    const int hour = date.hourOfDay();
    const int minute = date.minuteOfHour();
    if (hour >= 0 && hour < 24 && minute >= 0 && minute < 60)
        return times[size_t(hour * 60 + minute)];
    return hourMinute(hour, minute);
}

QString Experiment::convertShortTime(double seconds)
{
    return ::convertShortTime(seconds);
}

void Experiment::setShowSeconds(bool on)
{
    showSecondsSetting() = on;
}

bool Experiment::showSeconds()
{
    return showSecondsSetting();
}

QString Experiment::secondsText(double seconds)
{
    if (!(seconds > 0))
        return QStringLiteral("0:00");
    if (seconds >= 3.6e15) // beyond any length the editor takes
        return ::convertShortTime(seconds);
    const long long whole = (long long)std::trunc(seconds);
    const long long hours = whole / 3600;
    const int minutes = int(whole / 60 % 60);
    const int secs = int(whole % 60);
    if (hours == 0)
        return QString::asprintf("%d:%02d", minutes, secs);
    return QString::asprintf("%lld:%02d:%02d", hours, minutes, secs);
}

int Experiment::sortExperiments(const Experiment &other) const
{
    // As the stop dates compare: a missing one stands at the reference date.
    const double stop =
        m_startdate.isNull() ? 0 : m_startdate.timeIntervalSinceReferenceDate() + m_time;
    const double otherStop =
        other.m_startdate.isNull()
            ? 0
            : other.m_startdate.timeIntervalSinceReferenceDate() + other.m_time;
    return stop < otherStop ? -1 : stop > otherStop ? 1 : 0;
}

QVariant Experiment::valueForKey(const QString &key) const
{
    if (key == QLatin1String("name"))
        return m_name;
    if (key == QLatin1String("description"))
        return m_description;
    if (key == QLatin1String("project"))
        return m_project;
    if (key == QLatin1String("startdate"))
        return m_startdate.descriptionValue();
    if (key == QLatin1String("time"))
        return m_time;
    if (key == QLatin1String("stopdate"))
        return stopdate().descriptionValue();
    if (key == QLatin1String("duration"))
        return m_duration;
    if (key == QLatin1String("elapsed"))
        return elapsed();
    if (key == QLatin1String("remaining"))
        return remaining();
    if (key == QLatin1String("starttime"))
        return starttime();
    if (key == QLatin1String("stoptime"))
        return stoptime();
    if (key == QLatin1String("progress"))
        return m_progress;
    if (key == QLatin1String("elapsedSeconds"))
        return m_elapsedSeconds;
    if (key == QLatin1String("remainingSeconds"))
        return m_remainingSeconds;
    if (key == QLatin1String("logging"))
        return m_logging;
    if (key == QLatin1String("finished") || key == QLatin1String("experimentFinished"))
        return m_experimentFinished;
    return {};
}

void Experiment::encodeWithCoder(ts::StreamEncoder &coder, ArchiveDates &dates) const
{
    dates.encode(coder, m_startdate);
    coder.encodeString(m_name);
    coder.encodeString(m_description);
    coder.encodeString(m_project);
    coder.encodeDouble('d', m_time);
    coder.encodeString(m_duration);
    coder.encodeInt('s', m_logging ? 1 : 0);
}

bool Experiment::initWithCoder(ts::FlatDecoder &coder, ArchiveDateReader &dates)
{
    const std::optional<CalendarDate> start = dates.read(coder.decodeObject());
    if (!start) {
        coder.fail(QStringLiteral("the start is not a date"));
        return false;
    }
    setStartdate(*start);
    setName(coder.decodeString());
    setDescription(coder.decodeString());
    setProject(coder.decodeString());
    setTime(coder.decodeDouble('d'));
    setDuration(coder.decodeString());
    // Only the low byte is the flag; the high byte may hold anything.
    setLogging((coder.decodeInt('s') & 0xff) != 0);
    m_experimentFinished = false;
    if (!coder.ok())
        return false;
    setElapsedRemainingProgress(dates.now());
    return true;
}

QStringList Experiment::journalEntry(const CalendarDate &now) const
{
    const QString run = dayHourMinuteText(-startdate().timeIntervalSinceDate(now));
    const QString stamp = now.format(QStringLiteral("%a %d %B %Y %H:%M"));
    const QString end = QStringLiteral(" \r");
    return {QStringLiteral("\r\r") + stamp + QStringLiteral(" \t") + name() + end,
            QStringLiteral("Project:\t\t ") + project() + end,
            QStringLiteral("Started at:\t\t ") + starttime() + end,
            QStringLiteral("Duration:\t\t ") + run + end,
            QStringLiteral("Description:\t ") + description() + end};
}
