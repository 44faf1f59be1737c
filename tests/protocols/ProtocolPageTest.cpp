// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "common/Drawer.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "experiments/Experiment.h"
#include "experiments/ExperimentController.h"
#include "protocols/ProtocolCommands.h"
#include "protocols/ProtocolController.h"
#include "protocols/ProtocolText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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
    // The sheet double is in place before the program starts, so sheets opened during the start
    // already reach it.
    void SetUp() override
    {
        AppTest::SetUp();
        sheets = std::make_unique<SheetsTestDouble>();
        // The finished sheet is closed as the user does, logging left as the step set it.
        sheets->onModal = [this](QWidget *panel) {
            // The title is read before the click, while the sheet is still open. The list belongs
            // to the fixture, so it keeps growing across startProgram().
            closedSheets << panel->findChild<QLabel *>(QStringLiteral("finishedExpName"))->text();
            QTest::mouseClick(
                panel->findChild<QPushButton *>(QStringLiteral("finishedCloseButton")),
                Qt::LeftButton);
        };
        startProgram();
    }
    void TearDown() override
    {
        // The window goes first so that the sheet double outlives it.
        window.reset();
        sheets.reset();
        AppTest::TearDown();
    }
    // Serves as first start and as restart. Data folder, clock and sheet double stay as they are,
    // so a second call shows what the program restores from disk.
    void startProgram()
    {
        // Without this reset the new window would be built while the old one still exists, and two
        // programs would work on the same files.
        window.reset();
        window = std::make_unique<MainWindow>();
        // With the ticker stopped, time passes only through clock().advance() and experiments
        // finish only when a test calls updateExperiments().
        experiments().ticker()->stop();
        experiments().activateApplication = [] {};
        experiments().soundAlarm = [] {};
        window->show();
        // Tab 3 is the Protocols page, tab 0 the Experiments page. New, edit and delete act on the
        // page that is in front.
        window->findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(3);
        // Work queued while the window was built and shown is handled here, before the test looks
        // at the result.
        QCoreApplication::processEvents();
    }
    ProtocolController &page() { return *window->protocolController(); }
    ExperimentController &experiments() { return *window->experimentController(); }
    // A function that returns a value can't use ASSERT, so a wrong name is reported and null is
    // returned. Callers that dereference the result rely on the name being right.
    template <class W = QWidget> W *widget(const char *name)
    {
        W *w = window->findChild<W *>(QLatin1StringView(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    void click(const char *name) { QTest::mouseClick(widget<QPushButton>(name), Qt::LeftButton); }
    QTableWidget *steps() { return widget<QTableWidget>("protocolSteps"); }
    void setCell(int row, int column, const QString &text)
    {
        // The cell's item must exist already, so the row has to be added through the editor's
        // button first.
        steps()->item(row, column)->setText(text);
    }
    // One text per experiment, "name | description", so a single comparison covers the number of
    // experiments, the step and its note.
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
        // The extra second puts the clock past the end of the step. It shows up in the journal: 10
        // min planned becomes "took 10 min 1 s".
        clock().advance(seconds + 1);
        experiments().updateExperiments();
        ASSERT_TRUE(experiments().sheetTimer()->isActive());
        // Fired by hand instead of waited for. The sheet opens and onModal closes it within this
        // call, so on return the next step is running or its question is pending. A failed ASSERT
        // above ends only this helper.
        experiments().sheetTimer()->fire();
    }
    QString journal() { return widget<QTextEdit>("labjournalTextView")->toPlainText(); }
    // A protocol typed into the editor: New, name, three steps, the middle one waiting.
    void createLysisThroughTheEditor()
    {
        // Opens the editor for a protocol because the Protocols tab is in front.
        window->corvantimbleController()->newItem();
        ASSERT_TRUE(window->itemDrawer()->isOpen());
        ASSERT_EQ(window->itemDrawer()->contentView(), widget("drawerProtocol"));
        QTest::keyClicks(widget<QLineEdit>("protocolName"), QStringLiteral("Lysis"));
        for (int i = 0; i < 3; ++i)
            click("protocolAddStep");
        ASSERT_EQ(steps()->rowCount(), 3);
        const char *names[] = {"Lyse", "Spin", "Wash"};
        // Lengths are typed as a user might write them; "90 s" later reads back as "1 min 30 s".
        const char *lengths[] = {"10 min", "5 min", "90 s"};
        for (int r = 0; r < 3; ++r) {
            setCell(r, 0, QString::fromLatin1(names[r]));
            setCell(r, 1, QString::fromLatin1(lengths[r]));
        }
        // Column 2 is the step's note, which becomes part of the experiment's description.
        setCell(0, 2, QStringLiteral("on ice"));
        // Column 3 is the wait mark. It sits on Spin, so the run stops after Spin and asks before
        // Wash starts.
        steps()->item(1, 3)->setCheckState(Qt::Checked);
        click("protocolSaveButton");
        ASSERT_FALSE(window->itemDrawer()->isOpen());
    }

    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
    QStringList closedSheets;
};

// Follows one run from the editor to the journal. Each step is an ordinary experiment whose closed
// sheet leads on to the next; the restart falls into step 2 and the wait after it, so the run has
// to come back from disk and still end in a single entry.
TEST_F(ProtocolPageTest, ARunWithAWaitAcrossARestartMakesTheStepsAndOneJournalEntry)
{
    createLysisThroughTheEditor();
    ASSERT_EQ(page().store().count(), 1);
    auto *table = widget<QTableView>("protocolTableView");
    EXPECT_EQ(table->model()->index(0, 2).data().toString(), QStringLiteral("3"));
    // 600 + 300 + 90 = 990 seconds, shown as 16 min 30 s.
    EXPECT_EQ(table->model()->index(0, 3).data().toString(), QStringLiteral("16 min 30 s"));

    page().selectRow(0);
    click("protocolRunButton");
    EXPECT_EQ(runningExperiments(), QStringList{"Lysis: Lyse | Step 1 of 3: on ice"});

    finishRunningStep(10 * 60);
    // Spin starts as soon as Lyse's sheet is closed, since Lyse has no wait mark. It also has no
    // note, so the description ends after the step count.
    EXPECT_EQ(runningExperiments(), QStringList{"Lysis: Spin | Step 2 of 3"});

    // The program quits and starts again while Spin runs.
    startProgram();
    EXPECT_EQ(runningExperiments(), QStringList{"Lysis: Spin | Step 2 of 3"});
    // The run itself is restored along with its experiment; without it Spin would finish and
    // nothing would follow.
    ASSERT_EQ(page().runner().runs().size(), 1u);
    EXPECT_EQ(widget<QTableWidget>("protocolRunsView")->item(0, 1)->text(),
              QStringLiteral("step 2 of 3: Spin"));

    // 20 seconds late plus the helper's own second: 321 seconds, hence "took 5 min 21 s" below.
    finishRunningStep(5 * 60 + 20);
    // Spin waits for the user: nothing runs until the question is answered.
    EXPECT_TRUE(runningExperiments().isEmpty());
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("\"Wash\"")));
    // The user's 40 seconds of thinking belong to no step. Spin ends at 10:45:22 and Wash starts
    // at 10:46:02, which is why the journal shows a gap between 10:45 and 10:46.
    clock().advance(40);
    // Button 1 agrees and starts Wash; button 0 is "Later".
    sheets->answer(1);
    EXPECT_EQ(runningExperiments(), QStringList{"Lysis: Wash | Step 3 of 3"});
    // The entry is written when the run ends, not step by step.
    EXPECT_FALSE(journal().contains(QStringLiteral("Protocol:")));

    finishRunningStep(90);
    EXPECT_TRUE(runningExperiments().isEmpty());
    // A finished run is dropped from the runner.
    EXPECT_TRUE(page().runner().runs().empty());
    EXPECT_EQ(closedSheets, (QStringList{"Lysis: Lyse", "Lysis: Spin", "Lysis: Wash"}));
    const QString text = journal();
    EXPECT_EQ(text.count(QStringLiteral("Protocol: Lysis")), 1) << text.toStdString();
    // 10:30 start (Berlin); the step experiments themselves wrote no entries.
    EXPECT_TRUE(text.contains(
        QStringLiteral("Step 1:\t\t Lyse, planned 10 min, took 10 min 1 s, 10:30-10:40 \n"
                       "Step 2:\t\t Spin, planned 5 min, took 5 min 21 s, 10:40-10:45 \n"
                       "Step 3:\t\t Wash, planned 1 min 30 s, took 1 min 31 s, 10:46-10:47 \n")))
        << text.toStdString();
    // "Started at:" would come from an experiment's own entry; the steps must not log in addition
    // to the run.
    EXPECT_FALSE(text.contains(QStringLiteral("Started at:")));
}

// Here the program quits between two steps, when no experiment is running. The waiting state has
// to survive by itself and bring the question back.
TEST_F(ProtocolPageTest, ARunWaitingForTheUserAtQuitAsksAgainAfterTheStart)
{
    createLysisThroughTheEditor();
    page().selectRow(0);
    click("protocolRunButton");
    finishRunningStep(600);
    finishRunningStep(300);
    ASSERT_EQ(sheets->pendingAlertCount(), 1);

    // The question was never answered; the new window asks once it is up.
    startProgram();
    // The sheet double outlives the window, so it still holds the old question besides the new
    // one.
    ASSERT_EQ(sheets->pendingAlertCount(), 2);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("\"Wash\"")));
    EXPECT_EQ(widget<QTableWidget>("protocolRunsView")->item(0, 1)->text(),
              QStringLiteral("waiting after step 2 of 3: Spin"));
    // "Later" leaves it waiting; the page's button starts the next step.
    sheets->answer(0); // the old window's question, gone with it
    // Questions are answered oldest first, so this second answer is the one that reaches the new
    // window.
    sheets->answer(0);
    EXPECT_TRUE(runningExperiments().isEmpty());
    // The Continue button works on the run selected in this table.
    widget<QTableWidget>("protocolRunsView")->selectRow(0);
    click("protocolContinueButton");
    EXPECT_EQ(runningExperiments(), QStringList{"Lysis: Wash | Step 3 of 3"});
}

TEST_F(ProtocolPageTest, DeletingTheStepExperimentStopsItsRunAndLogsIt)
{
    createLysisThroughTheEditor();
    page().selectRow(0);
    click("protocolRunButton");
    ASSERT_EQ(experiments().experimentCount(), 1);
    // Two minutes after the 10:30 start, which gives the "at 10:32" in the journal.
    clock().advance(120);
    // Deleting goes to the page in front, so the Experiments page has to be shown before
    // deleteItem().
    window->findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(0);
    widget<QTableView>("experimentTableView")->selectRow(0);
    window->corvantimbleController()->deleteItem();
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    sheets->answer(1);
    EXPECT_EQ(experiments().experimentCount(), 0);
    // The run ends with its step's experiment; no later step is started.
    EXPECT_TRUE(page().runner().runs().empty());
    EXPECT_TRUE(journal().contains(QStringLiteral("Stopped:\t\t at 10:32, during step 1 of 3")))
        << journal().toStdString();
}

TEST_F(ProtocolPageTest, HeaderClicksSortByThatColumnAndKeepTheSelection)
{
    // Each column yields a different order. Steps are 1, 3 and 2; total lengths are 7200, 180 and
    // 600 seconds. The capital C shows that names sort without regard to case, as it would
    // otherwise come first.
    const char *lists[] = {"b-long\nA 2 h\n", "a-many\nA 1 min\nB 1 min\nC 1 min\n",
                           "C-short\nA 5 min\nB 5 min\n"};
    for (const char *list : lists)
        page().addProtocol(ProtocolText::parseFile(QByteArray(list)).protocol);
    auto *table = widget<QTableView>("protocolTableView");
    auto names = [table] {
        QStringList result;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            result << table->model()->index(r, 0).data().toString();
        return result;
    };
    // Added as b, a, C but listed by name: the table is sorted before any header is clicked.
    EXPECT_EQ(names(), (QStringList{"a-many", "b-long", "C-short"}));
    page().selectRow(0);
    auto clickHeader = [table](int column) {
        QHeaderView *header = table->horizontalHeader();
        // The middle of the section, away from the edges where a press would start resizing the
        // column. The click goes to the viewport, as that is the widget which receives a header's
        // mouse events.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    clickHeader(3);
    // By total length: 180, 600, 7200 seconds.
    EXPECT_EQ(names(), (QStringList{"a-many", "C-short", "b-long"}));
    clickHeader(2);
    // By number of steps: 1, 2, 3.
    EXPECT_EQ(names(), (QStringList{"b-long", "C-short", "a-many"}));
    // a-many was selected in row 0 and is now in row 2; the selection follows the protocol, not
    // the row number.
    EXPECT_EQ(page().selectedRow(), 2);
    clickHeader(0);
    EXPECT_EQ(names(), (QStringList{"a-many", "b-long", "C-short"}));
}

TEST_F(ProtocolPageTest, TheEditorRefusesAStepWithoutALengthAndEditsInPlace)
{
    createLysisThroughTheEditor();
    page().selectRow(0);
    window->corvantimbleController()->editItem();
    ASSERT_TRUE(window->itemDrawer()->isOpen());
    EXPECT_EQ(widget<QLineEdit>("protocolName")->text(), QStringLiteral("Lysis"));
    ASSERT_EQ(steps()->rowCount(), 3);
    // Typed as "90 s"; the editor shows the stored seconds in its own wording.
    EXPECT_EQ(steps()->item(2, 1)->text(), QStringLiteral("1 min 30 s"));

    // Move Wash up, duplicate it, remove the first step.
    steps()->setCurrentCell(2, 0);
    click("protocolMoveStepUp");
    click("protocolDuplicateStep");
    steps()->setCurrentCell(0, 0);
    click("protocolRemoveStep");
    QStringList order;
    for (int r = 0; r < steps()->rowCount(); ++r)
        order << steps()->item(r, 0)->text();
    EXPECT_EQ(order, (QStringList{"Wash", "Wash", "Spin"}));

    // Row 1 is the second step, and the message counts from one: "Step 2".
    setCell(1, 1, QStringLiteral("a while"));
    click("protocolSaveButton");
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("Step 2")));
    sheets->answer(1);
    // After the refusal the drawer stays open with the typed cells, so the user can correct them
    // and save again.
    EXPECT_TRUE(window->itemDrawer()->isOpen());
    EXPECT_EQ(page().store().at(0)->steps.size(), 3u); // unchanged on disk and in memory

    // Two numbers with a colon are hours and minutes: 2:00 is 7200 seconds, not two minutes.
    setCell(1, 1, QStringLiteral("2:00"));
    click("protocolSaveButton");
    ASSERT_EQ(page().store().at(0)->steps.size(), 3u);
    EXPECT_EQ(page().store().at(0)->steps[0].name, QStringLiteral("Wash"));
    EXPECT_EQ(page().store().at(0)->steps[1].seconds, 2 * 3600);
    // Spin's wait mark moved with it from row 1 to row 2.
    EXPECT_TRUE(page().store().at(0)->steps[2].waitForMe);
    // Read back after a restart to show that the edit reached the store file.
    startProgram();
    EXPECT_EQ(page().store().at(0)->steps[1].seconds, 2 * 3600);
}

TEST_F(ProtocolPageTest, PastedStepListsAddAllOrNothing)
{
    window->corvantimbleController()->newItem();
    // The first line is valid and the second is not, so a paste that added lines as it read them
    // would leave one row behind.
    QApplication::clipboard()->setText(QStringLiteral("Lyse 10 min\nno length here\n"));
    click("protocolPasteSteps");
    EXPECT_EQ(steps()->rowCount(), 0);
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("Line 2")));
    sheets->answer(1);

    QApplication::clipboard()->setText(QStringLiteral("Lyse 10 min\nSpin 1 h 30 min\n"));
    click("protocolPasteSteps");
    ASSERT_EQ(steps()->rowCount(), 2);
    EXPECT_EQ(steps()->item(1, 0)->text(), QStringLiteral("Spin"));
    // The whole trailing length is split off, not just its last part; what stands before it is the
    // name.
    EXPECT_EQ(steps()->item(1, 1)->text(), QStringLiteral("1 h 30 min"));
}

TEST_F(ProtocolPageTest, DeleteAsksNamingTheProtocolAndTheTrayMenuFollows)
{
    createLysisThroughTheEditor();
    // The page's menu is also a submenu of the tray menu, so the pointer taken once shows later
    // changes too.
    QMenu *runMenu = page().runMenu();
    ASSERT_TRUE(runMenu);
    bool inDock = false;
    for (QAction *a : window->corvantimbleController()->applicationDockMenu()->actions())
        inDock = inDock || a->menu() == runMenu;
    EXPECT_TRUE(inDock);
    ASSERT_EQ(runMenu->actions().size(), 1);
    EXPECT_EQ(runMenu->actions()[0]->text(), QStringLiteral("Lysis"));

    runMenu->actions()[0]->trigger();
    // Starting from the menu needs no selected row.
    EXPECT_EQ(experiments().experimentCount(), 1);

    page().selectRow(0);
    window->corvantimbleController()->deleteItem();
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("\"Lysis\"")));
    // Button 0 cancels. The row stays selected, so the second deleteItem() asks about the same
    // protocol.
    sheets->answer(0);
    EXPECT_EQ(page().store().count(), 1);
    window->corvantimbleController()->deleteItem();
    sheets->answer(1);
    EXPECT_EQ(page().store().count(), 0);
    // The empty menu keeps one disabled entry as a placeholder.
    EXPECT_FALSE(runMenu->actions()[0]->isEnabled()); // "No Protocols"
    // The run under way keeps its own copy and goes on.
    finishRunningStep(600);
    EXPECT_EQ(experiments().experimentAt(0)->name(), QStringLiteral("Lysis: Spin"));
}

TEST_F(ProtocolPageTest, ExportThenImportGivesTheSameProtocolAndABadFileChangesNothing)
{
    createLysisThroughTheEditor();
    const QString exported = home() + QStringLiteral("/lysis.json");
    // Stands in for the file dialog. The suggested name is made from the protocol's name. The path
    // is captured by reference, so the hook may only run while this test's locals exist.
    page().chooseFileToSave = [&](const QString &, const QString &suggested) {
        EXPECT_EQ(suggested, QStringLiteral("Lysis.json"));
        return exported;
    };
    page().selectRow(0);
    click("protocolExportButton");
    ASSERT_TRUE(QFile::exists(exported));

    // The raw bytes are kept so that the comparison below notices a rewrite with altered content,
    // not only a changed count.
    const QByteArray storeBefore =
        testsupport::readFile(dataFile(QStringLiteral("Protocols.corvantimble")));
    const QString bad = home() + QStringLiteral("/bad.txt");
    {
        // The inner block closes the file, so its text is on disk before the import reads it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Bradford\nMix 5 min\nRead the plate\n");
    }
    page().chooseFileToOpen = [&](const QString &) { return bad; };
    click("protocolImportButton");
    ASSERT_EQ(sheets->pendingAlertCount(), 1);
    EXPECT_TRUE(sheets->pendingAlert()->message.contains(QStringLiteral("Line 3")));
    sheets->answer(1);
    EXPECT_EQ(page().store().count(), 1);
    EXPECT_EQ(testsupport::readFile(dataFile(QStringLiteral("Protocols.corvantimble"))),
              storeBefore);

    page().chooseFileToOpen = [&](const QString &) { return exported; };
    click("protocolImportButton");
    ASSERT_EQ(page().store().count(), 2);
    // The copy takes a free name; everything else is the same.
    Protocol copy = *page().store().at(1);
    EXPECT_EQ(copy.name, QStringLiteral("Lysis (2)"));
    // With the name set back, one comparison covers the remaining fields.
    copy.name = QStringLiteral("Lysis");
    EXPECT_EQ(copy, *page().store().at(0));
}

TEST_F(ProtocolPageTest, CommandLineImportThenRunShowsTheFirstStepOnTheExperimentsPage)
{
    const QString file = home() + QStringLiteral("/miniprep.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is taken from the end of a line, so "Lyse on ice" stays whole as a name and
        // gives no note.
        f.write("Miniprep\nLyse on ice 10 min\nSpin 1 h 30 min\nWash 90 s\nIncubate 2:30\n");
    }
    const ProtocolCommands::Result imported = ProtocolCommands::importFile(page(), file);
    EXPECT_TRUE(imported.ok) << imported.message.toStdString();
    EXPECT_EQ(imported.exitCode(), 0);
    EXPECT_EQ(imported.message, QStringLiteral("Imported the protocol \"Miniprep\" with 4 steps."));
    ASSERT_EQ(page().store().count(), 1);
    // The last term is "2:30", two and a half hours or 9000 seconds.
    EXPECT_EQ(page().store().at(0)->totalSeconds(), 600 + 5400 + 90 + 9000);

    const ProtocolCommands::Result run =
        ProtocolCommands::runByName(page(), QStringLiteral("Miniprep"));
    EXPECT_TRUE(run.ok) << run.message.toStdString();
    EXPECT_EQ(runningExperiments(), QStringList{"Miniprep: Lyse on ice | Step 1 of 4"});
    auto *experimentTable = widget<QTableView>("experimentTableView");
    EXPECT_EQ(experimentTable->model()->rowCount(), 1);

    const struct
    {
        const char *content; // null: no file at all
        const char *name;
    } refused[] = {{"Bradford\nMix 5 min\nRead the plate\n", nullptr},
                   {"{\"format\": \"something else\"}", nullptr},
                   {nullptr, nullptr}};
    for (const auto &c : refused) {
        const QString path = home() + QStringLiteral("/refused.txt");
        // Removes what the previous round wrote; otherwise the last case would find a file.
        QFile::remove(path);
        if (c.content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const ProtocolCommands::Result r = ProtocolCommands::importFile(page(), path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.exitCode(), 2);
        EXPECT_FALSE(r.message.isEmpty());
    }
    // None of the refused files left a protocol behind.
    EXPECT_EQ(page().store().count(), 1);

    // The options as the instance receives them: an import, then a run of what it imported.
    const QString second = home() + QStringLiteral("/bradford.txt");
    {
        QFile f(second);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Bradford\nMix 5 min\n");
    }
    // Without a protocol option there is no result at all, which differs from a result that
    // failed.
    EXPECT_FALSE(ProtocolCommands::fromArguments(page(), {QStringLiteral("--verbose")}));
    // The run option stands first on purpose: Bradford exists only after the import, so the import
    // has to be carried out first whatever the order.
    const auto both =
        ProtocolCommands::fromArguments(page(), {QStringLiteral("--run-protocol=Bradford"),
                                                 QStringLiteral("--import-protocol"), second});
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->ok) << both->message.toStdString();
    EXPECT_TRUE(both->message.contains(QStringLiteral("with 1 step.")))
        << both->message.toStdString();
    // Miniprep's first step is still running beside Bradford's; runs don't replace each other.
    EXPECT_EQ(experiments().experimentCount(), 2);
    for (const QStringList &wrong :
         {QStringList{"--run-protocol"}, QStringList{"--import-protocol="},
          QStringList{"--run-protocol", "a", "--run-protocol", "b"}}) {
        // An option without its value, one with an empty value and one given twice each give a
        // result with exit code 2, not the empty answer for unrelated arguments.
        const auto r = ProtocolCommands::fromArguments(page(), wrong);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->exitCode(), 2) << wrong.join(' ').toStdString();
    }
    EXPECT_EQ(page().store().count(), 2);

    const ProtocolCommands::Result missing =
        ProtocolCommands::runByName(page(), QStringLiteral("Lowry"));
    // An unknown name is reported with that name and starts nothing, so the count stays at 2.
    EXPECT_EQ(missing.exitCode(), 2);
    EXPECT_TRUE(missing.message.contains(QStringLiteral("\"Lowry\"")));
    EXPECT_EQ(experiments().experimentCount(), 2);
}

} // namespace
