// SPDX-License-Identifier: GPL-3.0-or-later
// A waiting alarm sheet blocks its window only: the tray's menu and the other windows still
// take the user's clicks.
#include "TestSupport.h"
#include "common/Sheets.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using SheetModality = testsupport::AppTest;

// A click as the window system delivers it, which a modal window may block.
void click(QWidget *button)
{
    QWidget *top = button->window();
    const QPoint at = button->mapTo(top, button->rect().center());
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
}

TEST_F(SheetModality, APanelBlocksItsWindowOnly)
{
    QMainWindow window;
    auto *inWindow = new QPushButton(QStringLiteral("In the window"), &window);
    window.setCentralWidget(inWindow);
    window.show();
    QPushButton elsewhere(QStringLiteral("A menu of the tray")); // a window of its own
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    int windowClicks = 0, elsewhereClicks = 0;
    QObject::connect(inWindow, &QPushButton::clicked, [&] { ++windowClicks; });
    QObject::connect(&elsewhere, &QPushButton::clicked, [&] { ++elsewhereClicks; });

    auto *panel = new QDialog(&window);
    Qt::WindowModality during = Qt::NonModal;
    QTimer::singleShot(0, [&] {
        during = panel->windowModality();
        click(&elsewhere);
        click(inWindow);
        Sheets::systemSheets().stopModal();
    });
    EXPECT_EQ(Sheets::systemSheets().runModal(panel), Sheets::StoppedReturn);
    EXPECT_EQ(during, Qt::WindowModal);
    EXPECT_EQ(elsewhereClicks, 1);
    EXPECT_EQ(windowClicks, 0);
}

} // namespace
