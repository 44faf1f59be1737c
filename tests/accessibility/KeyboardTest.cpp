// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/ShowSeconds.h"
#include "common/Drawer.h"
#include "journal/JournalFormatBar.h"
#include "projects/ProjectsWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// What a screen reader and the keyboard meet beyond the names of the controls: the windows'
// roles, the buttons of one editor told apart, where the focus goes, and Tab out of a table.
class KeyboardTest : public testsupport::AppTest
{
protected:
    void show(MainWindow &window)
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// The Help and Projects windows are windows with their titles to a screen reader, not
// anonymous panes.
TEST_F(KeyboardTest, HelpAndProjectsAreWindowsWithTitles)
{
    MainWindow window;
    HelpWindow help(&window);
    ASSERT_TRUE(window.projectsWindow());
    for (QWidget *w :
         {static_cast<QWidget *>(&help), static_cast<QWidget *>(window.projectsWindow())}) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(a) << w->objectName().toStdString();
        EXPECT_EQ(a->role(), QAccessible::Window) << w->objectName().toStdString();
        EXPECT_FALSE(w->windowTitle().isEmpty());
        EXPECT_EQ(a->text(QAccessible::Name), w->windowTitle());
    }
}

// In each editor of the drawer no two buttons read the same, and the journal's font size
// field and the toolbar's button for the commands that do not fit have names.
TEST_F(KeyboardTest, ButtonsOfOneEditorReadDifferently)
{
    MainWindow window;
    QStackedWidget *stack = window.itemDrawer()->stack();
    ASSERT_GT(stack->count(), 3);
    for (int i = 0; i < stack->count(); ++i) {
        QStringList names;
        for (QAbstractButton *button : stack->widget(i)->findChildren<QAbstractButton *>()) {
            if (button->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QString name =
                QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
            EXPECT_FALSE(names.contains(name))
                << stack->widget(i)->objectName().toStdString() << ": two buttons read \""
                << name.toStdString() << "\"";
            names << name;
        }
    }

    auto *bar = window.findChild<JournalFormatBar *>();
    ASSERT_TRUE(bar);
    auto *size = bar->findChild<QComboBox *>(QStringLiteral("journalFontSize"));
    ASSERT_TRUE(size);
    EXPECT_FALSE(size->accessibleName().isEmpty());
    EXPECT_FALSE(size->lineEdit()->accessibleName().isEmpty());
    auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_TRUE(more);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(more)->text(QAccessible::Name).isEmpty());
}

// Start in the editor closes the drawer; the focus goes to the table, on the new row, and Tab
// leaves the table for the next control, while the arrows move in it.
TEST_F(KeyboardTest, AfterStartTheFocusIsOnTheNewRowAndTabLeavesTheTable)
{
    MainWindow window;
    show(window);
    auto *table = window.findChild<QTableView *>(QStringLiteral("experimentTableView"));
    ASSERT_TRUE(table);
    Drawer *drawer = window.itemDrawer();
    for (const char *name : {"Lysis", "Spin"}) {
        window.findChild<QAction *>(QStringLiteral("actionNewExperiment"))->trigger();
        auto *field = drawer->findChild<QLineEdit *>(QStringLiteral("experimentName"));
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, QLatin1String(name));
        auto *minutes = drawer->findChild<QLineEdit *>(QStringLiteral("experimentMinuteDuration"));
        ASSERT_TRUE(minutes);
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("5"));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_FALSE(drawer->isOpen());
        EXPECT_EQ(QApplication::focusWidget(), table) << name;
        EXPECT_EQ(table->currentIndex().data().toString(), QLatin1String(name));
    }

    QTest::keyClick(table, Qt::Key_Up);
    EXPECT_EQ(table->currentIndex().data().toString(), QStringLiteral("Lysis"));
    EXPECT_EQ(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), table);
}

// Every menu of the bar opens with Alt and its own letter, View included (it joins the bar
// after the window is built).
TEST_F(KeyboardTest, EveryMenuHasItsOwnMnemonic)
{
    MainWindow window;
    ShowSeconds seconds(&window, home() + QStringLiteral("/seconds.conf"));
    QStringList letters;
    QStringList titles;
    for (QAction *menu : window.menuBar()->actions()) {
        const QString title = menu->text();
        titles << title;
        const qsizetype amp = title.indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << title.toStdString();
        const QString letter = title.mid(amp + 1, 1).toLower();
        EXPECT_FALSE(letters.contains(letter)) << title.toStdString();
        letters << letter;
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("&View"))) << titles.join(' ').toStdString();
}

// The clear buttons Qt puts into fields (the journal's find field, the web site host) are
// named.
TEST_F(KeyboardTest, ClearButtonsOfFieldsHaveNames)
{
    MainWindow window;
    int found = 0;
    for (QLineEdit *field : window.findChildren<QLineEdit *>()) {
        if (!field->isClearButtonEnabled())
            continue;
        for (QToolButton *button : field->findChildren<QToolButton *>()) {
            ++found;
            EXPECT_FALSE(
                QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty())
                << field->objectName().toStdString();
        }
    }
    EXPECT_GT(found, 0);
}
