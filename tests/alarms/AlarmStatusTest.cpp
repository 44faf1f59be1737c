// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AlarmStatus.h"

#include "ReminderValues.h"
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "common/LoopTimer.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderController.h"
#include "reminders/ReminderDueSheet.h"
#include "reminders/ReminderList.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks the repeating alarm, its menu setting and the tooltip of AlarmStatus against a real main
// window, with a clock that the tests move by hand. SetUp puts counters in place of the two alarm
// sounds, one for experiments and one for reminders, so a test can tell which side sounded and how
// often. waitOnSheet plays the time a sheet stays open: it ticks the status once for each second
// from inside the sheet's modal wait. Timers are fired directly, so no test waits for real time.
class AlarmStatusTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        sheets = std::make_unique<SheetsTestDouble>();
        window = std::make_unique<MainWindow>();
        // The application counts as active and activating it does nothing, so the outcome does not
        // depend on which window the desktop has in front.
        experiments().isApplicationActive = [] { return true; };
        experiments().activateApplication = [] {};
        experiments().soundAlarm = [this] { ++experimentSounds; };
        reminders().dueSheet().isApplicationActive = [] { return true; };
        reminders().dueSheet().activateApplication = [] {};
        reminders().dueSheet().soundAlarm = [this] { ++reminderSounds; };
        status =
            std::make_unique<AlarmStatus>(window.get(), home() + QStringLiteral("/settings.ini"));
    }
    void TearDown() override
    {
        // The status was built on a pointer to the window, so it goes before the window does.
        status.reset();
        window.reset();
        sheets.reset();
        AppTest::TearDown();
    }

    ExperimentController &experiments() { return *window->experimentController(); }
    ReminderController &reminders() { return *window->reminderController(); }

    // Ticks once a second for `seconds` while the sheet that `open` brings up waits.
    void waitOnSheet(const std::function<void()> &open, int seconds)
    {
        // Set before open() runs, because the wait takes place inside that call. The first tick
        // comes before the clock moves, so waiting is already true at second 0.
        sheets->onModal = [&](QWidget *) {
            status->tick();
            EXPECT_TRUE(status->waiting());
            EXPECT_TRUE(status->toolTip().contains(QStringLiteral("waits")));
            for (int i = 0; i < seconds; ++i) {
                clock().advance(1);
                status->tick();
            }
        };
        open();
        // The handler refers to this call's `seconds`, so it must not outlive the call.
        sheets->onModal = nullptr;
        status->tick();
        EXPECT_FALSE(status->waiting());
    }

    void openFinishedSheet()
    {
        window->experimentList()->add({QStringLiteral("Gel"), QString(), QString(), 60, true});
        // One second past the 60 of the experiment. updateExperiments then sees it as finished,
        // and firing the sheet timer opens the sheet without a real delay.
        clock().advance(61);
        experiments().updateExperiments();
        experiments().sheetTimer()->fire();
    }

    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<AlarmStatus> status;
    int experimentSounds = 0;
    int reminderSounds = 0;
};

TEST_F(AlarmStatusTest, AlarmRepeatsWhileTheFinishedSheetWaits)
{
    // The sounds are the whole intervals that fit into the wait: 301 / 30 gives 10, 301 / 60 gives
    // 5, 301 / 300 gives 1, and 0 means no repeat.
    const struct
    {
        int repeat;
        int sounds; // in 301 seconds of waiting, besides the first alarm
    } cases[] = {{0, 0}, {30, 10}, {60, 5}, {300, 1}};
    for (const auto &c : cases) {
        status->setRepeatSeconds(c.repeat);
        // The rounds share one window and one counter, so each is measured from where the last one
        // ended.
        const int before = experimentSounds;
        waitOnSheet([this] { openFinishedSheet(); }, 301);
        EXPECT_EQ(experimentSounds - before, 1 + c.sounds) << c.repeat;
        // Answered: quiet.
        clock().advance(600);
        // 600 seconds is longer than the longest interval, so a repeat still running after the
        // answer would sound on this tick.
        status->tick();
        EXPECT_EQ(experimentSounds - before, 1 + c.sounds) << c.repeat;
    }
}

TEST_F(AlarmStatusTest, AlarmRepeatsWhileTheDueSheetWaits)
{
    status->setRepeatSeconds(60);
    waitOnSheet(
        [this] {
            // Due in 30 seconds with the clock moved by 31. The ticker fires before the sheet
            // timer, so that the reminder is already found due when the sheet is to open.
            reminders().list().add(reminderValues(QStringLiteral("Feed"), QString(), QString(),
                                                  Clock::nowDate().addingTimeInterval(30), false));
            clock().advance(31);
            reminders().ticker()->fire();
            reminders().sheetTimer()->fire();
        },
        125);
    // The first alarm and the repeats at 60 and 120 seconds of the 125. The experiments' counter
    // stays at 0: a waiting reminder repeats its own sound.
    EXPECT_EQ(reminderSounds, 1 + 2);
    EXPECT_EQ(experimentSounds, 0);
}

TEST_F(AlarmStatusTest, SettingIsChosenFromTheFileMenuAndKept)
{
    auto *menu = window->findChild<QMenu *>(QStringLiteral("repeatAlarmMenu"));
    ASSERT_TRUE(menu);
    auto *file = window->findChild<QMenu *>(QStringLiteral("menuFile"));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->actions().contains(menu->menuAction()));
    QStringList titles;
    for (QAction *a : menu->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Off", "Every 30 Seconds", "Every Minute", "Every 5 Minutes"}));
    menu->actions()[2]->trigger();
    EXPECT_EQ(status->repeatSeconds(), 60);
    EXPECT_TRUE(menu->actions()[2]->isChecked());
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    // The next start reads it back.
    status = std::make_unique<AlarmStatus>(window.get(), home() + QStringLiteral("/settings.ini"));
    // Nothing has set a value on the new object, so 60 can only come from the settings file.
    EXPECT_EQ(status->repeatSeconds(), 60);
    // The second status is built before the assignment destroys the first, so both exist for a
    // moment. A single menu left shows that the first took its own with it.
    ASSERT_EQ(window->findChildren<QMenu *>(QStringLiteral("repeatAlarmMenu")).size(), 1);
    // Fetched again, as the earlier pointer was to the menu of the status now destroyed.
    menu = status->repeatMenu();
    EXPECT_TRUE(menu->actions()[2]->isChecked());
    status->setRepeatSeconds(45); // not a choice: off
    EXPECT_EQ(status->repeatSeconds(), 0);
    EXPECT_TRUE(menu->actions()[0]->isChecked());
}

TEST_F(AlarmStatusTest, TooltipNamesTheNextExperimentAndItsTimeLeft)
{
    // With "None" as the time left, the line about the next experiment is left out, whatever the
    // name.
    EXPECT_EQ(AlarmStatus::toolTipText(QStringLiteral("-"), QStringLiteral("None"), false),
              QStringLiteral("Corvantimble"));
    EXPECT_EQ(AlarmStatus::toolTipText(QStringLiteral("PCR"), QStringLiteral("1:05"), true),
              QStringLiteral("Corvantimble\nAn alarm waits for your answer\n"
                             "Next to finish: PCR (1:05 left)"));

    // The longer experiment is added first, so naming Spin shows that the end time decides and not
    // the order of adding. After 60 seconds Spin has 540 left and Digest 3540.
    window->experimentList()->add({QStringLiteral("Digest"), QString(), QString(), 3600, true});
    window->experimentList()->add({QStringLiteral("Spin"), QString(), QString(), 600, true});
    clock().advance(60);
    experiments().updateExperiments();
    const QString tip = status->toolTip();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Corvantimble\nNext to finish: Spin (")))
        << tip.toStdString();
    // The time left is taken from the experiment itself, so the test does not fix its format. Row
    // 0 has to be Spin although it was added second.
    EXPECT_EQ(tip, AlarmStatus::toolTipText(QStringLiteral("Spin"),
                                            experiments().experimentAt(0)->remaining(), false));
}

} // namespace
