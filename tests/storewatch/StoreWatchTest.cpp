// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "common/ItemStore.h"
#include "common/ItemTableModel.h"
#include "common/StoreFile.h"
#include "todos/ToDo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>

namespace {

const QString kToDos = QStringLiteral("Current ToDos.corvantimble");

// The store changed by a second, real process on the same data folder.
class StoreWatchTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        StoreFile::setFailureReporter([this](const QString &m) { told << m; });
    }
    void TearDown() override
    {
        StoreFile::setFailureReporter({});
        AppTest::TearDown();
    }

    void otherProgramWrites(const QStringList &names)
    {
        QProcess writer;
        writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ToDoStoreWriter"),
                     names);
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    }
    std::unique_ptr<ToDo> toDo(const QString &name)
    {
        auto t = std::make_unique<ToDo>();
        t->setName(name);
        t->setEntrydate(clock().nowDate());
        return t;
    }
    static QStringList names(const ItemStore<ToDo> &store)
    {
        QStringList list;
        store.forEach([&](const ToDo &t) { list << t.name(); });
        return list;
    }
    QStringList asideFiles() const
    {
        return QDir(dataFolder())
            .entryList({kToDos + QStringLiteral(".changed-elsewhere-*")}, QDir::Files);
    }

    QStringList told;
};

TEST_F(StoreWatchTest, AChangeElsewhereIsReadBackAndOurOwnWritesAreNot)
{
    ItemStore<ToDo> store(kToDos);
    store.load(&ToDo::sortToDosOnPriority);
    int reloads = 0;
    store.watch(&ToDo::sortToDosOnPriority, [&] { ++reloads; });

    otherProgramWrites({"PCR", "Gel"});
    StoreFile::checkWatchedStores();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(names(store), (QStringList{"PCR", "Gel"}));

    // Our own save is no change made elsewhere.
    store.insert(store.freshKey(clock().nowDate()), toDo(QStringLiteral("ours")));
    ASSERT_TRUE(store.store());
    StoreFile::checkWatchedStores();
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(asideFiles().isEmpty());
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
}

// The other program wrote, and we save before having read it back: theirs goes aside under a
// name that says so, ours is written, and the user is told where theirs is.
TEST_F(StoreWatchTest, WhenBothChangedTheOtherVersionIsKeptAside)
{
    ItemStore<ToDo> store(kToDos);
    store.load(&ToDo::sortToDosOnPriority);
    store.insert(store.freshKey(clock().nowDate()), toDo(QStringLiteral("mine")));
    ASSERT_TRUE(store.store());

    otherProgramWrites({"theirs"});
    ASSERT_TRUE(store.store());

    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    ItemStore<ToDo> kept(aside[0]);
    kept.load(&ToDo::sortToDosOnPriority);
    EXPECT_EQ(names(kept), QStringList{"theirs"});
    ItemStore<ToDo> written(kToDos);
    written.load(&ToDo::sortToDosOnPriority);
    EXPECT_EQ(names(written), QStringList{"mine"});
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(aside[0])) << told[0].toStdString();
}

// The running program's To Do table shows what the other program wrote, without a restart:
// the folder watcher notices it by itself.
TEST_F(StoreWatchTest, TheToDoPageShowsTheOtherProgramsVersion)
{
    SheetsTestDouble sheets;
    MainWindow window;
    auto *table = window.findChild<QTableView *>(QStringLiteral("toDoTableView"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->model()->rowCount(), 0);
    // The first save creates the folder the watcher follows.
    otherProgramWrites({"seed"});
    StoreFile::checkWatchedStores();
    ASSERT_EQ(table->model()->rowCount(), 1);

    otherProgramWrites({"Order primers", "Autoclave"});
    // Waits for the watcher's signal, not for a time: the deadline only ends a broken run.
    const QDeadlineTimer giveUp(20000);
    while (table->model()->rowCount() != 2 && !giveUp.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(table->model()->rowCount(), 2);
    auto *model = qobject_cast<ItemTableModel *>(table->model());
    ASSERT_TRUE(model);
    const int nameColumn = model->columnWithIdentifier(QStringLiteral("name"));
    QStringList shown;
    for (int row = 0; row < 2; ++row)
        shown << model->index(row, nameColumn).data().toString();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Autoclave", "Order primers"}));
}

} // namespace
