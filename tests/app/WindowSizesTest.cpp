// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>

namespace {

using WindowSizes = ShellTest;

// Handling one batch of events can queue the next, as a layout request does, hence three rounds.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

TEST_F(WindowSizes, TheWindowOpensWhereEachTableAndTheOpenDrawerFit)
{
    window->show();
    const struct
    {
        int page;
        const char *table;
    } pages[] = {{0, "experimentTableView"}, {1, "toDoTableView"}, {2, "reminderTableView"}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.table);
        showPage(p.page);
        shell().newItem();
        settle();
        ASSERT_TRUE(drawer()->isVisible());
        QWidget *editor = drawer()->contentView();
        ASSERT_TRUE(editor);
        EXPECT_GE(editor->width(), editor->minimumSizeHint().width());
        auto *table = gui().find<QTableView>(p.table);
        ASSERT_TRUE(table);
        // A maximum of 0 means there is nothing to scroll: the columns fit beside the open drawer.
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0)
            << "the table is " << table->viewport()->width() << " wide, its columns "
            << table->horizontalHeader()->length();
        drawer()->close();
    }
}

TEST_F(WindowSizes, TheWindowAndTheDrawerKeepTheirSizesBetweenRuns)
{
    // Settings outside the test's home would mean that this test overwrites the user's own window
    // sizes.
    EXPECT_TRUE(QSettings().fileName().startsWith(home())) << QSettings().fileName().toStdString();
    window->show();
    window->resize(1300, 760);
    shell().newItem();
    settle();
    window->resizeDocks({drawer()}, {520}, Qt::Horizontal);
    settle();
    // Read back instead of assumed to be 520, since the dock layout may grant another width.
    const int drawerWidth = drawer()->width();
    drawer()->close();
    window->close();
    // The first window is gone before the second is built, so the sizes have to come from what was
    // stored.
    window.reset();

    window = std::make_unique<MainWindow>();
    window->show();
    settle();
    EXPECT_EQ(window->size(), QSize(1300, 760));
    shell().newItem();
    settle();
    EXPECT_EQ(drawer()->width(), drawerWidth);
}

} // namespace
