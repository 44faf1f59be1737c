// Writing and reading a store-sized archive: a dictionary of 10,000 small records under their
// calendar-date keys, each record sharing the zone and format of its key.
#include "common/typedstream/Coder.h"
#include "common/typedstream/Foundation.h"
#include "common/typedstream/TypedStream.h"

#include <benchmark/benchmark.h>

namespace {

ts::ObjectPtr store(int records)
{
    const ts::ObjectPtr zone = ts::makeTimeZone(QStringLiteral("Europe/Berlin"));
    const ts::ObjectPtr format = ts::makeString(QStringLiteral("%Y-%m-%d %H:%M:%S %z"));
    ts::Pairs pairs;
    for (int i = 0; i < records; ++i) {
        const double start = 732187800.0 + i * 60.0;
        ts::Encoder e("Experiment", 0);
        e.encodeObject(ts::makeCalendarDate(start, zone, format))
            .encodeString(QStringLiteral("Sample %1").arg(i))
            .encodeString(QString())
            .encodeString(QStringLiteral("Buffer pH 7.4"))
            .encodeDouble('d', 37.5)
            .encodeString(QStringLiteral("Dr. Example"))
            .encodeInt('s', 3);
        pairs.emplace_back(ts::makeCalendarDate(start, zone, format), e.object());
    }
    return ts::makeDictionary(pairs, ts::Mutability::Mutable);
}

void BM_WriteStore(benchmark::State &state)
{
    const ts::ObjectPtr root = store(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray data = ts::writeArchive(root);
        bytes = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.counters["bytes"] = double(bytes);
}

void BM_ReadStore(benchmark::State &state)
{
    const QByteArray data = ts::writeArchive(store(int(state.range(0))));
    for (auto _ : state) {
        const ts::ReadResult r = ts::readArchive(data);
        benchmark::DoNotOptimize(r.root.values.data());
    }
    state.counters["bytes"] = double(data.size());
}

} // namespace

BENCHMARK(BM_WriteStore)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStore)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

namespace {
// Reading alone, without releasing the graph afterwards.
void BM_ReadStoreWithoutRelease(benchmark::State &state)
{
    const QByteArray data = ts::writeArchive(store(int(state.range(0))));
    for (auto _ : state) {
        auto r = std::make_unique<ts::ReadResult>(ts::readArchive(data));
        state.PauseTiming();
        r.reset();
        state.ResumeTiming();
    }
}
} // namespace
BENCHMARK(BM_ReadStoreWithoutRelease)->Arg(10000)->Unit(benchmark::kMillisecond);
