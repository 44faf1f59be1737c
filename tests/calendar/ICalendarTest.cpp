// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ICalendar.h"

#include "CalendarFixture.h"
#include "calendar/CalendarCommands.h"
#include "calendar/CalendarLinks.h"
#include "calendar/CalendarTransfer.h"
#include "calendar/ICalendarMerge.h"

#include <QFile>
#include <QRegularExpression>

using namespace calendartest;

namespace {

class ICalendarTest : public testsupport::AppTest
{
protected:
    // The file is closed, and so flushed, when f goes out of scope; the caller gets a path whose
    // content is ready to import. An existing file of that name is overwritten.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = home() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Gives a whole calendar holding one reminder. The UID is passed in because the writer does
    // not take it from the record, and a fixed one lets tests look for it after parsing.
    QByteArray exported(const Reminder &r, const QString &uid = QStringLiteral("u1"))
    {
        ical::Writer w;
        w.addReminder(r, uid);
        return w.text();
    }
};

TEST_F(ICalendarTest, EveryRepeatIntervalRoundTripsWithItsZone)
{
    const struct
    {
        // The repeat index as Reminder stores it. Index 0 means no repeat and therefore has no
        // rule; the later tests use the same numbers, such as 3 for weekly and 4 for every two
        // weeks.
        int repeat;
        const char *rrule;
    } cases[] = {
        {0, nullptr},
        {1, "FREQ=DAILY"},
        {2, "FREQ=DAILY;INTERVAL=2"},
        {3, "FREQ=WEEKLY"},
        {4, "FREQ=WEEKLY;INTERVAL=2"},
        {5, "FREQ=WEEKLY;INTERVAL=3"},
        {6, "FREQ=MONTHLY"},
        {7, "FREQ=MONTHLY;INTERVAL=2"},
        {8, "FREQ=MONTHLY;INTERVAL=3"},
        {9, "FREQ=MONTHLY;INTERVAL=4"},
        {10, "FREQ=MONTHLY;INTERVAL=6"},
        {11, "FREQ=YEARLY"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.repeat);
        // New York is four hours behind UTC in July, so 09:15 there is 13:15 UTC and 15:15 in
        // Berlin. A zone lost on the way would shift the instant and fail the comparison below.
        const CalendarDate due =
            CalendarDate::fromFields(2024, 7, 1, 9, 15, 0, QTimeZone("America/New_York"));
        auto r = makeReminder(QStringLiteral("Feed cells"), due, c.repeat, QStringLiteral("Lab"));
        // Odd indexes log and even ones do not, so both values of the flag make the round trip.
        r->setLogging(c.repeat % 2 == 1);
        const QByteArray text = exported(*r);
        EXPECT_TRUE(text.contains("DTSTART;TZID=America/New_York:20240701T091500\r\n"));
        EXPECT_TRUE(text.contains("BEGIN:VTIMEZONE"));
        EXPECT_TRUE(text.contains("TZID:America/New_York"));
        EXPECT_TRUE(text.contains("ACTION:DISPLAY"));
        EXPECT_TRUE(text.contains("CATEGORIES:Lab"));
        // Without a repeat the search starts at the event, because the VTIMEZONE before it may
        // carry RRULE lines of its own for the change to summer time.
        if (c.rrule)
            EXPECT_TRUE(text.contains(QByteArray("RRULE:") + c.rrule + "\r\n")) << text.constData();
        else
            EXPECT_FALSE(text.mid(text.indexOf("BEGIN:VEVENT")).contains("RRULE"));

        ical::Parsed parsed = ical::parse(text);
        ASSERT_TRUE(parsed.ok) << parsed.error.english().toStdString();
        // This has to be an ASSERT: the lines below index the first entry, which would be invalid
        // in an empty list.
        ASSERT_EQ(parsed.reminders.size(), 1u);
        const Reminder &back = parsed.reminders[0].record;
        EXPECT_EQ(parsed.reminders[0].uid, QStringLiteral("u1"));
        EXPECT_EQ(back.name(), r->name());
        EXPECT_EQ(back.description(), r->description());
        EXPECT_EQ(back.project(), QStringLiteral("Lab"));
        EXPECT_EQ(back.duedate().compare(due), 0);
        // Written in its zone, read in the user's: the same instant, shown as a Berlin time.
        EXPECT_EQ(back.duedate().timeZone().id(), QByteArray("Europe/Berlin"));
        EXPECT_EQ(back.repeatIndex(), c.repeat);
        EXPECT_EQ(back.repeats(), ical::repeatTitle(c.repeat));
        EXPECT_EQ(back.logging(), r->logging());
        // Nothing was dropped, even for index 0: the flag tells a rule that could not be kept from
        // an entry that never had one.
        EXPECT_FALSE(parsed.reminders[0].repeatDropped);
    }
}

TEST_F(ICalendarTest, TextComesBackExactlyHoweverOftenItTravels)
{
    const struct
    {
        const char *name;
        // The texts hold the characters iCalendar escapes: comma, semicolon, backslash and line
        // break. The last one has a real backslash followed by the letter n, which must not come
        // back as a line break.
        const char *description;
        // An unescaped comma separates categories, so "Lab,Bench" stays one project only if the
        // comma is escaped when written and restored when read.
        const char *project;
    } cases[] = {
        {"a; b, c \\ d", "a; b, c \\ d", "Lab,Bench"},
        {"Two lines", "first line\nsecond line\n\nafter a blank", "Lab;Bench"},
        {"Zellkultur – Ü37 ℃", "Ölbad, 60 ℃; danach \\n nicht umbrechen", "Büro\\Labor"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = makeReminder(QString::fromUtf8(c.name), berlin(2024, 3, 18, 9, 0), 0,
                              QString::fromUtf8(c.project));
        r->setDescription(QString::fromUtf8(c.description));
        auto t = makeToDo(QString::fromUtf8(c.name), 2, QString::fromUtf8(c.project));
        t->setDescription(QString::fromUtf8(c.description));
        QByteArray text;
        {
            ical::Writer w;
            w.addReminder(*r, QStringLiteral("r1"));
            w.addToDo(*t, QStringLiteral("t1"));
            text = w.text();
        }
        // Three rounds: read, write again; nothing grows or changes.
        for (int round = 0; round < 3; ++round) {
            // Each round parses what the round before wrote. An escape that is added but not
            // removed would pile up: "a; b" is written as "a\; b", and a reader that kept the
            // backslash would hand it to the next writer to be escaped again.
            const ical::Parsed parsed = ical::parse(text);
            ASSERT_TRUE(parsed.ok) << parsed.error.english().toStdString();
            ASSERT_EQ(parsed.reminders.size(), 1u);
            ASSERT_EQ(parsed.toDos.size(), 1u);
            const Reminder &back = parsed.reminders[0].record;
            EXPECT_EQ(back.name(), r->name());
            EXPECT_EQ(back.description(), r->description());
            EXPECT_EQ(back.project(), r->project());
            EXPECT_EQ(parsed.toDos[0].record.description(), t->description());
            EXPECT_EQ(parsed.toDos[0].record.project(), t->project());
            // The second writer gets the parsed records, not r and t, so an error made in reading
            // is carried on into the next round instead of being hidden.
            ical::Writer again;
            again.addReminder(back, QStringLiteral("r1"));
            again.addToDo(parsed.toDos[0].record, QStringLiteral("t1"));
            text = again.text();
        }
    }
}

TEST_F(ICalendarTest, AnotherProgramsEscapesAndFoldedLinesAreRead)
{
    // The description is folded inside a word: the line break and the one space after it are
    // removed, so "pro" and "gram" join to "program". Both \n and \N stand for a line break, and a
    // doubled backslash for a single one.
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                            "BEGIN:VTODO\r\nUID:x-1\r\nDTSTAMP:20240101T000000Z\r\n"
                            "SUMMARY:Order tips\\, gloves\\; and 70 % ethanol\r\n"
                            "DESCRIPTION:Line one\\nLine two with a long tail that another pro\r\n"
                            " gram folded\\NLine three \\\\ done\r\n"
                            "CATEGORIES:Lab\\,Bench\r\n"
                            "END:VTODO\r\nEND:VCALENDAR\r\n";
    const ical::Parsed parsed = ical::parse(text);
    ASSERT_TRUE(parsed.ok) << parsed.error.english().toStdString();
    ASSERT_EQ(parsed.toDos.size(), 1u);
    const ToDo &t = parsed.toDos[0].record;
    EXPECT_EQ(t.name(), QStringLiteral("Order tips, gloves; and 70 % ethanol"));
    EXPECT_EQ(t.description(), QStringLiteral("Line one\nLine two with a long tail that another "
                                              "program folded\nLine three \\ done"));
    // The comma is escaped in the file, so it belongs to the name and does not start a second
    // category.
    EXPECT_EQ(t.project(), QStringLiteral("Lab,Bench"));
}

TEST_F(ICalendarTest, PrioritiesMapBothWaysToTheNearest)
{
    for (int index = 0; index < 5; ++index) {
        auto t = makeToDo(QStringLiteral("Order pipettes"), index, QStringLiteral("Stock"));
        ical::Writer w;
        w.addToDo(*t, QStringLiteral("t1"));
        const QByteArray text = w.text();
        // The five indexes spread over the iCalendar range 1 to 9 in steps of two: 0 gives 1, 1
        // gives 3, 2 gives 5, 3 gives 7 and 4 gives 9.
        EXPECT_TRUE(text.contains(QByteArray("PRIORITY:") + QByteArray::number(1 + 2 * index)));
        // The test clock stands at 09:30 UTC on 15 March 2024, which is 10:30 in Berlin. Other
        // tests here depend on that moment too, for what counts as due or over.
        EXPECT_TRUE(text.contains("CREATED:20240315T093000Z")) << text.constData();
        ical::Parsed parsed = ical::parse(text);
        ASSERT_EQ(parsed.toDos.size(), 1u);
        EXPECT_EQ(parsed.toDos[0].record.priorityIndex(), index);
        EXPECT_EQ(parsed.toDos[0].record.priority(), ical::priorityTitle(index));
        EXPECT_EQ(parsed.toDos[0].record.entrydate().compare(t->entrydate()), 0);
        EXPECT_FALSE(parsed.toDos[0].completed);
    }
    // 1-4 are high (1 the highest), 5 medium, 6-9 low (9 the lowest); 0 is undefined.
    const int nearest[][2] = {{0, 2}, {1, 0}, {2, 1}, {4, 1},  {5, 2},
                              {6, 3}, {8, 3}, {9, 4}, {12, 2}, {-1, 2}};
    // Even values lie halfway between two indexes. 2 and 4 both go to 1, and 6 and 8 both to 3, so
    // 4 stays high and 6 stays low instead of becoming medium. Values outside the range, such as
    // 12 and -1, are read like 0, as index 2.
    for (const auto &[ical, index] : nearest)
        EXPECT_EQ(ical::indexForPriority(ical), index) << ical;
}

TEST_F(ICalendarTest, FinishedItemsAreMarkedCompleted)
{
    auto t = makeToDo(QStringLiteral("Autoclave"), 2);
    ical::Writer w;
    // The third argument is the time of completion. With it the to-do is written as finished; the
    // writers above leave it out and their to-dos come back open.
    w.addToDo(*t, QStringLiteral("t1"), Clock::nowDate());
    EXPECT_TRUE(w.text().contains("STATUS:COMPLETED"));
    EXPECT_TRUE(w.text().contains("COMPLETED:20240315T093000Z"));
    EXPECT_TRUE(ical::parse(w.text()).toDos.at(0).completed);

    // Events have no completed status: a done reminder says so in a property of its own and
    // acknowledges its alarm. The status older versions wrote is still read.
    auto once = makeReminder(QStringLiteral("Once"), berlin(2024, 3, 15, 10, 0));
    once->updateProgress(); // due half an hour ago
    ASSERT_TRUE(once->finished());
    const QByteArray done = exported(*once);
    // The search is for the whole status line, as the name of the reminder's own property also
    // contains the word COMPLETED.
    EXPECT_FALSE(done.contains("STATUS:COMPLETED")) << done.constData();
    EXPECT_TRUE(done.contains("X-CORVANTIMBLE-COMPLETED:20240315T093000Z"));
    EXPECT_TRUE(done.contains("ACKNOWLEDGED:20240315T093000Z"));
    EXPECT_TRUE(ical::parse(done).reminders.at(0).completed);
    // Swapping the property for the status line gives the older form. Were the text to be replaced
    // not in the output, the copy would stay unchanged, so the check on that exact text above
    // matters here.
    QByteArray legacy =
        QByteArray(done).replace("X-CORVANTIMBLE-COMPLETED:20240315T093000Z", "STATUS:COMPLETED");
    EXPECT_TRUE(ical::parse(legacy).reminders.at(0).completed);
    // Index 3 is weekly. This reminder is just as overdue as the one above, but a repeating one is
    // not finished by that, so neither form of the completed mark may appear.
    auto weekly = makeReminder(QStringLiteral("Weekly"), berlin(2024, 3, 15, 10, 0), 3);
    weekly->updateProgress();
    const QByteArray repeating = exported(*weekly);
    EXPECT_FALSE(repeating.contains("COMPLETED"));
    EXPECT_FALSE(ical::parse(repeating).reminders.at(0).completed);
}

TEST_F(ICalendarTest, RulesWithoutAMatchingIntervalBecomeSingleReminders)
{
    const struct
    {
        const char *rrule;
        // A rule is kept when an index describes the same dates. BYDAY=MO and BYMONTHDAY=1 merely
        // repeat what the start date says, and 14 days are two weeks. A second weekday, an end by
        // COUNT or UNTIL, five months or hours have no index.
        int repeat; // 0: dropped
    } cases[] = {
        {"FREQ=WEEKLY;BYDAY=MO", 3}, // 2024-07-01 is a Monday: the start's own weekday
        {"FREQ=MONTHLY;BYMONTHDAY=1", 6},
        {"FREQ=DAILY;INTERVAL=14", 4},
        {"FREQ=WEEKLY;BYDAY=MO,WE", 0},
        {"FREQ=DAILY;COUNT=5", 0},
        {"FREQ=MONTHLY;INTERVAL=5", 0},
        {"FREQ=HOURLY", 0},
        {"FREQ=YEARLY;UNTIL=20300101T000000Z", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rrule);
        // The start, 08:00 UTC on Monday 1 July 2024, is the same for all rules; whether a BYDAY
        // or BYMONTHDAY part is redundant depends on it.
        const QByteArray text =
            QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
                       "BEGIN:VEVENT\r\nUID:e1\r\nDTSTAMP:20240101T000000Z\r\n"
                       "DTSTART:20240701T080000Z\r\nSUMMARY:Seminar\r\nRRULE:") +
            c.rrule + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        ical::Parsed parsed = ical::parse(text);
        ASSERT_TRUE(parsed.ok) << parsed.error.english().toStdString();
        ASSERT_EQ(parsed.reminders.size(), 1u);
        EXPECT_EQ(parsed.reminders[0].record.repeatIndex(), c.repeat);
        // Each entry here has a rule, so index 0 can only mean that it was dropped. The event
        // itself is still imported.
        EXPECT_EQ(parsed.reminders[0].repeatDropped, c.repeat == 0);
    }
}

TEST_F(ICalendarTest, BadFilesImportNothingAndSayWhy)
{
    // Index 1 is written as PRIORITY:3, the text the "damaged" case replaces. With another index
    // that replacement would find nothing and the file would stay valid.
    auto t = makeToDo(QStringLiteral("Keep me"), 1);
    ical::Writer w;
    w.addToDo(*t, QStringLiteral("t1"));
    const QByteArray good = w.text();
    const struct
    {
        const char *name;
        // The binary case gives its length of 33 because the text contains zero bytes: 17 up to
        // the first line end, 3 zeros and 13 for the end line. Without the length the array would
        // stop at the first zero.
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"empty", QByteArray(), "not an iCalendar"},
        {"text", "Dear colleague,\nplease find attached", "not an iCalendar"},
        {"truncated", good.left(good.size() / 2), "truncated"},
        {"damaged", QByteArray(good).replace("PRIORITY:3", "this line has no colon"), "damaged"},
        {"bad date", QByteArray(good).replace("CREATED:20240315T093000Z", "CREATED:2024"),
         "damaged"},
        {"binary", QByteArray("BEGIN:VCALENDAR\r\n\0\0\0END:VCALENDAR", 33), "binary"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ical::Parsed parsed = ical::parse(c.bytes);
        EXPECT_FALSE(parsed.ok);
        EXPECT_TRUE(parsed.error.english().contains(QLatin1String(c.reason)))
            << parsed.error.english().toStdString();
        // A failed parse hands out no entries, not even those read before the fault, so a caller
        // cannot import half a file by mistake.
        EXPECT_TRUE(parsed.toDos.empty() && parsed.reminders.empty());

        // The same bytes once more through the import of a file, which has to turn the parse error
        // into exit code 2.
        const TransferResult result =
            importCalendarFile(writeFile(c.name + QStringLiteral(".ics"), c.bytes));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.message.contains(QLatin1String("Nothing was imported")));
        // The to-do file must not even be created: a refused import ends before anything is saved.
        EXPECT_FALSE(QFile::exists(dataFile(QStringLiteral("Current ToDos.corvantimble"))));
    }
}

TEST_F(ICalendarTest, ExportThenImportGivesTheSameItemsAndNeverDuplicates)
{
    {
        // The export takes just a file name and reads its items from disk, so they have to be
        // saved before it runs.
        FileCalendarStores stores;
        stores.addToDo(makeToDo(QStringLiteral("Order agar"), 1, QStringLiteral("Stock")));
        stores.addToDo(makeToDo(QStringLiteral("Clean hood"), 4));
        stores.addReminder(makeReminder(QStringLiteral("Passage cells"), berlin(2024, 3, 18, 9, 0),
                                        4, QStringLiteral("HeLa")));
        // 31 March 2024 is the day Berlin changes to summer time. By 14:30 the change has
        // happened, so the time is 12:30 UTC; using the offset from before the change would be an
        // hour off.
        stores.addReminder(makeReminder(QStringLiteral("Seminar"), berlin(2024, 3, 31, 14, 30)));
        ASSERT_TRUE(stores.save());
    }
    const QString first = home() + QStringLiteral("/first.ics");
    const QString second = home() + QStringLiteral("/second.ics");
    TransferResult result = exportCalendarFile(first);
    ASSERT_EQ(result.exitCode, 0) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QLatin1String("2 reminders and 2 to-dos")));
    // Nothing changes between the two exports, so a difference in the UIDs would mean that they
    // are made up anew each time, and a later import could not recognise the items.
    ASSERT_EQ(exportCalendarFile(second).exitCode, 0);
    // The same UIDs both times.
    const QRegularExpression uid(QStringLiteral("UID:(\\S+)"));
    QStringList uids1, uids2;
    // The pattern takes what follows "UID:" up to the next white space. It does not match a TZID
    // line, so the time zones do not disturb the count of four.
    for (auto m = uid.globalMatch(QString::fromUtf8(testsupport::readFile(first))); m.hasNext();)
        uids1 << m.next().captured(1);
    for (auto m = uid.globalMatch(QString::fromUtf8(testsupport::readFile(second))); m.hasNext();)
        uids2 << m.next().captured(1);
    EXPECT_EQ(uids1.size(), 4);
    // Comparing the lists checks the order as well as the UIDs.
    EXPECT_EQ(uids1, uids2);

    // Importing into the same folder adds nothing.
    result = importCalendarFile(first);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.message.contains(QLatin1String("4 items were already here")))
        << result.message.toStdString();
    QStringList before = describeStores(FileCalendarStores());
    EXPECT_EQ(before.size(), 4);

    // Into an empty folder: the same items.
    QTemporaryDir other;
    // The stores follow HOME, so from here on they start empty in the new folder. The name in
    // first was built before the switch and still leads to the file in the old one.
    qputenv("HOME", other.path().toLocal8Bit());
    result = importCalendarFile(first);
    EXPECT_EQ(result.exitCode, 0) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QLatin1String("2 reminders and 2 to-dos")));
    EXPECT_EQ(describeStores(FileCalendarStores()), before);
    // This folder never exported anything, so it can know the four UIDs only from the import just
    // before.
    EXPECT_EQ(importCalendarFile(first).message.contains(QLatin1String("4 items were already")),
              true);
    EXPECT_EQ(describeStores(FileCalendarStores()).size(), 4);
}

TEST_F(ICalendarTest, ImportCountsWhatItCouldNotTakeAsItWas)
{
    // Event a loses its repeat, b is cancelled and skipped. Of the two entries with UID c the
    // completed one is left out and the open one imported. The first d comes in with its
    // unreadable priority, and the second d then counts as already here.
    const QByteArray text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
        "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240701T080000Z\r\n"
        "SUMMARY:Odd repeat\r\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240701T080000Z\r\n"
        "SUMMARY:Called off\r\nSTATUS:CANCELLED\r\nEND:VEVENT\r\n"
        "BEGIN:VTODO\r\nUID:c\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Done\r\n"
        "STATUS:COMPLETED\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:c\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Open\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:d\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Open too\r\n"
        "PRIORITY:high\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:d\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Same UID\r\nEND:VTODO\r\n"
        "END:VCALENDAR\r\n";
    const TransferResult result = importCalendarFile(writeFile(QStringLiteral("in.ics"), text));
    ASSERT_EQ(result.exitCode, 0) << result.message.toStdString();
    const QString m = result.message;
    // The reminder is a; the to-dos are the open c and the first d. A completed entry that is left
    // out must not claim its UID, or the open c would be lost as a duplicate.
    EXPECT_TRUE(m.contains(QLatin1String("1 reminder and 2 to-dos"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QLatin1String("1 event had a repeat that has no match here and was "
                                         "imported as a single reminder")));
    EXPECT_TRUE(m.contains(QLatin1String("1 completed to-do was left out")));
    EXPECT_TRUE(m.contains(QLatin1String("1 item was already here")));
    EXPECT_TRUE(m.contains(QLatin1String("1 entry was skipped")));
    EXPECT_TRUE(m.contains(QLatin1String("1 priority was not a number and was read as Normal")))
        << m.toStdString();
    FileCalendarStores stores;
    ASSERT_EQ(stores.reminders().size(), 1u);
    // The rule for Tuesday and Thursday has no index, so the reminder is stored without a repeat.
    EXPECT_EQ(stores.reminders()[0]->repeatIndex(), 0);
    EXPECT_EQ(stores.toDos().size(), 2u);
    // Imported items keep the file's UIDs.
    CalendarLinks links;
    // A fresh CalendarLinks is used, so the UIDs must have been saved by the import and not just
    // held in memory.
    EXPECT_TRUE(links.keyOfUid(CalendarLinks::Kind::Reminder, QStringLiteral("a")).has_value());
    EXPECT_TRUE(links.keyOfUid(CalendarLinks::Kind::ToDo, QStringLiteral("d")).has_value());
}

TEST_F(ICalendarTest, EntriesWithoutUidAreRecognisedAtTheNextImport)
{
    // As some programs export: no UID, and a stamp renewed at every export.
    auto file = [](const char *stamp) {
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                          "BEGIN:VTODO\r\nDTSTAMP:") +
               stamp +
               "\r\nSUMMARY:Order gloves\r\nPRIORITY:2\r\nEND:VTODO\r\n"
               "BEGIN:VTODO\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Order tips\r\n"
               "END:VTODO\r\nEND:VCALENDAR\r\n";
    };
    TransferResult result =
        importCalendarFile(writeFile(QStringLiteral("a.ics"), file("20240101T000000Z")));
    ASSERT_EQ(result.exitCode, 0) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QLatin1String("2 to-dos"))) << result.message.toStdString();
    // The first entry has a new stamp and neither has a UID, so they can be recognised only if the
    // match rests on their content and leaves DTSTAMP out.
    result = importCalendarFile(writeFile(QStringLiteral("b.ics"), file("20240301T120000Z")));
    EXPECT_TRUE(result.message.contains(QLatin1String("2 items were already here")))
        << result.message.toStdString();
    EXPECT_EQ(FileCalendarStores().toDos().size(), 2u);
}

// In the shapes other calendar programs export: a zone under its Windows name with its own
// VTIMEZONE, folded lines, rules with BYDAY, BYMONTH+BYMONTHDAY, COUNT and EXDATE, a whole-day
// event, a task with DUE and PERCENT-COMPLETE, text that is not ASCII.
const char kOtherPrograms[] = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Some Vendor//Calendar 16.0//EN
BEGIN:VTIMEZONE
TZID:Eastern Standard Time
BEGIN:STANDARD
DTSTART:16011104T020000
RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11
TZOFFSETFROM:-0400
TZOFFSETTO:-0500
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:16010311T020000
RRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3
TZOFFSETFROM:-0500
TZOFFSETTO:-0400
END:DAYLIGHT
END:VTIMEZONE
BEGIN:VEVENT
UID:040000008200E00074C5B7101A82E00800000000
DTSTAMP:20240101T000000Z
SUMMARY:Lab meeting (New York)
DTSTART;TZID=Eastern Standard Time:20231002T090000
DTEND;TZID=Eastern Standard Time:20231002T100000
RRULE:FREQ=WEEKLY;BYDAY=MO
EXDATE;TZID=Eastern Standard Time:20240318T090000
DESCRIPTION:Room 4.12\, bring the plate reader results\; and the
  Übersicht.
END:VEVENT
BEGIN:VEVENT
UID:birthday-ana@example.org
DTSTAMP:20240101T000000Z
SUMMARY:Ana's birthday
DTSTART;VALUE=DATE:19900704
DTEND;VALUE=DATE:19900705
RRULE:FREQ=YEARLY;BYMONTH=7;BYMONTHDAY=4
END:VEVENT
BEGIN:VEVENT
UID:past-seminar@example.org
DTSTAMP:20240101T000000Z
SUMMARY:Seminar that was
DTSTART:20240110T130000Z
END:VEVENT
BEGIN:VEVENT
UID:course@example.org
DTSTAMP:20240101T000000Z
SUMMARY:Safety course
DTSTART;TZID=Europe/Berlin:20240301T100000
RRULE:FREQ=WEEKLY;COUNT=3
END:VEVENT
BEGIN:VEVENT
UID:feeding@example.org
DTSTAMP:20240101T000000Z
SUMMARY:Feed the fish
DTSTART;TZID=Europe/Berlin:20240318T080000
RRULE:FREQ=WEEKLY
EXDATE;TZID=Europe/Berlin:20240401T080000
END:VEVENT
BEGIN:VTODO
UID:order@example.org
DTSTAMP:20240101T000000Z
SUMMARY:Bestellung: Pipettenspitzen – 1000 Stück
DUE;VALUE=DATE:20240320
PERCENT-COMPLETE:40
PRIORITY:2
STATUS:IN-PROCESS
END:VTODO
END:VCALENDAR
)";

TEST_F(ICalendarTest, FilesOfOtherProgramsComeInAtTheirNextDateInTheUsersZone)
{
    // The raw string ends its lines with a bare line feed, while iCalendar wants carriage return
    // and line feed.
    const QByteArray text = QString::fromUtf8(kOtherPrograms).toUtf8().replace("\n", "\r\n");
    const TransferResult result = importCalendarFile(writeFile(QStringLiteral("o.ics"), text));
    ASSERT_EQ(result.exitCode, 0) << result.message.toStdString();
    const QString m = result.message;
    EXPECT_TRUE(m.contains(QLatin1String("Imported 3 reminders and 1 to-do"))) << m.toStdString();
    // The seminar was in January. The course has COUNT=3 from 1 March, so its last date is 15
    // March at 10:00 in Berlin, half an hour before the test clock.
    EXPECT_TRUE(m.contains(QLatin1String("2 events that are over were left out")))
        << m.toStdString();
    // This is the fish: its next date is 18 March and the exception on 1 April still lies ahead,
    // where a plain weekly repeat cannot express it. The lab meeting's exception is before its
    // imported date and is not counted.
    EXPECT_TRUE(m.contains(QLatin1String("1 repeating event leaves out later dates")))
        << m.toStdString();
    // No repeat was dropped: the lab meeting started on a Monday and the birthday on 4 July, so
    // their BY parts add nothing to the plain weekly and yearly rules.
    EXPECT_FALSE(m.contains(QLatin1String("single"))) << m.toStdString();

    FileCalendarStores stores;
    QHash<QString, const Reminder *> byName;
    for (const Reminder *r : stores.reminders())
        byName.insert(r->name(), r);
    const struct
    {
        const char *name;
        // In late March New York already has summer time and Berlin does not, so the gap is five
        // hours instead of six and 09:00 becomes 14:00. The birthday has no time of day and falls
        // due at midnight, on its first date after the test clock.
        CalendarDate due; // in the user's zone
        int repeat;
    } expected[] = {
        // Mondays 09:00 in New York, the 18th left out: 14:00 in Berlin (before its DST).
        {"Lab meeting (New York)", berlin(2024, 3, 25, 14, 0), 3},
        {"Ana's birthday", berlin(2024, 7, 4, 0, 0), 11},
        {"Feed the fish", berlin(2024, 3, 18, 8, 0), 3},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.name);
        // A name that was not imported gives a null pointer, which the ASSERT below catches before
        // it is used.
        const Reminder *r = byName.value(QString::fromUtf8(e.name));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->duedate().compare(e.due), 0)
            << r->duedate().format(QStringLiteral("%Y-%m-%d %H:%M %z")).toStdString();
        EXPECT_EQ(r->duedate().timeZone().id(), QByteArray("Europe/Berlin"));
        EXPECT_EQ(r->repeatIndex(), e.repeat);
        EXPECT_GT(r->secondsTillDue(), 0);
    }
    // The folded line begins with two spaces in the file. The first belongs to the fold and is
    // removed, the second is part of the text and separates the words.
    EXPECT_EQ(byName.value(QStringLiteral("Lab meeting (New York)"))->description(),
              QStringLiteral("Room 4.12, bring the plate reader results; and the \u00dcbersicht."));
    ASSERT_EQ(stores.toDos().size(), 1u);
    EXPECT_EQ(stores.toDos()[0]->name(),
              QStringLiteral("Bestellung: Pipettenspitzen \u2013 1000 St\u00fcck"));
    // The file says PRIORITY:2, which is read as index 1.
    EXPECT_EQ(stores.toDos()[0]->priorityIndex(), 1);
}

TEST_F(ICalendarTest, AChangeHereKeepsTheLinesOfTheProgramThatWroteTheEntry)
{
    const QByteArray theirs =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
        "BEGIN:VEVENT\r\nUID:m1\r\nDTSTAMP:20240101T000000Z\r\nSEQUENCE:4\r\n"
        "SUMMARY:Group meeting\r\nDESCRIPTION:Room 4.12\r\n"
        "CATEGORIES:Work,Lab\r\n"
        "DTSTART;TZID=Europe/Berlin:20240318T090000\r\n"
        "DTEND;TZID=Europe/Berlin:20240318T103000\r\n"
        "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n"
        "ATTENDEE;CN=Ana:mailto:ana@example.org\r\n"
        "X-OTHER-COLOUR:teal\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Soon\r\n"
        "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const ical::Parsed parsed = ical::parse(theirs);
    ASSERT_EQ(parsed.reminders.size(), 1u);
    // Monday and Wednesday have no index, so mine has no repeat and its export has no RRULE. The
    // merge must not take that for a repeat deleted by the user.
    ASSERT_TRUE(parsed.reminders[0].repeatDropped);
    Reminder mine = parsed.reminders[0].record;

    // Only the name changed here: only the summary changes there.
    mine.setName(QStringLiteral("Group meeting, new room"));
    QByteArray ours = exported(mine, QStringLiteral("m1"));
    // Their text comes first and is the base; ours supplies the changes. Lines our writer does not
    // know, such as the attendee and the colour, can come only from theirs.
    QByteArray merged = ical::merge(theirs, ours);
    // The list covers unchanged fields, the rule we could not represent, foreign lines and their
    // own alarm time. SEQUENCE stays at 4, as a new name alone does not make a new version of the
    // series.
    for (const char *kept :
         {"DESCRIPTION:Room 4.12", "CATEGORIES:Work", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE",
          "ATTENDEE;CN=Ana:mailto:ana@example.org", "X-OTHER-COLOUR:teal", "TRIGGER:-PT15M",
          "DTSTART;TZID=Europe/Berlin:20240318T090000", "SEQUENCE:4"})
        EXPECT_TRUE(merged.contains(kept)) << kept << "\n" << merged.constData();
    // The new name contains a comma, which has to be escaped in the merged text as well.
    EXPECT_TRUE(merged.contains("SUMMARY:Group meeting\\, new room"));
    ical::Parsed back = ical::parse(merged);
    ASSERT_EQ(back.reminders.size(), 1u);
    EXPECT_EQ(back.reminders[0].record.name(), mine.name());

    // A new start moves the event and keeps its length; the series is a new version.
    mine.setDuedate(berlin(2024, 3, 19, 14, 0));
    // The merge starts from their original text again, not from the result above, so the sequence
    // goes from 4 to 5. The name changed earlier is still part of mine.
    merged = ical::merge(theirs, exported(mine, QStringLiteral("m1")));
    back = ical::parse(merged);
    ASSERT_EQ(back.reminders.size(), 1u);
    EXPECT_EQ(back.reminders[0].record.duedate().compare(berlin(2024, 3, 19, 14, 0)), 0);
    // The event ran from 09:00 to 10:30. The length is kept as a duration of 1 hour 30 minutes, so
    // it now ends at 15:30 on the 19th; the old DTEND must go, as it would lie before the new
    // start.
    EXPECT_TRUE(merged.contains("DURATION:PT1H30M")) << merged.constData();
    EXPECT_FALSE(merged.contains("DTEND"));
    EXPECT_TRUE(merged.contains("SEQUENCE:5"));
    EXPECT_TRUE(merged.contains("X-OTHER-COLOUR:teal"));
}

TEST_F(ICalendarTest, ExportToAnUnwritablePlaceFails)
{
    // The folder does not exist and is not created by the export, so opening the file fails.
    const TransferResult result = exportCalendarFile(home() + QStringLiteral("/no/such/dir/x.ics"));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.message.startsWith(QLatin1String("Could not write")));
}

TEST_F(ICalendarTest, CommandLineOptions)
{
    {
        // The one to-do has to be on disk before the commands run, and the block ends the stores'
        // life before that.
        FileCalendarStores stores;
        stores.addToDo(makeToDo(QStringLiteral("Order agar"), 1));
        stores.save();
    }
    const QString out = home() + QStringLiteral("/out.ics");
    const QString bad = writeFile(QStringLiteral("bad.ics"), "not a calendar");
    const struct
    {
        // The cases run in this order in one folder, and the imports of out need the file the
        // exports before them have written. That export also makes the UID known, so the import
        // finds its item already here.
        QStringList arguments;
        // With an equals sign the value is what follows it, so "--import-calendar=" has an empty
        // name and does not take the next argument instead. Giving an option twice is refused even
        // for the same file.
        int exitCode; // -1: not a calendar command
        const char *message;
    } cases[] = {
        {{QStringLiteral("--minimized")}, -1, ""},
        {{QStringLiteral("--export-calendar"), out}, 0, "Exported 0 reminders and 1 to-do"},
        {{QStringLiteral("--export-calendar=") + out}, 0, "Exported"},
        {{QStringLiteral("--import-calendar"), out}, 0, "1 item was already here"},
        {{QStringLiteral("--import-calendar"), bad}, 2, "not an iCalendar file"},
        {{QStringLiteral("--export-calendar")}, 2, "--export-calendar needs a file name"},
        {{QStringLiteral("--import-calendar="), out}, 2, "--import-calendar needs a file name"},
        {{QStringLiteral("--export-calendar"), out, QStringLiteral("--export-calendar"), out},
         2,
         "may be given once"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const auto result = CalendarCommands::fromArguments(c.arguments);
        // Without a calendar option the result is empty rather than a success, so the caller can
        // tell an ordinary start from a finished command.
        if (c.exitCode < 0) {
            EXPECT_FALSE(result.has_value());
            continue;
        }
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->exitCode, c.exitCode);
        EXPECT_TRUE(result->message.contains(QLatin1String(c.message)))
            << result->message.toStdString();
    }
    // After the successful import and the refused ones there is still the one to-do from the
    // beginning.
    EXPECT_EQ(FileCalendarStores().toDos().size(), 1u);
}

} // namespace
