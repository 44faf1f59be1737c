// SPDX-License-Identifier: GPL-3.0-or-later
// A store decoded ahead on a worker thread: its page takes the records only when they came
// from the bytes the page's own read finds, and every failure is the page's load's as before.
#include "common/StorePreload.h"

#include "TestSupport.h"
#include "common/ItemStore.h"
#include "common/StoreFile.h"
#include "todos/ToDo.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

// Checks how a page's load works together with a store decoded ahead. The tests write a store
// file, start the preload, in some cases change the file behind its back, and then load through
// ItemStore or take the preload directly. What counts in the end is the file as the load finds it,
// whether or not the preload saw the same bytes. Messages meant for the user are collected in
// told, so a test can also check that nothing, or exactly one thing, was reported.
const QString kToDos = QStringLiteral("Current ToDos.corvantimble");

class StorePreloadTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        StoreFile::setFailureReporter([this](const QString &m) { told << m; });
    }
    void TearDown() override
    {
        // Preloads that no test has taken are dropped first, and then the reporter, which points
        // into this fixture, is removed before the fixture is gone.
        storepreload::dropAll();
        StoreFile::setFailureReporter({});
        AppTest::TearDown();
    }

    // Replaces the whole file: the store starts empty and is never loaded, so a second call leaves
    // only the new names.
    void writeToDos(const QStringList &names)
    {
        ItemStore<ToDo> store(kToDos);
        for (const QString &name : names) {
            auto t = std::make_unique<ToDo>();
            t->setName(name);
            t->setEntrydate(clock().nowDate());
            store.insert(store.freshKey(clock().nowDate()), std::move(t));
        }
        ASSERT_TRUE(store.store());
    }
    static QStringList names(const ItemStore<ToDo> &store)
    {
        QStringList list;
        store.forEach([&](const ToDo &t) { list << t.name(); });
        return list;
    }

    QStringList told;
};

TEST_F(StorePreloadTest, ThePageLoadsWhatTheFileHoldsWhenItLoads)
{
    using Change = std::function<void()>;
    const struct
    {
        const char *what;
        Change afterPreload;
        QStringList expected;
    } cases[] = {
        {"unchanged", [] {}, {"PCR", "Gel"}},
        {"rewritten after the preload started",
         [this] { writeToDos({"Autoclave"}); },
         {"Autoclave"}},
        {"removed after the preload started", [this] { QFile::remove(dataFile(kToDos)); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeToDos({"PCR", "Gel"});
        preloadStore<ToDo>(kToDos);
        // The preload may or may not have read the file by now; the expected names must come out
        // either way.
        c.afterPreload();
        ItemStore<ToDo> store(kToDos);
        store.load(&ToDo::sortToDosOnPriority);
        EXPECT_EQ(names(store), c.expected);
        // Taken by the load: nothing is left running or held.
        EXPECT_FALSE(storepreload::take(StoreFile(kToDos).path()));
    }
    // A missing store is no failure: even the removed case loads as empty without a message to the
    // user.
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
}

TEST_F(StorePreloadTest, RecordsOfOtherBytesAreNotTaken)
{
    writeToDos({"PCR"});
    preloadStore<ToDo>(kToDos);
    const auto preloaded = takePreloadedStore<ToDo>(StoreFile(kToDos).path());
    ASSERT_TRUE(preloaded);
    // The refusal must leave the records in place, because the next line takes them with the
    // file's real bytes.
    EXPECT_FALSE(preloaded->takeFor(QByteArray("other bytes")));
    EXPECT_TRUE(preloaded->takeFor(testsupport::readFile(dataFile(kToDos))));
}

// A damaged store is moved aside and the user told, as without the preload.
TEST_F(StorePreloadTest, ADamagedStoreIsMovedAsideByThePagesLoad)
{
    QDir().mkpath(dataFolder());
    QFile f(dataFile(kToDos));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a store");
    f.close();
    preloadStore<ToDo>(kToDos);
    ItemStore<ToDo> store(kToDos);
    EXPECT_EQ(store.load(&ToDo::sortToDosOnPriority), ItemStore<ToDo>::LoadResult::MovedAside);
    EXPECT_TRUE(store.isEmpty());
    EXPECT_FALSE(QFile::exists(dataFile(kToDos)));
    // The damaged content is kept under a new name instead of being deleted, and told shows that
    // the user heard of it once, not once from the preload and again from the load.
    EXPECT_EQ(QDir(dataFolder()).entryList({kToDos + QStringLiteral(".unreadable-*")}).size(), 1);
    EXPECT_EQ(told.size(), 1);
}

} // namespace
