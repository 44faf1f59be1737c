// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExperimentFixture.h"

#include <QDialog>
#include <QTest>

namespace {

// Escape (or the close box) on the finished sheet: Cancel for an early finish by the Finish
// command, OK for the sheet of an experiment that ran out.
class ExperimentEarlyFinish : public ExperimentsTest
{
protected:
    QWidget *panel() { return window->experimentFinishedPanel(); }
    // Plays the user: when a sheet opens, the hook counts it, notes whether Cancel is offered and
    // then answers with the given action. isVisibleTo asks about the button relative to the sheet,
    // so the sheet itself need not be on screen.
    void answerWith(std::function<void(QWidget *)> how)
    {
        sheets->onModal = [this, how](QWidget *p) {
            ++sheetsShown;
            cancelVisible << p->findChild<QPushButton *>("finishedCancelButton")->isVisibleTo(p);
            how(p);
        };
    }
    int sheetsShown = 0;
    QList<bool> cancelVisible;
};

TEST_F(ExperimentEarlyFinish, CancelOrEscapeKeepsAnEarlyFinishedExperimentRunning)
{
    startExperiment(QStringLiteral("Gel"), 0, 1, 0);
    const std::pair<const char *, std::function<void(QWidget *)>> ways[] = {
        {"Cancel",
         [](QWidget *p) {
             QTest::mouseClick(p->findChild<QPushButton *>("finishedCancelButton"), Qt::LeftButton);
         }},
        {"Escape", [](QWidget *p) { QTest::keyClick(p, Qt::Key_Escape); }},
        {"close box", [](QWidget *p) { static_cast<QDialog *>(p)->reject(); }},
    };
    // One experiment serves all three rounds, since each answer must leave it running for the
    // next. If one way finished it, the later rounds would fail too.
    for (const auto &[name, how] : ways) {
        answerWith(how);
        selectRow(0);
        shell().finishItem();
        EXPECT_EQ(controller().experimentCount(), 1) << name;
    }
    EXPECT_EQ(sheetsShown, 3);
    EXPECT_EQ(cancelVisible, (QList<bool>{true, true, true}));
    // The experiment must also still be in the store file, not just in the controller's memory.
    EXPECT_EQ(storedExperiments().size(), 1u);

    // OK finishes it.
    answerWith([](QWidget *p) {
        QTest::mouseClick(p->findChild<QPushButton *>("finishedCloseButton"), Qt::LeftButton);
    });
    selectRow(0);
    shell().finishItem();
    EXPECT_EQ(controller().experimentCount(), 0);
}

TEST_F(ExperimentEarlyFinish, EscapeOnTheSheetOfAnExperimentThatRanOutAnswersLikeOk)
{
    startExperiment(QStringLiteral("Gel"), 0, 0, 10);
    answerWith([](QWidget *p) { QTest::keyClick(p, Qt::Key_Escape); });
    // Eleven minutes pass for an experiment of ten, so the update finds it run out.
    clock().advance(11 * 60);
    controller().updateExperiments();
    // The update leaves the sheet to a timer, which is fired by hand here so that the test need
    // not wait.
    ASSERT_TRUE(controller().sheetTimer()->isActive());
    controller().sheetTimer()->fire();
    // Exactly one sheet was shown, without a Cancel button, so Escape can only mean OK.
    EXPECT_EQ(cancelVisible, QList<bool>{false});
    EXPECT_EQ(controller().experimentCount(), 0);
    EXPECT_TRUE(storedExperiments().empty());
}

} // namespace
