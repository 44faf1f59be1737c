// SPDX-License-Identifier: GPL-3.0-or-later
// The idle program: the real main window, the real clock and timers, the event loop running
// untouched, and the processor time it takes per second of wall time, side by side with an
// empty data folder in the same run: 100 running experiments and 100 reminders, and
// 1,000,000 of each. A figure is the median of several measuring windows, in milliseconds
// of processor time per second (10 ms/s is 1 % of a core); the small folders' figures and their
// ratio are the medians of three runs.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "app/MainWindow.h"
#include "common/ItemStore.h"
#include "experiments/Experiment.h"
#include "formats/Clock.h"
#include "reminders/Reminder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

constexpr int kWindows = 5;
constexpr int kWindowMsec = 3000;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Experiments running for weeks and reminders due in weeks: nothing comes due while measured.
void writeDataFolder(int n)
{
    if (n == 0)
        return;
    const CalendarDate now = Clock::nowDate();
    {
        ItemStore<Experiment> store(QStringLiteral("Current Experiments.corvantimble"));
        for (int i = 0; i < n; ++i) {
            auto e = std::make_unique<Experiment>();
            e->setStartdate(now.addingTimeInterval(-60.0 - i * 0.001));
            e->setName(QStringLiteral("Experiment %1").arg(i));
            e->setDescription(QStringLiteral("Incubate sample %1 at 37 °C").arg(i));
            e->setProject(QStringLiteral("General"));
            e->setTime(30 * 86400.0 + i);
            e->setDuration(QStringLiteral("30d 00h 00m"));
            store.insert(now.addingTimeInterval(-86400.0 + i * 0.001), std::move(e));
        }
        store.store();
    }
    ItemStore<Reminder> store(QStringLiteral("Current Reminders.corvantimble"));
    for (int i = 0; i < n; ++i) {
        const CalendarDate key = now.addingTimeInterval(-86400.0 + i * 0.001);
        auto r = std::make_unique<Reminder>();
        r->setEntrydate(key);
        r->setDuedate(now.addingTimeInterval(30 * 86400.0 + i * 60.0));
        r->setName(QStringLiteral("Reminder %1").arg(i));
        r->setDescription(QStringLiteral("Change the medium of flask %1").arg(i));
        r->setProject(QStringLiteral("General"));
        store.insert(key, std::move(r));
    }
    store.store();
}

// records -> each run's figure (ms of processor time per second), a run a repetition
std::map<long, std::vector<double>> g_runs;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_IdleCpu(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        bench::TemporaryHome home;
        writeDataFolder(n);
        MainWindow window;
        window.resize(1000, 700);
        window.show();
        // Let the start settle (first paints, the first ticks).
        QEventLoop settle;
        QTimer::singleShot(1500, &settle, &QEventLoop::quit);
        settle.exec();

        std::vector<double> perSecond;
        for (int w = 0; w < kWindows; ++w) {
            QEventLoop loop;
            QTimer::singleShot(kWindowMsec, &loop, &QEventLoop::quit);
            QElapsedTimer wall;
            wall.start();
            const double before = cpuSeconds();
            loop.exec();
            const double cpu = cpuSeconds() - before;
            perSecond.push_back(cpu * 1000.0 / (double(wall.nsecsElapsed()) * 1e-9));
        }
        const double figure = median(perSecond);
        g_runs[n].push_back(figure);
        // Reported as the iteration's time: milliseconds of processor time per second.
        state.SetIterationTime(figure / 1000.0);
    }
}
BENCHMARK(BM_IdleCpu)
    ->Arg(0)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCpu)->Arg(1000000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvantimble"));
    QApplication::setApplicationName(QStringLiteral("Corvantimble"));
    // Goals: 100 + 100 within 1.5 times the empty folder's; 1,000,000 + 1,000,000 under 2 % of
    // a core (20 ms of processor time per second).
    const int status =
        benchsummary::run(argc, argv,
                          {{"BM_IdleCpu/0/iterations:1/repeats:3/manual_time", "", 0},
                           {"BM_IdleCpu/100/iterations:1/repeats:3/manual_time",
                            "BM_IdleCpu/0/iterations:1/repeats:3/manual_time", 0},
                           {"BM_IdleCpu/1000000/iterations:1/manual_time", "", 20}});
    // The ratio of the medians over the repetitions, as the figures above are.
    if (g_runs.count(0) && g_runs.count(100)) {
        const double empty = std::max(median(g_runs[0]), 0.01);
        const double ratio = median(g_runs[100]) / empty;
        std::printf("figure: %-34s %9.2fx  goal < 1.5x the empty folder: %s\n",
                    "idle 100+100 vs empty folder", ratio, ratio < 1.5 ? "met" : "MISSED");
    }
    return status;
}
