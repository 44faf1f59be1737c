// SPDX-License-Identifier: GPL-3.0-or-later
// At 200 % the screen has half the room: the windows and pop-ups still open within it.
#include "common/ScreenFit.h"

#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"
#include "projects/ProjectsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

using ScreenFitTest = testsupport::AppTest;

// Opens real windows on the primary screen and checks that their frames stay inside its free area.
// The tests show or move a window, let settle() run the events that follow, and only then compare
// the geometry with screenArea(). The awkward cases are set up on purpose: a window asked for near
// the corner, a button at the foot of the screen, a dialog that needs more height.
void settle()
{
    // Handling one event can post others, such as a layout after a show, so a single pass may stop
    // too early.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QRect screenArea()
{
    // The available geometry leaves out panels and docks where the platform reports them.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST_F(ScreenFitTest, TheFirstWindowAndTheProjectsWindowOpenWithinTheScreen)
{
    MainWindow window;
    window.show();
    settle();
    EXPECT_TRUE(screenArea().contains(window.frameGeometry()))
        << "window " << window.frameGeometry().width() << "x" << window.frameGeometry().height()
        << ", screen " << screenArea().width() << "x" << screenArea().height();
    ProjectsWindow *projects = window.projectsWindow();
    ASSERT_TRUE(projects);
    // Asked for where it would not fit.
    projects->move(screenArea().right() - 50, screenArea().bottom() - 50);
    projects->showAndRaise();
    settle();
    EXPECT_TRUE(screenArea().contains(projects->frameGeometry()));
}

TEST_F(ScreenFitTest, TheCalendarPopUpOpensAboveItsButtonAtTheFootOfTheScreen)
{
    SheetsTestDouble sheets;
    MainWindow window;
    window.show();
    window.corvantimbleController()->newItemFromMenu(QStringLiteral("New Reminder"));
    settle();
    auto *button = window.findChild<QToolButton *>(QStringLiteral("reminderCalendarButton"));
    ASSERT_TRUE(button && button->isVisible());
    // The window pushed down until the button is near the foot of the screen.
    const int below = screenArea().bottom() - button->mapToGlobal(QPoint(0, button->height())).y();
    // If 400 px are free below the button, the window moves down 390 and leaves 10, too little for
    // a pop-up underneath.
    window.move(window.x(), window.y() + below - 10);
    settle();
    button->click();
    settle();
    auto *popUp = window.findChild<QWidget *>(QStringLiteral("reminderCalendarPopUp"));
    ASSERT_TRUE(popUp && popUp->isVisible());
    EXPECT_TRUE(screenArea().contains(popUp->frameGeometry()))
        << popUp->frameGeometry().y() << "+" << popUp->frameGeometry().height();
    // Both sides are screen coordinates, since a pop-up is a top-level window.
    EXPECT_LE(popUp->geometry().bottom(), button->mapToGlobal(QPoint(0, 0)).y());
    popUp->hide();
}

TEST_F(ScreenFitTest, PreferencesGrowToShowTheirHint)
{
    MainWindow window;
    PreferencesDialog preferences(&window);
    preferences.show();
    settle();
    // Taken before the hint shows, as the height to compare with.
    const int before = preferences.height();
    preferences.findChild<QCheckBox *>(QStringLiteral("useUpdateHost"))->setChecked(true);
    auto *host = preferences.findChild<QLineEdit *>(QStringLiteral("updateHost"));
    host->setText(QStringLiteral("not a host name, with spaces and a very long tail"));
    settle();
    auto *hint = preferences.findChild<QLabel *>(QStringLiteral("updateHostProblem"));
    ASSERT_TRUE(hint && hint->isVisible());
    // A wrapped label needs this much height at its present width; with less, its last lines would
    // be cut off.
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << hint->text().toStdString();
    EXPECT_GT(preferences.height(), before);
    EXPECT_TRUE(screenArea().contains(preferences.frameGeometry()));
}

} // namespace
