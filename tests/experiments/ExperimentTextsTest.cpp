// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "experiments/Experiment.h"

namespace {

using ExperimentTexts = testsupport::AppTest;

// The refresh keeps its time texts between minutes; whichever way the clock moves, they read
// as freshly formatted ones.
TEST_F(ExperimentTexts, RefreshedTextsMatchTheShortTimeFormatWhateverTheClockDoes)
{
    Experiment e;
    e.setStartdate(Clock::nowDate());
    e.setTime(2 * 3600 + 30);
    const double start = clock().now();
    const double offsets[] = {0,    0.5,  59.9, 60,   61,    3599, 3600,  3660, -30,
                              7229, 7230, 7231, 7290, 90000, 125,  -3600, 9e7,  59};
    for (double offset : offsets) {
        SCOPED_TRACE(offset);
        clock().set(start + offset);
        e.setElapsedRemainingProgress();
        EXPECT_EQ(e.elapsed(), Experiment::convertShortTime(e.elapsedSeconds()));
        EXPECT_EQ(e.remaining(), Experiment::convertShortTime(e.remainingSeconds()));
    }
    // A copy held elsewhere (a table cell, the dock items) keeps what it was given.
    const QString held = e.elapsed();
    clock().set(start + 600);
    e.setElapsedRemainingProgress();
    EXPECT_EQ(held, QStringLiteral("0:00"));
    EXPECT_EQ(e.elapsed(), QStringLiteral("0:10"));
    const QString held2 = e.elapsed();
    clock().set(start + 4000);
    e.setElapsedRemainingProgress();
    EXPECT_EQ(held2, QStringLiteral("0:10"));
    EXPECT_EQ(e.elapsed(), QStringLiteral("1:06"));
}

} // namespace
