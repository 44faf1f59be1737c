// SPDX-License-Identifier: GPL-3.0-or-later
// Keys in text fields edit the text; the item commands come from the table and from keys no
// field uses.
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "common/Drawer.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <algorithm>

namespace {

// Drives real key presses into the main window and checks who takes them: the text field with the
// focus, or the window's item and page commands. Each test starts with one experiment that sits in
// the list and is selected in the table, so a command has something to act on. A command is
// recognised by what it asks for: the sheets double records each question and panel, and the tests
// compare those records before and after a key. Text fields are judged by the text left in them.
class EditingKeysTest : public testsupport::AppTest
{
protected:
    // The window has to be active before any key is sent, because Qt gives the keyboard focus only
    // to widgets of the active window. The assertion stops the setup there, so the lines that fill
    // the list are not reached with a window that cannot take keys.
    void SetUp() override
    {
        AppTest::SetUp();
        window = std::make_unique<MainWindow>();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The experiment goes straight into the list, so the editor drawer plays no part in the
        // setup.
        window->experimentList()->add({QStringLiteral("Digest"), {}, {}, 600, false});
        table()->selectRow(0);
    }
    void TearDown() override
    {
        window.reset();
        AppTest::TearDown();
    }
    QTableView *table() { return window->findChild<QTableView *>("experimentTableView"); }
    // What the commands did: every question and panel shown.
    size_t commandsRun() const
    {
        // Answering a sheet does not take it out of these records, so the sum only tells something
        // when compared with its value before the key.
        return sheets.alerts().size() + size_t(sheets.modalPanels().size());
    }

    SheetsTestDouble sheets;
    std::unique_ptr<MainWindow> window;
};

TEST_F(EditingKeysTest, EditingKeysEditTheFocusedFieldAndTheTableRunsTheCommands)
{
    // Ctrl+Backspace removes the word before the cursor, so "PCR run" becomes "PCR " with its
    // space kept. Delete with the cursor at the end has nothing to remove and leaves the text
    // whole, yet it must not reach the table's command either.
    const struct
    {
        const char *focus; // "" for the table
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *textAfter; // for a field: its text after the key
        bool commandRuns;
    } cases[] = {
        {"experimentName", Qt::Key_Backspace, Qt::ControlModifier, "PCR ", false},
        {"experimentName", Qt::Key_Return, Qt::ControlModifier, "PCR run", false},
        {"experimentName", Qt::Key_Delete, Qt::NoModifier, "PCR run", false},
        {"labjournalTextView", Qt::Key_Backspace, Qt::ControlModifier, "PCR ", false},
        {"", Qt::Key_Backspace, Qt::ControlModifier, nullptr, true}, // Delete, with the question
        {"", Qt::Key_Delete, Qt::NoModifier, nullptr, true},
        {"", Qt::Key_Return, Qt::ControlModifier, nullptr, true}, // Finish
    };
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabView"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " key " + std::to_string(c.key));
        const QString focus = QString::fromLatin1(c.focus);
        QWidget *target = table();
        if (focus == QLatin1String("labjournalTextView")) {
            tabs->setCurrentWidget(window->findChild<QWidget *>(QStringLiteral("labjournalPage")));
            target = window->findChild<QTextEdit *>(focus);
        } else {
            tabs->setCurrentIndex(0);
            if (!focus.isEmpty()) {
                // The drawer opened for the first field row stays open for the later ones, so New
                // Experiment is not asked for again on top of an open editor.
                if (!window->itemDrawer()->isOpen())
                    window->corvantimbleController()->newItemFromMenu(
                        QStringLiteral("New Experiment"));
                target = window->findChild<QLineEdit *>(focus);
            }
        }
        ASSERT_TRUE(target);
        target->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(target)) {
            line->setText(QStringLiteral("PCR run"));
            // The cursor goes to the end with no selection; a selection would make Backspace and
            // Delete remove the marked text instead.
            line->end(false);
        } else if (auto *text = qobject_cast<QTextEdit *>(target)) {
            // The journal keeps what it already holds and the words are typed after it, which is
            // why its check below looks at the end of the text only.
            text->moveCursor(QTextCursor::End);
            QTest::keyClicks(text, QStringLiteral("PCR run"));
        }
        const size_t before = commandsRun();
        QTest::keyClick(target, c.key, c.modifiers);
        // Both directions are checked: a command that fails to run from the table fails here, and
        // so does one that runs from a field.
        EXPECT_EQ(commandsRun() > before, c.commandRuns);
        // Answers until no sheet is left. This answer leaves the experiment in place, which the
        // rows after the first table row need: the second Delete and the Finish act on the same
        // selected experiment.
        while (sheets.answer(Sheets::AlternateReturn)) {
        }
        if (auto *line = qobject_cast<QLineEdit *>(target)) {
            EXPECT_EQ(line->text(), QString::fromLatin1(c.textAfter));
        } else if (auto *text = qobject_cast<QTextEdit *>(target)) {
            EXPECT_TRUE(text->toPlainText().endsWith(QString::fromLatin1(c.textAfter)))
                << text->toPlainText().right(20).toStdString();
        }
    }
    // From the table: two questions to delete the experiment, and its Finish panel.
    const auto deleteQuestions = std::count_if(
        sheets.alerts().begin(), sheets.alerts().end(), [](const SheetsTestDouble::Alert &a) {
            return a.defaultButton == QLatin1String("Delete");
        });
    // With the next check this proves that both alerts were delete questions and that no field row
    // raised one.
    EXPECT_EQ(deleteQuestions, 2);
    EXPECT_EQ(sheets.alerts().size(), 2u);
    EXPECT_EQ(sheets.modalPanels().size(), 1);
}

// The one experiment counted at the end is the one from the setup, so the half typed one was not
// added.
TEST_F(EditingKeysTest, EscapeInTheEditorCancelsIt)
{
    window->corvantimbleController()->newItemFromMenu(QStringLiteral("New Experiment"));
    ASSERT_TRUE(window->itemDrawer()->isOpen());
    auto *name = window->findChild<QLineEdit *>(QStringLiteral("experimentName"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("half typed"));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(window->itemDrawer()->isOpen());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(window->experimentController()->experimentCount(), 1);
}

TEST_F(EditingKeysTest, PreviousPageKeysGoBackAndWrap)
{
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabView"));
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Added to the page index: -1 goes back, 1 goes on.
        int step;
    } keys[] = {{Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, -1},
                {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
                {Qt::Key_PageUp, Qt::ControlModifier, -1},
                {Qt::Key_PageDown, Qt::ControlModifier, 1},
                {Qt::Key_Tab, Qt::ControlModifier, 1}};
    for (const auto &k : keys) {
        // Starting from both ends covers the wrap in each direction.
        for (const int from : {0, tabs->count() - 1}) {
            SCOPED_TRACE(std::to_string(k.key) + " from " + std::to_string(from));
            tabs->setCurrentIndex(from);
            table()->setFocus();
            // The table is hidden while the last page is in front and cannot take the focus then,
            // so the key goes to whichever widget really has it.
            QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
            // Adding the count keeps the left side of % from going negative: from page 0 with step
            // -1 and 4 pages, (0 - 1 + 4) % 4 is 3, the last page.
            EXPECT_EQ(tabs->currentIndex(), (from + k.step + tabs->count()) % tabs->count());
        }
    }
}

} // namespace
