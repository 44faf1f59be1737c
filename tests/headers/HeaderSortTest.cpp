// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "common/ItemStore.h"
#include "todos/ToDo.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// A header click on the To Do List sorts by that column's order, where it has one, and the
// sort pop-up follows; a column without an order leaves order and arrow as they were.
class HeaderSortTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Three to-dos whose priority, project and entry orders all differ.
        ItemStore<ToDo> store(QStringLiteral("Current ToDos.corvantimble"));
        // By priority the rows read c, a, b; by project and by entry time both read b, a, c. No
        // column with an order gives a, b, c, so a sort by name would show at once.
        const struct
        {
            const char *name;
            int priority;
            const char *project;
            int entered;
        } rows[] = {{"b", 2, "Alpha", 1}, {"c", 0, "Gamma", 3}, {"a", 1, "Beta", 2}};
        for (const auto &r : rows) {
            auto t = std::make_unique<ToDo>();
            t->setName(QLatin1StringView(r.name));
            t->setPriorityIndex(r.priority);
            t->setPriority(QString::number(r.priority));
            t->setProject(QLatin1StringView(r.project));
            // The offsets of 1 to 3 seconds keep the keys distinct, and the same date serves as
            // store key and entry date.
            const CalendarDate key = clock().nowDate().addingTimeInterval(r.entered);
            t->setEntrydate(key);
            store.insert(key, std::move(t));
        }
        // The rows must be on disk before the window is built, because the window fills its table
        // from this store.
        ASSERT_TRUE(store.store());
        window = std::make_unique<MainWindow>();
        window->resize(1000, 700);
        window->show();
        window->findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(1);
        // Clicks are aimed by the header's geometry, so the pending show and layout events have to
        // be handled first.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        AppTest::TearDown();
    }
    QTableView *table(const char *name) { return window->findChild<QTableView *>(name); }
    // Aims at the middle of the section, in viewport coordinates, because a press near a section's
    // edge would start a resize instead of a click.
    void clickHeader(QTableView *view, int column)
    {
        QHeaderView *header = view->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // Reads the name column from the view's own model, row by row, so the list has the order the
    // user sees.
    QStringList names()
    {
        QStringList list;
        QAbstractItemModel *m = table("toDoTableView")->model();
        for (int row = 0; row < m->rowCount(); ++row)
            list << m->index(row, 1).data().toString();
        return list;
    }

    // Declared before the window, so it is in place when the window is built and outlives it.
    SheetsTestDouble sheets;
    std::unique_ptr<MainWindow> window;
};

TEST_F(HeaderSortTest, AHeaderClickSortsByItsColumnAndThePopUpFollows)
{
    QTableView *toDos = table("toDoTableView");
    ASSERT_TRUE(toDos);
    auto *popUp = window->findChild<QComboBox *>(QStringLiteral("tableViewSortButton"));
    EXPECT_EQ(names(), (QStringList{"c", "a", "b"})); // by priority
    const struct
    {
        int column;
        int popUpIndex;
        QStringList order;
    } cases[] = {
        {2, 1, {"b", "a", "c"}}, // project
        {3, 2, {"b", "a", "c"}}, // entry date
        {1, 2, {"b", "a", "c"}}, // name: no order of its own, nothing moves
        {0, 0, {"c", "a", "b"}}, // priority
    };
    // The cases build on each other in one window: the name column is clicked right after the
    // entry date, so the pop-up must stay at 2 and the arrow at column 3.
    for (const auto &c : cases) {
        clickHeader(toDos, c.column);
        EXPECT_EQ(popUp->currentIndex(), c.popUpIndex) << "column " << c.column;
        EXPECT_EQ(names(), c.order) << "column " << c.column;
        EXPECT_EQ(toDos->horizontalHeader()->sortIndicatorSection(), c.column == 1 ? 3 : c.column);
    }
}

TEST_F(HeaderSortTest, TablesWithoutOrdersShowNoArrow)
{
    QTableView *experiments = table("experimentTableView");
    ASSERT_TRUE(experiments);
    clickHeader(experiments, 0);
    EXPECT_FALSE(experiments->horizontalHeader()->isSortIndicatorShown());
}

} // namespace
