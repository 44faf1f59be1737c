// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "common/ItemStore.h"
#include "experiments/Experiment.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

class StoreUnchangedTest : public testsupport::AppTest
{
protected:
    // The file's inode: an atomic replace gives it a new one.
    ino_t inode(const QString &name) const
    {
        struct stat st
        {
        };
        ::stat(QFile::encodeName(dataFile(name)).constData(), &st);
        return st.st_ino;
    }
};

const QString kFile = QStringLiteral("Current Experiments.corvantimble");

std::unique_ptr<Experiment> experiment(const QString &name)
{
    auto e = std::make_unique<Experiment>();
    e->setName(name);
    e->setStartdate(Clock::nowDate());
    e->setTime(600);
    return e;
}

// Saving "if changed" leaves the file alone while nothing changed, and writes every kind of
// change: a field set, a record overwritten whole, one added or removed, a new order, and a
// file replaced by someone else.
TEST_F(StoreUnchangedTest, OnlyAChangedStoreIsWritten)
{
    {
        ItemStore<Experiment> store(kFile);
        store.insert(Clock::nowDate(), experiment(QStringLiteral("PCR")));
        store.insert(Clock::nowDate().addingTimeInterval(1), experiment(QStringLiteral("Gel")));
        ASSERT_TRUE(store.store());
    }
    ItemStore<Experiment> store(kFile);
    ASSERT_EQ(store.load(&Experiment::sortExperiments),
              ItemStore<Experiment>::LoadResult::Restored);

    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a field", [&] { store.recordAt(0)->setName(QStringLiteral("qPCR")); }},
        {"a whole record", [&] { *store.recordAt(1) = *store.recordAt(0); }},
        {"a record added",
         [&] { store.insert(Clock::nowDate().addingTimeInterval(5), experiment("Blot")); }},
        {"a record removed", [&] { store.removeAt(0); }},
        {"a new order",
         [&] {
             store.recordAt(0)->setTime(1e6);
             store.store();
             store.sortKeys(&Experiment::sortExperiments);
         }},
        {"the file replaced elsewhere",
         [&] {
             const QByteArray bytes = testsupport::readFile(dataFile(kFile));
             QFile::remove(dataFile(kFile));
             QFile f(dataFile(kFile));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(bytes + "x");
         }},
    };
    for (const auto &[what, change] : changes) {
        const ino_t before = inode(kFile);
        change();
        const ino_t changedTo = inode(kFile);
        ASSERT_TRUE(store.storeIfChanged()) << what;
        if (std::string_view(what) == "nothing")
            EXPECT_EQ(inode(kFile), before) << what;
        else
            EXPECT_NE(inode(kFile), changedTo) << what;
        // Saved: the next call has nothing to write.
        const ino_t saved = inode(kFile);
        ASSERT_TRUE(store.storeIfChanged());
        EXPECT_EQ(inode(kFile), saved) << what;
    }

    // A store with no file (a first start) is written.
    QFile::remove(dataFile(kFile));
    ASSERT_TRUE(store.storeIfChanged());
    EXPECT_TRUE(QFileInfo::exists(dataFile(kFile)));
}

} // namespace
