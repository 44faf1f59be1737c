// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TextNumbers.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <climits>
#include <cmath>

namespace {

// Gives the index of the first character that is not a space, tab, line feed or carriage return.
// For a blank or empty text that is text.size(), so callers compare the index with the size before
// they call at().
qsizetype skipBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t') ||
                               text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r')))
        ++i;
    return i;
}

// Accepts only the ASCII digits: QChar::isDigit would also pass digits of other scripts, for which
// the subtraction of '0' in leadingInt gives wrong values.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Clamps a double to the int range, truncating toward zero; NaN gives 0.
int toIntTruncated(double v)
{
    if (std::isnan(v))
        return 0;
    // Both bounds are tested before the cast, because converting a double outside the int range is
    // undefined behaviour.
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

} // namespace

int leadingInt(const QString &text)
{
    qsizetype i = skipBlanks(text);
    bool negative = false;
    // A sign with no digit after it leaves value at 0.
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && isDigit(text.at(i)); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // The cap keeps value from overflowing however many digits follow. It lies one above
        // INT_MAX so that "-2147483648" still reaches INT_MIN exactly, while "2147483648" is
        // brought down to INT_MAX below.
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// Finds how far the number reaches and converts just that slice: " -1.5e3x" yields the slice
// "-1.5e3" and the result -1500.
double leadingDouble(const QString &text)
{
    qsizetype i = skipBlanks(text);
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text.at(i))) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && isDigit(text.at(i))) {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point are counted, so ".5" passes while "." or "-" alone gives
    // 0.
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it ("1e" is 1).
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        if (j < text.size() && isDigit(text.at(j))) {
            while (j < text.size() && isDigit(text.at(j)))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    // A number beyond the range of a double, such as "1e999", fails to convert and gives 0, not
    // infinity.
    return ok ? v : 0;
}

float leadingFloat(const QString &text)
{
    return float(leadingDouble(text));
}

QString convertShortTime(double seconds)
{
    // Written as a negation so that NaN, for which every comparison is false, also ends here.
    if (!(seconds > 0))
        return QStringLiteral("0:00");
    const double hoursD = std::trunc(seconds / 3600.0);
    const long long hours = hoursD >= 9.2e18 ? LLONG_MAX : (long long)hoursD;
    // For 3725 seconds hours is 1, rest is 125 and minutes is 2, which gives "1:02".
    const double rest = seconds - double(hours * 3600LL);
    const long long minutes = (long long)std::trunc(rest / 60.0);
    // Built by hand: the tick formats two of these per experiment every second.
    QString text = QString::number(hours);
    text += QLatin1Char(':');
    text += QLatin1Char(char('0' + minutes / 10));
    text += QLatin1Char(char('0' + minutes % 10));
    return text;
}

// Each part is cut from what the larger ones leave: 93784 seconds are 1 day, then 7384 seconds or
// 2 hours, then 184 seconds or 3 minutes, giving "1d 02h 03m".
QString dayHourMinuteText(double seconds)
{
    const int days = toIntTruncated(seconds / 86400.0);
    const int hours = toIntTruncated((seconds - double(days) * 86400.0) / 3600.0);
    const int minutes =
        toIntTruncated((seconds - double(days) * 86400.0 - double(hours) * 3600.0) / 60.0);
    return QStringLiteral("%1d %2h %3m")
        .arg(days)
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'));
}

QString shownDayHourMinute(const QString &stored)
{
    static const QRegularExpression parts(QStringLiteral("^(-?\\d+)d (\\d{2,})h (\\d{2})m$"));
    // The captured parts are passed on as text, not as numbers, so the leading zero of "01h"
    // stays.
    const QRegularExpressionMatch match = parts.match(stored);
    if (!match.hasMatch())
        return stored;
    //: A length of days, hours and minutes: "0d 01h 30m"
    return QCoreApplication::translate("TextNumbers", "%1d %2h %3m")
        .arg(match.captured(1), match.captured(2), match.captured(3));
}
