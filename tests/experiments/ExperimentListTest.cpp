// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiments/ExperimentList.h"

#include "TestSupport.h"
#include "common/LoopTimer.h"
#include "common/StoreArchive.h"
#include "common/StoreFile.h"
#include "journal/Journal.h"

#include <QTextDocument>

namespace {

// The list alone, with no window: what every door sees of it.
class ExperimentListTest : public testsupport::AppTest
{
protected:
    // The journal comes first because the list is built with a pointer to it.
    void SetUp() override
    {
        AppTest::SetUp();
        journal = std::make_unique<Journal>();
        start();
    }
    // The reverse of the setup: the list goes while the journal it points to still exists.
    void TearDown() override
    {
        list.reset();
        journal.reset();
        AppTest::TearDown();
    }
    // (Re)creates the list, as a start of the program does, and notes its signals.
    void start()
    {
        list = std::make_unique<ExperimentList>(journal.get());
        // With the ticker stopped, experiments run out only when a test calls tick() itself.
        list->ticker()->stop();
        events.clear();
        QObject::connect(list.get(), &ExperimentList::added, [this](const CalendarDate &key) {
            events << QStringLiteral("added %1").arg(name(key));
        });
        QObject::connect(list.get(), &ExperimentList::changed, [this](const CalendarDate &key) {
            events << QStringLiteral("changed %1").arg(name(key));
        });
        QObject::connect(
            list.get(), &ExperimentList::removed,
            [this](const CalendarDate &key, ExperimentList::Why why, const CalendarDate &newKey) {
                // Indexed by the value of Why, so the words must stay in the order of that enum.
                const char *whys[] = {"finished", "deleted", "refiled"};
                // The removed record can no longer be looked up by its key, so its name comes from
                // known. The new key is null unless the experiment was refiled; a restarted PCR
                // gives "removed PCR refiled as PCR".
                events << QStringLiteral("removed %1 %2%3")
                              .arg(known.value(key.timeIntervalSinceReferenceDate()),
                                   QLatin1String(whys[int(why)]),
                                   newKey.isNull() ? QString()
                                                   : QStringLiteral(" as ") + name(newKey));
            });
        QObject::connect(list.get(), &ExperimentList::ranOut,
                         [this](const QList<CalendarDate> &keys) {
                             // One signal can carry several keys; each gets its own line, in the
                             // order sent.
                             for (const CalendarDate &key : keys)
                                 events << QStringLiteral("ran out %1").arg(name(key));
                         });
    }
    // Looks the name up and also remembers it in known, so that a later removal can still be told
    // by name. A rename is picked up the same way, through the changed signal. A key that is not
    // in the list gives "?" and leaves known as it was.
    QString name(const CalendarDate &key)
    {
        const Experiment *e = list->find(key);
        if (e)
            known[key.timeIntervalSinceReferenceDate()] = e->name();
        return e ? e->name() : QStringLiteral("?");
    }
    // Expects the save to succeed, so a test of a failing save has to call the list's own add.
    CalendarDate add(const QString &name, double seconds, bool log = true)
    {
        const auto added = list->add({name, QString(), QStringLiteral("General"), seconds, log});
        EXPECT_TRUE(added.saved);
        return added.key;
    }
    // The names in the file, in stop order.
    QStringList onDisk()
    {
        QString error;
        auto entries = decodeStore<Experiment>(
            testsupport::readFile(dataFile(ExperimentList::kStoreFileName)), &error);
        // The failure is recorded and an empty list returned, so the caller's comparison goes on
        // without touching missing entries.
        if (!entries) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        // Borrowed pointers: the records belong to entries, which lives until the names are copied
        // out.
        std::vector<const Experiment *> records;
        for (const auto &entry : *entries)
            records.push_back(entry.second.get());
        std::sort(records.begin(), records.end(), [](const Experiment *a, const Experiment *b) {
            return a->sortExperiments(*b) < 0;
        });
        QStringList names;
        for (const Experiment *e : records)
            names << e->name();
        return names;
    }
    QString journalText() { return journal->document()->toPlainText(); }

    std::unique_ptr<Journal> journal;
    std::unique_ptr<ExperimentList> list;
    QStringList events;
    // Names by key, as seconds since the reference date, kept after the record itself is gone.
    QHash<double, QString> known;
};

TEST_F(ExperimentListTest, EachChangeIsSavedAndToldOnceByKey)
{
    const CalendarDate gel = add(QStringLiteral("Gel"), 3600);
    const CalendarDate spin = add(QStringLiteral("Spin"), 600);
    const CalendarDate pcr = add(QStringLiteral("PCR"), 7200, false);
    // Stop order, not the order of adding: 600 seconds end before 3600, and 3600 before 7200.
    EXPECT_EQ(onDisk(), (QStringList{"Spin", "Gel", "PCR"}));
    EXPECT_EQ(list->rowOf(spin), 0);

    // Moves the present away from the start dates, so that the restart below gets a key different
    // from the old one.
    clock().advance(60);
    // Only the name is set; a field left unset in the changes keeps its value.
    ExperimentList::Changes rename;
    rename.name = QStringLiteral("Agarose gel");
    EXPECT_TRUE(list->update(gel, rename));
    EXPECT_EQ(list->find(gel)->project(), QStringLiteral("General")); // the rest stays
    EXPECT_TRUE(list->addTime(spin));                                 // 5 minutes longer
    // The key is the start date, so this is the whole length: 600 seconds plus the added 300. The
    // minute already passed does not count, because a running experiment is extended from its stop
    // date.
    EXPECT_EQ(list->find(spin)->stopdate().timeIntervalSinceDate(spin), 900.0);
    // A restart files the experiment under the present time as its new key and keeps its full
    // length of 7200 seconds.
    const auto restarted = list->restart(pcr);
    EXPECT_TRUE(restarted.saved);
    EXPECT_FALSE(list->contains(pcr));
    EXPECT_EQ(restarted.key.compare(Clock::nowDate()), 0);
    EXPECT_EQ(list->find(restarted.key)->time(), 7200.0);
    EXPECT_TRUE(list->finish(gel)); // logged, as it was set
    EXPECT_TRUE(list->remove(spin));
    EXPECT_EQ(onDisk(), (QStringList{"PCR"}));
    EXPECT_TRUE(journalText().contains(QStringLiteral("Agarose gel")));
    // Spin was deleted, not finished, so the journal has no entry for it.
    EXPECT_FALSE(journalText().contains(QStringLiteral("Spin")));

    // A refiled experiment is told as two events, the removal first and then the new key as added.
    // By the time of the removal the new record can already be found, or its name would read "?".
    EXPECT_EQ(events, (QStringList{"added Gel", "added Spin", "added PCR", "changed Agarose gel",
                                   "changed Spin", "removed PCR refiled as PCR", "added PCR",
                                   "removed Agarose gel finished", "removed Spin deleted"}));
    // A key that is gone changes nothing and tells nothing.
    events.clear();
    // A missing key still returns true: nothing had to be saved, so no save failed.
    EXPECT_TRUE(list->finish(gel));
    EXPECT_TRUE(list->addTime(spin));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ExperimentListTest, TheTickerRingsEachOnceAndMoreTimeRunsItAgain)
{
    const CalendarDate a = add(QStringLiteral("A"), 60);
    const CalendarDate b = add(QStringLiteral("B"), 61);
    add(QStringLiteral("C"), 3600);
    // At 62 seconds A (60) and B (61) have run out and C (3600) has not. The second tick must not
    // report the first two again.
    clock().advance(62);
    list->tick();
    list->tick();
    EXPECT_EQ(events.filter(QStringLiteral("ran out")), (QStringList{"ran out A", "ran out B"}));
    EXPECT_TRUE(list->isWaiting());
    // Finished without logging from outside (a notification's button).
    EXPECT_TRUE(list->finish(a, false));
    EXPECT_FALSE(journalText().contains(QStringLiteral("A")));
    // Five more minutes from now: it runs again, and rings again when they are up.
    EXPECT_TRUE(list->addTime(b));
    // A is finished and B runs again, so no experiment that has run out is left waiting for an
    // answer.
    EXPECT_FALSE(list->isWaiting());
    EXPECT_FALSE(list->find(b)->finished());
    // B was extended at 62 seconds and now stops at 362. Another 301 seconds bring the clock to
    // 363, just past it.
    clock().advance(301);
    events.clear();
    list->tick();
    EXPECT_EQ(events, (QStringList{"ran out B"}));
}

TEST_F(ExperimentListTest, AFileChangedElsewhereIsMergedByKey)
{
    const CalendarDate keep = add(QStringLiteral("Keep"), 3600);
    const CalendarDate change = add(QStringLiteral("Change"), 3600);
    const CalendarDate drop = add(QStringLiteral("Drop"), 3600);
    // Another program writes the store: one changed, one gone, one new.
    Experiment changed = *list->find(change);
    changed.setDescription(QStringLiteral("from the other machine"));
    Experiment fresh = *list->find(keep);
    fresh.setName(QStringLiteral("New"));
    const CalendarDate freshKey = keep.addingTimeInterval(5);
    // The start date is moved along with the key, since a record is filed under its own start
    // date.
    fresh.setStartdate(freshKey);
    // Drop is left out and Keep is written as it is, so the merge should tell of a removal, a
    // change and an addition, and nothing about Keep.
    const std::vector<std::pair<CalendarDate, const Experiment *>> other = {
        {keep, list->find(keep)}, {change, &changed}, {freshKey, &fresh}};
    // Called for its side effect: Drop's name has to be in known before the merge takes the record
    // away.
    name(drop);
    ASSERT_TRUE(StoreFile(ExperimentList::kStoreFileName).write(encodeStore<Experiment>(other)));
    events.clear();
    // Makes the list look at the file at once instead of waiting for the watch to notice it.
    StoreFile::checkWatchedStores();
    EXPECT_EQ(events, (QStringList{"removed Drop deleted", "changed Change", "added New"}));
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->find(change)->description(), QStringLiteral("from the other machine"));
}

// A failed save does not undo the change: memory runs ahead of the file until a later save
// succeeds.
TEST_F(ExperimentListTest, AChangeThatCouldNotBeSavedSaysSoWithTheStoresMessage)
{
    add(QStringLiteral("Saved"), 600);
    ExperimentList::Added added;
    {
        // Ten bytes are too few for the store, so the write fails. The limit ends with this block
        // and does not touch the later save.
        testsupport::FileSizeLimit fullDisk(10);
        added = list->add({QStringLiteral("Unsaved"), QString(), QString(), 600, true});
    }
    EXPECT_FALSE(added.saved);
    // Only the start is compared, as the reason after the colon comes from the failed write.
    EXPECT_TRUE(added.saved.message.english().startsWith(
        QStringLiteral("Could not save \"Current Experiments.corvantimble\": ")))
        << added.saved.message.english().toStdString();
    // Kept in memory, and the old file whole.
    EXPECT_TRUE(list->contains(added.key));
    EXPECT_EQ(onDisk(), (QStringList{"Saved"}));
    // The next save writes both.
    EXPECT_TRUE(list->store());
    EXPECT_EQ(onDisk(), (QStringList{"Saved", "Unsaved"}));
}

} // namespace
