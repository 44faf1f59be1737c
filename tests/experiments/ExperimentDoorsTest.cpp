// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExperimentFixture.h"

#include <QTextEdit>

namespace {

using ExperimentDoors = ExperimentsTest;

// An experiment ended by another door (a command, a notification, another computer) while
// its finished sheet is up: the sheet closes without a second answer, and the next one
// follows.
TEST_F(ExperimentDoors, ASheetWhoseExperimentEndedElsewhereCloses)
{
    startExperiment(QStringLiteral("Gel"), 0, 0, 1);
    clock().advance(1);
    startExperiment(QStringLiteral("Spin"), 0, 0, 1);
    clock().advance(61);
    controller().updateExperiments();
    int sheetsShown = 0;
    sheets->onModal = [&](QWidget *) {
        if (++sheetsShown == 1)
            controller().list()->finish(controller().list()->keyAt(0));
    };
    controller().sheetTimer()->fire();
    EXPECT_EQ(sheets->stopCount(), 1);
    EXPECT_EQ(controller().experimentCount(), 1);
    EXPECT_EQ(controller().experimentAt(0)->name(), QStringLiteral("Spin"));
    const QString journal = widget<QTextEdit>("labjournalTextView")->toPlainText();
    EXPECT_EQ(journal.count(QStringLiteral("Gel")), 1);
    // Spin's sheet is next.
    ASSERT_TRUE(controller().sheetTimer()->isActive());
    controller().sheetTimer()->fire();
    EXPECT_EQ(sheetsShown, 2);
    EXPECT_EQ(controller().experimentCount(), 0);
}

// The file changed by another program: the table shows it, the selection stays on its
// record, and an open editor's Update goes to the record it edits.
TEST_F(ExperimentDoors, TheSelectionAndTheEditorFollowTheirRecordThroughAReload)
{
    startExperiment(QStringLiteral("Later"), 0, 2, 0);
    startExperiment(QStringLiteral("Sooner"), 0, 1, 0);
    selectRow(1); // Later
    controller().prepareEdit();
    ASSERT_TRUE(controller().isEditing());
    // Elsewhere: Sooner is gone, a new one stops first.
    Experiment later = *controller().experimentAt(1);
    Experiment first;
    first.setName(QStringLiteral("Elsewhere"));
    first.setStartdate(Clock::nowDate().addingTimeInterval(-30));
    first.setTime(600);
    writeStore({{later.startdate(), &later}, {first.startdate(), &first}});
    StoreFile::checkWatchedStores();
    EXPECT_EQ(cell(0, 0), QStringLiteral("Elsewhere"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("Later"));
    EXPECT_EQ(selectedRow(), 1);
    paste("experimentDescription", QStringLiteral("typed meanwhile"));
    click("experimentStartButton");
    EXPECT_EQ(controller().experimentAt(1)->name(), QStringLiteral("Later"));
    EXPECT_EQ(controller().experimentAt(1)->description(), QStringLiteral("typed meanwhile"));
    EXPECT_EQ(storedExperiments().size(), 2u);
}

} // namespace
