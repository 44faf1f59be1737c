// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TextNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the conversions between numbers and text in both directions, each with its own table and
// parameterised suite. Seconds become a short hours-and-minutes text and a days, hours and minutes
// text, with leftover seconds cut off and negative input shown as zero. In the other direction, an
// integer and a float are read from the start of the same text.
struct ShortCase {
    double seconds;
    const char *shortTime;
    const char *dayHourMinute;
};

class TimeTexts : public ::testing::TestWithParam<ShortCase> {};

TEST_P(TimeTexts, TruncateNeverRound)
{
    const ShortCase c = GetParam();
    EXPECT_EQ(convertShortTime(c.seconds).toStdString(), c.shortTime) << c.seconds;
    EXPECT_EQ(dayHourMinuteText(c.seconds).toStdString(), c.dayHourMinute) << c.seconds;
}

// Hours in the short text do not wrap at a day: 90061 seconds is 25:01 there but 1d 01h 01m in the
// long one.
INSTANTIATE_TEST_SUITE_P(
    Seconds, TimeTexts,
    ::testing::Values(ShortCase{0, "0:00", "0d 00h 00m"},
                      ShortCase{-5, "0:00", "0d 00h 00m"},
                      ShortCase{59.9, "0:00", "0d 00h 00m"},
                      ShortCase{60, "0:01", "0d 00h 01m"},
                      ShortCase{3599, "0:59", "0d 00h 59m"},
                      ShortCase{3600, "1:00", "0d 01h 00m"},
                      ShortCase{3900, "1:05", "0d 01h 05m"},
                      ShortCase{5400, "1:30", "0d 01h 30m"},
                      ShortCase{86400 + 3600 + 60 + 1, "25:01", "1d 01h 01m"},
                      ShortCase{2 * 86400 + 61, "48:01", "2d 00h 01m"},
                      ShortCase{30 * 3600, "30:00", "1d 06h 00m"}));

TEST(TimeTexts, NotANumberIsZero)
{
    // NaN compares false with everything, so a check for values below zero alone would not catch
    // it.
    EXPECT_EQ(convertShortTime(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0:00"));
    EXPECT_EQ(convertShortTime(-std::numeric_limits<double>::infinity()), QStringLiteral("0:00"));
}

struct LeadingCase {
    const char *text;
    int asInt;
    double asFloat;
};

class LeadingNumbers : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumbers, ReadTheLeadingNumberOrZero)
{
    const LeadingCase c = GetParam();
    EXPECT_EQ(leadingInt(QString::fromUtf8(c.text)), c.asInt) << c.text;
    EXPECT_FLOAT_EQ(leadingFloat(QString::fromUtf8(c.text)), float(c.asFloat)) << c.text;
}

// The two readers stop at different places: "1e3x" is 1 as an integer but 1000 as a float, and
// "2e" is 2 for both because the exponent has no digits. Integers beyond the int range clamp to
// its ends.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumbers,
    ::testing::Values(LeadingCase{"", 0, 0}, LeadingCase{"abc", 0, 0}, LeadingCase{"42", 42, 42},
                      LeadingCase{"  17 apples", 17, 17}, LeadingCase{"-3", -3, -3},
                      LeadingCase{"+8", 8, 8}, LeadingCase{"1.2", 1, 1.2},
                      LeadingCase{" 1.3", 1, 1.3}, LeadingCase{"1.10\n", 1, 1.1},
                      LeadingCase{"version 2", 0, 0}, LeadingCase{".5", 0, 0.5},
                      LeadingCase{"1e3x", 1, 1000}, LeadingCase{"2e", 2, 2},
                      LeadingCase{"-", 0, 0}, LeadingCase{"99999999999", 2147483647, 99999999999.0},
                      LeadingCase{"-99999999999", -2147483647 - 1, -99999999999.0}));

} // namespace
