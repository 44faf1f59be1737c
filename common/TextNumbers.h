// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The leading number of a text, as a text field's intValue or a string's floatValue read it:
// blanks first are skipped, then an optional sign and the digits (for a float also a decimal
// point and an exponent). A text that does not begin with a number gives 0; a number too large
// for an int is clamped to the int range.
int leadingInt(const QString &text);
float leadingFloat(const QString &text);
double leadingDouble(const QString &text);

// The short-time text of a number of seconds: "%d:%02d" hours and minutes, truncated toward
// zero, hours without bound; "0:00" for zero, negative or not-a-number seconds.
QString convertShortTime(double seconds);
// The day-hour-minute text "%dd %02dh %02dm" of a number of seconds, each part truncated.
QString dayHourMinuteText(double seconds);
// A day-hour-minute text as the window shows it, with the units of the language ("0d 01h 30m"
// stays as it is in English). Any other text is returned unchanged: the stored text is data.
QString shownDayHourMinute(const QString &stored);
