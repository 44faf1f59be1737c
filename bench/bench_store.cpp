// Writing and reading the experiment store with 10,000 records, as saving after every change
// and restoring at start do, against plain write(2) and read(2) of the same bytes.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "common/Clock.h"
#include "common/ItemStore.h"
#include "experiments/Experiment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::vector<std::unique_ptr<Experiment>> makeExperiments(int n)
{
    std::vector<std::unique_ptr<Experiment>> out;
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
BENCHMARK(BM_EncodeStore)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DecodeStore(benchmark::State &state)
{
    const auto records = makeExperiments(int(state.range(0)));
    std::vector<std::pair<CalendarDate, const Experiment *>> entries;
    for (const auto &r : records)
        entries.emplace_back(r->startdate(), r.get());
    const QByteArray data = encodeStore<Experiment>(entries);
    for (auto _ : state) {
        QString error;
        auto back = decodeStore<Experiment>(data, &error);
        benchmark::DoNotOptimize(back);
    }
    state.counters["file_bytes"] = double(data.size());
}
BENCHMARK(BM_DecodeStore)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole save as the controllers do it: encode and replace the file atomically (QSaveFile:
// a temporary file, written, synced and renamed over the old one).
void BM_StoreWrite(benchmark::State &state)
{
    const bench::TemporaryHome home;
    ItemStore<Experiment> store(QStringLiteral("Current Experiments.corvantimble"));
    for (auto &r : makeExperiments(int(state.range(0)))) {
        const CalendarDate key = r->startdate();
        store.insert(key, std::move(r));
    }
    for (auto _ : state)
        store.store();
}
BENCHMARK(BM_StoreWrite)->Arg(10000)->Unit(benchmark::kMillisecond);

// The restore at start: read the file, decode it, sort the rows.
void BM_StoreRead(benchmark::State &state)
{
    const bench::TemporaryHome home;
    ItemStore<Experiment> store(QStringLiteral("Current Experiments.corvantimble"));
    for (auto &r : makeExperiments(int(state.range(0)))) {
        const CalendarDate key = r->startdate();
        store.insert(key, std::move(r));
    }
    store.store();
    for (auto _ : state)
        store.load(&Experiment::sortExperiments);
}
BENCHMARK(BM_StoreRead)->Arg(10000)->Unit(benchmark::kMillisecond);

QByteArray storeBytes(int n)
{
    const auto records = makeExperiments(n);
    std::vector<std::pair<CalendarDate, const Experiment *>> entries;
    for (const auto &r : records)
        entries.emplace_back(r->startdate(), r.get());
    return encodeStore<Experiment>(entries);
}

// Baseline: the same bytes with plain write(2) and fsync(2) into a new file and a rename, the
// least any atomic save must do.
void BM_PlainWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray data = storeBytes(int(state.range(0)));
    const QByteArray tmp = dir.filePath(QStringLiteral("store.tmp")).toLocal8Bit();
    const QByteArray path = dir.filePath(QStringLiteral("store")).toLocal8Bit();
    for (auto _ : state) {
        const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, data.constData(), size_t(data.size())) != data.size() ||
            ::fsync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(tmp.constData(), path.constData()) != 0)
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_PlainWrite)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: reading the same file with plain read(2).
void BM_PlainRead(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray data = storeBytes(int(state.range(0)));
    const QByteArray path = dir.filePath(QStringLiteral("store")).toLocal8Bit();
    QFile f(QString::fromLocal8Bit(path));
    f.open(QIODevice::WriteOnly);
    f.write(data);
    f.close();
    std::vector<char> buffer(size_t(data.size()) + 1);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY);
        ssize_t got = 0, n;
        while ((n = ::read(fd, buffer.data() + got, buffer.size() - size_t(got))) > 0)
            got += n;
        ::close(fd);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_PlainRead)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchsummary::run(argc, argv,
                             {{"BM_StoreWrite/10000", "BM_PlainWrite/10000", 50},
                              {"BM_StoreRead/10000", "BM_PlainRead/10000", 50},
                              {"BM_EncodeStore/10000", "", 0},
                              {"BM_DecodeStore/10000", "", 0}});
}
