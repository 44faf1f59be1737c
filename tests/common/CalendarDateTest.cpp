// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/CalendarDate.h"

#include "TestSupport.h"
#include "formats/Clock.h"

#include <cmath>

namespace {

// Shared by the tests below as a zone whose offset changes within the year, +0100 in winter and
// +0200 in summer, so a result that ignores daylight saving shows up as an hour's difference.
const QTimeZone kBerlin("Europe/Berlin");

// One row of the format table: wall-clock fields as read in Berlin, with months counted from 1,
// and the exact text they must produce.
struct FormatCase
{
    int y, mo, d, h, mi, s;
    const char *format;
    const char *expected;
};

class CalendarFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(CalendarFormat, FormatsFieldsInItsZone)
{
    const FormatCase c = GetParam();
    const CalendarDate date = CalendarDate::fromFields(c.y, c.mo, c.d, c.h, c.mi, c.s, kBerlin);
    // Converting to std::string makes the comparison with the char pointer one of contents rather
    // than addresses, and a failure prints readable text.
    EXPECT_EQ(date.format(QString::fromLatin1(c.format)).toStdString(), c.expected);
}

// The July and January rows differ in %z because the offset belongs to the date, not just to the
// zone. In the last row %% yields one percent sign, while the unknown %q passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Conversions, CalendarFormat,
    ::testing::Values(
        FormatCase{2007, 3, 5, 14, 7, 0, "%a %d/%m/%y %I:%M", "Mon 05/03/07 02:07"},
        FormatCase{2007, 3, 5, 14, 7, 0, "%a %d %b %Y %H:%M", "Mon 05 Mar 2007 14:07"},
        FormatCase{2007, 3, 5, 9, 5, 3, "%A %d %B %Y %H:%M:%S", "Monday 05 March 2007 09:05:03"},
        // 12-hour clock with no marker: midnight and noon are both 12.
        FormatCase{2024, 1, 1, 0, 30, 0, "%I:%M", "12:30"},
        FormatCase{2024, 1, 1, 12, 30, 0, "%I:%M", "12:30"},
        FormatCase{2024, 1, 1, 23, 59, 59, "%I:%M:%S", "11:59:59"},
        FormatCase{2024, 1, 1, 1, 0, 0, "%I", "01"},
        FormatCase{2000, 12, 31, 0, 0, 0, "%y %Y %b %B %a %A", "00 2000 Dec December Sun Sunday"},
        FormatCase{2024, 7, 1, 8, 0, 0, "%Y-%m-%d %H:%M:%S %z", "2024-07-01 08:00:00 +0200"},
        FormatCase{2024, 1, 1, 8, 0, 0, "%Y-%m-%d %H:%M:%S %z", "2024-01-01 08:00:00 +0100"},
        FormatCase{2024, 1, 1, 8, 0, 0, "100%% %q", "100% %q"}));

// One row of calendar arithmetic: a start, the amounts to add (which may be negative) and the
// expected result, with start and result both read as local time in the named zone.
struct AddCase
{
    const char *zone;
    int y, mo, d, h, mi;      // start, local
    int ay, amo, ad, ah, ami; // added
    int ey, emo, ed, eh, emi; // expected, local
};

class CalendarAddition : public ::testing::TestWithParam<AddCase>
{
};

TEST_P(CalendarAddition, KeepsWallClockAndRollsOver)
{
    const AddCase c = GetParam();
    const QTimeZone zone(c.zone);
    const CalendarDate start = CalendarDate::fromFields(c.y, c.mo, c.d, c.h, c.mi, 0, zone);
    const CalendarDate got = start.dateByAdding(c.ay, c.amo, c.ad, c.ah, c.ami, 0);
    const CalendarDate want = CalendarDate::fromFields(c.ey, c.emo, c.ed, c.eh, c.emi, 0, zone);
    EXPECT_EQ(got.format("%Y-%m-%d %H:%M").toStdString(),
              want.format("%Y-%m-%d %H:%M").toStdString());
    // The text above leaves out seconds and the offset, and an hour repeated in autumn reads the
    // same twice, so the instants are compared too.
    EXPECT_EQ(got.timeIntervalSinceReferenceDate(), want.timeIntervalSinceReferenceDate());
    EXPECT_EQ(got.timeZoneName(), start.timeZoneName());
}

// The last Berlin row shows the carrying: 31 December 22:00 plus a day is 1 January 22:00, six
// hours more give 2 January 04:00, and 75 minutes end at 05:15. In the first row the clock time
// stays at 17:30 although only 167 hours pass, not 168.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, CalendarAddition,
    ::testing::Values(
        // A weekly step across the spring and autumn changes keeps 17:30.
        AddCase{"Europe/Berlin", 2024, 3, 29, 17, 30, 0, 0, 7, 0, 0, 2024, 4, 5, 17, 30},
        AddCase{"Europe/Berlin", 2024, 10, 25, 17, 30, 0, 0, 7, 0, 0, 2024, 11, 1, 17, 30},
        AddCase{"America/New_York", 2024, 3, 9, 9, 0, 0, 0, 1, 0, 0, 2024, 3, 10, 9, 0},
        // A day the target month lacks rolls over into the next month.
        AddCase{"Europe/Berlin", 2023, 1, 31, 9, 0, 0, 1, 0, 0, 0, 2023, 3, 3, 9, 0},
        AddCase{"Europe/Berlin", 2024, 1, 31, 9, 0, 0, 1, 0, 0, 0, 2024, 3, 2, 9, 0},
        AddCase{"Europe/Berlin", 2024, 2, 29, 9, 0, 1, 0, 0, 0, 0, 2025, 3, 1, 9, 0},
        AddCase{"Europe/Berlin", 2024, 11, 15, 9, 0, 0, 3, 0, 0, 0, 2025, 2, 15, 9, 0},
        // Hours and minutes carry into days.
        AddCase{"Europe/Berlin", 2024, 12, 31, 22, 0, 0, 0, 1, 6, 75, 2025, 1, 2, 5, 15},
        AddCase{"UTC", 2024, 3, 15, 10, 0, 0, 0, 0, 0, -90, 2024, 3, 15, 8, 30}));

TEST(CalendarDate, SecondAdditionIsExactAcrossDaylightSaving)
{
    // 2024-03-31 01:30 Berlin plus one hour of seconds is 03:30 (02:00 does not exist).
    const CalendarDate start = CalendarDate::fromFields(2024, 3, 31, 1, 30, 0, kBerlin);
    // Unlike dateByAdding, this moves the instant and lets the clock time follow: 01:30 at +0100
    // is 00:30 UTC, and an hour later 01:30 UTC reads 03:30 at +0200.
    const CalendarDate later = start.addingTimeInterval(3600);
    EXPECT_EQ(later.hourOfDay(), 3);
    EXPECT_EQ(later.minuteOfHour(), 30);
    EXPECT_DOUBLE_EQ(later.timeIntervalSinceDate(start), 3600);
}

// Dates spread over decades and asked for out of order, in two zones with daylight saving:
// every one answers the wall-clock time Qt's own conversion gives, whichever period was
// looked up before.
TEST(CalendarDate, FieldsHoldAcrossManyDaylightSavingPeriodsInAnyOrder)
{
    const QTimeZone newYork("America/New_York");
    for (int i = 0; i < 4000; ++i) {
        // Every third date is in New York, so lookups keep switching zones between neighbouring
        // iterations.
        const QTimeZone &zone = i % 3 ? kBerlin : newYork;
        // Jumps back and forth over 1970..2060, near and far from the changes.
        const double seconds = -978307200.0 + double((qint64(i) * 7919 * 86400 + i * 3607) %
                                                     (qint64(90) * 365 * 86400));
        const CalendarDate date(seconds, zone);
        const QDateTime expected = QDateTime::fromSecsSinceEpoch(
            qint64(seconds + CalendarDate::kReferenceToUnixEpoch), zone);
        ASSERT_EQ(date.hourOfDay(), expected.time().hour()) << i;
        ASSERT_EQ(date.dayOfMonth(), expected.date().day()) << i;
        const int offset = expected.offsetFromUtc() / 60;
        // The sign is printed separately and both parts use absolute values, since division and
        // remainder of a negative number stay negative: -300 minutes must give -0500.
        ASSERT_EQ(date.format("%z"),
                  QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                                    std::abs(offset) % 60))
            << i;
    }
}

TEST(CalendarDate, FieldsDropFractionsAndCompareInstants)
{
    // This is 09:30:00.75 UTC on a Friday, the 75th day of 2024 (31 + 29 + 15).
    const CalendarDate a(732187800.75, kBerlin);
    EXPECT_EQ(a.format("%Y-%m-%d %H:%M:%S").toStdString(), "2024-03-15 10:30:00");
    EXPECT_EQ(a.dayOfYear(), 75);
    EXPECT_EQ(a.dayOfWeek(), 5);
    const CalendarDate b(732187800.75, QTimeZone("UTC"));
    // Equal although the zones differ: comparison goes by the instant alone.
    EXPECT_EQ(a.compare(b), 0);
    EXPECT_EQ(a.compare(b.addingTimeInterval(0.001)), -1);
    EXPECT_EQ(b.addingTimeInterval(1).compare(a), 1);
    EXPECT_EQ(b.hourOfDay(), 9);
    // The reference date itself.
    EXPECT_EQ(CalendarDate(0, QTimeZone("UTC")).format("%Y-%m-%d %H:%M:%S").toStdString(),
              "2001-01-01 00:00:00");
    // Fractions are dropped towards the past, not towards zero; otherwise half a second before the
    // reference date would read as midnight.
    EXPECT_EQ(CalendarDate(-0.5, QTimeZone("UTC")).format("%Y-%m-%d %H:%M:%S").toStdString(),
              "2000-12-31 23:59:59");
}

// The window's names: a locale's weekday and month names in the format's own order and
// numbers; the plain format keeps English whatever the default locale (the journal, the
// stores and scripts read it).
TEST(CalendarDate, NamesComeFromTheLocaleWhenAsked)
{
    const CalendarDate date = CalendarDate::fromFields(2006, 3, 6, 14, 5, 0, kBerlin);
    const QString format = QStringLiteral("%a %A %d %b %B %Y %H:%M");
    const struct
    {
        QLocale locale;
        const char *expected;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Mo. Montag 06 März März 2006 14:05"},
        {QLocale::c(), "Mon Monday 06 Mar March 2006 14:05"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(date.format(format, c.locale), QString::fromUtf8(c.expected));
        // formatShown takes no locale and must follow the default one, so the default is switched
        // here for the next two checks.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(date.formatShown(format), QString::fromUtf8(c.expected));
        EXPECT_EQ(date.format(format), QStringLiteral("Mon Monday 06 Mar March 2006 14:05"));
        // Put back so that a German default does not reach later tests. The checks above are
        // EXPECTs, so a failure still gets here.
        QLocale::setDefault(QLocale::c());
    }
    // A Sunday is the locale's seventh day.
    EXPECT_EQ(CalendarDate::fromFields(2006, 3, 5, 0, 0, 0, kBerlin)
                  .format(QStringLiteral("%A"), QLocale(QLocale::German)),
              QStringLiteral("Sonntag"));
}

TEST(CalendarDate, UnknownZoneKeepsItsName)
{
    const CalendarDate d(0, QStringLiteral("Mars/Olympus_Mons"));
    EXPECT_EQ(d.timeZoneName(), QStringLiteral("Mars/Olympus_Mons"));
    // With no rules for the zone, the reference instant reads as midnight, the same hour as in
    // UTC.
    EXPECT_EQ(d.hourOfDay(), 0);
}

TEST(CalendarDate, FromFieldsRollsOver)
{
    EXPECT_EQ(
        CalendarDate::fromFields(2024, 13, 1, 0, 0, 0, kBerlin).format("%Y-%m-%d").toStdString(),
        "2025-01-01");
    EXPECT_EQ(
        CalendarDate::fromFields(2024, 1, 32, 0, 0, 0, kBerlin).format("%Y-%m-%d").toStdString(),
        "2024-02-01");
}

class ClockTest : public testsupport::AppTest
{
};

TEST_F(ClockTest, NowComesFromTheInstalledClock)
{
    const CalendarDate now = Clock::nowDate();
    EXPECT_EQ(now.format("%Y-%m-%d %H:%M:%S").toStdString(), "2024-03-15 10:30:00");
    EXPECT_EQ(now.timeZoneName(), QStringLiteral("Europe/Berlin"));
    // A fixed instant ten seconds ahead. timeIntervalSinceNow asks the installed clock at each
    // call, so after advancing 25 seconds the same date gives 10 - 25 = -15.
    const CalendarDate inTen = now.addingTimeInterval(10);
    EXPECT_DOUBLE_EQ(inTen.timeIntervalSinceNow(), 10);
    clock().advance(25);
    EXPECT_DOUBLE_EQ(inTen.timeIntervalSinceNow(), -15);
}

} // namespace
