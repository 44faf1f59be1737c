// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading the experiment store, as saving after every change and restoring at
// start do, against plain write(2) and read(2) of the same bytes; the cost at 10,000 and
// 100,000 records; and the start of the window over a store of 1,000,000 experiments, with
// its peak memory, each in a process of its own.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "app/MainWindow.h"
#include "formats/Clock.h"
#include "common/ItemStore.h"
#include "experiments/Experiment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

const QString kFileName = QStringLiteral("Current Experiments.corvantimble");

std::vector<std::unique_ptr<Experiment>> makeExperiments(int n)
{
    std::vector<std::unique_ptr<Experiment>> out;
    out.reserve(size_t(n));
    const CalendarDate base(732187800, QTimeZone("Europe/Berlin"));
    for (int i = 0; i < n; ++i) {
        auto e = std::make_unique<Experiment>();
        e->setStartdate(base.addingTimeInterval(i * 1.5));
        e->setName(QStringLiteral("Experiment %1").arg(i));
        e->setDescription(QStringLiteral("Incubate sample %1 at 37 °C").arg(i));
        e->setProject(QStringLiteral("Project %1").arg(i % 7));
        e->setTime(600 + i);
        e->setDuration(QStringLiteral("0d 00h 10m"));
        e->setLogging(i % 2);
        out.push_back(std::move(e));
    }
    return out;
}

QByteArray storeBytes(int n)
{
    const auto records = makeExperiments(n);
    std::vector<std::pair<CalendarDate, const Experiment *>> entries;
    entries.reserve(records.size());
    for (const auto &r : records)
        entries.emplace_back(r->startdate(), r.get());
    return encodeStore<Experiment>(entries);
}

// The store of n records, written once per size into the data folder of a HOME of its own.
struct StoreHome
{
    bench::TemporaryHome home;
    QByteArray bytes;
    explicit StoreHome(int n) : bytes(storeBytes(n)) { StoreFile(kFileName).write(bytes); }
};

StoreHome &storeHome(int n)
{
    static std::map<int, std::unique_ptr<StoreHome>> homes;
    auto &h = homes[n];
    if (!h) {
        homes.clear(); // one HOME at a time
        auto &again = homes[n];
        again = std::make_unique<StoreHome>(n);
        return *again;
    }
    return *h;
}

void BM_EncodeStore(benchmark::State &state)
{
    const auto records = makeExperiments(int(state.range(0)));
    std::vector<std::pair<CalendarDate, const Experiment *>> entries;
    for (const auto &r : records)
        entries.emplace_back(r->startdate(), r.get());
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray data = encodeStore<Experiment>(entries);
        bytes = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeStore)->Arg(10000)->Repetitions(9)->Unit(benchmark::kMillisecond);

void BM_DecodeStore(benchmark::State &state)
{
    const QByteArray data = storeBytes(int(state.range(0)));
    for (auto _ : state) {
        QString error;
        auto back = decodeStore<Experiment>(data, &error);
        benchmark::DoNotOptimize(back);
        state.PauseTiming(); // the records are freed outside the figure
        back.reset();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(data.size());
}
BENCHMARK(BM_DecodeStore)->Arg(10000)->Repetitions(9)->Unit(benchmark::kMillisecond);

// Saving, and its baseline: the same bytes with plain write(2) and fsync(2) into a new file and
// a rename, the least any atomic save must do. The two are made in turn, so that they meet the
// disk in the same state (on a shared machine its speed drifts from second to second).
class Writes
{
public:
    explicit Writes(int n) : m_store(kFileName), m_data(storeBytes(n))
    {
        // The whole save as the controllers do it: encode and replace the file atomically
        // (QSaveFile: a temporary file, written, synced and renamed over the old one).
        for (auto &r : makeExperiments(n)) {
            const CalendarDate key = r->startdate();
            m_store.insert(key, std::move(r));
        }
        m_tmp = m_dir.filePath(QStringLiteral("store.tmp")).toLocal8Bit();
        m_path = m_dir.filePath(QStringLiteral("store")).toLocal8Bit();
    }

    bool save() { return m_store.store(); }
    bool plainWrite()
    {
        const int fd = ::open(m_tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        return fd >= 0 && ::write(fd, m_data.constData(), size_t(m_data.size())) == m_data.size() &&
               ::fsync(fd) == 0 && ::close(fd) == 0 &&
               ::rename(m_tmp.constData(), m_path.constData()) == 0;
    }

private:
    bench::TemporaryHome m_home;
    ItemStore<Experiment> m_store;
    QByteArray m_data;
    QTemporaryDir m_dir;
    QByteArray m_tmp;
    QByteArray m_path;
};

double millisecondsOf(const std::function<bool()> &write, bool *ok)
{
    const auto start = std::chrono::steady_clock::now();
    *ok = write() && *ok;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Each figure times its own half of the pairs.
void saveAndPlainWrite(benchmark::State &state, bool timeTheSave)
{
    Writes writes(int(state.range(0)));
    bool ok = true;
    for (auto _ : state) {
        const std::function<bool()> save = [&writes] { return writes.save(); };
        const std::function<bool()> plain = [&writes] { return writes.plainWrite(); };
        state.SetIterationTime(millisecondsOf(timeTheSave ? save : plain, &ok) / 1000);
        millisecondsOf(timeTheSave ? plain : save, &ok);
    }
    if (!ok)
        state.SkipWithError("write failed");
}

void BM_StoreWrite(benchmark::State &state)
{
    saveAndPlainWrite(state, true);
}
BENCHMARK(BM_StoreWrite)->Arg(10000)->Repetitions(9)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainWrite(benchmark::State &state)
{
    saveAndPlainWrite(state, false);
}
BENCHMARK(BM_PlainWrite)->Arg(10000)->Repetitions(9)->UseManualTime()->Unit(benchmark::kMillisecond);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The save against its baseline pair by pair: a save and a plain write of the same bytes, one
// after the other (each first in every other pair), and the median of the pairs' ratios.
void writeRatioPairByPair(int n, int pairs)
{
    Writes writes(n);
    bool ok = true;
    for (int i = 0; i < 20; ++i) // the files and the caches as they are after some saves
        millisecondsOf([&] { return writes.save() && writes.plainWrite(); }, &ok);
    std::vector<double> ratios, saves, plains;
    for (int i = 0; i < pairs; ++i) {
        double save = 0, plain = 0;
        if (i % 2 == 0) {
            save = millisecondsOf([&] { return writes.save(); }, &ok);
            plain = millisecondsOf([&] { return writes.plainWrite(); }, &ok);
        } else {
            plain = millisecondsOf([&] { return writes.plainWrite(); }, &ok);
            save = millisecondsOf([&] { return writes.save(); }, &ok);
        }
        ratios.push_back(save / plain);
        saves.push_back(save);
        plains.push_back(plain);
    }
    if (!ok) {
        std::printf("the pairs of writes failed\n");
        return;
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    std::printf("store write against plain write, %d pairs of %d records: save %.3f ms, plain "
                "%.3f ms (medians); ratio p10 %.2fx, p90 %.2fx\n",
                pairs, n, median(saves), median(plains), sorted[sorted.size() / 10],
                sorted[sorted.size() * 9 / 10]);
    benchsummary::printValue("StoreWrite/PlainWrite pair by pair", median(ratios), "x", 2);
}

// The restore at start: read the file, decode it, sort the rows. Each run starts from a new,
// empty store; the one before is freed outside the figure.
void BM_StoreRead(benchmark::State &state)
{
    storeHome(int(state.range(0)));
    std::unique_ptr<ItemStore<Experiment>> store;
    for (auto _ : state) {
        state.PauseTiming();
        store.reset();
        store = std::make_unique<ItemStore<Experiment>>(kFileName);
        state.ResumeTiming();
        store->load(&Experiment::sortExperiments);
    }
    if (store->count() != state.range(0))
        state.SkipWithError("the store did not load");
}
BENCHMARK(BM_StoreRead)->Arg(10000)->Repetitions(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRead)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);

// Baseline: reading the same file with plain read(2).
void BM_PlainRead(benchmark::State &state)
{
    const StoreHome &h = storeHome(int(state.range(0)));
    const QByteArray path = QFile::encodeName(StoreFile(kFileName).path());
    std::vector<char> buffer(size_t(h.bytes.size()) + 1);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY);
        ssize_t got = 0, n;
        while ((n = ::read(fd, buffer.data() + got, buffer.size() - size_t(got))) > 0)
            got += n;
        ::close(fd);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_PlainRead)->Arg(10000)->Repetitions(9)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// The window over 1,000,000 experiments, in a child process (`--show-window`) so that its peak
// memory is its own: the time from the window's construction to its first shown frame, and
// the peak resident memory. The same child with no store gives the memory of an empty start.

struct WindowRun
{
    double ms = -1;
    double peakMiB = -1;
};

WindowRun showWindowIn(const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-window")});
    WindowRun run;
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return run;
    const QList<QByteArray> fields = p.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 2) {
        run.ms = fields[0].toDouble();
        run.peakMiB = fields[1].toDouble();
    }
    return run;
}

int showWindowAndReport(int argc, char **argv)
{
    QApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<MainWindow>();
    window->show();
    QApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The high-water mark of this process's own memory (getrusage would count the parent's
    // from before the exec as well).
    double peakKiB = -1;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peakKiB = line.mid(6).trimmed().split(' ').value(0).toDouble();
    std::printf("%.3f %.3f\n", ms, peakKiB / 1024.0);
    std::fflush(stdout);
    std::_Exit(0); // nothing is saved: the figure is the start alone
}

void millionExperimentsWindow()
{
    constexpr int kMillion = 1000000;
    QTemporaryDir empty;
    qint64 fileBytes = 0;
    QTemporaryDir full;
    {
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(full.path()));
        const QByteArray bytes = storeBytes(kMillion);
        fileBytes = bytes.size();
        StoreFile(kFileName).write(bytes);
        qputenv("HOME", oldHome);
    }
    std::vector<double> times, peaks, emptyPeaks;
    for (int i = 0; i < 3; ++i) {
        const WindowRun run = showWindowIn(full.path());
        const WindowRun base = showWindowIn(empty.path());
        if (run.ms < 0 || base.ms < 0) {
            std::printf("figure: window over 1,000,000 experiments: the child failed\n");
            return;
        }
        times.push_back(run.ms);
        peaks.push_back(run.peakMiB);
        emptyPeaks.push_back(base.peakMiB);
    }
    const double fileMiB = double(fileBytes) / (1 << 20);
    const double extra = median(peaks) - median(emptyPeaks);
    std::printf("window over 1,000,000 experiments: file %.1f MiB, window shown in %.0f ms, "
                "peak %.0f MiB (an empty start %.0f MiB)\n",
                fileMiB, median(times), median(peaks), median(emptyPeaks));
    benchsummary::printValue("WindowShown/1000000", median(times), "ms", 2000);
    benchsummary::printValue("WindowPeakMemory/1000000 (x file)", median(peaks) / fileMiB, "x", 4);
    benchsummary::printValue("WindowExtraMemory/1000000 (x file)", extra / fileMiB, "x", 4);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], "--show-window") == 0)
        return showWindowAndReport(argc, argv);
    bool window = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-window") == 0)
            window = false;
    QApplication app(argc, argv);
    const int status =
        benchsummary::run(argc, argv,
                          {{"BM_StoreWrite/10000/repeats:9/manual_time",
                            "BM_PlainWrite/10000/repeats:9/manual_time", 0},
                           {"BM_StoreRead/10000/repeats:9", "BM_PlainRead/10000/repeats:9", 10},
                           {"BM_StoreRead/100000/repeats:5", "BM_StoreRead/10000/repeats:9", 0, 11},
                           {"BM_EncodeStore/10000/repeats:9", "", 0},
                           {"BM_DecodeStore/10000/repeats:9", "", 0}});
    writeRatioPairByPair(10000, 301);
    if (window)
        millionExperimentsWindow();
    return status;
}
