// SPDX-License-Identifier: GPL-3.0-or-later
// The program left alone with 100,000 finished experiments and 100,000 overdue reminders whose
// sheets nobody answers (a lab machine over a long weekend with a script starting timers),
// beside the same program with an empty data folder in the same run: its processor time per
// second of wall time while idle (the ticks ring nothing new, a sheet is up and the others
// wait), and the time a `--list` sent by a second start takes to answer. Both figures are
// taken from outside, on the program as users run it (see ProgramRun.h).
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "ProgramRun.h"
#include "common/ItemStore.h"
#include "experiments/Experiment.h"
#include "formats/Clock.h"
#include "reminders/Reminder.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <cstdio>

namespace {

constexpr int kWaiting = 100000;
constexpr int kWindows = 5;
constexpr int kWindowMsec = 3000;
constexpr int kLists = 7;

// Experiments that ran out between a day and an hour ago, and reminders that came due then.
void writeDataFolder(int n)
{
    const CalendarDate now = Clock::nowDate();
    ItemStore<Experiment> experiments(QStringLiteral("Current Experiments.corvantimble"));
    ItemStore<Reminder> reminders(QStringLiteral("Current Reminders.corvantimble"));
    for (int i = 0; i < n; ++i) {
        const CalendarDate key = now.addingTimeInterval(-86400.0 + i * 0.5);
        auto e = std::make_unique<Experiment>();
        e->setStartdate(key);
        e->setName(QStringLiteral("Experiment %1").arg(i));
        e->setDescription(QStringLiteral("Incubate sample %1 at 37 °C").arg(i));
        e->setProject(QStringLiteral("General"));
        e->setTime(600);
        e->setDuration(QStringLiteral("0d 00h 10m"));
        experiments.insert(key, std::move(e));

        auto r = std::make_unique<Reminder>();
        r->setEntrydate(key);
        r->setDuedate(key.addingTimeInterval(600));
        r->setName(QStringLiteral("Reminder %1").arg(i));
        r->setDescription(QStringLiteral("Change the medium of flask %1").arg(i));
        r->setProject(QStringLiteral("General"));
        reminders.insert(key, std::move(r));
    }
    experiments.sortKeys(&Experiment::sortExperiments);
    experiments.store();
    reminders.store();
}

struct Figures
{
    double idleMsPerSecond = -1;
    double listMs = -1;
    qsizetype listedLines = 0;
};

Figures watch(int n)
{
    bench::TemporaryHome home;
    if (n > 0)
        writeDataFolder(n);
    Figures figures;
    bench::ProgramRun program(QDir::homePath());
    if (program.paintedMs() < 0)
        return figures;
    // The start settles: the first ticks ring everything, the first sheet comes up.
    QThread::msleep(6000);
    std::vector<double> perSecond;
    for (int w = 0; w < kWindows && program.running(); ++w) {
        QElapsedTimer wall;
        wall.start();
        const double before = program.cpuSeconds();
        QThread::msleep(kWindowMsec);
        const double cpu = program.cpuSeconds() - before;
        perSecond.push_back(cpu * 1000.0 / (double(wall.nsecsElapsed()) * 1e-9));
    }
    std::vector<double> lists;
    for (int i = 0; i < kLists; ++i) {
        QByteArray out;
        const auto ms = program.command({QStringLiteral("--list")}, &out);
        if (!ms)
            return figures;
        lists.push_back(*ms);
        figures.listedLines = out.count('\n');
    }
    if (perSecond.size() == size_t(kWindows))
        figures.idleMsPerSecond = bench::median(perSecond);
    figures.listMs = bench::median(lists);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Figures empty = watch(0);
    const Figures full = watch(kWaiting);
    if (empty.listMs < 0 || full.listMs < 0 || full.idleMsPerSecond < 0) {
        std::printf("figure: waiting sheets: the program did not run\n");
        return 1;
    }
    std::printf("waiting sheets: idle %.2f ms/s (an empty folder %.2f ms/s), --list %.1f ms "
                "for %lld lines (an empty folder %.1f ms); medians of %d windows of %d ms and "
                "%d lists\n",
                full.idleMsPerSecond, empty.idleMsPerSecond, full.listMs,
                static_cast<long long>(full.listedLines), empty.listMs, kWindows, kWindowMsec,
                kLists);
    // Goals: under 2 % of a core (20 ms of processor time per second), --list under 100 ms.
    benchsummary::printValue("Idle/100000 waiting (ms per s)", full.idleMsPerSecond, "ms/s", 20);
    benchsummary::printValue("Idle/empty folder (ms per s)", empty.idleMsPerSecond, "ms/s", 0);
    benchsummary::printValue("List/100000 waiting", full.listMs, "ms", 100);
    benchsummary::printValue("List/empty folder", empty.listMs, "ms", 0);
    return 0;
}
