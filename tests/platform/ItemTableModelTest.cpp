// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ItemTableModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A page's table over a list of rows; the value for a key is "<key>:<row's name>".
struct Fixture
{
    QStringList names{"alpha", "beta", "gamma"};
    QStringList asked;
    QTableView view;
    ItemTableModel *model = nullptr;

    Fixture()
    {
        view.setProperty("columnIdentifiers", QStringList{"name", "project", "remaining"});
        view.setProperty("columnTitles", QStringList{"Name", "Project"});
        model = ItemTableModel::attach(&view);
        model->setDataSource([this] { return int(names.size()); },
                             [this](int row, const QString &key) -> QVariant {
                                 asked << key;
                                 return key + QLatin1Char(':') + names.at(row);
                             });
    }
    QString cell(int row, int column) const { return model->index(row, column).data().toString(); }
};

TEST(ItemTableModel, CellsAreTheRowsValueForTheColumnIdentifier)
{
    Fixture f;
    ASSERT_EQ(f.model->rowCount(), 3);
    ASSERT_EQ(f.model->columnCount(), 3);
    EXPECT_EQ(f.cell(1, 0), QStringLiteral("name:beta"));
    EXPECT_EQ(f.cell(2, 2), QStringLiteral("remaining:gamma"));
    EXPECT_EQ(f.model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Project"));
    // No title given: the identifier stands in.
    EXPECT_EQ(f.model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("remaining"));
    EXPECT_EQ(f.model->columnWithIdentifier(QStringLiteral("project")), 1);
    EXPECT_EQ(f.model->columnWithIdentifier(QStringLiteral("nothing")), -1);

    f.model->setColumnIdentifier(2, QStringLiteral("elapsed"));
    f.model->reloadData();
    EXPECT_EQ(f.cell(0, 2), QStringLiteral("elapsed:alpha"));
    EXPECT_EQ(f.model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("elapsed"));
}

TEST(ItemTableModel, IsReadOnly)
{
    Fixture f;
    const QModelIndex i = f.model->index(0, 0);
    EXPECT_FALSE(f.model->flags(i) & Qt::ItemIsEditable);
    EXPECT_FALSE(f.model->setData(i, QStringLiteral("typed"), Qt::EditRole));
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("name:alpha"));
}

TEST(ItemTableModel, ReloadKeepsTheSelectedRowWhileItExists)
{
    Fixture f;
    EXPECT_EQ(ItemTableModel::selectedRow(&f.view), -1);
    ItemTableModel::selectRow(&f.view, 1);
    EXPECT_EQ(ItemTableModel::selectedRow(&f.view), 1);

    f.names << QStringLiteral("delta");
    f.model->reloadData();
    EXPECT_EQ(f.model->rowCount(), 4);
    EXPECT_EQ(ItemTableModel::selectedRow(&f.view), 1);
    EXPECT_EQ(f.cell(3, 0), QStringLiteral("name:delta"));

    f.names = QStringList{"only", "two"};
    f.model->reloadData();
    EXPECT_EQ(ItemTableModel::selectedRow(&f.view), 1);
    EXPECT_EQ(f.cell(1, 1), QStringLiteral("project:two"));

    f.names = QStringList{"one"};
    f.model->reloadData();
    EXPECT_EQ(ItemTableModel::selectedRow(&f.view), -1);

    // Selecting a row that is not there changes nothing.
    ItemTableModel::selectRow(&f.view, 0);
    ItemTableModel::selectRow(&f.view, 5);
    EXPECT_EQ(ItemTableModel::selectedRow(&f.view), 0);
}

TEST(ItemTableModel, NeverAsksForARowTheControllerNoLongerHas)
{
    Fixture f;
    const QModelIndex last = f.model->index(2, 0);
    f.names.removeLast(); // the store shrank, the table is not reloaded yet
    f.asked.clear();
    EXPECT_FALSE(last.data().isValid());
    EXPECT_TRUE(f.asked.isEmpty());
}

} // namespace

namespace {

// A ticker reloads every second: only the cells on screen whose text changed are signalled,
// the header never, and rows off screen are read when they come into view.
TEST(ItemTableModel, AReloadSignalsOnlyTheChangedCellsOnScreen)
{
    Fixture f;
    for (int i = 0; i < 500; ++i)
        f.names << QStringLiteral("row %1").arg(i);
    f.model->reloadData();
    f.view.resize(400, 200);
    f.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.view));
    f.model->reloadData(); // what is on screen now is known

    std::vector<std::pair<QModelIndex, QModelIndex>> changed;
    int headerChanges = 0;
    QObject::connect(
        f.model, &QAbstractItemModel::dataChanged,
        [&](const QModelIndex &a, const QModelIndex &b) { changed.emplace_back(a, b); });
    QObject::connect(f.model, &QAbstractItemModel::headerDataChanged, [&] { ++headerChanges; });

    f.model->reloadData();
    EXPECT_TRUE(changed.empty());

    const int bottom = f.view.rowAt(f.view.viewport()->height() - 1);
    ASSERT_GT(bottom, 2);
    ASSERT_LT(bottom, 400);
    f.names[1] = QStringLiteral("renamed");
    f.names[450] = QStringLiteral("far below"); // nobody sees it
    f.asked.clear();
    f.model->reloadData();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].first, f.model->index(1, 0));
    EXPECT_EQ(changed[0].second, f.model->index(1, 2));
    EXPECT_EQ(headerChanges, 0);
    // Only the rows on screen were asked for: each cell once for the reload, and the cells of
    // the columns that fit their content once more for the column widths (with the row cut at
    // the bottom).
    EXPECT_LE(f.asked.size(), (bottom + 2) * (3 + 2));

    // Scrolled into view, the far row shows its present text.
    f.view.scrollToBottom();
    EXPECT_EQ(f.cell(450, 0), QStringLiteral("name:far below"));
    f.model->reloadData();
    changed.clear();
    f.names[f.view.rowAt(0)] = QStringLiteral("now on screen");
    f.model->reloadData();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].first.row(), f.view.rowAt(0));
}

} // namespace

namespace {

// The spare width of a wide table goes to the names, not to the last, short column.
TEST(ItemTableModel, TheNameColumnTakesTheSpareWidth)
{
    Fixture f;
    f.view.resize(1200, 200);
    f.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.view));
    QHeaderView *header = f.view.horizontalHeader();
    EXPECT_GT(header->sectionSize(0), 600);
    EXPECT_LT(header->sectionSize(2), 300);
}

// A hidden table reads none of its cells for its column widths (it would read every row, none
// being on screen); shown, its columns fit what it shows, also what changed while it was
// hidden.
TEST(ItemTableModel, AHiddenTableMeasuresNothingAndFitsOnceShown)
{
    Fixture f;
    for (int i = 0; i < 500; ++i)
        f.names << QStringLiteral("row %1").arg(i);
    f.model->reloadData();
    f.asked.clear();
    f.view.horizontalHeader()->setSortIndicatorShown(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.asked.isEmpty()) << f.asked.size();

    f.view.resize(1200, 200);
    f.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.view));
    const int narrow = f.view.horizontalHeader()->sectionSize(1);
    f.view.hide();
    f.names[0] = QStringLiteral("a name long enough to widen the project column a good deal");
    f.model->reloadData();
    f.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.view));
    QCoreApplication::processEvents();
    EXPECT_GT(f.view.horizontalHeader()->sectionSize(1), narrow + 100);
    // Only the rows on screen were read, not the 500.
    EXPECT_LT(f.asked.count(QStringLiteral("project")), 200);
}

} // namespace
