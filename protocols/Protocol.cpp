// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/Protocol.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

// Holds the value logic of lab protocols: amounts and lengths as text, totals, ordering, table
// cells and the version history. Protocol adds up its steps' seconds and hands the sum to
// ProtocolLength::format, while ProtocolLength::parse goes the other way, from typed text to whole
// seconds. Both parse functions end in checked(), which rounds and applies the limits, so they
// accept the same lengths.
QString ProtocolAmount::numberText(double value)
{
    QString text = QString::number(value, 'f', 3);
    // The test for a point keeps the zeros of whole numbers: "2.500" becomes "2.5", and "1000.000"
    // loses its decimals, then the point, and stops at "1000".
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

QString ProtocolAmount::text(double scale) const
{
    QString line = reagent;
    if (!line.isEmpty())
        line += QLatin1Char(' ');
    line += numberText(amount * scale);
    if (!unit.isEmpty())
        line += QLatin1Char(' ') + unit;
    if (!detail.isEmpty())
        line += QLatin1Char(' ') + detail;
    return line;
}

QString ProtocolStep::lengthText(bool shown) const
{
    if (!isChecklist())
        return ProtocolLength::format(seconds);
    return shown ? QCoreApplication::translate("ProtocolStep", "checklist")
                 : QStringLiteral("checklist");
}

qint64 Protocol::totalSeconds() const
{
    qint64 total = 0;
    for (const ProtocolStep &step : steps)
        total += step.seconds;
    return total;
}

int Protocol::compareByName(const Protocol &other) const
{
    // QString::compare gives any negative or positive number; the result here is brought down to
    // -1, 0 or 1.
    const int byName = QString::compare(name, other.name, Qt::CaseInsensitive);
    if (byName != 0)
        return byName < 0 ? -1 : 1;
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
    if (key == QLatin1String("version"))
        return version;
    return {};
}

bool Protocol::sameContent(const Protocol &other) const
{
    // Name, version number and history are left out, so a protocol that was only renamed still has
    // the same content.
    return steps == other.steps && project == other.project && description == other.description;
}

void Protocol::addVersion(const Protocol &content, const CalendarDate &now)
{
    // The old content must go into the history before the lines below overwrite it. The name is
    // not taken from `content`, and the new version starts as not run.
    history.push_back({version, versionDate, project, description, steps});
    version = std::max(version, history.back().number) + 1;
    versionDate = now;
    versionRun = false;
    project = content.project;
    description = content.description;
    steps = content.steps;
}

const ProtocolVersion *Protocol::versionNumbered(int number) const
{
    // Searches the history only, so the current version's number gives nullptr. The pointer is
    // into the vector and does not outlast an addVersion(), which may move the entries.
    for (const ProtocolVersion &v : history)
        if (v.number == number)
            return &v;
    return nullptr;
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
    // "5 M NaCl" is molar, not minutes.
    if (unit == QLatin1String("M"))
        return 0;
    const QString lower = unit.toLower();
    for (const auto &u : units)
        if (lower == QLatin1String(u.word))
            return u.seconds;
    return 0;
}

// Rounds to whole seconds, so 0.5 gives 1 and 0.4 gives -1 as no length. The upper limit is tested
// on the double, because converting one that does not fit a qint64 is undefined.
qint64 checked(double seconds)
{
    if (!std::isfinite(seconds))
        return -2;
    const double rounded = std::round(seconds);
    if (rounded < 1)
        return -1;
    if (rounded > double(kMaxSeconds))
        return -2;
    return qint64(rounded);
}

} // namespace

qint64 parse(const QString &input)
{
    // Folds "too long" (-2) into "no length" (-1); valid lengths pass unchanged.
    return std::max<qint64>(-1, parseChecked(input));
}

qint64 parseChecked(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || text.size() > 100)
        return -1;
    static const QRegularExpression clock(
        QStringLiteral("^(\\d{1,6}):([0-5]?\\d)(?::([0-5]?\\d))?$"));
    // Two parts are hours and minutes: "2:30" is 2 * 3600 + 30 * 60 = 9000 seconds. A third part
    // adds seconds.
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
    // Larger than any unit, so the first pair always passes the order test.
    double lastUnit = 1e12;
    qsizetype at = 0;
    auto matches = pair.globalMatch(text);
    while (matches.hasNext()) {
        const auto m = matches.next();
        if (m.capturedStart() != at)
            return -1;
        const double unit = unitSeconds(m.captured(2));
        // "1 h 30 min" passes, since 60 is below 3600; "30 min 1 h" and "1 h 2 h" are refused.
        if (unit == 0 || unit >= lastUnit)
            return -1;
        lastUnit = unit;
        QString number = m.captured(1);
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        seconds += number.toDouble() * unit;
        at = m.capturedEnd();
    }
    // Text left over after the last pair is refused: "1 h 30" stops before the 30, which has no
    // unit.
    if (at == 0 || at != text.size())
        return -1;
    return checked(seconds);
}

QString format(qint64 seconds)
{
    if (seconds <= 0)
        return QStringLiteral("0 s");
    // Each unit is taken from what the larger ones leave: 95400 seconds is 1 day, 2 hours and 30
    // minutes, and the zero seconds are left out below.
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
