// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExperimentFixture.h"

#include <QDialog>
#include <QProgressBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Follows an experiment from running to finished by calling the refresh by hand instead of waiting
// for timers. A tick that finds a stop in the past rings the alarm and arms a one-shot timer;
// firing that opens the finished sheet, and closing the sheet removes the record and, if logging
// is on, writes a journal entry. What the user does in a sheet runs in the onModal callback, so a
// test must set it before the sheet comes due. The dock items, alarms and activations are counted
// by the fixture.
class ExperimentTicker : public ExperimentsTest
{
protected:
    void tick() { controller().updateExperiments(); }
    // The 0.3 s one-shot comes due.
    void sheetComesDue()
    {
        // ASSERT leaves this helper and not the calling test, so the test goes on with its own
        // checks after a failure here. The timer is fired directly, without the real wait.
        ASSERT_TRUE(controller().sheetTimer()->isActive());
        controller().sheetTimer()->fire();
    }
    QWidget *panel() { return window->experimentFinishedPanel(); }
    QString panelText(const char *name)
    {
        auto *label = panel()->findChild<QLabel *>(QLatin1StringView(name));
        EXPECT_TRUE(label) << name;
        // A label that cannot be found is reported above and gives an empty text, so the test
        // fails instead of crashing on a null pointer.
        return label ? label->text() : QString();
    }
    QCheckBox *panelLogging() { return panel()->findChild<QCheckBox *>("finishedLogging"); }
    // Answers every finished sheet the way the user does: note what it shows, press OK.
    void closeSheetsWithOk(bool logging = true)
    {
        // Captured by value, because the callback runs long after this function has returned.
        sheets->onModal = [this, logging](QWidget *p) {
            EXPECT_EQ(p, panel());
            shown << panelText("finishedExpName");
            durations << panelText("finishedDuration");
            finishedAt << panelText("finishedStoptime");
            // A click toggles the box, so it is clicked just when its state differs from the
            // wanted one.
            if (panelLogging()->isChecked() != logging)
                QTest::mouseClick(panelLogging(), Qt::LeftButton);
            QTest::mouseClick(panel()->findChild<QPushButton *>("finishedCloseButton"),
                              Qt::LeftButton);
        };
    }
    QString journalText()
    {
        QString text = widget<QTextEdit>("labjournalTextView")->document()->toRawText();
        // toRawText separates paragraphs with U+2029; turned into carriage returns, they can be
        // compared with the journal entries as written in the tests.
        return text.replace(QChar(0x2029), QLatin1Char('\r'));
    }
    QStringList storedNames()
    {
        // Read from the file on each call, so the list tells what has been saved and not what the
        // controller holds in memory.
        QStringList names;
        for (const auto &e : storedExperiments())
            names << e->name();
        return names;
    }

    // closeSheetsWithOk adds one text to each list per sheet, so equal positions belong to the
    // same sheet.
    QStringList shown, durations, finishedAt;
};

TEST_F(ExperimentTicker, EmptyStoreShowsAPlainEmptyPanelAndTellsTheDock)
{
    clock().set(at(15, 9, 5, 40));
    tick();
    EXPECT_EQ(text("nextToFinishTitle"), QStringLiteral("Next to finish:"));
    EXPECT_EQ(text("nextToFinishExperiment"), QStringLiteral("No experiment running"));
    EXPECT_EQ(text("descriptionField"), QString());
    EXPECT_EQ(text("nextToFinishStartTime"), QString());
    EXPECT_EQ(text("nextToFinishStopTime"), QString()); // no "Finishes: 9:05" with none
    EXPECT_EQ(widget<QProgressBar>("nextToFinishProgressBar")->value(), 0);
    ASSERT_EQ(dockItems.size(), 1u);
    // The dock is told even when nothing runs; otherwise it would go on showing the last
    // experiment.
    EXPECT_EQ(dockItems[0], (QVariantMap{{"name", "-"}, {"remaining", "None"}}));
}

TEST_F(ExperimentTicker, RunningExperimentsRefreshTheDockTheTableAndThePanel)
{
    startExperiment(QStringLiteral("later"), 0, 2, 0);
    // "later" starts at 10:30:00 and "first" at 10:30:01. After another 15 minutes "first" has run
    // exactly 900 of 3600 s, which gives 0:45 left and 25 percent.
    clock().advance(1);
    startExperiment(QStringLiteral("first"), 0, 1, 0);
    table()->clearSelection();
    clock().advance(15 * 60);
    tick();
    // Nothing selected: the panel names the next to finish all the same.
    EXPECT_EQ(text("nextToFinishExperiment"), QStringLiteral("first"));
    // Two starts and one tick give one entry: the dock is told by the tick and not by a start.
    ASSERT_EQ(dockItems.size(), 1u);
    EXPECT_EQ(dockItems[0], (QVariantMap{{"name", "first"}, {"remaining", "0:45"}}));
    // 7200 - 901 = 6299 s are left, or 1 h 44 min 59 s, and the seconds are cut off.
    EXPECT_EQ(cell(1, 3), QStringLiteral("1:44"));

    selectRow(0);
    tick();
    EXPECT_EQ(text("nextToFinishTitle"), QStringLiteral("Next to finish:"));
    EXPECT_EQ(text("nextToFinishExperiment"), QStringLiteral("first"));
    EXPECT_EQ(text("nextToFinishStartTime"), QStringLiteral("10:30"));
    EXPECT_EQ(text("nextToFinishStopTime"), QStringLiteral("11:30"));
    EXPECT_EQ(widget<QProgressBar>("nextToFinishProgressBar")->value(), 25);
}

TEST_F(ExperimentTicker, AfterARestartThePanelShowsTheNextToFinishFromTheFirstTick)
{
    startExperiment(QStringLiteral("later"), 0, 2, 0);
    startExperiment(QStringLiteral("first"), 0, 1, 0);
    startProgram(); // the store is written as the old window goes
    tick();
    EXPECT_EQ(text("nextToFinishExperiment"), QStringLiteral("first"));
    EXPECT_EQ(text("nextToFinishStopTime"), QStringLiteral("11:30"));
}

TEST_F(ExperimentTicker, AStopExactlyOnATickFinishesAtTheNextTick)
{
    startExperiment(QStringLiteral("exact"), 0, 1, 0);
    // The stop itself does not count as passed. An experiment is finished when its stop lies
    // before the present, so the alarm rings one second later.
    clock().set(at(15, 11, 30, 0));
    tick();
    EXPECT_EQ(alarms, 0);
    EXPECT_FALSE(controller().sheetTimer()->isActive());
    clock().advance(1);
    // Empties the list so that the size below counts the finishing tick alone.
    dockItems.clear();
    tick();
    EXPECT_EQ(alarms, 1);
    EXPECT_EQ(activations, 1);
    ASSERT_EQ(dockItems.size(), 1u); // the summary menu goes on
    EXPECT_EQ(dockItems[0].value("name"), QStringLiteral("exact"));
    // The sheet waits 0.3 s.
    EXPECT_TRUE(controller().sheetTimer()->isActive());
    EXPECT_EQ(controller().sheetTimer()->interval(), 300);
    // The alarm rings at the tick, but the sheet must not open before the timer has fired.
    EXPECT_TRUE(sheets->modalPanels().isEmpty());
}

TEST_F(ExperimentTicker, TwoFinishingAtOneTickGetTheirSheetsOneAfterTheOther)
{
    // Entered in the reverse of their stop order, 11:01 before 11:00, so the sheets show whether
    // they follow the stops or the entries. At 11:10 both are past.
    startExperiment(QStringLiteral("second"), 0, 0, 31);
    startExperiment(QStringLiteral("first"), 0, 0, 30);
    startExperiment(QStringLiteral("still running"), 0, 2, 0);
    closeSheetsWithOk();
    clock().advance(40 * 60);
    tick();
    EXPECT_EQ(alarms, 1); // both ring at once
    sheetComesDue();
    EXPECT_EQ(shown, QStringList{"first"});
    // The first record has left the file before the second sheet opens, so a program ending in
    // between would not ask about it again.
    EXPECT_EQ(storedNames(), (QStringList{"second", "still running"}));

    // The second sheet follows the first without another tick or another alarm.
    sheetComesDue();
    EXPECT_EQ(alarms, 1);
    EXPECT_EQ(shown, (QStringList{"first", "second"}));
    EXPECT_EQ(storedNames(), QStringList{"still running"});
    // One stop for each closed sheet, so no sheet is left open.
    EXPECT_EQ(sheets->stopCount(), 2);

    dockItems.clear();
    // With both sheets answered, another tick finds nothing finished and must not ring again.
    tick();
    EXPECT_EQ(alarms, 1);
    ASSERT_EQ(dockItems.size(), 1u);
    EXPECT_EQ(dockItems[0].value("name"), QStringLiteral("still running"));
}

TEST_F(ExperimentTicker, AManualFinishGoesFirstAndTheDueSheetFollows)
{
    startExperiment(QStringLiteral("due"), 0, 0, 10);
    // "due" stops at 10:40. "early" starts at 10:30:01 and is stopped by hand at 10:50:01, after
    // exactly 20 minutes of its planned hour.
    clock().advance(1);
    startExperiment(QStringLiteral("early"), 0, 1, 0);
    closeSheetsWithOk();
    clock().advance(20 * 60);
    tick();
    ASSERT_TRUE(controller().sheetTimer()->isActive());
    selectRow(1);
    // Opens the sheet at once, although the timer for "due" is already running. That one has to
    // keep its turn and not be lost.
    shell().finishItem();
    EXPECT_EQ(shown, QStringList{"early"});
    // The duration is what has really run, not the hour that was entered.
    EXPECT_EQ(durations, QStringList{"Total duration: 0d 00h 20m"});
    EXPECT_EQ(storedNames(), QStringList{"due"});
    // The finished one has rung already; its sheet comes next.
    tick();
    EXPECT_EQ(alarms, 1);
    sheetComesDue();
    EXPECT_EQ(shown, (QStringList{"early", "due"}));
    EXPECT_TRUE(storedNames().isEmpty());
}

// A sheet that nobody answers for minutes freezes nothing: the ticks go on, and an
// experiment finishing meanwhile rings at once; its sheet waits for the open one.
TEST_F(ExperimentTicker, WhileASheetIsUpTheTicksGoOnAndANewlyFinishedOneRingsAtOnce)
{
    // Stops at 10:40, 10:50 and 12:30. At 10:45 only "due" is past, and "other" is left to finish
    // while the first sheet is open.
    startExperiment(QStringLiteral("due"), 0, 0, 10);
    startExperiment(QStringLiteral("other"), 0, 0, 20);
    startExperiment(QStringLiteral("later"), 0, 2, 0);
    clock().advance(15 * 60);
    // The callback below fires the ticker itself, as happens while a sheet is up, instead of
    // calling the refresh directly.
    controller().ticker()->start(1000);
    tick();
    ASSERT_EQ(alarms, 1);
    int modalRuns = 0;
    sheets->onModal = [&](QWidget *) {
        ++modalRuns;
        // The first run does the checks with the sheet open; the second, for "other", just notes
        // the name and closes. That is why "due" does not appear in the list of names.
        if (modalRuns > 1) {
            shown << panelText("finishedExpName");
            QTest::mouseClick(panel()->findChild<QPushButton *>("finishedCloseButton"),
                              Qt::LeftButton);
            return;
        }
        dockItems.clear();
        // Now 10:55: "other" is past its stop, and "later" has 12:30 minus 10:55, or 1:35, left.
        clock().advance(10 * 60);
        controller().ticker()->fire();
        EXPECT_EQ(alarms, 2); // "other" rang while the sheet of "due" is up
        EXPECT_EQ(dockItems.size(), 1u);
        EXPECT_EQ(cell(2, 0), QStringLiteral("later"));
        EXPECT_EQ(cell(2, 3), QStringLiteral("1:35")); // the countdown went on
        controller().ticker()->fire();
        EXPECT_EQ(alarms, 2); // once only
        selectRow(2);
        // Were this accepted, the callback would be entered again and the counter would read 2.
        shell().finishItem(); // a second sheet: refused
        EXPECT_EQ(modalRuns, 1);
        EXPECT_EQ(controller().experimentCount(), 3);
        // Comes last, since the click closes the sheet and lets its record be removed.
        QTest::mouseClick(panel()->findChild<QPushButton *>("finishedCloseButton"), Qt::LeftButton);
    };
    sheetComesDue();
    EXPECT_EQ(storedNames(), (QStringList{"other", "later"}));
    sheetComesDue(); // the sheet of "other" follows
    EXPECT_EQ(shown, QStringList{"other"});
    EXPECT_EQ(storedNames(), QStringList{"later"});
    EXPECT_EQ(alarms, 2);
}

TEST_F(ExperimentTicker, TheCounterBringsRowZeroBackUnlessEditing)
{
    // Lengths of 1, 2 and 3 hours put each new one at the bottom, so the selection ends on row 2.
    for (int i = 1; i <= 3; ++i)
        startExperiment(QStringLiteral("exp %1").arg(i), 0, i, 0);
    ASSERT_EQ(selectedRow(), 2);
    for (int i = 0; i < 20; ++i) {
        clock().advance(1);
        tick();
    }
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(text("nextToFinishTitle"), QStringLiteral("Running:"));
    EXPECT_EQ(text("nextToFinishExperiment"), QStringLiteral("exp 3"));
    EXPECT_EQ(controller().counter(), 20);
    // The 21st tick resets the counter and selects row 0. The clock has not moved since the 20th,
    // so the counter goes by ticks and not by time.
    tick();
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(controller().counter(), 0);
    tick();
    EXPECT_EQ(text("nextToFinishTitle"), QStringLiteral("Next to finish:"));
    EXPECT_EQ(text("nextToFinishExperiment"), QStringLiteral("exp 1"));

    // Editing: the counter holds still and the row stays.
    selectRow(2);
    shell().editItem();
    ASSERT_TRUE(controller().isEditing());
    // 30 ticks are more than the 21 that brought row 0 back above, so the selection would jump
    // away here if the counter ran while the editor is open.
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(controller().counter(), 0);
}

TEST_F(ExperimentTicker, AStopPassedWhileNotRunningRingsAtTheFirstTick)
{
    Experiment past;
    // Planned from 18:00 to 19:00 the evening before, so the stop is hours past when the program
    // starts at 10:30.
    past.setStartdate(at(14, 18, 0));
    past.setName(QStringLiteral("overnight"));
    past.setTime(3600);
    // Matches the false given to closeSheetsWithOk, so the box is already off and is not clicked.
    past.setLogging(false);
    writeStore({{past.startdate(), &past}});
    startProgram();
    // The other finishing test has the application active; an inactive one must get the same
    // single activation.
    applicationActive = false;
    closeSheetsWithOk(false);
    tick();
    EXPECT_EQ(alarms, 1);
    EXPECT_EQ(activations, 1);
    clock().advance(0.3);
    sheetComesDue();
    EXPECT_EQ(shown, QStringList{"overnight"});
    // What ran until this moment, not the planned hour.
    EXPECT_EQ(durations, QStringList{"Total duration: 0d 16h 30m"});
    // The finish is the moment the sheet opens, not the planned 19:00, and the duration of 16 h 30
    // min is counted up to the same moment.
    EXPECT_EQ(finishedAt, QStringList{"Finished at: 10:30"});
    EXPECT_TRUE(storedNames().isEmpty());
}

TEST_F(ExperimentTicker, TheJournalEntryGoesBeforeTheLastCharacter)
{
    // A fixed zone keeps the clock times in the expected entry the same wherever the test runs.
    const QTimeZone berlin("Europe/Berlin");
    clock().set(CalendarDate::fromFields(2007, 3, 6, 12, 35, 10, berlin));
    widget<QComboBox>("experimentProject")->addItems({"General", "Cloning"});
    auto *journal = widget<QTextEdit>("labjournalTextView");
    // The newline becomes a closing paragraph break, the last character of the journal. The entry
    // has to go in front of it, so the text still ends with it afterwards.
    journal->setPlainText(QStringLiteral("Notes\n"));

    shell().newItem();
    type("experimentName", QStringLiteral("PCR run"));
    type("experimentDescription", QStringLiteral("Amplify  the insert"));
    type("experimentMinuteDuration", QStringLiteral("90"));
    click("experimentStartButton");
    // 5401 s after the start, one second past the 90 minutes, because a stop exactly on a tick
    // does not finish yet.
    clock().set(CalendarDate::fromFields(2007, 3, 6, 14, 5, 11, berlin));
    closeSheetsWithOk();
    tick();
    sheetComesDue();
    EXPECT_EQ(durations, QStringList{"Total duration: 0d 01h 30m"});
    EXPECT_EQ(finishedAt, QStringList{"Finished at: 14:05"});

    EXPECT_EQ(journalText().toStdString(), "Notes"
                                           "\r\rTue 06 March 2007 14:05 \tPCR run \r"
                                           "Project:\t\t General \r"
                                           "Started at:\t\t 12:35 \r"
                                           "Duration:\t\t 0d 01h 30m \r"
                                           "Description:\t Amplify  the insert \r"
                                           "\r");
    EXPECT_EQ(posted.count(QStringLiteral("saveLabjournal")), 1);
    EXPECT_TRUE(storedNames().isEmpty());

    // The next entry lands before the last character again.
    startExperiment(QStringLiteral("Gel"), 0, 0, 1);
    // One second more than the minute entered, for the same reason: the start at 14:05:11 stops at
    // 14:06:11, and the tick comes at 14:06:12.
    clock().advance(61);
    tick();
    sheetComesDue();
    // Not const, because the failure message replaces the carriage returns in place to make them
    // readable.
    QString text = journalText();
    // After the first entry's final carriage return, before the journal's own.
    EXPECT_TRUE(text.endsWith(QStringLiteral("Description:\t Amplify  the insert \r\r\r"
                                             "Tue 06 March 2007 14:06 \tGel \r"
                                             "Project:\t\t General \r"
                                             "Started at:\t\t 14:05 \r"
                                             "Duration:\t\t 0d 00h 01m \r"
                                             "Description:\t  \r\r")))
        << text.replace(QLatin1Char('\r'), QStringLiteral("\\r")).toStdString();
}

TEST_F(ExperimentTicker, BoxOffMeansNoEntryAndNoSaveButTheRecordGoes)
{
    auto *journal = widget<QTextEdit>("labjournalTextView");
    journal->setPlainText(QStringLiteral("Kept as it is"));
    shell().newItem();
    type("experimentName", QStringLiteral("unlogged"));
    type("experimentMinuteDuration", QStringLiteral("5"));
    click("experimentLogSwitch");
    click("experimentStartButton");
    ASSERT_FALSE(controller().experimentAt(0)->logging());

    // Starts as true, the opposite of what is expected, so the check also fails if the sheet never
    // opens.
    bool boxOnAtOpen = true;
    sheets->onModal = [&](QWidget *) {
        boxOnAtOpen = panelLogging()->isChecked();
        panel()->findChild<QPushButton *>("finishedCloseButton")->click();
    };
    // Finishing by hand acts on the selected row and needs no passed stop; the clock has not moved
    // since the start.
    selectRow(0);
    shell().finishItem();
    EXPECT_FALSE(boxOnAtOpen); // the box starts as the experiment was entered
    EXPECT_EQ(journalText(), QStringLiteral("Kept as it is"));
    // No entry was written, so no save of the journal may be asked for. The record leaves the file
    // and the table all the same.
    EXPECT_FALSE(posted.contains(QStringLiteral("saveLabjournal")));
    EXPECT_TRUE(storedNames().isEmpty());
    EXPECT_EQ(table()->model()->rowCount(), 0);
}

} // namespace
