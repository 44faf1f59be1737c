// SPDX-License-Identifier: GPL-3.0-or-later
// A calendar import of many items into empty stores, as --import-calendar does it: the file
// is read, every item filed under a key of its own and linked to its UID, and the two stores
// and the links written once. Half of the to-dos carry no creation date, so they all ask for
// the same key and each is filed on the next free millisecond.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "calendar/CalendarTransfer.h"
#include "common/StoreFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

QByteArray calendarOf(int items)
{
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//import//EN\r\n";
    for (int i = 0; i < items; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 2 == 0) {
            ics += "BEGIN:VTODO\r\nUID:todo-" + n + "@bench\r\nSUMMARY:Order reagent " + n +
                   "\r\nPRIORITY:5\r\nCATEGORIES:Project " + QByteArray::number(i % 7) + "\r\n";
            if (i % 4 == 0)
                ics += "CREATED:20240101T" +
                       QByteArray::number(100000 + i % 9).rightJustified(6, '0') + "Z\r\n";
            ics += "END:VTODO\r\n";
        } else {
            ics += "BEGIN:VEVENT\r\nUID:event-" + n + "@bench\r\nSUMMARY:Change medium " + n +
                   "\r\nDTSTART:20240401T090000Z\r\nDESCRIPTION:flask " + n + "\r\nEND:VEVENT\r\n";
        }
    }
    ics += "END:VCALENDAR\r\n";
    return ics;
}

void BM_CalendarImport(benchmark::State &state)
{
    const bench::AppEnvironment environment;
    const QString path =
        QDir::temp().filePath(QStringLiteral("bench-import-%1.ics").arg(state.range(0)));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(calendarOf(int(state.range(0))));
    }
    for (auto _ : state) {
        state.PauseTiming();
        QDir(StoreFile::dataFolder()).removeRecursively();
        state.ResumeTiming();
        const TransferResult result = importCalendarFile(path);
        if (result.exitCode != 0)
            state.SkipWithError(result.message.toStdString().c_str());
    }
    QFile::remove(path);
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_CalendarImport)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsummary::run(argc, argv,
                             {{"BM_CalendarImport/1000/iterations:3", "", 0},
                              {"BM_CalendarImport/100000/iterations:3", "", 5000}});
}
