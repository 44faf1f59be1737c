// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "common/Drawer.h"
#include "experiments/ExperimentController.h"
#include "todos/ToDoController.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Return in an editor's field presses its default button, as in a dialog; never another
// editor's.
class ReturnKeyTest : public testsupport::AppTest
{
protected:
    // The base class prepares the environment first, as the window is built on it. The window is
    // shown so that its fields can take focus and key presses.
    void SetUp() override
    {
        AppTest::SetUp();
        window = std::make_unique<MainWindow>();
        window->show();
    }
    // The reverse of SetUp: the window must be gone before the base class takes down its
    // environment.
    void TearDown() override
    {
        window.reset();
        AppTest::TearDown();
    }
    // A missing field is reported by name, but null is still returned, and callers dereference it
    // at once.
    QLineEdit *field(const char *name)
    {
        auto *f = window->findChild<QLineEdit *>(QLatin1StringView(name));
        EXPECT_TRUE(f) << name;
        return f;
    }
    // Selecting the old content first makes the typed text replace it instead of adding to it.
    void typeInto(const char *name, const QString &text)
    {
        QLineEdit *f = field(name);
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, text);
    }

    int toDoRows()
    {
        return window->findChild<QTableView *>(QStringLiteral("toDoTableView"))
            ->model()
            ->rowCount();
    }

    // Declared before the window and created with the fixture, so it is in place before SetUp
    // builds the window and outlasts it.
    SheetsTestDouble sheets;
    std::unique_ptr<MainWindow> window;
};

// Return is tried in one editor and the keypad's Enter in the other. After each, both counts are
// checked, since pressing the wrong editor's button would change the other one.
TEST_F(ReturnKeyTest, ReturnStartsAnExperimentAndAddsAToDo)
{
    window->corvantimbleController()->newItemFromMenu(QStringLiteral("New Experiment"));
    typeInto("experimentName", QStringLiteral("PCR"));
    typeInto("experimentMinuteDuration", QStringLiteral("10"));
    QTest::keyClick(field("experimentName"), Qt::Key_Return);
    EXPECT_EQ(window->experimentController()->experimentCount(), 1);
    EXPECT_EQ(toDoRows(), 0);

    window->corvantimbleController()->newItemFromMenu(QStringLiteral("New To Do Item"));
    typeInto("toDoName", QStringLiteral("Order tips"));
    QTest::keyClick(field("toDoName"), Qt::Key_Enter);
    EXPECT_EQ(toDoRows(), 1);
    EXPECT_EQ(window->experimentController()->experimentCount(), 1);
}

TEST_F(ReturnKeyTest, ReturnDoesNothingWhileTheButtonIsDisabled)
{
    window->corvantimbleController()->newItemFromMenu(QStringLiteral("New Experiment"));
    typeInto("experimentName", QStringLiteral("no length"));
    typeInto("experimentMinuteDuration", QStringLiteral("0"));
    // Confirms that a length of 0 disables the button; otherwise the unchanged count below would
    // prove nothing about Return.
    ASSERT_FALSE(window->findChild<QPushButton *>("experimentStartButton")->isEnabled());
    QTest::keyClick(field("experimentName"), Qt::Key_Return);
    EXPECT_EQ(window->experimentController()->experimentCount(), 0);
}

} // namespace

namespace {

// Next Page and Previous Page (Ctrl+Tab, Ctrl+Shift+Tab) move one page, whatever has focus.
TEST_F(ReturnKeyTest, PageKeysWorkWhateverHasFocus)
{
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabView"));
    ASSERT_TRUE(tabs);
    // Key shortcuts and focus depend on the window being active, so the test waits for that before
    // sending keys.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const int journal =
        tabs->indexOf(window->findChild<QWidget *>(QStringLiteral("labjournalPage")));
    // Pairs a widget to focus with the page it is tested on. The journal's index is looked up,
    // while the experiment and to-do pages are taken as 0 and 1.
    const struct
    {
        const char *focus;
        int page;
    } cases[] = {{"labjournalTextView", journal},
                 {"experimentTableView", 0},
                 {"toDoTableView", 1},
                 {"experimentName", 0}}; // in the open drawer
    // Opens the drawer, so that the experimentName case has a visible field to focus.
    window->corvantimbleController()->newItemFromMenu(QStringLiteral("New Experiment"));
    for (const auto &c : cases) {
        tabs->setCurrentIndex(c.page);
        auto *w = window->findChild<QWidget *>(QLatin1StringView(c.focus));
        ASSERT_TRUE(w) << c.focus;
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Tab, Qt::ControlModifier);
        // Paging wraps round. With 5 pages, going on from page 4 gives (4 + 1) % 5 = 0, and going
        // back from page 0 gives (0 + 5 - 1) % 5 = 4; adding the count keeps the value from going
        // negative.
        EXPECT_EQ(tabs->currentIndex(), (c.page + 1) % tabs->count()) << c.focus;
        tabs->setCurrentIndex(c.page);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(tabs->currentIndex(), (c.page + tabs->count() - 1) % tabs->count()) << c.focus;
    }
}

} // namespace
