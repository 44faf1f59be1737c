// Writing and reading the experiment store with 10,000 records, as saving after every change
// and restoring at start do.
#include "BenchEnvironment.h"
#include "common/Clock.h"
#include "common/ItemStore.h"
#include "experiments/Experiment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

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

// The whole save as the controllers do it: encode and replace the file atomically.
void BM_StoreFileRoundTrip(benchmark::State &state)
{
    const bench::TemporaryHome home;
    ItemStore<Experiment> store(QStringLiteral("Current Experiments.corvantimble"));
    for (auto &r : makeExperiments(int(state.range(0)))) {
        const CalendarDate key = r->startdate();
        store.insert(key, std::move(r));
    }
    for (auto _ : state) {
        store.store();
        store.load(&Experiment::sortExperiments);
    }
}
BENCHMARK(BM_StoreFileRoundTrip)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

CORVANTIMBLE_BENCHMARK_MAIN(QCoreApplication)
