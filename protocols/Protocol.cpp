// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/Protocol.h"

#include <QRegularExpression>
#include <cmath>

// Adds up and orders protocols, and converts step lengths between text and seconds. parse()
// accepts a clock form or pairs of number and unit and sends either sum through checked(), which
// rounds it and applies the range. format() goes the other way and also supplies the total for
// valueForKey(). For a length in range its output can be parsed again, since its units are
// distinct and descending.
qint64 Protocol::totalSeconds() const
{
    qint64 total = 0;
    for (const ProtocolStep &step : steps)
        total += step.seconds;
    return total;
}

int Protocol::compareByName(const Protocol &other) const
{
    const int byName = QString::compare(name, other.name, Qt::CaseInsensitive);
    if (byName != 0)
        return byName < 0 ? -1 : 1;
    // The project decides only between equal names. The result is 0 when both match apart from
    // letter case, even if the steps differ.
    const int byProject = QString::compare(project, other.project, Qt::CaseInsensitive);
    return byProject < 0 ? -1 : (byProject > 0 ? 1 : 0);
}

QVariant Protocol::valueForKey(const QString &key) const
{
    if (key == QLatin1String("name"))
        return name;
    if (key == QLatin1String("project"))
        return project;
    if (key == QLatin1String("description"))
        return description;
    if (key == QLatin1String("steps"))
        return qlonglong(steps.size());
    if (key == QLatin1String("total"))
        return ProtocolLength::format(totalSeconds());
    return {};
}

namespace ProtocolLength {

namespace {

// Seconds per unit word, or 0 for a word that is no unit.
double unitSeconds(const QString &unit)
{
    static const struct
    {
        const char *word;
        double seconds;
    } units[] = {
        {"d", 86400},  {"day", 86400}, {"days", 86400}, {"h", 3600}, {"hr", 3600},
        {"hrs", 3600}, {"hour", 3600}, {"hours", 3600}, {"m", 60},   {"min", 60},
        {"mins", 60},  {"minute", 60}, {"minutes", 60}, {"s", 1},    {"sec", 1},
        {"secs", 1},   {"second", 1},  {"seconds", 1},
    };
    const QString lower = unit.toLower();
    for (const auto &u : units)
        if (lower == QLatin1String(u.word))
            return u.seconds;
    return 0;
}

qint64 checked(double seconds)
{
    // A NaN would pass the range test below, as both comparisons with it are false.
    if (!std::isfinite(seconds))
        return -1;
    const double rounded = std::round(seconds);
    // Tested after rounding: 0.4 s becomes 0 and is refused, 0.5 s becomes 1 and passes.
    if (rounded < 1 || rounded > double(kMaxSeconds))
        return -1;
    return qint64(rounded);
}

} // namespace

qint64 parse(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || text.size() > 100)
        return -1;
    // Minutes and seconds may have one digit but stop at 59. "2:30" gives 2 * 3600 + 30 * 60 =
    // 9000.
    static const QRegularExpression clock(
        QStringLiteral("^(\\d{1,6}):([0-5]?\\d)(?::([0-5]?\\d))?$"));
    if (const auto m = clock.match(text); m.hasMatch()) {
        double seconds = m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60;
        if (m.hasCaptured(3))
            seconds += m.captured(3).toDouble();
        return checked(seconds);
    }
    // One or more "number unit" pairs, each unit at most once and larger units first.
    static const QRegularExpression pair(
        QStringLiteral("\\G\\s*(\\d{1,9}(?:[.,]\\d{1,6})?)\\s*([A-Za-z]+)\\s*"));
    double seconds = 0;
    // Larger than any unit, so the first pair passes the descending test.
    double lastUnit = 1e12;
    qsizetype at = 0;
    auto matches = pair.globalMatch(text);
    while (matches.hasNext()) {
        const auto m = matches.next();
        if (m.capturedStart() != at)
            return -1;
        const double unit = unitSeconds(m.captured(2));
        // Refuses unknown words, repeats and rising units: "1 h 30 min" adds 3600 + 1800, while
        // "30 min 1 h" fails because 3600 >= 60.
        if (unit == 0 || unit >= lastUnit)
            return -1;
        lastUnit = unit;
        QString number = m.captured(1);
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        seconds += number.toDouble() * unit;
        at = m.capturedEnd();
    }
    // at stays 0 when no pair matched, and a rest such as the "5" in "1 h 5" leaves it short of
    // the end.
    if (at == 0 || at != text.size())
        return -1;
    return checked(seconds);
}

QString format(qint64 seconds)
{
    if (seconds <= 0)
        return QStringLiteral("0 s");
    // Each remainder drops the larger units: 93784 s gives 1 d, 2 h, 3 min and 4 s.
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds % 86400 / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 secs = seconds % 60;
    QStringList parts;
    if (days)
        parts << QString::number(days) + QStringLiteral(" d");
    if (hours)
        parts << QString::number(hours) + QStringLiteral(" h");
    if (minutes)
        parts << QString::number(minutes) + QStringLiteral(" min");
    if (secs)
        parts << QString::number(secs) + QStringLiteral(" s");
    return parts.join(QLatin1Char(' '));
}

} // namespace ProtocolLength
