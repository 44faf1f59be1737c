// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ExperimentSync.h"

#include "CalendarFixture.h"
#include "RadicaleServer.h"
#include "calendar/CalDavClient.h"
#include "calendar/ExperimentListSource.h"
#include "common/LoopTimer.h"
#include "experiments/ExperimentList.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

using namespace calendartest;
using experimentevents::Event;

namespace {

// The experiments of one computer, as the sync sees them.
class FakeExperiments : public ExperimentCalendarSource
{
public:
    QStringList keys() const override { return m_events.keys(); }
    std::optional<Event> event(const QString &key) const override
    {
        // A finished experiment is gone from the map, so its key gives nothing, just like an
        // unknown one.
        if (!m_events.contains(key))
            return std::nullopt;
        return m_events.value(key);
    }
    // Files the event under a new local key: k1, then k2 and so on. The uid is dropped because
    // this side knows its experiments by key only. The event is stored before the signal goes out,
    // so a listener can ask for it at once.
    QString add(const Event &event) override
    {
        const QString key = QStringLiteral("k%1").arg(++m_next);
        Event e = event;
        e.uid.clear();
        m_events.insert(key, e);
        emit added(key);
        return key;
    }
    // Replaces the event under the same key. The uid and the finishing time are cleared, as the
    // map holds running experiments only.
    bool update(const QString &key, const Event &event) override
    {
        Event e = event;
        e.uid.clear();
        e.finishedAt.reset();
        m_events[key] = e;
        emit changed(key);
        return true;
    }
    // Like finishHere(), but it also notes the key, so a test can tell an end that came from the
    // calendar from one made on this computer.
    bool finishElsewhere(const QString &key) override
    {
        m_events.remove(key);
        endedElsewhere << key;
        emit finished(key);
        return true;
    }

    // What the user does here.
    QString start(const QString &name, double start, double seconds)
    {
        Event e;
        e.name = name;
        e.project = QStringLiteral("Gels");
        e.start = start;
        e.seconds = seconds;
        // Goes through add(), so an experiment started by the user sends the same signal as one
        // taken from the calendar.
        return add(e);
    }
    void finishHere(const QString &key)
    {
        // Removed before the signal: when the sync hears of the end, event() no longer has
        // anything for this key.
        m_events.remove(key);
        emit finished(key);
    }
    void rename(const QString &key, const QString &name)
    {
        m_events[key].name = name;
        emit changed(key);
    }
    QStringList shown() const
    {
        QStringList out;
        // The keys are left out because each computer gives its own, and the sorting makes two
        // lists comparable whatever order they were filled in.
        for (const Event &e : m_events)
            out << QStringLiteral("%1 %2+%3").arg(e.name).arg(e.start).arg(e.seconds);
        out.sort();
        return out;
    }

    QStringList endedElsewhere;

private:
    QMap<QString, Event> m_events;
    int m_next = 0;
};

// One computer: its own data folder, experiments and sync.
struct Desk
{
    Desk(const QUrl &server, const QString &calendar)
    {
        // Comes first, so that what the sync keeps on disk lands in this desk's folder.
        use();
        client.setAccount({server, QString::fromLatin1(RadicaleServer::kUser),
                           QString::fromLatin1(RadicaleServer::kPassword)});
        // Well under the 30 seconds of waitUntil(), so a request without an answer ends before the
        // wait does.
        client.setTimeout(5000);
        sync = std::make_unique<ExperimentSync>(experiments, client);
        sync->setDelays(0, 60000);
        sync->setCalendar(calendar, true);
    }
    // HOME belongs to the whole process, while the tests run several desks in it. A desk therefore
    // sets its own folder again before it pushes or pulls.
    void use() { qputenv("HOME", home.path().toLocal8Bit()); }
    // Lets what waits go out.
    bool settle()
    {
        use();
        sync->push();
        // Being offline also counts as settled, since the queue cannot empty then. Tests that need
        // everything sent check waiting() as well.
        return waitUntil(
            [this] { return !sync->isBusy() && (sync->waiting() == 0 || sync->isOffline()); });
    }
    bool pull()
    {
        use();
        sync->pull();
        return waitUntil([this] { return !sync->isBusy(); });
    }

    QTemporaryDir home;
    FakeExperiments experiments;
    CalDavClient client;
    // Declared last and so destroyed first, because it works on the experiments and the client
    // above.
    std::unique_ptr<ExperimentSync> sync;
};

// The calendar as another client reads it.
// Another client (curl) reading and writing the calendar.
QByteArray curl(const RadicaleServer &server, const QString &path, const QStringList &more = {})
{
    QProcess process;
    // The extra arguments follow the address; without them curl simply fetches the path.
    process.start(QStringLiteral("curl"),
                  QStringList{QStringLiteral("-s"), QStringLiteral("-u"),
                              QStringLiteral("%1:%2").arg(QLatin1String(RadicaleServer::kUser),
                                                          QLatin1String(RadicaleServer::kPassword)),
                              server.url().resolved(QUrl(path)).toString()} +
                      more);
    // Waits ten seconds at most, then returns whatever output there is.
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

// Asking Radicale for the calendar's own path returns all its events as one text, so the tests can
// search it without knowing the names of the entries.
QByteArray serverText(const RadicaleServer &server, const QString &calendar)
{
    return curl(server, calendar);
}

class ExperimentSyncTest : public testsupport::AppTest
{
protected:
    // Skips the test when curl is absent or the server does not start; the calendar is made only
    // once the server is running.
    void SetUp() override
    {
        AppTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
            GTEST_SKIP() << "curl is not installed";
        if (!server.start())
            GTEST_SKIP() << server.error().toStdString();
        calendar = server.makeCalendar(QStringLiteral("experiments"), QStringLiteral("VEVENT"));
    }
    // Read from the program's Clock, in the seconds since the reference date that Event uses for
    // its start.
    double now() const { return Clock::nowDate().timeIntervalSinceReferenceDate(); }

    RadicaleServer server;
    QString calendar;
};

TEST_F(ExperimentSyncTest, AnExperimentStartedHereRingsOnTheServerAndEndsEverywhere)
{
    // Two desks share one calendar but have separate folders, so whatever the office learns comes
    // through the server.
    Desk lab(server.url(), calendar);
    Desk office(server.url(), calendar);
    const QString key = lab.experiments.start(QStringLiteral("Gel 120 V"), now(), 2700);
    ASSERT_TRUE(lab.settle());
    EXPECT_EQ(lab.sync->waiting(), 0);
    const QByteArray text = serverText(server, calendar);
    EXPECT_TRUE(text.contains("SUMMARY:Gel 120 V")) << text.constData();
    EXPECT_TRUE(text.contains("TRIGGER;RELATED=END:PT0S"));

    // The office sees it ticking, with its start and length.
    ASSERT_TRUE(office.pull());
    EXPECT_EQ(office.experiments.shown(), lab.experiments.shown());
    // Nothing the office only read goes back.
    EXPECT_EQ(office.sync->waiting(), 0);

    // Another calendar program moves its end and renames it: the lab follows.
    const QByteArray uid = text.mid(text.indexOf("UID:") + 4).split('\r').first();
    // The calendar holds a single event, so the text of the whole calendar can be sent back as
    // that one entry.
    QByteArray edited = serverText(server, calendar);
    edited.replace("SUMMARY:Gel 120 V", "SUMMARY:Gel 110 V");
    QTemporaryDir scratch;
    QFile file(scratch.filePath(QStringLiteral("edited.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(edited);
    // Closing writes the text out before curl reads the file.
    file.close();
    // The option -T makes curl upload the file with PUT, replacing the entry as another calendar
    // program would.
    curl(server, calendar + QString::fromLatin1(uid) + QStringLiteral(".ics"),
         {QStringLiteral("-T"), file.fileName(), QStringLiteral("-H"),
          QStringLiteral("Content-Type: text/calendar")});
    ASSERT_TRUE(lab.pull());
    EXPECT_TRUE(lab.experiments.shown().front().startsWith(QLatin1String("Gel 110 V")))
        << lab.experiments.shown().join(QLatin1Char(',')).toStdString();

    // Renamed at the lab, followed at the office.
    lab.experiments.rename(key, QStringLiteral("Gel 100 V"));
    ASSERT_TRUE(lab.settle());
    ASSERT_TRUE(office.pull());
    EXPECT_EQ(office.experiments.shown(), lab.experiments.shown());

    // Finished at the office: it ends at the lab too, without a second journal entry there,
    // and stays on the calendar as a past event without its alarm.
    office.experiments.finishHere(office.experiments.keys().front());
    ASSERT_TRUE(office.settle());
    ASSERT_TRUE(lab.pull());
    // The lab's own key in this list shows that the end arrived from the calendar, through
    // finishElsewhere().
    EXPECT_EQ(lab.experiments.endedElsewhere, QStringList{key});
    EXPECT_TRUE(lab.experiments.shown().isEmpty());
    const QByteArray after = serverText(server, calendar);
    EXPECT_TRUE(after.contains("X-CORVANTIMBLE-FINISHED")) << after.constData();
    EXPECT_FALSE(after.contains("VALARM"));
}

TEST_F(ExperimentSyncTest, ChangesMadeWhileTheServerIsDownGoOutInOrderWhenItIsBack)
{
    Desk lab(server.url(), calendar);
    // Stopped once the desk is set up, so the changes below meet a server that does not answer.
    server.stop();
    const QString spin = lab.experiments.start(QStringLiteral("Spin"), now(), 600);
    lab.experiments.start(QStringLiteral("Stain"), now(), 1800);
    lab.experiments.rename(spin, QStringLiteral("Spin 4 C"));
    // Succeeds although nothing was sent, because settle() accepts being offline.
    ASSERT_TRUE(lab.settle());
    EXPECT_TRUE(lab.sync->isOffline());
    // Three changes but two entries: the start of Spin and its new name wait as one, Stain as the
    // other.
    EXPECT_EQ(lab.sync->waiting(), 2);

    // The queue outlives the program.
    lab.sync = std::make_unique<ExperimentSync>(lab.experiments, lab.client);
    lab.sync->setDelays(0, 60000);
    // Already two before a calendar is set, so the new sync has read the queue from the lab's
    // folder.
    EXPECT_EQ(lab.sync->waiting(), 2);
    lab.sync->setCalendar(calendar, true);

    // The lab keeps the address and calendar path it had, so the server has to come back under the
    // same ones.
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    ASSERT_TRUE(lab.settle());
    EXPECT_EQ(lab.sync->waiting(), 0);
    EXPECT_FALSE(lab.sync->isOffline());
    // A desk that has seen nothing so far must find both experiments, with Spin under its later
    // name.
    Desk office(server.url(), calendar);
    ASSERT_TRUE(office.pull());
    EXPECT_EQ(office.experiments.shown(), lab.experiments.shown());
}

TEST_F(ExperimentSyncTest, AChangeOnTheServerIsNeverOverwritten)
{
    Desk lab(server.url(), calendar);
    Desk office(server.url(), calendar);
    const QString key = lab.experiments.start(QStringLiteral("PCR"), now(), 5400);
    ASSERT_TRUE(lab.settle());
    ASSERT_TRUE(office.pull());
    // Both rename it; the office is first.
    office.experiments.rename(office.experiments.keys().front(), QStringLiteral("PCR 35 cycles"));
    ASSERT_TRUE(office.settle());
    // The lab has not pulled since the office's change, so this rename rests on an older version
    // of the event.
    lab.experiments.rename(key, QStringLiteral("PCR 30 cycles"));
    // The queue empties even though the lab's name is not taken: a change that loses is given up,
    // not kept for another try.
    ASSERT_TRUE(lab.settle());
    ASSERT_TRUE(lab.pull());
    // After the pull the lab shows the office's 35 cycles, and its own 30 are gone.
    EXPECT_EQ(lab.experiments.shown(), office.experiments.shown());
    EXPECT_TRUE(serverText(server, calendar).contains("PCR 35 cycles"));
}

} // namespace

namespace {

// One computer with the program's own experiment list behind the sync.
struct ListDesk
{
    ListDesk(const QUrl &server, const QString &calendar)
    {
        // Before the list and the sync are made, so that both work in this desk's folder.
        use();
        list = std::make_unique<ExperimentList>(nullptr);
        // Keeps the list's timer from acting while the tests wait in the event loop; the test
        // moves the time itself.
        list->ticker()->stop();
        source = std::make_unique<ExperimentListSource>(*list);
        client.setAccount({server, QString::fromLatin1(RadicaleServer::kUser),
                           QString::fromLatin1(RadicaleServer::kPassword)});
        client.setTimeout(5000);
        sync = std::make_unique<ExperimentSync>(*source, client);
        sync->setDelays(0, 60000);
        sync->setCalendar(calendar, true);
    }
    void use() { qputenv("HOME", home.path().toLocal8Bit()); }
    // Sends first, then reads, so the pull already meets this desk's own changes. Unlike settle()
    // of Desk it does not accept being offline: with the server gone the first wait runs out and
    // the result is false.
    bool exchange()
    {
        use();
        sync->push();
        if (!waitUntil([this] { return !sync->isBusy() && sync->waiting() == 0; }))
            return false;
        sync->pull();
        return waitUntil([this] { return !sync->isBusy(); });
    }
    // The key of a row is the start of its experiment. The rows are not sorted here, so comparing
    // two desks compares their order too.
    QStringList shown() const
    {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            out << QStringLiteral("%1 %2+%3")
                       .arg(list->at(row)->name())
                       .arg(list->keyAt(row).timeIntervalSinceReferenceDate())
                       .arg(list->at(row)->time());
        return out;
    }

    QTemporaryDir home;
    std::unique_ptr<ExperimentList> list;
    std::unique_ptr<ExperimentListSource> source;
    CalDavClient client;
    // Last in, first out: the sync goes before the client and the source it refers to, and the
    // source before its list.
    std::unique_ptr<ExperimentSync> sync;
};

TEST_F(ExperimentSyncTest, EveryDoorOfTheExperimentListReachesTheOtherComputer)
{
    ListDesk lab(server.url(), calendar);
    ListDesk office(server.url(), calendar);
    lab.use();
    // The list returns the key it filed the experiment under, and later calls name the experiment
    // by it.
    const CalendarDate key =
        lab.list->add({QStringLiteral("Digest"), {}, QStringLiteral("Cloning"), 3600}).key;
    ASSERT_TRUE(lab.exchange());
    ASSERT_TRUE(office.exchange());
    EXPECT_EQ(office.shown(), lab.shown());

    // Add 5 Minutes, then Restart (re-filed under a new start) at the lab.
    lab.use();
    lab.list->addTime(key);
    // Two minutes pass, so the restart gets a start, and with it a key, different from the first.
    clock().advance(120);
    const CalendarDate restarted = lab.list->restart(key).key;
    // A null key would mean that nothing was restarted.
    ASSERT_FALSE(restarted.isNull());
    ASSERT_TRUE(lab.exchange());
    ASSERT_TRUE(office.exchange());
    EXPECT_EQ(office.shown(), lab.shown());
    // The new start moved the event already on the calendar; a second one beside it would make
    // this 2.
    EXPECT_EQ(serverText(server, calendar).count("BEGIN:VEVENT"), 1);

    // Finished at the office without logging: gone at the lab too.
    office.use();
    // The office asks its own list for the key, after the exchange has brought the restarted
    // experiment there.
    office.list->finish(office.list->keyAt(0), false);
    ASSERT_TRUE(office.exchange());
    ASSERT_TRUE(lab.exchange());
    // The lab only exchanged with the server, so the removal came from the calendar.
    EXPECT_EQ(lab.list->count(), 0);
}

} // namespace
