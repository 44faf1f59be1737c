// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ShowSeconds.h"

#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "experiments/Experiment.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fractions are cut off, not rounded (59.9 gives 0:59), and negative times show as 0:00. Hours
// appear from 3600 seconds on and don't turn into days: 90061 = 25 × 3600 + 61 gives 25:01:01.
TEST(SecondsText, WholeSecondsAsMinutesOrHours)
{
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "0:00"},     {-5, "0:00"},      {0.4, "0:00"},       {59.9, "0:59"},      {65, "1:05"},
        {3599, "59:59"}, {3600, "1:00:00"}, {3725.5, "1:02:05"}, {90061, "25:01:01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Experiment::secondsText(c.seconds), QLatin1StringView(c.text)) << c.seconds;
}

class ShowSecondsTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        sheets = std::make_unique<SheetsTestDouble>();
        window = std::make_unique<MainWindow>();
        // Created after the window it works on, and released before it in TearDown.
        setting = std::make_unique<ShowSeconds>(window.get(), settingsFile());
    }
    void TearDown() override
    {
        setting.reset();
        window.reset();
        sheets.reset();
        AppTest::TearDown();
    }
    // Lies in the test's own home, so a setting outlives the ShowSeconds object within a test.
    QString settingsFile() const { return home() + QStringLiteral("/settings.ini"); }
    ExperimentController &experiments() { return *window->experimentController(); }
    // A missing label is reported and read as empty text, so the test goes on without using a null
    // pointer.
    QString label(const char *name)
    {
        auto *l = window->findChild<QLabel *>(QLatin1StringView(name));
        EXPECT_TRUE(l) << name;
        return l ? l->text() : QString();
    }

    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ShowSeconds> setting;
};

TEST_F(ShowSecondsTest, ViewMenuSwitchesTheTimesToSecondsAndBack)
{
    auto *view = window->findChild<QMenu *>(QStringLiteral("menuView"));
    ASSERT_TRUE(view);
    const QList<QAction *> bar = window->menuBar()->actions();
    const int at = bar.indexOf(view->menuAction());
    // Rules out both a missing View menu (-1) and one in first place.
    ASSERT_GT(at, 0);
    EXPECT_EQ(bar.value(at + 1),
              window->findChild<QMenu *>(QStringLiteral("menuPage"))->menuAction());
    QAction *show = setting->action();
    EXPECT_EQ(show->text(), QStringLiteral("Show Seconds"));
    EXPECT_FALSE(show->isChecked()); // off by default: the texts as they were

    window->experimentList()->add({QStringLiteral("Spin"), QString(), QString(), 600, true});
    window->findChild<QTableView *>(QStringLiteral("experimentTableView"))->selectRow(0);
    // Leaves 594.5 of 600 seconds. Without seconds this reads 0:09, as hours and minutes; with
    // them 9:54, as minutes and seconds.
    clock().advance(5.5);
    experiments().updateExperiments();
    const Experiment &e = *experiments().experimentAt(0);
    EXPECT_EQ(e.remaining(), QStringLiteral("0:09"));
    EXPECT_EQ(label("nextToFinishStopTime"), QStringLiteral("10:40"));

    show->trigger(); // at once, without waiting for the next tick
    // The same experiment object gives the new text with no update in between, because the switch
    // applies to all experiments through Experiment::showSeconds.
    EXPECT_EQ(e.remaining(), QStringLiteral("9:54"));
    EXPECT_EQ(e.elapsed(), QStringLiteral("0:05"));
    EXPECT_EQ(label("nextToFinishStopTime"), QStringLiteral("10:40:00"));
    EXPECT_EQ(label("nextToFinishStartTime"), QStringLiteral("10:30:00"));
    clock().advance(1);
    experiments().updateExperiments();
    // 593.5 seconds are left now, cut down to 9:53.
    EXPECT_EQ(e.remaining(), QStringLiteral("9:53"));

    // Kept for the next start.
    setting.reset();
    // The old object is gone before the new one reads the same file, so the checked state can only
    // have come through the saved setting.
    setting = std::make_unique<ShowSeconds>(window.get(), settingsFile());
    EXPECT_TRUE(setting->action()->isChecked());
    EXPECT_TRUE(Experiment::showSeconds());

    // Switching off must also refresh the label at once, with no updateExperiments call.
    setting->action()->trigger();
    EXPECT_EQ(e.remaining(), QStringLiteral("0:09"));
    EXPECT_EQ(label("nextToFinishStopTime"), QStringLiteral("10:40"));
}

} // namespace
