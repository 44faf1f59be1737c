// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/ItemTableMenus.h"
#include "app/MainWindow.h"
#include "common/LoopTimer.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The main window on the test clock, with the application reported as active and sheets answered
// through a callback. Tests add experiments, move the clock, call updateExperiments themselves and
// then look at what the controller, table and journal hold.
class MoreTime : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        sheets = std::make_unique<SheetsTestDouble>();
        window = std::make_unique<MainWindow>();
        experiments().isApplicationActive = [] { return true; };
        experiments().activateApplication = [] {};
        experiments().soundAlarm = [this] { ++alarms; };
    }
    void TearDown() override
    {
        // The window goes before the sheet double, which has to be in place for as long as the
        // window can open a sheet.
        window.reset();
        sheets.reset();
        AppTest::TearDown();
    }

    ExperimentController &experiments() { return *window->experimentController(); }
    QTableView *table()
    {
        return window->findChild<QTableView *>(QStringLiteral("experimentTableView"));
    }
    QString journal()
    {
        return window->findChild<QTextEdit *>(QStringLiteral("labjournalTextView"))->toPlainText();
    }
    // Fetches the experiment again on each call, so a check after Restart or Add 5 Minutes sees
    // the current one and not a reference taken before. The count check reports a mismatch without
    // ending the test.
    const Experiment &only()
    {
        EXPECT_EQ(experiments().experimentCount(), 1);
        return *experiments().experimentAt(0);
    }
    // Seconds left by the test clock, negative once the stop time has passed. The clock moves only
    // when told to, so exact values can be compared.
    double stopFromNow(const Experiment &e) { return e.stopdate().timeIntervalSinceNow(); }

    // A logged experiment of one minute, run out, its finished sheet answered by `button`.
    void answerFinishedSheetWith(const char *button)
    {
        window->experimentList()->add({QStringLiteral("Gel"), QString(), QString(), 60, true});
        // Thirty seconds past the end, so that counting from now and counting from the old stop
        // time give different results.
        clock().advance(90);
        experiments().updateExperiments();
        // A fatal failure in this helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(experiments().sheetTimer()->isActive());
        sheets->onModal = [button](QWidget *panel) {
            auto *b = panel->findChild<QPushButton *>(QLatin1StringView(button));
            ASSERT_TRUE(b) << button;
            b->click();
        };
        // Opens the sheet, runs the callback that clicks the button, and returns when the sheet is
        // over.
        experiments().sheetTimer()->fire();
        sheets->onModal = nullptr;
    }

    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
    int alarms = 0;
};

TEST_F(MoreTime, FinishedSheetAddFiveMinutesRunsOnFromNow)
{
    answerFinishedSheetWith("finishedAddFiveButton");
    EXPECT_EQ(sheets->stopCount(), 1);
    EXPECT_FALSE(only().finished());
    // Five minutes from now. Added to the old stop time, which is 30 seconds back, it would be
    // 270.
    EXPECT_EQ(stopFromNow(only()), 300.0);
    EXPECT_EQ(only().duration(), QStringLiteral("0d 00h 06m"));
    // Logging is on for this experiment, but more time isn't an answer that finishes it, so
    // nothing may be written yet.
    EXPECT_FALSE(journal().contains(QStringLiteral("Gel")));

    // No alarm until the five minutes are over, then the sheet again.
    const int before = alarms;
    clock().advance(299);
    experiments().updateExperiments();
    EXPECT_EQ(alarms, before);
    // 299 + 2 = 301 seconds, one past the new stop time.
    clock().advance(2);
    experiments().updateExperiments();
    EXPECT_EQ(alarms, before + 1);
}

TEST_F(MoreTime, FinishedSheetRestartRunsTheSameLengthAgain)
{
    answerFinishedSheetWith("finishedRestartButton");
    EXPECT_FALSE(only().finished());
    // Restart moves the start to now and keeps the planned minute; the 30 seconds of overrun are
    // not carried into the new run.
    EXPECT_EQ(only().startdate().timeIntervalSinceReferenceDate(), clock().now());
    EXPECT_EQ(stopFromNow(only()), 60.0);
    EXPECT_TRUE(only().logging());
    EXPECT_FALSE(journal().contains(QStringLiteral("Gel")));
}

TEST_F(MoreTime, PageCommandsActOnTheSelectedExperimentAndKeepTheSelection)
{
    window->experimentList()->add({QStringLiteral("Long"), QString(), QString(), 3600, true});
    window->experimentList()->add({QStringLiteral("Short"), QString(), QString(), 600, true});
    clock().advance(100);
    // Long was added first but sits below Short, which stops sooner.
    table()->selectRow(1); // Long
    QAction *addFive = experiments().addFiveMinutesAction();
    QAction *restart = experiments().restartAction();
    ASSERT_TRUE(addFive && restart);
    // Offered in the Item menu after Finish, with a shortcut.
    auto *menu = window->findChild<QMenu *>(QStringLiteral("menuItem"));
    ASSERT_TRUE(menu);
    const QList<QAction *> items = menu->actions();
    const int finish =
        items.indexOf(window->findChild<QAction *>(QStringLiteral("actionFinishItem")));
    // indexOf gives -1 for a missing action; without this check, finish + 1 would point at the
    // first menu item.
    ASSERT_GE(finish, 0);
    // value() yields null past the end of the list, so a menu that is too short fails the
    // comparison and doesn't crash.
    EXPECT_EQ(items.value(finish + 1), addFive);
    EXPECT_EQ(items.value(finish + 2), restart);
    EXPECT_FALSE(addFive->shortcut().isEmpty());
    EXPECT_FALSE(restart->shortcut().isEmpty());

    addFive->trigger(); // running: five minutes longer
    const Experiment *longOne = experiments().experimentAt(1);
    EXPECT_EQ(longOne->name(), QStringLiteral("Long"));
    // While an experiment runs, the time is added to its stop: 3600 - 100 = 3500 seconds left,
    // plus 300. This differs from a finished one, which gets 300 from now.
    EXPECT_EQ(stopFromNow(*longOne), 3500.0 + 300.0);
    EXPECT_EQ(table()->selectionModel()->selectedRows().value(0).row(), 1);

    table()->selectRow(0); // Short
    restart->trigger();
    const Experiment *shortOne = experiments().experimentAt(0);
    EXPECT_EQ(shortOne->name(), QStringLiteral("Short"));
    // Back to the full 600 from the 500 that were left. It still stops before Long, at 3800, so it
    // keeps row 0 and the selection stays there.
    EXPECT_EQ(stopFromNow(*shortOne), 600.0);
    EXPECT_EQ(table()->selectionModel()->selectedRows().value(0).row(), 0);
    EXPECT_EQ(experiments().experimentCount(), 2);
}

TEST_F(MoreTime, ItemTablesHaveContextMenusWithThePagesCommands)
{
    installItemTableMenus(window.get());
    // Turns a menu into a list of its texts, with "-" for a separator, and deletes the menu, so
    // each call needs a newly built one.
    auto texts = [](QMenu *menu) {
        QStringList list;
        for (QAction *a : menu->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        delete menu;
        return list;
    };
    EXPECT_EQ(texts(itemTableMenu(window.get(), table())),
              (QStringList{"New", "Edit", "Delete", "Finish", "-", "Add 5 Minutes", "Restart"}));
    for (const char *name : {"toDoTableView", "reminderTableView"}) {
        auto *t = window->findChild<QTableView *>(QLatin1StringView(name));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->contextMenuPolicy(), Qt::CustomContextMenu);
        EXPECT_EQ(texts(itemTableMenu(window.get(), t)),
                  (QStringList{"New", "Edit", "Delete", "Finish"}))
            << name;
    }

    // A right click selects the row under the pointer before the menu opens.
    window->experimentList()->add({QStringLiteral("A"), QString(), QString(), 600, true});
    window->experimentList()->add({QStringLiteral("B"), QString(), QString(), 1200, true});
    // The window is shown so that the table is laid out and visualRect gives a usable position for
    // the second row.
    window->show();
    table()->selectRow(0);
    const QRect second = table()->visualRect(table()->model()->index(1, 0));
    // Emitting the signal stands in for the right click. Row 0 is selected at this point, so row 1
    // afterwards can only come from the position passed here.
    emit table()->customContextMenuRequested(second.center());
    EXPECT_EQ(table()->selectionModel()->selectedRows().value(0).row(), 1);
    auto *menu = table()->findChild<QMenu *>(QStringLiteral("experimentTableViewMenu"));
    ASSERT_TRUE(menu);
    // The menu was opened without blocking and is still up, so the test closes it.
    menu->close();
}

// On another page the Experiments page's commands are off: they would act on a selection
// that is not in sight.
TEST_F(MoreTime, PageCommandsAreOffOnOtherPages)
{
    window->experimentList()->add({QStringLiteral("Gel"), QString(), QString(), 600, true});
    table()->selectRow(0);
    const CalendarDate key = window->experimentList()->keyAt(0);
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabView"));
    // Starts at 1 because index 0 is the Experiments page, where the commands are on.
    for (int page = 1; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        SCOPED_TRACE(tabs->tabText(page).toStdString());
        EXPECT_FALSE(experiments().addFiveMinutesAction()->isEnabled());
        EXPECT_FALSE(experiments().restartAction()->isEnabled());
        // trigger() on a disabled QAction does nothing, so neither the key nor the stop time may
        // change on any of these pages.
        experiments().addFiveMinutesAction()->trigger();
        experiments().restartAction()->trigger();
        EXPECT_EQ(window->experimentList()->keyAt(0).compare(key), 0);
        EXPECT_EQ(stopFromNow(only()), 600.0);
    }
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(experiments().addFiveMinutesAction()->isEnabled());
    experiments().addFiveMinutesAction()->trigger();
    // One addition only, 600 + 300: none of the triggers on the other pages was kept for later.
    EXPECT_EQ(stopFromNow(only()), 900.0);
}

} // namespace
