// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarFixture.h"
#include "RadicaleServer.h"
#include "calendar/CalDavClient.h"
#include "calendar/CalendarLinks.h"
#include "calendar/CalendarSync.h"
#include "calendar/CalendarTransfer.h"
#include "calendar/ICalendar.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <functional>

using namespace calendartest;

namespace {

// A data folder with its stores as the calendar code sees them; `beforePlan` runs when the
// sync engine first looks at the to-dos (after it fetched the server's state).
class WatchedStores : public FileCalendarStores
{
public:
    // The hook runs before the base call, so the list returned already reflects whatever the hook
    // did to this store. With no hook set this is a plain pass-through.
    std::vector<const ToDo *> toDos() const override
    {
        // The && stops early when no hook is set, so looks are counted only while one waits. With
        // calls at 0 and hookAtCall 2, the first look makes it 1 and passes; the second makes it 2
        // and fires.
        if (beforePlan && ++calls >= hookAtCall) {
            // The hook is taken out and cleared before it runs, so it fires once and cannot
            // re-enter itself if it reads this store's to-dos. The explicit nullptr is needed
            // because a moved-from std::function has an unspecified state.
            auto hook = std::move(beforePlan);
            beforePlan = nullptr;
            hook();
        }
        return FileCalendarStores::toDos();
    }
    mutable std::function<void()> beforePlan;
    // The look at the to-dos the hook runs at: 1 before fetching, 2 before uploading.
    int hookAtCall = 1;
    mutable int calls = 0;
};

// One computer: its own HOME (data folder), stores, links and sync engine.
struct Device
{
    explicit Device(const QUrl &server, const QString &reminders, const QString &toDos)
    {
        // HOME must point at this device's folder before the stores and links are created, or they
        // would be made under the previous device's folder.
        use();
        stores = std::make_unique<WatchedStores>();
        links = std::make_unique<CalendarLinks>();
        client.setAccount({server, QString::fromLatin1(RadicaleServer::kUser),
                           QString::fromLatin1(RadicaleServer::kPassword)});
        client.setTimeout(10000);
        sync = std::make_unique<CalendarSync>(*stores, *links, client);
        sync->setCollections(reminders, toDos);
    }
    // The environment belongs to the whole process, so the last device to call this wins. Tests
    // that work on a device's files directly call it first; run() does so itself.
    void use() { qputenv("HOME", home.path().toLocal8Bit()); }

    // Runs sync until it rests (a run may start a second one for conflict copies); returns
    // the last run's result and the messages of all its runs.
    std::pair<bool, QString> run()
    {
        use();
        // The spy is set up before syncNow(), so a finished signal emitted during that call is
        // recorded too.
        QSignalSpy spy(sync.get(), &CalendarSync::finished);
        sync->syncNow();
        QStringList messages;
        bool ok = false;
        while (true) {
            // QSignalSpy::wait() only returns for a signal that arrives after it is called.
            // Checking isEmpty() first avoids waiting 30 seconds for one that is already recorded.
            if (spy.isEmpty() && !spy.wait(30000))
                return {false, QStringLiteral("sync did not finish")};
            for (const auto &args : spy) {
                // Each later run overwrites ok, while the messages add up, so an early failure
                // followed by a good run returns true with both texts.
                ok = args.at(0).toBool();
                messages << args.at(1).toString();
            }
            // Emptied so that the next pass waits for the following run instead of reading the
            // same result again.
            spy.clear();
            // Queued events are handled before isRunning() is read, so a follow-up run that was
            // only scheduled gets the chance to start and is then waited for.
            QCoreApplication::processEvents();
            if (!sync->isRunning())
                break;
        }
        // With a single run the joined text is exactly that run's message, which lets a test
        // compare it with lastError().
        return {ok, messages.join(QLatin1Char(' '))};
    }
    QStringList items() const { return describeStores(*stores); }
    // Returns the first match, or null if the name is absent; tests use the null to prove a
    // removal. To edit an item, the tests copy it, change the copy and hand that to the store's
    // replace method.
    Reminder *reminderNamed(const QString &name)
    {
        for (const Reminder *r : stores->reminders())
            if (r->name() == name)
                return const_cast<Reminder *>(r);
        return nullptr;
    }
    ToDo *toDoNamed(const QString &name)
    {
        for (const ToDo *t : stores->toDos())
            if (t->name() == name)
                return const_cast<ToDo *>(t);
        return nullptr;
    }

    // Members are destroyed in reverse order: sync goes first, then the client, links and stores
    // it was built on, and the temporary folder last. Keep this order when adding members.
    QTemporaryDir home;
    std::unique_ptr<WatchedStores> stores;
    std::unique_ptr<CalendarLinks> links;
    CalDavClient client;
    std::unique_ptr<CalendarSync> sync;
};

// Gives each test its own server with one calendar for reminders and one for to-dos. Devices made
// by device() share these, so what one uploads the next can fetch, while their data folders stay
// separate.
class SyncTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A server that cannot start skips the test instead of failing it, and the test body is
        // not run.
        if (!server.start())
            GTEST_SKIP() << server.error().toStdString();
        // The returned strings identify the calendars in later calls. An empty one is treated as a
        // failure to create the calendar and ends the test below.
        reminders = server.makeCalendar(QStringLiteral("reminders"), QStringLiteral("VEVENT"));
        toDos = server.makeCalendar(QStringLiteral("todos"), QStringLiteral("VTODO"));
        ASSERT_FALSE(reminders.isEmpty());
        ASSERT_FALSE(toDos.isEmpty());
    }
    // Each call makes a device with a new, empty data folder, so any item it shows after a sync
    // must have come from the server.
    std::unique_ptr<Device> device()
    {
        return std::make_unique<Device>(server.url(), reminders, toDos);
    }
    // Puts in two to-dos and two reminders, the four items that the counts in the tests start
    // from.
    void fill(Device &d)
    {
        d.use();
        d.stores->addToDo(makeToDo(QStringLiteral("Order agar"), 0, QStringLiteral("Stock")));
        // The clock moves on between items so that entry dates taken from it differ; the entry
        // date is the key by which items are later replaced and removed.
        clock().set(clock().now() + 1);
        d.stores->addToDo(makeToDo(QStringLiteral("Clean hood"), 3));
        clock().set(clock().now() + 1);
        // Repeat index 4 is the one another program is expected to read as every second week. On
        // this date Berlin is still on winter time, hence the +01:00 in that check.
        auto passage = makeReminder(QStringLiteral("Passage cells"), berlin(2024, 3, 18, 9, 0), 4,
                                    QStringLiteral("HeLa"));
        passage->setLogging(true);
        d.stores->addReminder(std::move(passage));
        clock().set(clock().now() + 1);
        // Entered in another zone on purpose: 16:00 in Tokyo is 07:00 UTC, which is 09:00 in
        // Berlin on that April day.
        d.stores->addReminder(
            makeReminder(QStringLiteral("Seminar"),
                         CalendarDate::fromFields(2024, 4, 2, 16, 0, 0, QTimeZone("Asia/Tokyo"))));
        d.stores->save();
    }

    RadicaleServer server;
    QString reminders;
    QString toDos;
};

TEST_F(SyncTest, DiscoveryOffersTheUsersCalendars)
{
    CalDavClient client;
    client.setAccount({server.url(), QString::fromLatin1(RadicaleServer::kUser),
                       QString::fromLatin1(RadicaleServer::kPassword)});
    QList<CalDavClient::Collection> found;
    QString error = QStringLiteral("no answer");
    bool done = false;
    // The answer arrives later through the callback, which writes to the locals above, so the test
    // has to wait on done before it reads them.
    client.discover([&](const QList<CalDavClient::Collection> &c, const QString &e) {
        found = c;
        error = e;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(found.size(), 2);
    // Calendars are matched by href, so the order in which the server lists them does not matter.
    for (const auto &c : found) {
        if (c.href == reminders) {
            EXPECT_EQ(c.displayName, QStringLiteral("reminders"));
            EXPECT_TRUE(c.events);
            EXPECT_FALSE(c.toDos);
        } else {
            EXPECT_EQ(c.href, toDos);
            EXPECT_TRUE(c.toDos);
            EXPECT_FALSE(c.events);
        }
    }

    client.setAccount(
        {server.url(), QString::fromLatin1(RadicaleServer::kUser), QStringLiteral("wrong")});
    // Without this reset the wait below would return at once on the first answer and check an old
    // error.
    done = false;
    client.discover([&](const QList<CalDavClient::Collection> &, const QString &e) {
        error = e;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(error, QStringLiteral("The server refused the user name or password."));
}

TEST_F(SyncTest, UpFromOneFolderAndDownIntoAnotherGivesTheSameItems)
{
    auto a = device();
    fill(*a);
    auto [ok, message] = a->run();
    ASSERT_TRUE(ok) << message.toStdString();
    auto b = device();
    std::tie(ok, message) = b->run();
    ASSERT_TRUE(ok) << message.toStdString();
    EXPECT_EQ(b->items(), a->items());
    EXPECT_EQ(b->items().size(), 4);
    // Made in Tokyo time there, shown in the user's zone here: the same instant.
    const Reminder *seminar = b->reminderNamed(QStringLiteral("Seminar"));
    // The zone differs from the one it was entered in, so the next check compares instants, not
    // clock fields: 16:00 in Tokyo against 09:00 in Berlin.
    EXPECT_EQ(seminar->duedate().timeZone().id(), QByteArray("Europe/Berlin"));
    EXPECT_EQ(seminar->duedate().compare(a->reminderNamed(QStringLiteral("Seminar"))->duedate()),
              0);

    // Nothing changes on a second round on either side, and nothing is duplicated.
    ASSERT_TRUE(a->run().first);
    // B runs after A, so a duplicate uploaded by A's second round would show up here as a
    // difference or a count above four.
    ASSERT_TRUE(b->run().first);
    EXPECT_EQ(a->items(), b->items());
    EXPECT_EQ(a->items().size(), 4);
}

TEST_F(SyncTest, AnotherCalendarProgramSeesTheReminderWithItsAlarmAndRepeat)
{
    auto a = device();
    fill(*a);
    ASSERT_TRUE(a->run().first);

    QProcess reader;
    // A separate Python script reads the reminders calendar straight from the server, so the
    // checks do not depend on this program's own parser. The to-do calendar is not passed, which
    // is why two events are expected.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(CORVANTIMBLE_SOURCE_DIR "/tests/calendar/read_collection.py"),
                  server.url().toString(), QString::fromLatin1(RadicaleServer::kUser),
                  QString::fromLatin1(RadicaleServer::kPassword), reminders});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonArray events = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(events.size(), 2);
    QHash<QString, QJsonObject> byName;
    // Keyed by summary because the order of events is not fixed. The count is checked first, since
    // two events with one name would collapse into a single entry here.
    for (const auto &e : events)
        byName.insert(e.toObject().value(QLatin1String("summary")).toString(), e.toObject());
    const QJsonObject passage = byName.value(QStringLiteral("Passage cells"));
    EXPECT_EQ(passage.value(QLatin1String("rrule")).toString(),
              QStringLiteral("FREQ=WEEKLY;INTERVAL=2"));
    EXPECT_EQ(passage.value(QLatin1String("tzid")).toString(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(passage.value(QLatin1String("start")).toString(),
              QStringLiteral("2024-03-18T09:00:00+01:00"));
    EXPECT_EQ(passage.value(QLatin1String("categories")).toArray().first().toString(),
              QStringLiteral("HeLa"));
    const QJsonArray alarms = passage.value(QLatin1String("alarms")).toArray();
    ASSERT_EQ(alarms.size(), 1);
    EXPECT_EQ(alarms[0].toObject().value(QLatin1String("action")).toString(),
              QStringLiteral("DISPLAY"));
    // At the start: a zero duration, however the reader spells it.
    const QString trigger = alarms[0].toObject().value(QLatin1String("trigger")).toString();
    EXPECT_TRUE(trigger == QLatin1String("PT0S") || trigger == QLatin1String("P0D"))
        << trigger.toStdString();
    const QJsonObject seminar = byName.value(QStringLiteral("Seminar"));
    // A missing or null rrule also gives an empty string here, so any of these counts as not
    // repeating.
    EXPECT_EQ(seminar.value(QLatin1String("rrule")).toString(), QString());
    // The server keeps the zone the reminder was entered in; the change to the user's zone is seen
    // only on a device that reads it.
    EXPECT_EQ(seminar.value(QLatin1String("tzid")).toString(), QStringLiteral("Asia/Tokyo"));
}

TEST_F(SyncTest, EditsAndRemovalsOnEachSideSyncBothWays)
{
    auto a = device();
    fill(*a);
    ASSERT_TRUE(a->run().first);
    auto b = device();
    ASSERT_TRUE(b->run().first);

    // On A: a new due minute and repeat; a to-do removed.
    a->use();
    Reminder changed = *a->reminderNamed(QStringLiteral("Passage cells"));
    changed.setDuedate(berlin(2024, 3, 19, 11, 30));
    changed.setRepeatIndex(6);
    changed.setRepeats(QStringLiteral("Monthly"));
    // The entry date finds the item to replace. It is not touched by the edit, so the changed copy
    // still leads to the original.
    a->stores->replaceReminder(changed.entrydate(), changed);
    a->stores->removeToDo(a->toDoNamed(QStringLiteral("Clean hood"))->entrydate());
    a->stores->save();
    // On B: another priority and project; a reminder removed.
    b->use();
    ToDo agar = *b->toDoNamed(QStringLiteral("Order agar"));
    agar.setPriorityIndex(4);
    agar.setProject(QStringLiteral("Media"));
    b->stores->replaceToDo(agar.entrydate(), agar);
    b->stores->removeReminder(b->reminderNamed(QStringLiteral("Seminar"))->entrydate());
    b->stores->save();

    // Three runs are needed: A uploads its edits, B fetches them and uploads its own, and A then
    // fetches those. After only two, A would still lack B's changes.
    ASSERT_TRUE(a->run().first);
    ASSERT_TRUE(b->run().first);
    ASSERT_TRUE(a->run().first);
    EXPECT_EQ(a->items(), b->items());
    // Four items less the to-do removed on A and the reminder removed on B.
    ASSERT_EQ(a->items().size(), 2);
    EXPECT_EQ(b->reminderNamed(QStringLiteral("Passage cells"))->repeatIndex(), 6);
    EXPECT_EQ(b->reminderNamed(QStringLiteral("Passage cells"))
                  ->duedate()
                  .compare(berlin(2024, 3, 19, 11, 30)),
              0);
    EXPECT_EQ(a->toDoNamed(QStringLiteral("Order agar"))->priorityIndex(), 4);
    EXPECT_EQ(a->toDoNamed(QStringLiteral("Order agar"))->project(), QStringLiteral("Media"));
    EXPECT_EQ(a->reminderNamed(QStringLiteral("Seminar")), nullptr);

    // What sync wrote is on disk, not only in memory.
    a->use();
    // A newly built store has nothing in memory from the sync, so it can only match if the files
    // under A's HOME do.
    EXPECT_EQ(describeStores(FileCalendarStores()), a->items());
}

TEST_F(SyncTest, ChoosingAnotherCalendarUploadsTheItemsAndDeletesNothing)
{
    auto a = device();
    fill(*a);
    ASSERT_TRUE(a->run().first);
    const QStringList before = a->items();
    const QString otherReminders =
        server.makeCalendar(QStringLiteral("lab-reminders"), QStringLiteral("VEVENT"));
    const QString otherToDos =
        server.makeCalendar(QStringLiteral("lab-todos"), QStringLiteral("VTODO"));
    // The new calendars are empty although the device has already synced these items elsewhere.
    // That emptiness must not be taken as a removal of all four.
    a->sync->setCollections(otherReminders, otherToDos);
    auto [ok, message] = a->run();
    ASSERT_TRUE(ok) << message.toStdString();
    EXPECT_TRUE(
        message.contains(QLatin1String("4 items were uploaded to the newly chosen calendar")))
        << message.toStdString();
    EXPECT_EQ(a->items(), before);
    a->use();
    EXPECT_EQ(describeStores(FileCalendarStores()), before);
    // Both calendars hold the items now: the old one kept them.
    for (const auto &[r, t] :
         {std::pair{reminders, toDos}, std::pair{otherReminders, otherToDos}}) {
        // A new device per pair of calendars shows what each pair holds on the server, independent
        // of A's own stores.
        auto b = std::make_unique<Device>(server.url(), r, t);
        ASSERT_TRUE(b->run().first);
        EXPECT_EQ(b->items(), before);
    }
    // And back again: nothing doubles.
    a->sync->setCollections(reminders, toDos);
    // The first calendars still hold the items, so they have to be matched with the local ones and
    // not added a second time.
    ASSERT_TRUE(a->run().first);
    EXPECT_EQ(a->items(), before);
}

TEST_F(SyncTest, AConflictKeepsBothVersions)
{
    auto a = device();
    fill(*a);
    ASSERT_TRUE(a->run().first);
    auto b = device();
    ASSERT_TRUE(b->run().first);

    a->use();
    ToDo mine = *a->toDoNamed(QStringLiteral("Order agar"));
    mine.setName(QStringLiteral("Order agar plates"));
    a->stores->replaceToDo(mine.entrydate(), mine);
    b->use();
    ToDo theirs = *b->toDoNamed(QStringLiteral("Order agar"));
    theirs.setName(QStringLiteral("Order agar powder"));
    b->stores->replaceToDo(theirs.entrydate(), theirs);
    // B syncs first, so the server already holds its name when A runs with a different, not yet
    // uploaded edit of the same to-do.
    ASSERT_TRUE(b->run().first);

    auto [ok, message] = a->run();
    ASSERT_TRUE(ok) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("conflict copy"))) << message.toStdString();
    ASSERT_NE(a->toDoNamed(QStringLiteral("Order agar plates")), nullptr);
    // The side that finds the conflict keeps its own version under its name; the version from the
    // server becomes the marked copy.
    ASSERT_NE(a->toDoNamed(QStringLiteral("Order agar powder (conflict copy)")), nullptr);
    ASSERT_TRUE(b->run().first);
    // A has not run again after B, so equality also shows that A's run had already uploaded the
    // conflict copy.
    EXPECT_EQ(a->items(), b->items());
    // The four original items plus the one conflict copy.
    EXPECT_EQ(b->items().size(), 5);
}

TEST_F(SyncTest, AChangeOnTheServerJustBeforeTheUploadIsNotWrittenOver)
{
    auto a = device();
    fill(*a);
    ASSERT_TRUE(a->run().first);
    auto b = device();
    ASSERT_TRUE(b->run().first);

    a->use();
    ToDo mine = *a->toDoNamed(QStringLiteral("Order agar"));
    mine.setName(QStringLiteral("Order agar plates"));
    a->stores->replaceToDo(mine.entrydate(), mine);
    // B's change reaches the server after A fetched the item and before A uploads it.
    a->stores->calls = 0;
    // The count starts from 0 and the hook is set next, so A's first look passes and its second
    // one lets B in.
    a->stores->hookAtCall = 2;
    // Runs nested inside A's sync: B completes a whole sync of its own before A's look at the
    // to-dos returns.
    a->stores->beforePlan = [&] {
        b->use();
        ToDo theirs = *b->toDoNamed(QStringLiteral("Order agar"));
        theirs.setName(QStringLiteral("Order agar powder"));
        b->stores->replaceToDo(theirs.entrydate(), theirs);
        // EXPECT, not ASSERT, because a failing ASSERT would return from the lambda and skip the
        // switch back to A.
        EXPECT_TRUE(b->run().first);
        // B's run left HOME pointing at B's folder. Without switching back, the rest of A's sync
        // would go on under the wrong one.
        a->use();
    };
    auto [ok, message] = a->run();
    ASSERT_TRUE(ok) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("changed on the server meanwhile")))
        << message.toStdString();
    // Both phrases are searched for in the joined messages, so they may come from different runs
    // of the same run() call.
    EXPECT_TRUE(message.contains(QLatin1String("conflict copy"))) << message.toStdString();
    EXPECT_NE(a->toDoNamed(QStringLiteral("Order agar plates")), nullptr);
    EXPECT_NE(a->toDoNamed(QStringLiteral("Order agar powder (conflict copy)")), nullptr);
    ASSERT_TRUE(b->run().first);
    EXPECT_EQ(a->items(), b->items());
}

TEST_F(SyncTest, AFinishedToDoChangedElsewhereComesBackOnce)
{
    auto a = device();
    fill(*a);
    ASSERT_TRUE(a->run().first);
    auto b = device();
    ASSERT_TRUE(b->run().first);

    // B changes it while A finishes it: the change is not lost.
    b->use();
    ToDo theirs = *b->toDoNamed(QStringLiteral("Order agar"));
    theirs.setDescription(QStringLiteral("two litres"));
    b->stores->replaceToDo(theirs.entrydate(), theirs);
    ASSERT_TRUE(b->run().first);
    a->use();
    // A copy, because the stored to-do is removed two lines further on while its entry date and
    // contents are still needed.
    const ToDo done = *a->toDoNamed(QStringLiteral("Order agar"));
    // Finishing a to-do takes two steps here: it is recorded in the links, then removed from the
    // open ones. The export below reads both places.
    recordFinished(*a->links, done, Clock::nowDate());
    a->stores->removeToDo(done.entrydate());
    ASSERT_TRUE(a->run().first);
    ASSERT_NE(a->toDoNamed(QStringLiteral("Order agar")), nullptr);
    EXPECT_EQ(a->toDoNamed(QStringLiteral("Order agar"))->description(),
              QStringLiteral("two litres"));

    // ...and is exported once, open, not also as the finished one.
    const QString path = a->home.filePath(QStringLiteral("a.ics"));
    ASSERT_EQ(exportCalendar(*a->stores, *a->links, path).exitCode, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ical::Parsed parsed = ical::parse(file.readAll());
    // Counts open and completed entries alike, so a finished record exported next to the returned
    // to-do would make this 2.
    int agar = 0;
    for (const auto &t : parsed.toDos)
        if (t.record.name() == QStringLiteral("Order agar")) {
            ++agar;
            EXPECT_FALSE(t.completed);
        }
    EXPECT_EQ(agar, 1);
}

TEST_F(SyncTest, TheServerGoingAwayMidSyncLosesNothing)
{
    auto a = device();
    fill(*a);
    const QStringList before = a->items();
    // The server answers the fetch, then goes before the uploads.
    a->stores->beforePlan = [this] { server.stop(); };
    auto [ok, message] = a->run();
    EXPECT_FALSE(ok);
    // Two wordings are accepted, as the text depends on how the connection fails.
    EXPECT_TRUE(message.contains(QLatin1String("cannot be reached")) ||
                message.contains(QLatin1String("connection")))
        << message.toStdString();
    EXPECT_EQ(a->sync->lastError(), message);
    EXPECT_EQ(a->items(), before);
    a->use();
    EXPECT_EQ(describeStores(FileCalendarStores()), before);

    // Later it is back: the next run finishes the work, with nothing twice.
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    std::tie(ok, message) = a->run();
    ASSERT_TRUE(ok) << message.toStdString();
    auto b = device();
    ASSERT_TRUE(b->run().first);
    // B starts empty, so it shows what reached the server over both attempts: each item once,
    // whether or not the broken run had uploaded any of them.
    EXPECT_EQ(b->items(), before);
    ASSERT_TRUE(a->run().first);
    EXPECT_EQ(a->items(), before);
}

} // namespace
