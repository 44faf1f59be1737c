// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarFixture.h"
#include "RadicaleServer.h"
#include "SheetsTestDouble.h"
#include "app/MainWindow.h"
#include "calendar/CalDavClient.h"
#include "calendar/CalendarIntegration.h"
#include "calendar/CalendarLinks.h"
#include "calendar/CalendarSync.h"
#include "calendar/CalendarTransfer.h"
#include "calendar/ICalendar.h"
#include "common/ItemTableModel.h"
#include "common/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTableView>

using namespace calendartest;

namespace {

// The UTC stamp iCalendar writes for a moment.
QByteArray utcStamp(const CalendarDate &date)
{
    // The format writes the fields of the date's own zone and Z is a fixed letter, so the date has
    // to be in UTC first. 09:00 in Berlin on 16 March 2024 becomes 20240316T080000Z; without the
    // conversion it would read 090000Z, an hour off.
    return date.withTimeZone(QTimeZone(QByteArrayLiteral("UTC")))
        .format(QStringLiteral("%Y%m%dT%H%M%SZ"))
        .toLatin1();
}

// The real main window over a data folder with two to-dos and a reminder that does not
// repeat, its calendar syncing with a Radicale of its own; the sheets are answered here.
class FinishedInTheMainWindow : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Skipping leaves SetUp at once and the test body does not run, but TearDown still does.
        // It then resets empty pointers, which does nothing.
        if (!server.start())
            GTEST_SKIP() << server.error().toStdString();
        remindersHref = server.makeCalendar(QStringLiteral("reminders"), QStringLiteral("VEVENT"));
        toDosHref = server.makeCalendar(QStringLiteral("todos"), QStringLiteral("VTODO"));
        ASSERT_FALSE(remindersHref.isEmpty());
        ASSERT_FALSE(toDosHref.isEmpty());
        {
            // The records are saved before the window is built, so that its pages find them when
            // they load.
            FileCalendarStores seed;
            seed.addToDo(makeToDo(QStringLiteral("Order agar"), 1, QStringLiteral("Stock")));
            // makeToDo() stamps the entry date from the clock, so a second between the records
            // keeps their dates apart.
            clock().advance(1);
            seed.addToDo(makeToDo(QStringLiteral("Clean hood"), 3));
            clock().advance(1);
            seed.addReminder(
                makeReminder(QStringLiteral("Thaw buffer"), berlin(2024, 3, 16, 9, 0)));
            ASSERT_TRUE(seed.save());
        }
        // In place before the window exists, so that there is something to answer when a command
        // opens a sheet.
        sheets = std::make_unique<SheetsTestDouble>();
        window = std::make_unique<MainWindow>();
        // Owned by the window: the pointer is invalid once TearDown has reset it.
        integration = window->findChild<CalendarIntegration *>();
        ASSERT_NE(integration, nullptr);
        // Account and collections are set directly, which bypasses the settings dialog and the
        // secret store.
        integration->client().setAccount({server.url(), QString::fromLatin1(RadicaleServer::kUser),
                                          QString::fromLatin1(RadicaleServer::kPassword)});
        integration->sync().setCollections(remindersHref, toDosHref);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the window goes while the sheets it may still use exist.
        window.reset();
        sheets.reset();
        AppTest::TearDown();
    }

    QTableView *table(const char *name) const
    {
        return window->findChild<QTableView *>(QLatin1StringView(name));
    }
    // Selects the row and finishes it through the shell's command, answering the sheet.
    void finish(const char *tableName, int row, const char *command, int answer)
    {
        // The posted command names no row and acts on the selection, so the row has to be selected
        // first.
        ItemTableModel::selectRow(table(tableName), row);
        NotificationCenter::defaultCenter().post(QLatin1StringView(command));
        // Guards the answer below. A failure here leaves just this helper, and the calling test
        // carries on.
        ASSERT_EQ(sheets->pendingAlertCount(), 1);
        sheets->answer(answer);
    }
    // Returns false on a timeout as well as on a failed sync. It waits for isRunning() too,
    // because the finished signal alone does not show that the sync has wound up.
    bool sync()
    {
        // Has to listen before syncNow(), or a sync that ends quickly would be missed.
        QSignalSpy spy(&integration->sync(), &CalendarSync::finished);
        integration->sync().syncNow();
        if (!waitUntil([&] { return !spy.isEmpty() && !integration->sync().isRunning(); }))
            return false;
        EXPECT_TRUE(spy.last().at(0).toBool()) << spy.last().at(1).toString().toStdString();
        return spy.last().at(0).toBool();
    }
    // What the server holds in a collection, each resource read as iCalendar.
    ical::Parsed onServer(const QString &collection)
    {
        // A client of its own, so that looking at the server leaves the state of the integration's
        // client alone.
        CalDavClient reader;
        reader.setAccount({server.url(), QString::fromLatin1(RadicaleServer::kUser),
                           QString::fromLatin1(RadicaleServer::kPassword)});
        ical::Parsed all;
        bool done = false;
        // The callback fills local variables by reference, so the function has to wait for it
        // before returning.
        reader.fetchAll(collection,
                        [&](const QList<CalDavClient::Resource> &found, const QString &error) {
                            // Tells only whether the fetch worked. A resource that cannot be
                            // parsed is reported by the check in the loop.
                            all.ok = error.isEmpty();
                            for (const auto &r : found) {
                                ical::Parsed one = ical::parse(r.data);
                                EXPECT_TRUE(one.ok) << one.error.english().toStdString();
                                for (auto &t : one.toDos)
                                    all.toDos.push_back(t);
                                for (auto &e : one.reminders)
                                    all.reminders.push_back(e);
                            }
                            done = true;
                        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        EXPECT_TRUE(all.ok);
        return all;
    }
    // The export works from the data folder and not from the window, so it shows what has really
    // been saved.
    QByteArray exported(const QString &name)
    {
        const QString path = QDir(QString::fromLocal8Bit(qgetenv("HOME"))).filePath(name);
        EXPECT_EQ(exportCalendarFile(path).exitCode, 0);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    RadicaleServer server;
    QString remindersHref;
    QString toDosHref;
    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
    CalendarIntegration *integration = nullptr;
};

TEST_F(FinishedInTheMainWindow, FinishedItemsStayCompletedInExportAndOnTheServer)
{
    // Done before it was ever synced ("No": not logged). The list is in priority order.
    clock().advance(3600);
    // Taken just before finishing, since COMPLETED is compared with it to the second. The hour
    // added above keeps it apart from the entry dates.
    const CalendarDate firstDone = Clock::nowDate();
    // Row 0 is "Order agar", whose priority index 1 sorts ahead of the 3 of "Clean hood".
    finish("toDoTableView", 0, "finishItemToDo", Sheets::OtherReturn);
    ASSERT_EQ(table("toDoTableView")->model()->rowCount(), 1);

    QByteArray ics = exported(QStringLiteral("before-sync.ics"));
    ical::Parsed parsed = ical::parse(ics);
    ASSERT_TRUE(parsed.ok) << parsed.error.english().toStdString();
    ASSERT_EQ(parsed.toDos.size(), 2u);
    // One comparison covers both directions: "Order agar" has to be completed and "Clean hood" has
    // to be open.
    for (const auto &t : parsed.toDos)
        EXPECT_EQ(t.completed, t.record.name() == QStringLiteral("Order agar"))
            << t.record.name().toStdString();
    EXPECT_TRUE(ics.contains("STATUS:COMPLETED"));
    EXPECT_TRUE(ics.contains("COMPLETED:" + utcStamp(firstDone)));

    // The server learns of it as completed; the open one is uploaded as it is.
    ASSERT_TRUE(sync());
    parsed = onServer(toDosHref);
    ASSERT_EQ(parsed.toDos.size(), 2u);
    for (const auto &t : parsed.toDos)
        EXPECT_EQ(t.completed, t.record.name() == QStringLiteral("Order agar"));

    // Synced first, then done: completed on the server, not deleted.
    clock().advance(60);
    // "Clean hood" has moved up to row 0. The sheet gets the other answer this time, so completion
    // is checked for both.
    finish("toDoTableView", 0, "finishItemToDo", Sheets::DefaultReturn);
    // The reminder does not repeat, so finishing it takes it off the list instead of moving it to
    // a next date.
    finish("reminderTableView", 0, "finishItemReminder", Sheets::OtherReturn);
    EXPECT_EQ(table("toDoTableView")->model()->rowCount(), 0);
    EXPECT_EQ(table("reminderTableView")->model()->rowCount(), 0);
    ASSERT_TRUE(sync());
    parsed = onServer(toDosHref);
    ASSERT_EQ(parsed.toDos.size(), 2u);
    // Both have to be completed, so the order in which the server returns them does not matter.
    EXPECT_TRUE(parsed.toDos[0].completed && parsed.toDos[1].completed);
    parsed = onServer(remindersHref);
    ASSERT_EQ(parsed.reminders.size(), 1u);
    EXPECT_TRUE(parsed.reminders[0].completed);
    // Kept for comparison with the later export.
    const QString reminderUid = parsed.reminders[0].uid;

    // Completed items on the server do not come back into the lists.
    ASSERT_TRUE(sync());
    EXPECT_EQ(table("toDoTableView")->model()->rowCount(), 0);
    EXPECT_EQ(table("reminderTableView")->model()->rowCount(), 0);
    // Finished items are gone from the lists, yet the sync must not read that as a deletion and
    // remove them from the server.
    EXPECT_EQ(onServer(toDosHref).toDos.size(), 2u);

    // The export made from the files alone still lists all three, completed, under the
    // server's UIDs; importing it back brings nothing back.
    ics = exported(QStringLiteral("after-sync.ics"));
    parsed = ical::parse(ics);
    ASSERT_EQ(parsed.toDos.size(), 2u);
    EXPECT_TRUE(parsed.toDos[0].completed && parsed.toDos[1].completed);
    ASSERT_EQ(parsed.reminders.size(), 1u);
    EXPECT_TRUE(parsed.reminders[0].completed);
    // With a different UID, a calendar program that already has the item from the server would
    // list it twice.
    EXPECT_EQ(parsed.reminders[0].uid, reminderUid);
    const QString path = QDir(QString::fromLocal8Bit(qgetenv("HOME"))).filePath("after-sync.ics");
    // Leaving out finished items counts as success, hence exit code 0 with both lists still empty.
    EXPECT_EQ(integration->importFrom(path).exitCode, 0);
    EXPECT_EQ(table("toDoTableView")->model()->rowCount(), 0);
    EXPECT_EQ(table("reminderTableView")->model()->rowCount(), 0);
}

class FinishedRecordsTest : public testsupport::AppTest
{
};

TEST_F(FinishedRecordsTest, TheNewestAreKeptAcrossARestart)
{
    // One more than the limit, so exactly one record has to give way.
    const int total = CalendarLinks::kMaxFinished + 1;
    {
        CalendarLinks links;
        for (int i = 0; i < total; ++i) {
            auto toDo = makeToDo(QStringLiteral("to-do %1").arg(i), 2);
            recordFinished(links, *toDo, Clock::nowDate());
            clock().advance(1);
        }
        // The loop advances the clock once more after the last record, so one second before now is
        // that record's finish time. The time picks out the record to mark; the older ones stay
        // unmarked, as the check on the first one shows.
        links.setFinishedOnServer(CalendarLinks::Kind::ToDo,
                                  Clock::nowDate().addingTimeInterval(-1));
        ASSERT_TRUE(links.save());
    }
    // A second object filled from the saved file stands for the program after a restart.
    CalendarLinks reread;
    const auto kept = reread.finished(CalendarLinks::Kind::ToDo);
    ASSERT_EQ(kept.size(), CalendarLinks::kMaxFinished);
    // The oldest went first; the newest keeps its values and its state.
    const auto first = finishedToDo(kept.front());
    ASSERT_TRUE(first);
    // Names count from 0, so with "to-do 0" dropped the list starts at 1.
    EXPECT_EQ(first->name(), QStringLiteral("to-do 1"));
    EXPECT_FALSE(kept.front().onServer);
    const auto last = finishedToDo(kept.back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->name(), QStringLiteral("to-do %1").arg(total - 1));
    EXPECT_TRUE(kept.back().onServer);
    // compare() gives 0 for equal moments, so the finish time has come through saving and reading
    // unchanged.
    EXPECT_EQ(kept.back().finishedAt.compare(Clock::nowDate().addingTimeInterval(-1)), 0);
    EXPECT_TRUE(reread.isFinishedUid(CalendarLinks::Kind::ToDo, kept.back().uid));
    // UIDs are looked up per kind: that of a to-do is unknown among the reminders.
    EXPECT_FALSE(reread.isFinishedUid(CalendarLinks::Kind::Reminder, kept.back().uid));
}

} // namespace
