// SPDX-License-Identifier: GPL-3.0-or-later
// The container on its own: reading and writing back a store-sized archive (a dictionary of
// records under calendar-date keys, as the stores hold) at 10,000 and 100,000 records, and
// `corvantimble-inspect store --json` of the 10,000-record file, the whole command in a
// process of its own, with its peak memory.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "common/StoreArchive.h"
#include "formats/typedstream/TypedStream.h"
#include "experiments/Experiment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

extern char **environ;

namespace {

QByteArray storeBytes(int n)
{
    std::vector<std::unique_ptr<Experiment>> records;
    std::vector<std::pair<CalendarDate, const Experiment *>> entries;
    const CalendarDate base(732187800, QTimeZone("Europe/Berlin"));
    for (int i = 0; i < n; ++i) {
        auto e = std::make_unique<Experiment>();
        e->setStartdate(base.addingTimeInterval(i * 60.0));
        e->setName(QStringLiteral("Sample %1").arg(i));
        e->setProject(QStringLiteral("Buffer pH 7.4"));
        e->setTime(37.5);
        e->setDuration(QStringLiteral("Dr. Example"));
        entries.emplace_back(e->startdate(), e.get());
        records.push_back(std::move(e));
    }
    return encodeStore<Experiment>(entries);
}

const QByteArray &bytes(int n)
{
    static std::map<int, QByteArray> cache;
    QByteArray &b = cache[n];
    if (b.isEmpty())
        b = storeBytes(n);
    return b;
}

void BM_ReadArchive(benchmark::State &state)
{
    const QByteArray &data = bytes(int(state.range(0)));
    for (auto _ : state) {
        auto archive = std::make_unique<ts::FlatArchive>();
        const QString error = ts::readArchive(data, *archive);
        benchmark::DoNotOptimize(archive->values.data());
        state.PauseTiming(); // freeing it stays out of the figure
        archive.reset();
        state.ResumeTiming();
        if (!error.isEmpty())
            state.SkipWithError("the archive did not read");
    }
    state.counters["bytes"] = double(data.size());
}
BENCHMARK(BM_ReadArchive)->Arg(10000)->Repetitions(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadArchive)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_RewriteArchive(benchmark::State &state)
{
    const QByteArray &data = bytes(int(state.range(0)));
    ts::FlatArchive archive;
    ts::readArchive(data, archive);
    for (auto _ : state) {
        const QByteArray written = ts::rewriteArchive(archive);
        benchmark::DoNotOptimize(written.constData());
        if (written.size() != data.size())
            state.SkipWithError("the archive was not written back whole");
    }
}
BENCHMARK(BM_RewriteArchive)->Arg(10000)->Repetitions(9)->Unit(benchmark::kMillisecond);

// Baseline: one pass over the same bytes (a sum), the least a reader must do.
void BM_TouchBytes(benchmark::State &state)
{
    const QByteArray &data = bytes(int(state.range(0)));
    for (auto _ : state) {
        unsigned sum = 0;
        for (const char c : data)
            sum += uchar(c);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TouchBytes)->Arg(10000)->Repetitions(9)->Unit(benchmark::kMillisecond);

struct CommandRun
{
    double ms = -1;
    double peakMiB = -1;
};

// Runs `args` with stdout to /dev/null under GNU time, which reports the peak resident size
// of the command alone (a child of this process would count this process's own as well):
// its wall time (-1 on failure) and that peak.
CommandRun runCommand(const std::vector<std::string> &args, const std::string &peakFile)
{
    std::vector<std::string> all = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (const std::string &a : all)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    CommandRun run;
    if (spawned != 0)
        return run;
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QFile peak(QString::fromStdString(peakFile));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && peak.open(QIODevice::ReadOnly)) {
        run.ms = ms;
        run.peakMiB = peak.readAll().trimmed().toDouble() / 1024.0;
    }
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// `inspect store --json` of the 10,000-record file, and of a store with no records as the
// baseline of starting the program at all (the wall time includes GNU time's own start); the peak
// memory at 100,000 records, beyond what the program takes for an empty store, against the file's
// size.
void inspectFigures()
{
    QTemporaryDir dir;
    const std::string tool =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/../corvantimble-inspect"))
            .toStdString();
    auto save = [&dir](const char *name, const QByteArray &data) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path.toStdString();
    };
    const std::string empty = save("empty.store", storeBytes(0));
    const std::string small = save("10000.store", bytes(10000));
    const std::string large = save("100000.store", bytes(100000));
    const std::string peakFile = dir.filePath(QStringLiteral("peak")).toStdString();
    std::vector<double> emptyMs, emptyPeak, smallMs, smallPeak, largeMs, largePeak;
    for (int i = 0; i < 11; ++i) {
        for (auto [path, ms, peak] :
             {std::tuple{&empty, &emptyMs, &emptyPeak}, std::tuple{&small, &smallMs, &smallPeak},
              std::tuple{&large, &largeMs, &largePeak}}) {
            const CommandRun run = runCommand({tool, "store", "--json", *path}, peakFile);
            if (run.ms < 0) {
                std::printf("figure: inspect store --json failed\n");
                return;
            }
            ms->push_back(run.ms);
            peak->push_back(run.peakMiB);
        }
    }
    const double smallMiB = double(bytes(10000).size()) / (1 << 20);
    const double largeMiB = double(bytes(100000).size()) / (1 << 20);
    std::printf("inspect store --json: empty store %.1f ms, peak %.1f MiB; 10,000 records "
                "(%.2f MiB) %.1f ms, peak %.1f MiB; 100,000 records (%.1f MiB) %.1f ms, peak "
                "%.1f MiB\n",
                median(emptyMs), median(emptyPeak), smallMiB, median(smallMs), median(smallPeak),
                largeMiB, median(largeMs), median(largePeak));
    benchsummary::printValue("InspectJson/10000 (whole command)", median(smallMs), "ms", 60);
    benchsummary::printValue("InspectJson/0 (start-up alone)", median(emptyMs), "ms", 0);
    benchsummary::printValue("InspectJson/10000 memory beyond start-up (x file)",
                             (median(smallPeak) - median(emptyPeak)) / smallMiB, "x", 4);
    benchsummary::printValue("InspectJson/100000 memory beyond start-up (x file)",
                             (median(largePeak) - median(emptyPeak)) / largeMiB, "x", 4);
    benchsummary::printValue("InspectJson/100000 whole peak (x file)", median(largePeak) / largeMiB,
                             "x", 0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int status = benchsummary::run(
        argc, argv,
        {{"BM_ReadArchive/10000/repeats:9", "BM_TouchBytes/10000/repeats:9", 0},
         {"BM_ReadArchive/100000/repeats:5", "BM_ReadArchive/10000/repeats:9", 0, 11},
         {"BM_RewriteArchive/10000/repeats:9", "BM_TouchBytes/10000/repeats:9", 0}});
    inspectFigures();
    return status;
}
