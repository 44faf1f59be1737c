// SPDX-License-Identifier: GPL-3.0-or-later
// Calendar sync at scale against a Radicale of its own: 20,000 reminders and 20,000 to-dos
// (a tenth of them completed) put on the server by another client, the first sync that
// brings them here, and a sync with nothing changed on either side, timed as this program's
// CPU time (the server's is its own). The baseline is the same unchanged sync of an empty
// calendar pair.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "RadicaleServer.h"
#include "calendar/CalDavClient.h"
#include "calendar/CalendarLinks.h"
#include "calendar/CalendarStores.h"
#include "calendar/CalendarSync.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// Each benchmark call starts a server, writes its items straight into the server's storage folders
// and builds one device that syncs with them. The device syncs once before the loop, so the timed
// syncs that follow find both sides already alike. Every figure is the difference of two readings
// of the process CPU clock, which adds up all threads of this process and stands still while it
// sleeps. The results go to the benchmark library as manual times, and main() hands the run names
// and the goal to the summary.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The item's fields follow from its index, so the same count gives the same calendar on each run.
// For example, reminder 30 starts on 20241003 (month 4 + 30 % 8 = 10, day 1 + 30 % 28 = 3) and
// repeats weekly, as 30 divides by 3.
QByteArray item(bool toDo, int i)
{
    const QByteArray n = QByteArray::number(i);
    QByteArray body = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other client//EN\r\n";
    if (toDo) {
        body += "BEGIN:VTODO\r\nUID:todo-" + n +
                "@elsewhere\r\nDTSTAMP:20240101T000000Z\r\n"
                "SUMMARY:Order reagent " +
                n + "\r\nDESCRIPTION:Catalogue number " + n +
                ", two bottles\r\nCATEGORIES:Stock\r\nPRIORITY:" + QByteArray::number(1 + i % 9) +
                "\r\n";
        if (i % 10 == 0)
            body += "STATUS:COMPLETED\r\nCOMPLETED:20240201T100000Z\r\nPERCENT-COMPLETE:100\r\n";
        body += "END:VTODO\r\n";
    } else {
        body += "BEGIN:VEVENT\r\nUID:event-" + n +
                "@elsewhere\r\nDTSTAMP:20240101T000000Z\r\n"
                "DTSTART:2024" +
                QByteArray::number(4 + i % 8).rightJustified(2, '0') +
                QByteArray::number(1 + i % 28).rightJustified(2, '0') +
                "T090000Z\r\nDURATION:PT0S\r\nSUMMARY:Change medium " + n +
                "\r\nDESCRIPTION:Flask " + n + "\r\n";
        if (i % 3 == 0)
            body += "RRULE:FREQ=WEEKLY\r\n";
        body += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:PT0S\r\nDESCRIPTION:Change medium\r\n"
                "END:VALARM\r\nEND:VEVENT\r\n";
    }
    return body + "END:VCALENDAR\r\n";
}

struct Server
{
    // When the server does not start, error is set and both collection names stay empty, so a
    // caller must check error before building a Device. A count of 0 still makes both calendars,
    // with nothing in them.
    Server(int count)
    {
        if (!radicale.start()) {
            error = radicale.error().toStdString();
            return;
        }
        reminders = radicale.makeCalendar(QStringLiteral("reminders"), QStringLiteral("VEVENT"));
        toDos = radicale.makeCalendar(QStringLiteral("todos"), QStringLiteral("VTODO"));
        for (const auto &[collection, isToDo] :
             {std::pair{reminders, false}, std::pair{toDos, true}}) {
            const QString folder = radicale.storageFolder(collection);
            for (int i = 0; i < count; ++i) {
                QFile f(QStringLiteral("%1/%2-%3.ics").arg(folder).arg(isToDo ? "t" : "e").arg(i));
                f.open(QIODevice::WriteOnly);
                f.write(item(isToDo, i));
            }
        }
    }
    calendartest::RadicaleServer radicale;
    QString reminders, toDos;
    std::string error;
};

// One data folder syncing with the server.
struct Device
{
    // The collections must already exist on the server, as their names are taken here.
    Device(Server &server) : environment()
    {
        client.setAccount({server.radicale.url(),
                           QString::fromLatin1(calendartest::RadicaleServer::kUser),
                           QString::fromLatin1(calendartest::RadicaleServer::kPassword)});
        client.setTimeout(600000);
        stores = std::make_unique<FileCalendarStores>();
        links = std::make_unique<CalendarLinks>();
        sync = std::make_unique<CalendarSync>(*stores, *links, client);
        sync->setCollections(server.reminders, server.toDos);
    }
    // One run to its end; false when it failed.
    bool run(std::string *message)
    {
        // Waits in an event loop of its own: a loop that polls would count as the sync's CPU.
        bool done = false, ok = false;
        // Given as the connection's context object, the loop also bounds its lifetime: the lambda
        // writes to locals of this call.
        QEventLoop loop;
        const auto connection = QObject::connect(sync.get(), &CalendarSync::finished, &loop,
                                                 [&](bool result, const QString &text) {
                                                     done = true;
                                                     ok = result;
                                                     *message = text.toStdString();
                                                     loop.quit();
                                                 });
        // Ends the wait after 15 minutes; done is then still false and the run counts as failed.
        QTimer::singleShot(900000, &loop, &QEventLoop::quit);
        sync->syncNow();
        // If finished came during syncNow(), its quit() reached a loop not yet running and had no
        // effect; exec() would then wait for the timer.
        if (!done)
            loop.exec();
        QObject::disconnect(connection);
        if (!done)
            *message = "the sync did not finish";
        return ok;
    }
    // Declared first, so it is set up before the stores and links are made and outlives them. The
    // sync, built from the client, stores and links, is declared last and so destroyed first.
    bench::AppEnvironment environment;
    CalDavClient client;
    std::unique_ptr<FileCalendarStores> stores;
    std::unique_ptr<CalendarLinks> links;
    std::unique_ptr<CalendarSync> sync;
};

void unchanged(benchmark::State &state, int count)
{
    Server server(count);
    if (!server.error.empty())
        return state.SkipWithError(server.error.c_str());
    Device device(server);
    std::string message;
    // Read after the server and device are set up, so that the counter holds the first sync alone.
    const double before = cpuSeconds();
    if (!device.run(&message))
        return state.SkipWithError(message.c_str());
    state.counters["first_sync_cpu_s"] = cpuSeconds() - before;
    state.counters["to-dos"] = double(device.stores->toDos().size());
    state.counters["reminders"] = double(device.stores->reminders().size());
    for (auto _ : state) {
        const double start = cpuSeconds();
        if (!device.run(&message))
            return state.SkipWithError(message.c_str());
        state.SetIterationTime(cpuSeconds() - start);
    }
}

void BM_UnchangedSyncEmpty(benchmark::State &state)
{
    unchanged(state, 0);
}
BENCHMARK(BM_UnchangedSyncEmpty)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_UnchangedSync(benchmark::State &state)
{
    unchanged(state, int(state.range(0)));
}
// The fixed iteration count keeps the library from calling the function again with growing counts,
// each of which would fill a server and repeat the first sync.
BENCHMARK(BM_UnchangedSync)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication is made, which picks its platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The names must match the library's run names in full, suffixes included, or the summary
    // leaves the figure out. The 0 means no goal; 2000 is in milliseconds.
    return benchsummary::run(argc, argv,
                             {{"BM_UnchangedSync/2000/iterations:5/manual_time",
                               "BM_UnchangedSyncEmpty/iterations:5/manual_time", 0},
                              {"BM_UnchangedSync/20000/iterations:5/manual_time",
                               "BM_UnchangedSyncEmpty/iterations:5/manual_time", 2000}});
}
