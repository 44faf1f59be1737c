// SPDX-License-Identifier: GPL-3.0-or-later
// One tick of the experiment ticker over a store of 1,000, 10,000 and 1,000,000 running
// experiments: the records that may have finished refreshed, the panel filled, the dock items
// posted, and the paint events the tick causes processed. With the real clock, as the
// program runs; and with a clock moved by a whole minute per tick, the worst tick, where every
// time text on screen changes.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "common/ItemStore.h"
#include "common/LoopTimer.h"
#include "common/PageHost.h"
#include "experiments/Experiment.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"
#include "formats/Clock.h"
#include "journal/Journal.h"
#include "projects/ProjectList.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

void writeStore(int n, double now)
{
    std::vector<std::unique_ptr<Experiment>> records;
    std::vector<std::pair<CalendarDate, const Experiment *>> entries;
    for (int i = 0; i < n; ++i) {
        auto e = std::make_unique<Experiment>();
        e->setStartdate(CalendarDate(now - 60 - i, bench::berlin()));
        e->setName(QStringLiteral("Experiment %1").arg(i));
        e->setDescription(QStringLiteral("Incubate sample %1 at 37 °C").arg(i));
        e->setProject(QStringLiteral("General"));
        e->setTime(86400 + i * 7);
        e->setDuration(QStringLiteral("1d 00h 00m"));
        entries.emplace_back(e->startdate(), e.get());
        records.push_back(std::move(e));
    }
    StoreFile(ExperimentList::kStoreFileName).write(encodeStore<Experiment>(entries));
}

// step: how far the clock moves between ticks; a minute makes every time text change.
// step 0: the real clock.
void runTicks(benchmark::State &state, double step)
{
    bench::AppEnvironment environment;
    FakeClock &clock = environment.clock();
    if (step == 0)
        Clock::setCurrent(nullptr);
    writeStore(int(state.range(0)), Clock::current().now());

    QWidget window;
    ProjectList projects;
    Journal journal;
    ExperimentList list(&journal);
    ExperimentController controller(PageHost{&window, nullptr, nullptr}, &projects, &list);
    controller.ticker()->stop();
    // The page alone, shown as in the window.
    QWidget *page = controller.page();
    auto *table = page->findChild<QTableView *>(QStringLiteral("experimentTableView"));
    page->resize(800, 400);
    page->show();
    table->selectRow(0);
    QCoreApplication::processEvents();
    if (controller.experimentCount() != state.range(0))
        state.SkipWithError("the store did not load");

    // Back and forth by a whole minute, so that no experiment runs out during the run.
    double direction = 1;
    for (auto _ : state) {
        if (step > 0) {
            clock.advance(step >= 60 ? step * direction : step);
            direction = -direction;
        }
        controller.updateExperiments();
        // The repaint the tick asked for.
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_Tick(benchmark::State &state)
{
    runTicks(state, 0);
}
// A second per tick on a fake clock: the shown seconds move, the minutes mostly do not.
void BM_TickFakeSecond(benchmark::State &state)
{
    runTicks(state, 1);
}
// The worst tick: every record's elapsed and remaining texts are rebuilt.
void BM_TickEveryTextChanges(benchmark::State &state)
{
    runTicks(state, 60);
}
BENCHMARK(BM_Tick)->Arg(1000)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickFakeSecond)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickEveryTextChanges)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsummary::run(argc, argv,
                             {{"BM_Tick/10000", "", 3},
                              {"BM_Tick/1000000", "", 3},
                              {"BM_TickEveryTextChanges/10000", "", 0}});
}
