// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up with a full data folder (10,000 experiments, 10,000 to-dos, 10,000 reminders and a
// journal of 2 MB text and 20 pictures in a temporary HOME, offscreen), against the same start
// with an empty data folder, measured two ways:
//  - as the user sees it: the program started as a process (corvantimble-startup-probe, the
//    program's own main() with a report of its first paint) until its window is painted;
//  - in this process: from the construction of the main window to the window shown.
// Baseline of the in-process figure: reading the same files with plain read(2).
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "app/MainWindow.h"
#include "common/ItemStore.h"
#include "experiments/Experiment.h"
#include "formats/Clock.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfdBundle.h"
#include "reminders/Reminder.h"
#include "todos/ToDo.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

const QTimeZone kBerlin("Europe/Berlin");
constexpr int kRecords = 10000;

// Entered over the last hours, before the benchmark started.
CalendarDate keyDate(int i)
{
    static const CalendarDate start = Clock::nowDate().withTimeZone(kBerlin);
    return start.addingTimeInterval(-3600.0 - (kRecords - i) * 1.5);
}

// Fills $HOME/Documents/Corvantimble Data as a long-used installation would have it: the
// experiments running for weeks yet, ending in another order than they started (or, with
// `finished`, all of them run out, their sheets waiting), the reminders due over the coming
// year.
void writeDataFolder(bool finished)
{
    ItemStore<Experiment> experiments(QStringLiteral("Current Experiments.corvantimble"));
    ItemStore<ToDo> toDos(QStringLiteral("Current ToDos.corvantimble"));
    ItemStore<Reminder> reminders(QStringLiteral("Current Reminders.corvantimble"));
    for (int i = 0; i < kRecords; ++i) {
        auto e = std::make_unique<Experiment>();
        e->setStartdate(keyDate(i));
        e->setName(QStringLiteral("Experiment %1").arg(i));
        e->setDescription(QStringLiteral("Incubate sample %1 at 37 °C").arg(i));
        e->setProject(QStringLiteral("General"));
        e->setTime(finished ? 600.0 : 86400.0 * 30 + double((qint64(i) * 7919) % kRecords) * 60);
        e->setDuration(QStringLiteral("30d 00h 00m"));
        experiments.insert(keyDate(i), std::move(e));

        auto t = std::make_unique<ToDo>();
        t->setEntrydate(keyDate(i));
        t->setName(QStringLiteral("To do %1").arg(i));
        t->setDescription(QStringLiteral("Order item %1").arg(i));
        t->setProject(QStringLiteral("General"));
        t->setPriority(QStringLiteral("Normal"));
        t->setPriorityIndex(1);
        toDos.insert(keyDate(i), std::move(t));

        auto r = std::make_unique<Reminder>();
        r->setEntrydate(keyDate(i));
        r->setDuedate(keyDate(i).addingTimeInterval(86400.0 * (1 + (qint64(i) * 7919) % 365)));
        r->setName(QStringLiteral("Reminder %1").arg(i));
        r->setDescription(QStringLiteral("Change the medium of flask %1").arg(i));
        r->setProject(QStringLiteral("General"));
        r->setRepeats(QStringLiteral("Weekly"));
        r->setRepeatIndex(3);
        reminders.insert(keyDate(i), std::move(r));
    }
    experiments.store();
    toDos.store();
    reminders.store();

    QTextDocument doc;
    bench::buildLargeJournal(doc);
    rtf::writeRtfd(&doc, StoreFile::dataFolder() + QStringLiteral("/Current Labjournal.rtfd"));
}

struct DataHome
{
    bench::TemporaryHome home;
    explicit DataHome(bool finished) { writeDataFolder(finished); }
};

DataHome &dataHome()
{
    static DataHome *h = [] {
        // A first window pays the process's one-time costs (fonts, styles): kept out of both
        // start-up figures.
        {
            bench::TemporaryHome warmUp;
            MainWindow window;
            window.show();
            QApplication::processEvents();
        }
        return new DataHome(false);
    }();
    return *h;
}

// The same folder with every experiment run out: the program starts with 10,000 sheets
// waiting. Its HOME is only made (and set) by the benchmark that uses it.
QByteArray finishedHome()
{
    dataHome();
    static std::unique_ptr<DataHome> finished;
    static const QByteArray path = [] {
        const QByteArray fullHome = qgetenv("HOME");
        finished = std::make_unique<DataHome>(true);
        const QByteArray mine = qgetenv("HOME");
        qputenv("HOME", fullHome);
        return mine;
    }();
    return path;
}

void BM_StartUp(benchmark::State &state)
{
    dataHome();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<MainWindow>(MainWindow::JournalRestore::InBackground);
        window->show();
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Closing saves nothing that was not read; it stays out of the figure.
        window.reset();
    }
}
BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Baseline of the start-up goal: the same start with an empty data folder (a first start).
// Each start gets a folder of its own, so that what one writes at the end is not read by the
// next.
void BM_StartUpEmptyFolder(benchmark::State &state)
{
    dataHome(); // the same process state as BM_StartUp, whichever runs first
    for (auto _ : state) {
        bench::TemporaryHome empty;
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<MainWindow>(MainWindow::JournalRestore::InBackground);
        window->show();
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        window.reset();
    }
}
BENCHMARK(BM_StartUpEmptyFolder)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The program started over HOME until it has painted its window; negative when it failed.
double processStartMs(const QByteArray &home)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromLocal8Bit(home));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    probe.start(QCoreApplication::applicationDirPath() +
                QStringLiteral("/corvantimble-startup-probe"));
    QByteArray out;
    while (!out.contains("painted") && probe.waitForReadyRead(60000))
        out += probe.readAllStandardOutput();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    probe.waitForFinished(60000);
    return out.contains("painted") ? ms : -1;
}

void runProcessStarts(benchmark::State &state, const std::function<QByteArray()> &home)
{
    for (auto _ : state) {
        const double ms = processStartMs(home());
        if (ms < 0) {
            state.SkipWithError("the program did not paint its window");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}

// The program's start as a process with the full data folder.
void BM_ProcessStartUp(benchmark::State &state)
{
    dataHome();
    runProcessStarts(state, [] { return qgetenv("HOME"); });
}
BENCHMARK(BM_ProcessStartUp)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);

// The program's start with 10,000 experiments that have all run out.
void BM_ProcessStartUpManyFinished(benchmark::State &state)
{
    const QByteArray home = finishedHome();
    runProcessStarts(state, [&home] { return home; });
}
BENCHMARK(BM_ProcessStartUpManyFinished)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);

// The same with an empty data folder of its own each time (a first start).
void BM_ProcessStartUpEmptyFolder(benchmark::State &state)
{
    dataHome();
    std::unique_ptr<bench::TemporaryHome> empty;
    runProcessStarts(state, [&empty] {
        empty.reset();
        empty = std::make_unique<bench::TemporaryHome>();
        return qgetenv("HOME");
    });
}
BENCHMARK(BM_ProcessStartUpEmptyFolder)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond);

// Baseline: every file of the data folder read with plain read(2).
void BM_ReadDataFolder(benchmark::State &state)
{
    dataHome();
    QStringList files;
    QDirIterator it(StoreFile::dataFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        for (const QString &path : files) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            while (::read(fd, buffer.data(), buffer.size()) > 0) {
            }
            ::close(fd);
        }
    }
}
BENCHMARK(BM_ReadDataFolder)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsummary::run(
        argc, argv,
        {// As the user sees it: the program's process until its window is painted. The full
         // folder's start (a 2 MB journal with 20 pictures among it), and the one whose
         // experiments have all run out, within 1.25 times the first start's.
         {"BM_ProcessStartUp/iterations:1/repeats:7/manual_time", "", 0},
         {"BM_ProcessStartUpEmptyFolder/iterations:1/repeats:7/manual_time", "", 0},
         {"BM_ProcessStartUpManyFinished/iterations:1/repeats:7/manual_time",
          "BM_ProcessStartUpEmptyFolder/iterations:1/repeats:7/manual_time", 0, 1.25},
         {"BM_ProcessStartUp/iterations:1/repeats:7/manual_time",
          "BM_ProcessStartUpEmptyFolder/iterations:1/repeats:7/manual_time", 0, 1.25},
         // In this process, from the window's construction to shown.
         {"BM_StartUp/iterations:3/manual_time", "BM_ReadDataFolder", 0},
         {"BM_StartUpEmptyFolder/iterations:3/manual_time", "", 0},
         {"BM_StartUp/iterations:3/manual_time", "BM_StartUpEmptyFolder/iterations:3/manual_time",
          0, 1.25}});
}
