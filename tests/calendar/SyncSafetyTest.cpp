// SPDX-License-Identifier: GPL-3.0-or-later
// What stays here when a server answers a sync in odd ways: a table of answers, each played
// by a scripted server, against the two records of one synced data folder.
#include "CalendarFixture.h"
#include "ScriptedServer.h"
#include "calendar/CalDavClient.h"
#include "calendar/CalendarLinks.h"
#include "calendar/CalendarSync.h"
#include "calendar/CalendarSyncValues.h"

#include <QSignalSpy>

using namespace calendartest;
using Request = ScriptedServer::Request;

namespace {

// Plays server answers to CalendarSync, then compares the stores, the links and the recorded
// requests with what they should be. SetUp() makes one to-do and one reminder, each linked to a
// server item under ETag "e1" with a digest of its present content, so both sides start out equal.
// The helpers build the XML of the answers. run() makes a new client and a new sync on the same
// stores and links, so two calls in one test are two syncs of one data folder. Handlers tell
// requests apart by method, path and body.
const QByteArray kToDos = "/u/t/";
const QByteArray kReminders = "/u/r/";
const QByteArray kAgar = "/u/t/agar.ics";
const QByteArray kSeminar = "/u/r/seminar.ics";

// The prefixes d and c are declared here, so the fragments made by the helpers below are valid
// only inside this element. An empty token leaves the sync-token element out altogether.
QByteArray multistatus(const QByteArray &responses, const QByteArray &token = {})
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:multistatus xmlns:d=\"DAV:\" "
           "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">" +
           responses +
           (token.isEmpty() ? QByteArray() : "<d:sync-token>" + token + "</d:sync-token>") +
           "</d:multistatus>";
}

// The ETag is passed with its own quotes, as in "\"e1\"". Further properties go into the same prop
// element, which is how withData() adds the calendar text.
QByteArray withEtag(const QByteArray &href, const QByteArray &etag, const QByteArray &more = {})
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
           "</d:getetag>" + more +
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
           "</d:response>";
}

// The status stands on the response itself, without properties. In a listing, 404 on a member says
// that it is gone, and 507 on the collection says that the listing was cut short.
QByteArray withStatus(const QByteArray &href, int status)
{
    return "<d:response><d:href>" + href + "</d:href><d:status>HTTP/1.1 " +
           QByteArray::number(status) + " X</d:status></d:response>";
}

QByteArray withData(const QByteArray &href, const QByteArray &etag, const QByteArray &ics)
{
    // The escaping turns <, >, & and quotes into entities that XML knows too, so the reader gets
    // the calendar text back unchanged.
    return withEtag(href, etag,
                    "<c:calendar-data>" + QString::fromUtf8(ics).toHtmlEscaped().toUtf8() +
                        "</c:calendar-data>");
}

QByteArray ok207(const QByteArray &body)
{
    return ScriptedServer::answer(207, body);
}

bool isSyncReport(const Request &r)
{
    // Fetching entries by address may be a REPORT as well, so the method alone would not tell a
    // listing from a fetch.
    return r.method == "REPORT" && r.body.contains("sync-collection");
}

// The token a sync-collection report gives, empty for the first.
QByteArray tokenOf(const Request &r)
{
    // "sync-token>" has 11 characters. In "<d:sync-token>old</d:sync-token>" the text from start +
    // 11 to the next "</" is "old". An element closed in itself has no "sync-token>" and gives an
    // empty token.
    const qsizetype start = r.body.indexOf("sync-token>");
    const qsizetype end = r.body.indexOf("</", start);
    return start < 0 || end < 0 ? QByteArray() : r.body.mid(start + 11, end - start - 11);
}

// RFC 1952 around the deflate data zlib makes, so that the answer is gzip as servers send it.
QByteArray gzip(const QByteArray &data)
{
    // qCompress() puts four bytes with the length in front of the zlib data; they are dropped
    // here.
    const QByteArray zlib = qCompress(data, 6).mid(4);
    // gzip ends with a CRC-32 of the unpacked data, whereas zlib data ends with an Adler-32, so
    // the checksum has to be computed here.
    quint32 crc = 0xffffffffu;
    for (char c : data) {
        crc ^= quint8(c);
        // The bracket is all ones when the lowest bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // The length is given because the header contains zero bytes, at which a plain string
    // constructor would stop.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    // Drops the 2 bytes of zlib header and the 4 bytes of Adler-32 at the end, 6 in all, and keeps
    // the bare deflate data.
    out += zlib.mid(2, zlib.size() - 6);
    const quint32 size = quint32(data.size());
    // Checksum and size follow with the lowest byte first: a size of 12 is written as 0c 00 00 00.
    for (quint32 v : {crc, size})
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xff);
    return out;
}

class SyncSafetyTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        stores = std::make_unique<FileCalendarStores>();
        stores->addToDo(makeToDo(QStringLiteral("Order agar"), 1, QStringLiteral("Stock")));
        // Moves the test clock on so that the two records are not made at the same moment; links
        // and replaceToDo() find a record by its entrydate().
        clock().advance(1);
        stores->addReminder(makeReminder(QStringLiteral("Seminar"), berlin(2024, 4, 2, 16, 0)));
        // Saved so that a test can also read the folder with a new FileCalendarStores and compare
        // what is on disk.
        ASSERT_TRUE(stores->save());
        links = std::make_unique<CalendarLinks>();
        const ToDo &agar = *stores->toDos().front();
        const Reminder &seminar = *stores->reminders().front();
        // The digest is taken from the to-do as it is now, so the sync sees no change here until a
        // test edits the record.
        links->setLink(CalendarLinks::Kind::ToDo, agar.entrydate(),
                       {QStringLiteral("agar"), QString::fromLatin1(kAgar),
                        QStringLiteral("\"e1\""), syncvalues::digest(agar)});
        links->setLink(CalendarLinks::Kind::Reminder, seminar.entrydate(),
                       {QStringLiteral("seminar"), QString::fromLatin1(kSeminar),
                        QStringLiteral("\"e1\""), syncvalues::digest(seminar)});
        // The records as the server would hold them. Handlers send these texts back, often with a
        // line replaced to play another program's edit.
        agarText = syncvalues::calendarOf(agar, QStringLiteral("agar"));
        seminarText = syncvalues::calendarOf(seminar, QStringLiteral("seminar"));
        // The state to which the tests compare the stores when a sync must change nothing.
        before = describeStores(*stores);
    }
    void rememberToken(const QByteArray &token)
    {
        // The links know a collection by its path without the final slash, unlike kToDos and
        // kReminders, which are request paths. An empty token leaves a collection as it is before
        // its first sync.
        for (const QByteArray &path : {QByteArray("/u/t"), QByteArray("/u/r")}) {
            CalendarLinks::Collection state;
            state.syncToken = QString::fromLatin1(token);
            links->setCollection(QString::fromLatin1(path), state);
        }
    }
    // Runs sync (and the runs it starts itself) against `server`; the messages of all runs.
    std::pair<bool, QString> run(ScriptedServer &server)
    {
        CalDavClient client;
        client.setAccount({server.url(), QStringLiteral("u"), QStringLiteral("p")});
        client.setTimeout(5000);
        // 16 MiB leaves room for the largest answer played here, the listing padded with 12 MiB of
        // spaces.
        client.setMaxAnswerBytes(16 << 20);
        CalendarSync sync(*stores, *links, client);
        sync.setCollections(QString::fromLatin1(kReminders), QString::fromLatin1(kToDos));
        QSignalSpy spy(&sync, &CalendarSync::finished);
        sync.syncNow();
        QStringList messages;
        bool ok = false;
        // The sync may start another run by itself. The messages so far are collected and the spy
        // is emptied, then pending events get a chance to start or finish such a run. The wait
        // ends only when a message has come, nothing is running and no new signal has arrived.
        EXPECT_TRUE(waitUntil([&] {
            for (const auto &args : spy) {
                ok = args.at(0).toBool();
                messages << args.at(1).toString();
            }
            spy.clear();
            QCoreApplication::processEvents();
            return !messages.isEmpty() && !sync.isRunning() && spy.isEmpty();
        }));
        // The flag is that of the last run, while the text joins the messages of all of them.
        return {ok, messages.join(QLatin1Char(' '))};
    }
    // Nothing was deleted on the server, and nothing was written there without a condition.
    static void expectCarefulWrites(const ScriptedServer &server)
    {
        for (const Request &r : server.requests) {
            EXPECT_NE(r.method, "DELETE") << r.path.constData();
            // With If-Match the server writes only over the version named, with If-None-Match only
            // where nothing exists. A PUT with neither would replace whatever is there.
            if (r.method == "PUT") {
                EXPECT_TRUE(r.headers.contains("if-match") || r.headers.contains("if-none-match"))
                    << r.path.constData();
            }
        }
    }

    std::unique_ptr<FileCalendarStores> stores;
    std::unique_ptr<CalendarLinks> links;
    QByteArray agarText;
    QByteArray seminarText;
    QStringList before;
};

TEST_F(SyncSafetyTest, AnswersThatLeaveDoubtDeleteNothingHere)
{
    // A property that libical does not read, as a whole line with its line end, so that it can be
    // put in front of END:VTODO.
    const QByteArray linkLine = "LINK;LINKREL=\"https://example.org/rel/source\";VALUE=URI:"
                                "https://example.org/plate-7\r\n";
    const struct
    {
        const char *name;
        QByteArray storedToken;
        std::function<QByteArray(const Request &)> answer;
        const char *message;
    } cases[] = {
        {"507 in a full listing",
         {},
         [](const Request &r) {
             // Refusing the sync report makes the client ask for a full listing. The 507 on the
             // collection then says that this listing has gaps, so an item missing from it must
             // not count as deleted.
             if (isSyncReport(r))
                 return ScriptedServer::answer(501, "no");
             return ok207(multistatus(withStatus(r.path, 507)));
         },
         "not complete"},
        {"empty multistatus",
         {},
         [](const Request &) { return ok207(multistatus({})); },
         "not complete"},
        {"listing cut short and never finished",
         {},
         [](const Request &r) { return ok207(multistatus(withStatus(r.path, 507), "t1")); },
         "cut its listing short"},
        {"a member the server does not answer for",
         {},
         [](const Request &r) {
             // The to-do is listed under "e2" while the link has "e1", so its new text has to be
             // fetched. The reminder keeps "e1" and needs no fetch.
             if (isSyncReport(r))
                 return ok207(multistatus(r.path == kToDos ? withEtag(kAgar, "\"e2\"")
                                                           : withEtag(kSeminar, "\"e1\""),
                                          "t1"));
             // The fetch brings back nothing for the to-do. That is not a 404, so the local record
             // has to stay.
             return ok207(multistatus({}));
         },
         "Calendar synced."},
        {"an entry another program wrote that libical cannot read",
         {},
         [&](const Request &r) {
             if (isSyncReport(r))
                 return ok207(multistatus(r.path == kToDos ? withEtag(kAgar, "\"e2\"")
                                                           : withEtag(kSeminar, "\"e1\""),
                                          "t1"));
             // The other program changed the title too, so the message can be checked for the name
             // on the server, "Order agar plates", and not the local one.
             QByteArray theirs = QByteArray(agarText)
                                     .replace("SUMMARY:Order agar", "SUMMARY:Order agar plates")
                                     .replace("END:VTODO", linkLine + "END:VTODO");
             return ok207(multistatus(withData(kAgar, "\"e2\"", theirs)));
         },
         "\u201cOrder agar plates\u201d on the server cannot be read"},
        {"a compressed listing that unpacks past 10 MB",
         {},
         [](const Request &r) {
             if (!isSyncReport(r))
                 return ok207(multistatus({}));
             // Both items keep their ETag, so the listing itself brings no change. The 12 MiB of
             // spaces shrink to very little in gzip but unpack past the 10 MB at which Qt by
             // default suspects a decompression bomb.
             QByteArray body = multistatus(
                 (r.path == kToDos ? withEtag(kAgar, "\"e1\"") : withEtag(kSeminar, "\"e1\"")) +
                     QByteArray(12 << 20, ' '),
                 "t1");
             return ScriptedServer::answer(207, gzip(body), "application/xml",
                                           "Content-Encoding: gzip\r\n");
         },
         "Calendar synced."},
        {"a web page instead of a listing (a network login page)",
         {},
         [](const Request &) {
             // A successful status with HTML is what a login page sends. Read as a listing it
             // would hold no items, so it has to be recognised as no calendar answer at all.
             return ScriptedServer::answer(200, "<html><body>Please log in</body></html>",
                                           "text/html");
         },
         "not as a calendar server"},
    };
    // The fixture is not set up again between the cases. Each starts from what the one before
    // left, which the checks below require to equal the state in before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.answer);
        auto [ok, message] = run(server);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        EXPECT_EQ(describeStores(*stores), before);
        // A new object reads the data folder, so this compares what is on disk, while the line
        // above compares what is in memory.
        EXPECT_EQ(describeStores(FileCalendarStores()), before);
        // The link has to survive too: without it the to-do would no longer be tied to its item on
        // the server.
        EXPECT_NE(links->find(CalendarLinks::Kind::ToDo, stores->toDos().front()->entrydate()),
                  nullptr);
        expectCarefulWrites(server);
        // Nothing was written over on the server either.
        for (const Request &r : server.requests)
            EXPECT_NE(r.method, "PUT") << r.path.constData();
    }
}

TEST_F(SyncSafetyTest, AnUnreadableEntryIsToldOnceAndTriedAgain)
{
    int fetches = 0;
    ScriptedServer server([&](const Request &r) {
        if (isSyncReport(r))
            return ok207(multistatus(
                r.path == kToDos ? withEtag(kAgar, "\"e2\"") : withEtag(kSeminar, "\"e1\""), "t1"));
        // Anything that is not a sync report counts as a fetch of the entry.
        ++fetches;
        QByteArray theirs = QByteArray(agarText).replace(
            "END:VTODO", "LINK;VALUE=URI:https://x.org/a\r\nEND:VTODO");
        return ok207(multistatus(withData(kAgar, "\"e2\"", theirs)));
    });
    const QString first = run(server).second;
    EXPECT_TRUE(first.contains(QStringLiteral("\u201cOrder agar\u201d"))) << first.toStdString();
    auto [ok, message] = run(server);
    EXPECT_TRUE(ok);
    EXPECT_EQ(message, QStringLiteral("Calendar synced."));
    // One fetch in each of the two runs: the entry is asked for again although the server still
    // lists it under "e2", and only the message is left out the second time.
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(describeStores(*stores), before);
}

TEST_F(SyncSafetyTest, ACompletedEntryIsFetchedOnceUntilItChanges)
{
    // A server without sync tokens lists everything each time; the completed to-do another
    // program keeps there is read once, and again only under a new ETag.
    QByteArray etag = "\"c1\"";
    int fetched = 0;
    // Its own UID makes it an entry that no record here is linked to, and COMPLETED is what keeps
    // it from becoming a to-do here.
    const QByteArray done = QByteArray(agarText)
                                .replace("UID:agar", "UID:done-elsewhere")
                                .replace("STATUS:NEEDS-ACTION", "STATUS:COMPLETED");
    ScriptedServer server([&](const Request &r) {
        if (isSyncReport(r))
            return ScriptedServer::answer(501, "no");
        // A full listing names the collection itself first and then its members, as a PROPFIND of
        // a folder does.
        if (r.method == "PROPFIND")
            return ok207(multistatus(
                withEtag(r.path, "\"c\"") +
                (r.path == kToDos ? withEtag(kAgar, "\"e1\"") + withEtag("/u/t/done.ics", etag)
                                  : withEtag(kSeminar, "\"e1\""))));
        // A fetch names the entries it wants in its body, so this adds 1 when the completed entry
        // is among them and 0 otherwise.
        fetched += r.body.count("/u/t/done.ics");
        return ok207(multistatus(withData("/u/t/done.ics", etag, done)));
    });
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE(run(server).first);
    // The first round reads the entry under "c1"; the two after it see the same ETag and leave it
    // alone.
    EXPECT_EQ(fetched, 1);
    // The handler holds this variable by reference, so the next listing and the next fetch both
    // give "c2".
    etag = "\"c2\"";
    ASSERT_TRUE(run(server).first);
    EXPECT_EQ(fetched, 2);
    EXPECT_EQ(describeStores(*stores), before);
}

TEST_F(SyncSafetyTest, WhatTheServerSaysIsGoneGoesHereToo)
{
    // The positive side: a 404 in the changes since our token, or absence from a complete
    // listing, deletes here (and nothing is deleted there).
    const struct
    {
        const char *name;
        QByteArray storedToken;
        std::function<QByteArray(const Request &)> answer;
    } cases[] = {
        {"404 among the changes", "t0",
         [](const Request &r) {
             // The answer lists only changes since token "t0", so the empty answer for the
             // reminders means that nothing changed there. Only the to-do, named with 404, is
             // gone.
             return ok207(
                 multistatus(r.path == kToDos ? withStatus(kAgar, 404) : QByteArray(), "t1"));
         }},
        {"absent from a complete listing",
         {},
         [](const Request &r) {
             if (isSyncReport(r))
                 return ScriptedServer::answer(405, "no");
             // Both listings name the collection itself, so they count as complete even when no
             // member follows. The to-do's absence is then a deletion, unlike in the empty
             // multistatus of the earlier test, which names nothing.
             return ok207(
                 multistatus(withEtag(r.path, "\"c\"") +
                             (r.path == kReminders ? withEtag(kSeminar, "\"e1\"") : QByteArray())));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case deletes the to-do, so each case builds its stores and links afresh.
        SetUp();
        rememberToken(c.storedToken);
        ScriptedServer server(c.answer);
        auto [ok, message] = run(server);
        EXPECT_TRUE(ok) << message.toStdString();
        EXPECT_TRUE(stores->toDos().empty());
        EXPECT_EQ(stores->reminders().size(), 1u);
        expectCarefulWrites(server);
    }
}

TEST_F(SyncSafetyTest, ACalendarMadeAnewGetsTheItemsBackAndLosesNone)
{
    rememberToken("old");
    ScriptedServer server([](const Request &r) {
        // This error says that the server no longer knows the token. The client has to ask again
        // without it and then gets an empty collection with the token "fresh".
        if (isSyncReport(r) && tokenOf(r) == "old")
            return ScriptedServer::answer(
                403, "<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>");
        if (isSyncReport(r))
            return ok207(multistatus({}, "fresh"));
        // The ETag in the answer gives the sync a version for the new item without fetching it.
        if (r.method == "PUT")
            return ScriptedServer::answer(201, {}, "text/plain", "ETag: \"n1\"\r\n");
        return ok207(multistatus({}));
    });
    auto [ok, message] = run(server);
    EXPECT_TRUE(ok) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("made anew; 2 items were uploaded")))
        << message.toStdString();
    EXPECT_EQ(describeStores(*stores), before);
    int puts = 0;
    for (const Request &r : server.requests)
        if (r.method == "PUT") {
            ++puts;
            // "*" lets the server accept the item only where none exists, so an upload cannot
            // replace something put there in the meantime.
            EXPECT_EQ(r.headers.value("if-none-match"), "*");
        }
    // One upload for the to-do and one for the reminder, the two items the message counts.
    EXPECT_EQ(puts, 2);
    expectCarefulWrites(server);
}

TEST_F(SyncSafetyTest, AChangeOnTheServerMeanwhileIsNeverWrittenOver)
{
    ToDo changed = *stores->toDos().front();
    changed.setName(QStringLiteral("Order agar plates"));
    // The record is found by its entry date and now differs from the digest in its link, which
    // marks it as changed here and due for upload.
    stores->replaceToDo(changed.entrydate(), changed);
    ScriptedServer server([this](const Request &r) {
        // The listing still gives "e1", so the sync takes the server's item for unchanged and
        // tries to upload. The 412 that follows plays a change made between the listing and the
        // PUT.
        if (isSyncReport(r))
            return ok207(
                multistatus(r.path == kToDos ? withEtag(kAgar, "\"e1\"") : QByteArray(), "t1"));
        if (r.method == "PUT")
            return ScriptedServer::answer(412, "changed");
        return ok207(multistatus(withData(kAgar, "\"e1\"", agarText)));
    });
    auto [ok, message] = run(server);
    EXPECT_TRUE(message.contains(QLatin1String("changed on the server meanwhile")))
        << message.toStdString();
    ASSERT_EQ(stores->toDos().size(), 1u);
    // The edit made here has to remain after the refusal, so that it is not lost along with the
    // upload.
    EXPECT_EQ(stores->toDos().front()->name(), QStringLiteral("Order agar plates"));
    bool put = false;
    for (const Request &r : server.requests)
        if (r.method == "PUT") {
            put = true;
            EXPECT_EQ(r.headers.value("if-match"), "\"e1\"");
        }
    // The header is checked inside the loop, which would pass without a look at anything if no PUT
    // had been sent.
    EXPECT_TRUE(put);
    expectCarefulWrites(server);
}

} // namespace

TEST_F(SyncSafetyTest, WhatWasOverBeforeItArrivedDoesNotRing)
{
    // Now is Friday 2024-03-15 10:30 in Berlin. A weekly meeting since October, a one-off in
    // January and one in April arrive from another program.
    auto event = [](const char *uid, const char *start, const char *more) {
        // The UID serves as the title too, so the results below can be told apart by name.
        // Whatever is passed in more has to be whole lines with their line ends.
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:") +
               uid + "\r\nDTSTAMP:20231001T000000Z\r\nDTSTART:" + start + "\r\nSUMMARY:" + uid +
               "\r\n" + more + "END:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    // Not const, because the handler uses the array as the server's storage: a PUT replaces text
    // and ETag, and later listings and fetches give the new ones.
    struct
    {
        QByteArray href;
        QByteArray ics;
        QByteArray etag = "\"a1\"";
    } arriving[] = {
        // The 18 March meeting is left out; 1 April cannot be.
        {"/u/r/weekly.ics", event("weekly", "20231002T070000Z",
                                  "RRULE:FREQ=WEEKLY\r\nEXDATE:20240318T070000Z\r\n"
                                  "EXDATE:20240401T060000Z\r\n")},
        {"/u/r/january.ics", event("january", "20240110T090000Z", "")},
        {"/u/r/april.ics", event("april", "20240420T080000Z", "")},
    };
    int fetches = 0;
    ScriptedServer server([&](const Request &r) {
        if (isSyncReport(r)) {
            QByteArray listing;
            if (r.path == kToDos)
                listing = withEtag(kAgar, "\"e1\"");
            else
                for (const auto &a : arriving)
                    listing += withEtag(a.href, a.etag);
            return ok207(multistatus(
                r.path == kReminders ? listing + withEtag(kSeminar, "\"e1\"") : listing, "t1"));
        }
        // Keeps what the sync wrote, so that the second run finds its own version under "a2" and
        // not the one it fetched first.
        if (r.method == "PUT") {
            for (auto &a : arriving)
                if (r.path == a.href) {
                    a.ics = r.body;
                    a.etag = "\"a2\"";
                }
            return ScriptedServer::answer(204, {}, "text/plain", "ETag: \"a2\"\r\n");
        }
        QByteArray found;
        for (const auto &a : arriving)
            if (r.body.contains(a.href)) {
                // Counts entries, not requests: one request that names three addresses adds 3.
                ++fetches;
                found += withData(a.href, a.etag, a.ics);
            }
        return ok207(multistatus(found));
    });
    auto [ok, message] = run(server);
    EXPECT_TRUE(ok) << message.toStdString();
    // Only the January event is over. The weekly meeting began earlier still, but its rule goes
    // on, so it is moved to its next start.
    EXPECT_TRUE(message.contains(QLatin1String("1 event from the server was over")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("(EXDATE)"))) << message.toStdString();

    QStringList due;
    for (const Reminder *r : stores->reminders())
        due << r->name() + QLatin1Char(' ') +
                   r->duedate()
                       .withTimeZone(QTimeZone("Europe/Berlin"))
                       .format(QStringLiteral("%Y-%m-%d %H:%M"));
    // Sorted so that the order in the store does not matter. Capitals come before small letters,
    // hence "Seminar" first.
    due.sort();
    // The first Monday after Friday 15 March is the 18th, which an EXDATE takes out, so the
    // meeting is next due on the 25th. 07:00 UTC is 08:00 in Berlin then, as summer time starts on
    // 31 March; the April event at 08:00 UTC falls after that and shows as 10:00.
    EXPECT_EQ(due, (QStringList{QStringLiteral("Seminar 2024-04-02 16:00"),
                                QStringLiteral("april 2024-04-20 10:00"),
                                QStringLiteral("weekly 2024-03-25 08:00")}));
    // The meeting's next start goes to the server, over the version it came from.
    int puts = 0;
    for (const Request &r : server.requests)
        if (r.method == "PUT") {
            ++puts;
            EXPECT_EQ(r.path, "/u/r/weekly.ics");
            // "a1" is the version that was fetched, so the server would refuse the write if the
            // meeting had been changed since.
            EXPECT_EQ(r.headers.value("if-match"), "\"a1\"");
            EXPECT_TRUE(r.body.contains("20240325T")) << r.body.constData();
        }
    EXPECT_EQ(puts, 1);

    // Told once: the one-off in January is not fetched or reported again. The other program
    // renames the meeting and writes it at its first start again; it still rings next.
    arriving[0].ics = event("weekly", "20231002T070000Z", "RRULE:FREQ=WEEKLY\r\n")
                          .replace("SUMMARY:weekly", "SUMMARY:meeting");
    // Differs from the "a2" that the sync's own upload was given, so the meeting is seen as
    // changed and fetched again.
    arriving[0].etag = "\"o2\"";
    fetches = 0;
    auto [okAgain, again] = run(server);
    EXPECT_TRUE(okAgain);
    EXPECT_FALSE(again.contains(QLatin1String("was over"))) << again.toStdString();
    // Only the meeting is read. The events in January and April keep "a1", the ETag under which
    // they were already seen.
    EXPECT_EQ(fetches, 1);
    due.clear();
    for (const Reminder *r : stores->reminders())
        due << r->name() + QLatin1Char(' ') +
                   r->duedate()
                       .withTimeZone(QTimeZone("Europe/Berlin"))
                       .format(QStringLiteral("%Y-%m-%d %H:%M"));
    due.sort();
    // The new text has no EXDATE, so the 18 March meeting is back and is the next one after now.
    // The first start in October is passed over once more, and the new title is taken.
    EXPECT_EQ(due, (QStringList{QStringLiteral("Seminar 2024-04-02 16:00"),
                                QStringLiteral("april 2024-04-20 10:00"),
                                QStringLiteral("meeting 2024-03-18 08:00")}));
}
