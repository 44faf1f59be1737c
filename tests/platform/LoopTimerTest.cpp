// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LoopTimer.h"

#include "SheetsTestDouble.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Runs the code inside a modal session of the sheets double.
void insideModal(SheetsTestDouble &sheets, const std::function<void()> &code)
{
    // The double calls onModal from within runModal, so the code has run by the time runModal
    // returns. The ASSERT inside the lambda leaves only the lambda; the outer function goes on to
    // its own checks.
    QWidget panel;
    sheets.onModal = [&](QWidget *) {
        ASSERT_TRUE(Sheets::isModalRunning());
        code();
        Sheets::instance().stopModal();
    };
    EXPECT_EQ(Sheets::instance().runModal(&panel), Sheets::StoppedReturn);
    // The handler refers to this function's parameters and must not outlive the call.
    sheets.onModal = nullptr;
    EXPECT_FALSE(Sheets::isModalRunning());
}

// One tick before the panel and two inside make 3. The count stays 3 once events are processed, so
// a repeating timer neither waits for the panel nor repeats ticks afterwards.
TEST(LoopTimer, RepeatingTickGoesOnInsideAModalPanel)
{
    SheetsTestDouble sheets;
    int ticks = 0;
    LoopTimer timer;
    timer.start(1000, [&] { ++ticks; });
    timer.fire();
    EXPECT_EQ(ticks, 1);

    insideModal(sheets, [&] {
        timer.fire();
        timer.fire();
        EXPECT_EQ(ticks, 3);
    });
    EXPECT_TRUE(timer.isActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 3); // nothing was held back to be caught up

    timer.stop();
    timer.fire();
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isActive());
}

TEST(LoopTimer, OneShotDueInsideAModalPanelFiresOnceAfterIt)
{
    SheetsTestDouble sheets;
    int shots = 0;
    LoopTimer timer;
    timer.singleShot(300, [&] { ++shots; });

    insideModal(sheets, [&] { timer.fire(); });
    EXPECT_EQ(shots, 0);
    EXPECT_TRUE(timer.isActive()); // still owed

    // The held shot is delivered from the event loop, not by runModal returning, so events have to
    // be processed before it is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(shots, 1);
    EXPECT_FALSE(timer.isActive());
    timer.fire();
    EXPECT_EQ(shots, 1);
}

TEST(LoopTimer, StoppingCancelsAOneShotAlsoWhileItWaitsForThePanel)
{
    SheetsTestDouble sheets;
    int shots = 0;
    LoopTimer timer;
    timer.singleShot(300, [&] { ++shots; });
    // The order matters: fire makes the shot due and held, then stop has to cancel that held shot,
    // not just a running countdown.
    insideModal(sheets, [&] {
        timer.fire();
        timer.stop();
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(shots, 0);
    EXPECT_FALSE(timer.isActive());

    // A new one-shot replaces the pending one.
    int other = 0;
    timer.singleShot(300, [&] { ++shots; });
    timer.singleShot(300, [&] { ++other; });
    timer.fire();
    EXPECT_EQ(shots, 0);
    EXPECT_EQ(other, 1);
}

TEST(LoopTimer, ATimerDestroyedWhileHeldIsForgotten)
{
    SheetsTestDouble sheets;
    int shots = 0;
    // Held by pointer so that the timer can be destroyed inside the modal run, between its firing
    // and the delivery of the shot.
    auto timer = std::make_unique<LoopTimer>();
    timer->singleShot(300, [&] { ++shots; });
    QWidget panel;
    sheets.onModal = [&](QWidget *) {
        timer->fire();
        timer.reset();
    };
    Sheets::instance().runModal(&panel);
    QCoreApplication::processEvents();
    EXPECT_EQ(shots, 0);
}

TEST(LoopTimer, OneShotActionMayRestartItsTimer)
{
    LoopTimer timer;
    int shots = 0;
    // Captured by reference, since the action hands itself to the timer again. Shots 1 and 2 rearm
    // it, shot 3 does not, and the fourth fire finds an idle timer, so the count ends at 3.
    std::function<void()> again = [&] {
        if (++shots < 3)
            timer.singleShot(300, again);
    };
    timer.singleShot(300, again);
    timer.fire();
    timer.fire();
    timer.fire();
    timer.fire();
    EXPECT_EQ(shots, 3);
    EXPECT_FALSE(timer.isActive());
}

} // namespace
