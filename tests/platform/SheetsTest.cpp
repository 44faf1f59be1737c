// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Sheets.h"

#include "SheetsTestDouble.h"
#include "common/LoopTimer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Checks alerts and modal panels twice: with the system implementation, which shows real message
// boxes and blocks in an event loop, and with the test double, which records alerts and returns
// from modal runs at once. Alerts answer through a callback with the code of the chosen button,
// while modal runs answer through their return value. The tests of the system implementation find
// the box among the parent window's children and press its buttons; those of the double answer by
// code.
QMessageBox *openBox(QWidget &parent)
{
    // Children are listed in the order they were added, so the last box is the newest, even if an
    // answered one is still waiting to be deleted.
    const QList<QMessageBox *> boxes = parent.findChildren<QMessageBox *>();
    return boxes.isEmpty() ? nullptr : boxes.last();
}

// Compares the raw text, so a title with an ampersand must be given in its doubled form, "R&&D".
// Returns null when no button matches.
QPushButton *buttonTitled(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    }
    return nullptr;
}

struct AlertCase
{
    // The text as the button holds it, with any ampersand doubled.
    const char *button;
    int returnCode;
};

class RealAlert : public ::testing::TestWithParam<AlertCase>
{
};

TEST_P(RealAlert, ShowsPlainTextAndAnswersWithTheButtonsCode)
{
    QWidget window;
    window.show();
    // 99 is none of the codes 1, 0 and -1, so it shows that no answer has come yet.
    int answer = 99;
    Sheets::systemSheets().beginAlert(&window, QStringLiteral("Warning!"), QStringLiteral("Delete"),
                                      QStringLiteral("Don't Delete"), QStringLiteral("R&D"),
                                      QStringLiteral("<b>Cells</b> & media"),
                                      [&](int code) { answer = code; });
    // A guarded pointer, which turns null when the box is destroyed; the last check depends on it.
    QPointer<QMessageBox> box = openBox(window);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_TRUE(box->text().contains(QStringLiteral("Warning!")));
    // The tags and the ampersand must arrive unchanged, which holds only while the box treats its
    // text as plain.
    EXPECT_TRUE(box->text().contains(QStringLiteral("<b>Cells</b> & media")));
    EXPECT_TRUE(box->informativeText().isEmpty());
    EXPECT_EQ(box->buttons().size(), 3);
    // '&' in a button title is shown, not taken as a mnemonic.
    ASSERT_TRUE(buttonTitled(box, QStringLiteral("R&&D")));
    EXPECT_EQ(box->defaultButton(), buttonTitled(box, QStringLiteral("Delete")));
    EXPECT_EQ(answer, 99); // nothing until a button is pressed

    QPushButton *button = buttonTitled(box, QString::fromLatin1(GetParam().button));
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(answer, GetParam().returnCode);
    // No event loop runs here, so the deferred deletion has to be carried out by hand before the
    // box can be seen to be gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box); // the box goes away once answered
}

// The default button answers 1, the alternate 0 and the other -1.
INSTANTIATE_TEST_SUITE_P(Buttons, RealAlert,
                         ::testing::Values(AlertCase{"Delete", 1}, AlertCase{"Don't Delete", 0},
                                           AlertCase{"R&&D", -1}));

// An empty default title still gives a button, "OK", while an empty other title gives none, hence
// two buttons. Escape then answers 0, the alternate's code.
TEST(RealSheets, EscapeGivesTheAlternateButtonAndAnEmptyDefaultShowsOk)
{
    QWidget window;
    window.show();
    int answer = 99;
    Sheets::systemSheets().beginAlert(&window, QStringLiteral("Question"), QString(),
                                      QStringLiteral("Cancel"), QString(), QString(),
                                      [&](int code) { answer = code; });
    QMessageBox *box = openBox(window);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->buttons().size(), 2);
    ASSERT_TRUE(buttonTitled(box, QStringLiteral("OK")));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(answer, 0);

    // Back to the unanswered value, or the 0 from the first alert would linger.
    answer = 99;
    Sheets::systemSheets().beginAlert(&window, QStringLiteral("Question"), QStringLiteral("Go"),
                                      QString(), QStringLiteral("Other"), QString(),
                                      [&](int code) { answer = code; });
    // This alert has no alternate button, so rejecting the box answers with the other button's
    // code, -1.
    openBox(window)->reject(); // closed by the window frame
    EXPECT_EQ(answer, -1);
}

TEST(RealSheets, RunModalBlocksUntilStoppedTicksGoOnAndASecondPanelIsRefused)
{
    QWidget panel;
    QPushButton *stop = new QPushButton(QStringLiteral("OK"), &panel);
    QObject::connect(stop, &QPushButton::clicked, [] { Sheets::instance().stopModal(); });

    int ticks = 0;
    LoopTimer ticker;
    ticker.start(1000, [&] { ++ticks; });
    bool sawModal = false;
    int secondResult = 0;
    QWidget second;
    // Queued before runModal is entered, so it runs inside the modal loop. It has to click the
    // stop button at its end, or runModal would never return.
    QTimer::singleShot(0, [&] {
        sawModal = Sheets::isModalRunning() && panel.isVisible();
        ticker.fire();
        // A second panel during a modal run is turned away at once with RefusedReturn and is never
        // shown, and the first run goes on.
        secondResult = Sheets::instance().runModal(&second);
        stop->click();
    });
    EXPECT_EQ(Sheets::instance().runModal(&panel), Sheets::StoppedReturn);
    EXPECT_TRUE(sawModal);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(secondResult, Sheets::RefusedReturn);
    EXPECT_FALSE(second.isVisible());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(Sheets::isModalRunning());
    // The ticker outlives the modal run: one tick inside and one after make 2.
    ticker.fire();
    EXPECT_EQ(ticks, 2);
}

TEST(RealSheets, ClosingThePanelEndsTheModalRun)
{
    QWidget panel;
    // Queued as well, since the panel must be closed from within the loop that runModal starts.
    QTimer::singleShot(0, [&] { panel.close(); });
    // Told apart from a stop by the panel's button: a page may take it as Cancel.
    EXPECT_EQ(Sheets::instance().runModal(&panel), Sheets::ClosedReturn);
    EXPECT_FALSE(Sheets::isModalRunning());
}

TEST(SheetsDouble, RecordsAlertsAndAnswersThemOldestFirst)
{
    QWidget window;
    std::vector<int> answers;
    {
        // The double takes the place of Sheets::instance() while it lives. The inner block ends
        // that life, so the last check can see the system implementation back in place.
        SheetsTestDouble sheets;
        EXPECT_EQ(&Sheets::instance(), &sheets);
        Sheets::instance().beginAlert(
            &window, QStringLiteral("First"), QStringLiteral("Yes"), QStringLiteral("No"),
            QString(), QStringLiteral("m1"), [&](int code) {
                answers.push_back(code);
                // An answer may ask the next question.
                Sheets::instance().beginAlert(&window, QStringLiteral("Then"), QString(), QString(),
                                              QString(), QString(),
                                              [&](int c) { answers.push_back(10 + c); });
            });
        ASSERT_EQ(sheets.pendingAlertCount(), 1);
        EXPECT_EQ(sheets.pendingAlert()->title, QStringLiteral("First"));
        EXPECT_EQ(sheets.pendingAlert()->alternateButton, QStringLiteral("No"));
        EXPECT_EQ(sheets.pendingAlert()->parent, &window);
        EXPECT_TRUE(window.findChildren<QMessageBox *>().isEmpty());

        // The alternate code 0 is stored, and the callback then opens "Then". Its default code 1
        // is stored as 10 + 1 = 11. The third answer finds nothing pending and returns false.
        EXPECT_TRUE(sheets.answer(Sheets::AlternateReturn));
        // Answered alerts stay in this record, so it holds two although only one is pending.
        ASSERT_EQ(sheets.alerts().size(), 2u);
        EXPECT_EQ(sheets.pendingAlert()->title, QStringLiteral("Then"));
        EXPECT_TRUE(sheets.answer(Sheets::DefaultReturn));
        EXPECT_FALSE(sheets.answer(Sheets::DefaultReturn));
        EXPECT_EQ(answers, (std::vector<int>{0, 11}));
    }
    EXPECT_EQ(&Sheets::instance(), &Sheets::systemSheets());
}

TEST(SheetsDouble, RunsModalPanelsWithoutBlocking)
{
    SheetsTestDouble sheets;
    QWidget panel;
    // With no onModal handler set, the double reports a stopped run straight away.
    EXPECT_EQ(Sheets::instance().runModal(&panel), Sheets::StoppedReturn);
    sheets.onModal = [&](QWidget *p) {
        EXPECT_EQ(p, &panel);
        EXPECT_TRUE(Sheets::isModalRunning());
        QWidget other;
        EXPECT_EQ(Sheets::instance().runModal(&other), Sheets::RefusedReturn);
        Sheets::instance().stopModal();
    };
    EXPECT_EQ(Sheets::instance().runModal(&panel), Sheets::StoppedReturn);
    // The two runs of the panel are recorded and the refused one is not. Likewise only the stop
    // made during a run is counted, so the first run adds none.
    EXPECT_EQ(sheets.modalPanels().size(), 2);
    EXPECT_EQ(sheets.stopCount(), 1);
    Sheets::instance().stopModal(); // nothing runs: no effect
    EXPECT_EQ(sheets.stopCount(), 1);
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
