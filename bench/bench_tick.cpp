// SPDX-License-Identifier: GPL-3.0-or-later
// One tick of the experiment ticker as the program runs it: the records that may have finished
// refreshed, the panel filled, the dock items posted, the table's visible cells reread, and
// the paint events the tick causes processed, timed on the wall clock. The program's clock
// moves by the ticker's second between two ticks, so the texts on screen change as often as
// they do in the program (with seconds shown, every tick; without, once a minute).
//
// The ticks run while a finished sheet is up (as they do in the program, the sheets of
// experiments that run out then wait for it), so that no sheet ever holds the run up.
//
// Cases: 1,000 to 1,000,000 running experiments; 100,000 finished experiments whose sheets
// wait (each tick visits every one of them) before 1,000 running ones; and the worst tick,
// where the clock jumps by a minute and every time text is rebuilt.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "common/ItemStore.h"
#include "common/LoopTimer.h"
#include "common/PageHost.h"
#include "common/Sheets.h"
#include "experiments/Experiment.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"
#include "formats/Clock.h"
#include "journal/Journal.h"
#include "projects/ProjectList.h"

#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

// `finished` experiments that ran out in the last day, then `running` ones that end between
// 30 and 60 days from now: none runs out during a run.
void writeStore(int running, int finished, double now)
{
    ItemStore<Experiment> store(ExperimentList::kStoreFileName);
    auto add = [&](int i, double start, double seconds) {
        auto e = std::make_unique<Experiment>();
        e->setStartdate(CalendarDate(start, bench::berlin()));
        e->setName(QStringLiteral("Experiment %1").arg(i));
        e->setDescription(QStringLiteral("Incubate sample %1 at 37 °C").arg(i));
        e->setProject(QStringLiteral("General"));
        e->setTime(seconds);
        e->setDuration(QStringLiteral("0d 00h 10m"));
        store.insert(CalendarDate(start - 0.001 * i, bench::berlin()), std::move(e));
    };
    for (int i = 0; i < finished; ++i)
        add(i, now - 86400 + i * 0.5, 600);
    for (int i = 0; i < running; ++i)
        add(finished + i, now - 3600 - i * 0.25, 30 * 86400.0 + double(i) * 30 * 86400 / running);
    store.sortKeys(&Experiment::sortExperiments);
    store.store();
}

// Sheets that run the benchmark inside the modal session of the first sheet that comes up.
class SheetUpDuring : public Sheets
{
public:
    explicit SheetUpDuring(std::function<void()> during)
        : m_previous(&Sheets::instance()), m_during(std::move(during))
    {
        Sheets::setInstance(this);
    }
    ~SheetUpDuring() override { Sheets::setInstance(m_previous); }
    void beginAlert(QWidget *parent, const QString &title, const QString &defaultButton,
                    const QString &alternateButton, const QString &otherButton,
                    const QString &message, AlertCallback didEnd) override
    {
        m_previous->beginAlert(parent, title, defaultButton, alternateButton, otherButton, message,
                               std::move(didEnd));
    }

protected:
    bool execModal(QWidget *) override
    {
        if (m_during)
            std::exchange(m_during, nullptr)();
        return true;
    }
    void stopModalSession() override {}

private:
    Sheets *m_previous;
    std::function<void()> m_during;
};

struct Case
{
    int running;
    int finished;
    double step;  // how far the clock moves between two ticks
    bool seconds; // the times shown with seconds
};

void runTicks(benchmark::State &state, const Case &c)
{
    bench::AppEnvironment environment;
    FakeClock &clock = environment.clock();
    writeStore(c.running, c.finished, clock.now());
    Experiment::setShowSeconds(c.seconds);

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
    if (controller.experimentCount() != c.running + c.finished) {
        state.SkipWithError("the store did not load");
        return;
    }

    const auto ticks = [&] {
        // Back and forth by a minute, so that no experiment runs out during the run.
        double direction = 1;
        for (auto _ : state) {
            clock.advance(c.step >= 60 ? c.step * direction : c.step);
            direction = -direction;
            controller.updateExperiments();
            // The repaint the tick asked for.
            QCoreApplication::processEvents();
        }
    };
    if (c.finished == 0) {
        ticks();
    } else {
        // The first tick rings them all; their first sheet comes up and the ticks go on.
        SheetUpDuring sheets(ticks);
        controller.updateExperiments();
        for (int i = 0; i < 100 && state.iterations() == 0; ++i) {
            clock.advance(0.05);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            for (LoopTimer *t : controller.findChildren<LoopTimer *>())
                if (t != controller.ticker() && t->isActive() && t->isSingleShot())
                    t->fire();
        }
        if (state.iterations() == 0)
            state.SkipWithError("no sheet came up");
    }
    Experiment::setShowSeconds(false);
    // The records a tick reads: the finished ones, the first running one.
    state.counters["records_visited_per_tick"] = c.finished + 1;
}

void BM_Tick(benchmark::State &state)
{
    runTicks(state, {int(state.range(0)), 0, 1, false});
}
void BM_TickSecondsShown(benchmark::State &state)
{
    runTicks(state, {int(state.range(0)), 0, 1, true});
}
void BM_TickFinishedWaiting(benchmark::State &state)
{
    runTicks(state, {1000, int(state.range(0)), 1, false});
}
// The worst tick: every record's elapsed and remaining texts are rebuilt.
void BM_TickEveryTextChanges(benchmark::State &state)
{
    runTicks(state, {int(state.range(0)), 0, 60, false});
}
BENCHMARK(BM_Tick)->Arg(1000)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickSecondsShown)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickFinishedWaiting)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickEveryTextChanges)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsummary::run(argc, argv,
                             {{"BM_Tick/10000", "", 3},
                              {"BM_Tick/1000000", "", 3},
                              {"BM_TickSecondsShown/10000", "", 3},
                              {"BM_TickFinishedWaiting/100000", "", 0},
                              {"BM_TickEveryTextChanges/10000", "", 0}});
}
