// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "common/Drawer.h"
#include "common/ItemTableModel.h"
#include "common/LoopTimer.h"
#include "experiments/Experiment.h"
#include "experiments/ExperimentController.h"
#include "formats/Clock.h"
#include "protocols/ProtocolCommands.h"
#include "protocols/ProtocolController.h"
#include "protocols/ProtocolLibrary.h"
#include "protocols/ProtocolRunView.h"
#include "protocols/ProtocolText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

namespace {

// The whole window on the Protocols page; the Experiments page's ticker and finished sheet
// are driven by the test, sheets answered by it.
class ProtocolPageTest : public testsupport::AppTest
{
protected:
    // The double is created before the window, because the program can ask a question as soon as
    // it starts, as it does for a run that was left waiting. The modal handler keeps the name
    // shown on each finished sheet and closes the sheet at once, so firing the sheet timer returns
    // to the test.
    void SetUp() override
    {
        AppTest::SetUp();
        sheets = std::make_unique<SheetsTestDouble>();
        // The finished sheet is closed as the user does, logging left as the step set it.
        sheets->onModal = [this](QWidget *panel) {
            closedSheets << panel->findChild<QLabel *>(QStringLiteral("finishedExpName"))->text();
            QTest::mouseClick(
                panel->findChild<QPushButton *>(QStringLiteral("finishedCloseButton")),
                Qt::LeftButton);
        };
        startProgram();
    }
    // The window goes first, so that the double is still there for anything it does with sheets
    // while closing.
    void TearDown() override
    {
        window.reset();
        sheets.reset();
        AppTest::TearDown();
    }
    // Serves as first start and as restart. The old window is destroyed completely before the new
    // one is built on the same data folder, so whatever the new window shows has been through the
    // store files. The clock and the sheet double carry on unchanged.
    void startProgram()
    {
        window.reset();
        window = std::make_unique<MainWindow>();
        // No ticks from real time: a step finishes when the test advances the clock and calls
        // updateExperiments() itself.
        experiments().ticker()->stop();
        experiments().activateApplication = [] {};
        experiments().soundAlarm = [] {};
        window->show();
        // Tab 3 is the Protocols page and tab 0 the Experiments page. The item commands (new,
        // edit, delete) act on the page that is showing.
        window->findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(3);
        QCoreApplication::processEvents();
    }
    ProtocolController &page() { return *window->protocolController(); }
    ProtocolLibrary &library() { return page().library(); }
    ExperimentController &experiments() { return *window->experimentController(); }
    // Finds a widget by object name. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value, so a wrong name is reported with the failure and null is returned.
    template <class W = QWidget> W *widget(const char *name)
    {
        W *w = window->findChild<W *>(QLatin1StringView(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    void click(const char *name) { QTest::mouseClick(widget<QPushButton>(name), Qt::LeftButton); }
    QTableWidget *steps() { return widget<QTableWidget>("protocolSteps"); }
    // Sets the item's text directly, without opening an in-place editor. The columns are 0 name, 1
    // length, 2 amounts, 3 further text such as "on ice" and 4 the check box for waiting. The row
    // must already exist.
    void setCell(int row, int column, const QString &text)
    {
        steps()->item(row, column)->setText(text);
    }
    // One "name | description" line for each experiment, so a single comparison covers the
    // protocol, the run's label, the step's name and its position in the run.
    QStringList runningExperiments()
    {
        QStringList names;
        for (int i = 0; i < experiments().experimentCount(); ++i)
            names << experiments().experimentAt(i)->name() + QStringLiteral(" | ") +
                         experiments().experimentAt(i)->description();
        return names;
    }
    // The step's time and one second more pass, the ticker sees the experiment finished,
    // its sheet opens and is closed.
    void finishRunningStep(double seconds)
    {
        // The extra second takes the clock past the end of the step. It shows up in the journal: a
        // step of 30 min "took 30 min 1 s".
        clock().advance(seconds + 1);
        experiments().updateExperiments();
        // updateExperiments() just starts the timer for the sheet. Firing it by hand opens the
        // sheet, which the modal handler from SetUp() closes, and the run then moves on.
        ASSERT_TRUE(experiments().sheetTimer()->isActive());
        experiments().sheetTimer()->fire();
    }
    QString journal() { return widget<QTextEdit>("labjournalTextView")->toPlainText(); }
    // Run on the selected protocol: the label and scale asked, then Run.
    void runSelected(const QString &label, double scale = 1)
    {
        click("protocolRunButton");
        auto *dialog = window->findChild<QDialog *>(QStringLiteral("protocolRunDialog"));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->isVisible());
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("protocolRunLabel"));
        EXPECT_EQ(field->text(), Clock::nowDate().shortDateTimeShown()); // the date by default
        field->setText(label);
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("protocolRunScale"))->setValue(scale);
        click("protocolRunStart");
        QCoreApplication::processEvents(); // the dialog deletes itself
    }
    // A protocol typed into the editor: New, name, three steps; the middle one waits.
    void createThroughTheEditor(const char *const (&names)[3], const char *const (&lengths)[3])
    {
        // The general "new item" command opens the protocol editor because the Protocols page is
        // showing.
        window->corvantimbleController()->newItem();
        ASSERT_TRUE(window->itemDrawer()->isOpen());
        ASSERT_EQ(window->itemDrawer()->contentView(), widget("drawerProtocol"));
        QTest::keyClicks(widget<QLineEdit>("protocolName"), QStringLiteral("Lysis"));
        for (int i = 0; i < 3; ++i)
            click("protocolAddStep");
        ASSERT_EQ(steps()->rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            setCell(r, 0, QString::fromUtf8(names[r]));
            setCell(r, 1, QString::fromUtf8(lengths[r]));
        }
        setCell(0, 3, QStringLiteral("on ice"));
        // Row 1 is the middle step: once it has finished, the run asks before it starts the third.
        steps()->item(1, 4)->setCheckState(Qt::Checked);
        click("protocolSaveButton");
        // The drawer closes only on a successful save. A refused one raises an alert and leaves it
        // open, so this check also covers the lengths that were typed.
        ASSERT_FALSE(window->itemDrawer()->isOpen());
    }
    // The protocol most tests share: Lyse 600 s, Spin 300 s and then wait for the user, Wash 90 s.
    void createLysis()
    {
        createThroughTheEditor({"Lyse", "Spin", "Wash"}, {"10 min", "5 min", "90 s"});
    }
    // The file is closed when `f` goes out of scope, so its content is complete on disk by the
    // time the caller uses the path.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = home() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Cells of the table for the current run: column 1 holds the amounts, 5 the time and 6 the
    // note. A cell without an item reads as an empty text.
    QString runStepCell(int row, int column)
    {
        auto *table = widget<QTableWidget>("protocolRunSteps");
        return table->item(row, column) ? table->item(row, column)->text() : QString();
    }

    // Declared before the window, so it is destroyed after it even without TearDown().
    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
    QStringList closedSheets;
};

// A timed step, a checklist step with an amount, a step that waits, a note, a restart and
// midnight: everything a run records, read back from the journal as the user sees it.
TEST_F(ProtocolPageTest, ARunDrivenThroughThePageWritesOneFullJournalEntry)
{
    // The test clock begins at 10:30, so 13 h 10 min later it is 23:40 and the first step of 30
    // min ends on the next day.
    clock().advance(13 * 3600 + 10 * 60); // 23:40
    window->corvantimbleController()->newItem();
    QTest::keyClicks(widget<QLineEdit>("protocolName"), QStringLiteral("Miniprep"));
    // Five lines make four steps: the line that begins with a dash is an amount belonging to the
    // step above it. A length may stand in the middle of a line; it is taken out of the name,
    // which leaves "Spin down at 4 C".
    QApplication::clipboard()->setText(
        QStringLiteral("Spin down 30 min at 4 C\nAdd P1 and invert 6 times\n"
                       "- P1 buffer 250 µl\nIncubate 10 min RT\nWash 90 s\n"));
    click("protocolPasteSteps");
    ASSERT_EQ(steps()->rowCount(), 4);
    EXPECT_EQ(steps()->item(1, 1)->text(), QString()); // no length: a checklist step
    EXPECT_EQ(steps()->item(1, 2)->text(), QStringLiteral("P1 buffer 250 µl"));
    steps()->item(2, 4)->setCheckState(Qt::Checked);
    click("protocolSaveButton");
    ASSERT_EQ(library().count(), 1);
    page().selectRow(0);
    // The page shows the steps and the total.
    EXPECT_EQ(widget<QTableWidget>("protocolStepsPreview")->rowCount(), 4);
    // 30 min + 10 min + 90 s. The checklist step has no length and adds nothing.
    EXPECT_TRUE(widget<QLabel>("protocolTotal")->text().contains(QStringLiteral("41 min 30 s")))
        << widget<QLabel>("protocolTotal")->text().toStdString();

    // The scale of 2 turns the 250 µl of the second step into the 500 µl expected in the question,
    // the table and the journal.
    runSelected(QStringLiteral("clones 3–6"), 2);
    EXPECT_EQ(runningExperiments(),
              QStringList{"Miniprep – clones 3–6: Spin down at 4 C | Step 1 of 4"});
    auto *tick = widget<QPushButton>("protocolTickButton");
    auto *next = widget<QPushButton>("protocolContinueButton");
    // A timed step is running, so there is nothing to tick off and nothing waiting to be
    // continued. Stopping is the one choice open.
    EXPECT_FALSE(tick->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(widget<QPushButton>("protocolStopButton")->isEnabled());
    clock().advance(600);
    // The clock moved without a tick, so the view is refreshed by hand. 600 of 1800 s have passed,
    // which leaves 20 min and gives 33 percent.
    page().runView().refresh();
    EXPECT_EQ(runStepCell(0, 5), QStringLiteral("20 min left of 30 min"));
    EXPECT_EQ(widget<QProgressBar>("protocolRunProgress")->value(), 33);

    // Past midnight the checklist step asks to be ticked off, naming the run and the amount.
    finishRunningStep(30 * 60 - 600);
    // A checklist step has no length and so gets no experiment. The run stays on it until it is
    // ticked off.
    EXPECT_TRUE(runningExperiments().isEmpty());
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("Miniprep – clones 3–6")));
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("P1 buffer 500 µl")));
    // "Later" closes the question without ticking the step, which is why the page's own button is
    // enabled next.
    sheets->answer(0); // Later
    EXPECT_TRUE(tick->isEnabled());
    EXPECT_EQ(runStepCell(1, 1), QStringLiteral("P1 buffer 500 µl"));
    auto *note = widget<QTableWidget>("protocolRunSteps")->item(1, 6);
    note->setText(QStringLiteral("P1 lot 22-118"));
    // Step 1 ended at 00:10:01, so two minutes later the tick is logged as 00:12. The timed step
    // that follows begins at that moment.
    clock().advance(120);
    click("protocolTickButton");
    EXPECT_EQ(runningExperiments(),
              QStringList{"Miniprep – clones 3–6: Incubate RT | Step 3 of 4"});

    // The program quits and starts again while the step runs.
    startProgram();
    // The run was read back from disk with its step still going. The label, the scale and the note
    // set before the restart appear in the final journal entry as well.
    EXPECT_EQ(library().runs().size(), 1u);
    finishRunningStep(600);
    // Incubate waits for the user.
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_EQ(sheets->pendingAlert()->title, QStringLiteral("Ready for the next step?"));
    EXPECT_TRUE(
        sheets->pendingAlert()->message.contains(QStringLiteral("\"Miniprep – clones 3–6\"")));
    EXPECT_TRUE(widget<QPushButton>("protocolContinueButton")->isEnabled());
    // The wait counts for neither step. Step 3 ended at 00:22:02; step 4 begins with the answer at
    // 00:22:42 and takes its own 1 min 31 s, to 00:24:13.
    clock().advance(40);
    sheets->answer(1);
    finishRunningStep(90);

    EXPECT_TRUE(library().runs().empty());
    const QString text = journal();
    // A run across a restart must still leave a single entry, written in one piece and not once
    // for each start.
    EXPECT_EQ(text.count(QStringLiteral("Protocol: Miniprep")), 1) << text.toStdString();
    const qsizetype at = text.indexOf(QStringLiteral("Protocol: Miniprep"));
    // Compares everything from the title to the end of the journal, so text added after the entry
    // would fail too. Times on the day of the start stand alone; later ones carry their day.
    EXPECT_EQ(text.mid(at).toStdString(),
              "Protocol: Miniprep, version 1 \n"
              "Run:\t\t clones 3–6 \n"
              "Project:\t\t General \n"
              "Scaled:\t\t × 2 \n"
              "Started:\t\t Fri 15 March 2024 23:40 \n"
              "Step 1:\t\t Spin down at 4 C, planned 30 min, took 30 min 1 s, "
              "23:40-Sat 16 March 00:10 \n"
              "Step 2:\t\t Add P1 and invert 6 times, checklist, ticked Sat 16 March 00:12 \n"
              "\t\t P1 buffer 500 µl \n"
              "\t\t Note: P1 lot 22-118 \n"
              "Step 3:\t\t Incubate RT, planned 10 min, took 10 min 1 s, "
              "Sat 16 March 00:12-Sat 16 March 00:22 \n"
              "Step 4:\t\t Wash, planned 1 min 30 s, took 1 min 31 s, "
              "Sat 16 March 00:22-Sat 16 March 00:24 \n\n");
    // One finished sheet for each of the three timed steps, and none for the checklist step.
    EXPECT_EQ(closedSheets.size(), 3);
}

TEST_F(ProtocolPageTest, ARunAcrossMidnightNamesTheDayOfEveryLaterTime)
{
    // 10:30 plus 13 h 20 min is 23:50. The first step then ends at 00:00:01, just inside the next
    // day.
    clock().advance(13 * 3600 + 20 * 60); // 23:50
    createLysis();
    page().selectRow(0);
    runSelected(QStringLiteral("night"));
    finishRunningStep(600);
    finishRunningStep(300);
    // Answers the question after Spin, which starts Wash at once. The answer after the stop button
    // confirms the stop.
    sheets->answer(1);
    click("protocolStopButton");
    sheets->answer(1);
    const QString text = journal();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "Step 1:\t\t Lyse, planned 10 min, took 10 min 1 s, 23:50-Sat 16 March 00:00 \n")))
        << text.toStdString();
    // No time passes in the third step, so the total is the first two with their extra seconds:
    // 601 + 301 = 902 s, or 15 min 2 s, which makes it 00:05:02.
    EXPECT_TRUE(text.contains(QStringLiteral("Stopped:\t\t at step 3 of 3 (\"Wash\"), after "
                                             "15 min 2 s, Sat 16 March 00:05")))
        << text.toStdString();
}

// The waiting state is part of the stored run. After a restart the question is asked again, and
// answering "Later" still leaves the page's button as a way to go on.
TEST_F(ProtocolPageTest, ARunWaitingForTheUserAtQuitAsksAgainAfterTheStart)
{
    createLysis();
    page().selectRow(0);
    runSelected(QStringLiteral("a"));
    finishRunningStep(600);
    finishRunningStep(300);
    ASSERT_EQ(sheets->pendingAlertCount(), 1);

    // The question was never answered; the new window asks once it is up.
    startProgram();
    // The double outlives the window, so the unanswered question of the old window is still
    // counted beside the new one.
    ASSERT_EQ(sheets->pendingAlertCount(), 2);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("\"Wash\"")));
    EXPECT_EQ(widget<QTableWidget>("protocolRunsView")->item(0, 2)->text(),
              QStringLiteral("waiting after step 2 of 3: Spin"));
    // "Later" leaves it waiting; the page's button starts the next step.
    sheets->answer(0); // the old window's question, gone with it
    sheets->answer(0);
    EXPECT_TRUE(runningExperiments().isEmpty());
    click("protocolContinueButton");
    EXPECT_EQ(runningExperiments(), QStringList{"Lysis – a: Wash | Step 3 of 3"});
    // Wash is running now, so there is nothing left to continue.
    EXPECT_FALSE(widget<QPushButton>("protocolContinueButton")->isEnabled());
}

// The experiment and the run are tied together: deleting the one ends the other, and the journal
// gets the same "Stopped" line as when the stop button is used.
TEST_F(ProtocolPageTest, DeletingTheStepExperimentStopsItsRunAndLogsIt)
{
    createLysis();
    page().selectRow(0);
    runSelected(QStringLiteral("b"));
    ASSERT_EQ(experiments().experimentCount(), 1);
    clock().advance(120);
    // deleteItem() works on the page that is showing. Without the change of tab it would be aimed
    // at the selected protocol and not at its running step.
    window->findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(0);
    widget<QTableView>("experimentTableView")->selectRow(0);
    window->corvantimbleController()->deleteItem();
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    sheets->answer(1);
    EXPECT_EQ(experiments().experimentCount(), 0);
    EXPECT_TRUE(library().runs().empty());
    // The run began at 10:30 and the clock was moved on by two minutes, hence "after 2 min,
    // 10:32".
    EXPECT_TRUE(journal().contains(
        QStringLiteral("Stopped:\t\t at step 1 of 3 (\"Lyse\"), after 2 min, 10:32")))
        << journal().toStdString();
}

TEST_F(ProtocolPageTest, HeaderClicksSortAndTheSelectionIsKeptAcrossRestarts)
{
    // Chosen so that each column gives another order. The totals are 2 h, 3 min and 10 min, the
    // numbers of steps 1, 3 and 2, and the capital C shows whether names are sorted without regard
    // to case.
    const char *lists[] = {"b-long\nA 2 h\n", "a-many\nA 1 min\nB 1 min\nC 1 min\n",
                           "C-short\nA 5 min\nB 5 min\n"};
    for (const char *list : lists)
        library().add(ProtocolText::parseFile(QByteArray(list)).protocol);
    auto *table = widget<QTableView>("protocolTableView");
    auto names = [table] {
        QStringList result;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            result << table->model()->index(r, 0).data().toString();
        return result;
    };
    // In case-insensitive order. A comparison by character code would put "C-short" first.
    EXPECT_EQ(names(), (QStringList{"a-many", "b-long", "C-short"}));
    page().selectRow(0);
    // Clicks the middle of the section in the header's viewport, as a user would, so the header's
    // own click handling is tested along with the sort.
    auto clickHeader = [table](int column) {
        QHeaderView *header = table->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    // Column 3 is the total length: 3 min, 10 min, 2 h. Column 2, clicked next, is the number of
    // steps: 1, 2, 3.
    clickHeader(3);
    EXPECT_EQ(names(), (QStringList{"a-many", "C-short", "b-long"}));
    clickHeader(2);
    EXPECT_EQ(names(), (QStringList{"b-long", "C-short", "a-many"}));
    // "a-many" was selected in row 0 and is now in row 2: the selection belongs to the protocol
    // and not to the row number.
    EXPECT_EQ(page().selectedRow(), 2);
    clickHeader(0);
    EXPECT_EQ(names(), (QStringList{"a-many", "b-long", "C-short"}));

    page().selectRow(2);
    startProgram();
    EXPECT_EQ(page().selectedRow(), 2);
    EXPECT_TRUE(widget<QPushButton>("protocolRunButton")->isEnabled());
    ItemTableModel::clearSelection(widget<QTableView>("protocolTableView"));
    for (const char *name : {"protocolRunButton", "protocolExportButton", "protocolDeleteButton"})
        EXPECT_FALSE(widget<QPushButton>(name)->isEnabled()) << name;
    EXPECT_FALSE(page().exportAction()->isEnabled());
    // The Item menu holds the item commands only, Delete off without a selection.
    auto visibleItemEntries = [this] {
        QStringList names;
        // Hidden entries and separators are left out, and disabled ones get the suffix " off", so
        // one list comparison checks presence, order and state.
        for (QAction *a : widget<QMenu>("menuItem")->actions())
            if (a->isVisible() && !a->isSeparator())
                names << a->objectName() + (a->isEnabled() ? QString() : QStringLiteral(" off"));
        return names;
    };
    EXPECT_EQ(visibleItemEntries(),
              (QStringList{"actionEditItem off", "actionDeleteItem off", "actionFinishItem off",
                           "actionNextItem", "actionPreviousItem", "actionQuickLabjournalEntry"}))
        << visibleItemEntries().join(' ').toStdString();
    page().selectRow(0);
    EXPECT_TRUE(widget<QAction>("actionDeleteItem")->isEnabled());
    // The same menu changes with the page: on the Experiments page it also offers an entry that
    // means nothing for protocols.
    window->findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(0);
    EXPECT_TRUE(visibleItemEntries().contains(QStringLiteral("actionAddFiveMinutes")))
        << visibleItemEntries().join(' ').toStdString();
    // Import, Export and Run Protocol stand in the menu bar too.
    QStringList menuBar;
    // Goes one level deep: the entries of each menu in the bar, but not those of submenus.
    for (QAction *menu : window->menuBar()->actions())
        if (menu->menu())
            for (QAction *a : menu->menu()->actions())
                menuBar << a->objectName();
    for (const char *name : {"actionImportProtocol", "actionExportProtocol", "actionRunProtocol"})
        EXPECT_TRUE(menuBar.contains(QLatin1String(name))) << name;
}

TEST_F(ProtocolPageTest, TheEditorRefusesWhatItCannotReadAndEditsInPlace)
{
    createLysis();
    page().selectRow(0);
    window->corvantimbleController()->editItem();
    ASSERT_TRUE(window->itemDrawer()->isOpen());
    EXPECT_EQ(widget<QLineEdit>("protocolName")->text(), QStringLiteral("Lysis"));
    ASSERT_EQ(steps()->rowCount(), 3);
    // The editor shows lengths in its own form, so the "90 s" that was typed comes back as "1 min
    // 30 s".
    EXPECT_EQ(steps()->item(2, 1)->text(), QStringLiteral("1 min 30 s"));

    // Move Wash up, duplicate it, remove the first step.
    steps()->setCurrentCell(2, 0);
    // The current row moves along with its step, so the next click duplicates Wash and not Spin.
    // The order goes from Lyse, Spin, Wash to Lyse, Wash, Spin, then Lyse, Wash, Wash, Spin, and
    // loses Lyse at the end.
    click("protocolMoveStepUp");
    click("protocolDuplicateStep");
    steps()->setCurrentCell(0, 0);
    click("protocolRemoveStep");
    QStringList order;
    for (int r = 0; r < steps()->rowCount(); ++r)
        order << steps()->item(r, 0)->text();
    EXPECT_EQ(order, (QStringList{"Wash", "Wash", "Spin"}));

    // Two ways to be refused: text that is no length at all, and a well-formed length that is too
    // long. The alert counts steps from 1, so row 1 is "Step 2".
    for (const char *bad : {"a while", "999999 h"}) {
        setCell(1, 1, QString::fromLatin1(bad));
        click("protocolSaveButton");
        ASSERT_EQ(sheets->pendingAlertCount(), 1) << bad;
        EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("Step 2")));
        sheets->answer(1);
        EXPECT_TRUE(window->itemDrawer()->isOpen());
        // The table already starts with Wash, but the library still has Lyse: the edits stay in
        // the editor until a save succeeds.
        EXPECT_EQ(library().at(0)->steps[0].name, QStringLiteral("Lyse")); // unchanged
    }

    // Two numbers with a colon are hours and minutes, so this is 7200 s and not two minutes.
    setCell(1, 1, QStringLiteral("2:00"));
    // The semicolon separates two amounts of the same step.
    setCell(1, 2, QStringLiteral("PBS 10 ml; Tween 5 µl"));
    setCell(2, 1, QString()); // a checklist step now
    click("protocolSaveButton");
    ASSERT_EQ(library().at(0)->steps.size(), 3u);
    EXPECT_EQ(library().at(0)->steps[0].name, QStringLiteral("Wash"));
    EXPECT_EQ(library().at(0)->steps[1].seconds, 2 * 3600);
    EXPECT_EQ(library().at(0)->steps[1].amounts.size(), 2u);
    EXPECT_TRUE(library().at(0)->steps[2].isChecklist());
    // The mark for waiting came along with Spin when the step was moved, and it survives the
    // step's change into a checklist step.
    EXPECT_TRUE(library().at(0)->steps[2].waitForMe);
    // Never run: edited in place.
    EXPECT_EQ(library().at(0)->version, 1);
    // Reads the protocol back from disk, so the new length and the amounts are known to have been
    // stored.
    startProgram();
    EXPECT_EQ(library().at(0)->steps[1].seconds, 2 * 3600);
    EXPECT_EQ(library().at(0)->steps[1].amounts[1].text(), QStringLiteral("Tween 5 µl"));

    // A protocol without steps is not saved.
    window->corvantimbleController()->newItem();
    QTest::keyClicks(widget<QLineEdit>("protocolName"), QStringLiteral("Empty"));
    click("protocolSaveButton");
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    // The refused protocol is not added: the library still holds just the first one.
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("at least one step")));
    sheets->answer(1);
    EXPECT_EQ(library().count(), 1);
}

// The versions a protocol goes through by the editor and by imports.
TEST_F(ProtocolPageTest, EditsAfterARunAndImportsOfOtherStepsMakeVersions)
{
    // The rows of the table below build on one another, so their order matters. The first edit
    // stays version 1, since nothing was run. After a run, 12 min makes version 2 and keeps 11 min
    // in the history. 13 min replaces 12 min within version 2. The import then makes version 3 and
    // keeps 13 min.
    createLysis();
    const struct
    {
        const char *what;
        const char *content; // a file to import, or null: edit a step's length to "lengths"
        const char *length;
        bool runFirst;
        int version;
        int history;
        const char *says; // the import's answer, or null
    } cases[] = {
        {"edit, never run", nullptr, "11 min", false, 1, 0, nullptr},
        {"edit after a run", nullptr, "12 min", true, 2, 1, nullptr},
        {"edit again before a run", nullptr, "13 min", false, 2, 1, nullptr},
        {"import, other steps", "Lysis\nLyse 20 min\nSpin 1 min\n", nullptr, false, 3, 2,
         "version 3"},
        {"import, same steps", "Lysis\nLyse 20 min\nSpin 1 min\n", nullptr, false, 3, 2,
         "nothing was changed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        page().selectRow(0);
        // A run that is started and stopped at once is enough for the protocol to count as run, so
        // the next edit must not overwrite the steps that run was made with.
        if (c.runFirst) {
            runSelected(QStringLiteral("v"));
            click("protocolStopButton");
            sheets->answer(1);
        }
        if (c.content) {
            const QString path = writeFile(QStringLiteral("import.txt"), c.content);
            // Takes the place of the file dialog, which would otherwise wait for a user. It refers
            // to the local `path`, which lives until after the click that uses it.
            page().chooseFileToOpen = [&](const QString &) { return path; };
            click("protocolImportButton");
            ASSERT_GE(sheets->pendingAlertCount(), 1);
            EXPECT_TRUE(sheets->pendingAlert()->message.contains(QLatin1String(c.says)))
                << sheets->pendingAlert()->message.toStdString();
            // Answers everything the import has asked or reported, so that no alert is left over
            // to be mistaken for one of the next case.
            while (sheets->pendingAlertCount() > 0)
                sheets->answer(1);
        } else {
            window->corvantimbleController()->editItem();
            setCell(0, 1, QString::fromLatin1(c.length));
            click("protocolSaveButton");
        }
        // Both imports carry the name "Lysis" and are matched to the protocol already there, so no
        // second one appears.
        ASSERT_EQ(library().count(), 1);
        EXPECT_EQ(library().at(0)->version, c.version);
        EXPECT_EQ(int(library().at(0)->history.size()), c.history);
    }
    EXPECT_EQ(library().at(0)->name, QStringLiteral("Lysis"));
    // The first version's steps are kept and can be brought back.
    EXPECT_EQ(library().at(0)->history[0].steps[0].seconds, 11 * 60);
    page().selectRow(0);
    window->corvantimbleController()->editItem();
    auto *versions = widget<QComboBox>("protocolVersions");
    // The current version and the two in the history. The pop-up lists them from newest to oldest,
    // the reverse of the history, which puts version 1 at index 2.
    ASSERT_EQ(versions->count(), 3);
    versions->setCurrentIndex(2); // the oldest
    // Restoring brings the old steps into the editor, and saving then makes them the protocol's
    // steps again.
    click("protocolRestoreVersion");
    EXPECT_EQ(steps()->item(0, 1)->text(), QStringLiteral("11 min"));
    click("protocolSaveButton");
    EXPECT_EQ(library().at(0)->steps[0].seconds, 11 * 60);
}

// One bad line rejects the whole paste. "30 min 1 h" counts as two lengths, so the good first line
// is not added either, while "1 h 30 min", with the larger unit first, is a single length.
TEST_F(ProtocolPageTest, PastedStepListsAddAllOrNothing)
{
    window->corvantimbleController()->newItem();
    QApplication::clipboard()->setText(QStringLiteral("Lyse 10 min\nSpin 30 min 1 h\n"));
    click("protocolPasteSteps");
    EXPECT_EQ(steps()->rowCount(), 0);
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("Line 2")));
    sheets->answer(1);

    QApplication::clipboard()->setText(QStringLiteral("Lyse 10 min\nSpin 1 h 30 min\n"));
    click("protocolPasteSteps");
    ASSERT_EQ(steps()->rowCount(), 2);
    EXPECT_EQ(steps()->item(1, 0)->text(), QStringLiteral("Spin"));
    EXPECT_EQ(steps()->item(1, 1)->text(), QStringLiteral("1 h 30 min"));
}

TEST_F(ProtocolPageTest, DeleteAsksNamingTheProtocolAndTheTrayMenuFollows)
{
    createLysis();
    QMenu *runMenu = page().runMenu();
    ASSERT_TRUE(runMenu);
    bool inDock = false;
    // The dock menu holds the page's own run menu and not a copy, so a change to the library shows
    // in both places.
    for (QAction *a : window->corvantimbleController()->applicationDockMenu()->actions())
        inDock = inDock || a->menu() == runMenu;
    EXPECT_TRUE(inDock);
    ASSERT_EQ(runMenu->actions().size(), 1);
    EXPECT_EQ(runMenu->actions()[0]->text(), QStringLiteral("Lysis"));

    // The tray's entry asks for the label too.
    runMenu->actions()[0]->trigger();
    // The suggested label is left as it is, which is enough to start the run.
    click("protocolRunStart");
    EXPECT_EQ(experiments().experimentCount(), 1);

    page().selectRow(0);
    window->corvantimbleController()->deleteItem();
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("\"Lysis\"")));
    // Answer 0 declines, and the protocol stays. The same question is then asked again and
    // confirmed with 1.
    sheets->answer(0);
    EXPECT_EQ(library().count(), 1);
    window->corvantimbleController()->deleteItem();
    sheets->answer(1);
    EXPECT_EQ(library().count(), 0);
    // The menu is not left empty: a single disabled entry stands in when there is no protocol to
    // run.
    EXPECT_FALSE(runMenu->actions()[0]->isEnabled()); // "No Protocols"
    // The run under way keeps its own copy and goes on.
    finishRunningStep(600);
    // Spin was started after its protocol had been deleted, so the run must have taken its steps
    // from its own copy.
    EXPECT_TRUE(experiments().experimentAt(0)->name().endsWith(QStringLiteral(": Spin")));
}

TEST_F(ProtocolPageTest, ExportThenImportOfAnotherNameGivesTheSameProtocol)
{
    createLysis();
    const QString exported = home() + QStringLiteral("/lysis.json");
    // Replaces the save dialog and checks the file name it is offered, which is the protocol's
    // name with ".json" added.
    page().chooseFileToSave = [&](const QString &, const QString &suggested) {
        EXPECT_EQ(suggested, QStringLiteral("Lysis.json"));
        return exported;
    };
    page().selectRow(0);
    click("protocolExportButton");
    ASSERT_TRUE(QFile::exists(exported));

    // Kept for a byte-by-byte comparison after the refused import, which must leave the store file
    // as it was and not just the number of protocols.
    const QByteArray storeBefore =
        testsupport::readFile(dataFile(QStringLiteral("Protocols.corvantimble")));
    const QString bad = writeFile(QStringLiteral("bad.txt"), "Bradford\nMix 5 min\nRead 1 h 2 h\n");
    page().chooseFileToOpen = [&](const QString &) { return bad; };
    click("protocolImportButton");
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("Line 3")));
    sheets->answer(1);
    EXPECT_EQ(library().count(), 1);
    EXPECT_EQ(testsupport::readFile(dataFile(QStringLiteral("Protocols.corvantimble"))),
              storeBefore);

    QByteArray json = testsupport::readFile(exported);
    // Under its old name the file would be matched to the existing protocol and change nothing.
    // The new name makes the import add a second one.
    json.replace("\"Lysis\"", "\"Lysis copy\"");
    const QString copyPath = writeFile(QStringLiteral("copy.json"), json);
    page().chooseFileToOpen = [&](const QString &) { return copyPath; };
    click("protocolImportButton");
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(
        QStringLiteral("2. Spin: 5 min, then wait for me")))
        << sheets->pendingAlert()->message.toStdString();
    sheets->answer(1);
    ASSERT_EQ(library().count(), 2);
    Protocol copy = *library().at(1);
    EXPECT_EQ(copy.name, QStringLiteral("Lysis copy"));
    // The steps compare equal as a whole, so the export must carry the names, lengths, further
    // text and waiting marks set in the editor.
    EXPECT_EQ(copy.steps, library().at(0)->steps);
}

TEST_F(ProtocolPageTest, CommandLineImportListsTheStepsAndRefusesWhatItCannotRead)
{
    // Four ways to write a length, ending with "2:30" for hours and minutes. The words before a
    // length stay in the step's name, as in "Lyse on ice".
    const QString file = writeFile(QStringLiteral("miniprep.txt"),
                                   "Miniprep\nLyse on ice 10 min\nSpin 1 h 30 min\nWash 90 s\n"
                                   "Incubate 2:30\n");
    // Called directly on the library, without button, file dialog or alert. The outcome comes back
    // as a message and an exit code, 0 for success and 2 for a refusal.
    const ProtocolCommands::Result imported = ProtocolCommands::importFile(library(), file);
    EXPECT_EQ(imported.exitCode(), 0) << imported.message.toStdString();
    EXPECT_EQ(imported.message.toStdString(), "Imported the protocol \"Miniprep\" with 4 steps.\n"
                                              "1. Lyse on ice: 10 min\n"
                                              "2. Spin: 1 h 30 min\n"
                                              "3. Wash: 1 min 30 s\n"
                                              "4. Incubate: 2 h 30 min");
    ASSERT_EQ(library().count(), 1);

    // Starts at once without the dialog for label and scale. The experiment's name still has a
    // label after the dash, since one is filled in by default.
    const ProtocolCommands::Result run = ProtocolCommands::runByName(library(), "Miniprep");
    EXPECT_TRUE(run.ok) << run.message.toStdString();
    ASSERT_EQ(experiments().experimentCount(), 1);
    EXPECT_TRUE(experiments().experimentAt(0)->name().startsWith(QStringLiteral("Miniprep – ")));

    QDir(home()).mkdir(QStringLiteral("folder"));
    const struct
    {
        QString path;
        const char *says;
    } refused[] = {
        {home() + QStringLiteral("/folder"), "is a folder"},
        {home() + QStringLiteral("/missing.txt"), "There is no file"},
        {writeFile(QStringLiteral("array.json"), "[{\"name\": \"x\"}]"), "JSON list"},
        {writeFile(QStringLiteral("two.txt"), "X\nSpin 30 min 1 h\n"), "\"30 min\" and \"1 h\""},
    };
    // Each refusal names its own reason, for a folder, a path without a file, JSON whose top level
    // is a list, and a step with two lengths. None of them adds a protocol.
    for (const auto &c : refused) {
        const ProtocolCommands::Result r = ProtocolCommands::importFile(library(), c.path);
        EXPECT_EQ(r.exitCode(), 2);
        EXPECT_TRUE(r.message.contains(QLatin1String(c.says))) << r.message.toStdString();
    }
    EXPECT_EQ(library().count(), 1);

    // The option to run stands before the import it depends on and still succeeds, so the import
    // is carried out first whatever the order of the arguments. Both ways of giving a value are
    // used, after an equals sign and as the next argument.
    const auto both = ProtocolCommands::fromArguments(
        library(), {QStringLiteral("--run-protocol=Bradford"), QStringLiteral("--import-protocol"),
                    writeFile(QStringLiteral("bradford.txt"), "Bradford\nMix 5 min\n")});
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->ok) << both->message.toStdString();
    EXPECT_TRUE(both->message.contains(QStringLiteral("with 1 step.")));
    EXPECT_EQ(experiments().experimentCount(), 2);
    // An option without a value, one with an empty value, and one given twice. Each yields a
    // result with exit code 2 and not an empty optional, so the mistake is reported instead of
    // being passed over.
    for (const QStringList &wrong :
         {QStringList{"--run-protocol"}, QStringList{"--import-protocol="},
          QStringList{"--run-protocol", "a", "--run-protocol", "b"}}) {
        const auto r = ProtocolCommands::fromArguments(library(), wrong);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->exitCode(), 2) << wrong.join(' ').toStdString();
    }
    EXPECT_EQ(ProtocolCommands::runByName(library(), QStringLiteral("Lowry")).exitCode(), 2);
}

} // namespace
