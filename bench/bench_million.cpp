// SPDX-License-Identifier: GPL-3.0-or-later
// The program at a million items, as users run it (see ProgramRun.h), each case beside an
// empty data folder in the same run, medians of three starts:
//  - 1,000,000 running experiments (ending over the coming weeks);
//  - 1,000,000 experiments that have all finished (in stop order, their sheets waiting);
//  - 1,000,000 running experiments and 1,000,000 reminders whose dates span twenty years
//    (many daylight-saving periods).
// For each: the start until the window is first painted, the peak resident memory once the
// first ticks have run, against the size of the store files, and quitting (SIGTERM, which
// saves as logging out does) until the process has ended, with nothing changed.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "ProgramRun.h"
#include "common/ItemStore.h"
#include "experiments/Experiment.h"
#include "formats/Clock.h"
#include "reminders/Reminder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kMillion = 1000000;
constexpr int kStarts = 3;

qint64 writeExperiments(int n, bool running)
{
    const CalendarDate now = Clock::nowDate();
    ItemStore<Experiment> store(QStringLiteral("Current Experiments.corvantimble"));
    for (int i = 0; i < n; ++i) {
        const CalendarDate key = now.addingTimeInterval(-86400.0 * 3 + i * 0.2);
        auto e = std::make_unique<Experiment>();
        e->setStartdate(key);
        e->setName(QStringLiteral("Experiment %1").arg(i));
        e->setDescription(QStringLiteral("Incubate sample %1 at 37 °C").arg(i));
        e->setProject(QStringLiteral("Project %1").arg(i % 7));
        // Running: ending between 3 and 33 days from now, not in the order they started.
        e->setTime(running ? 86400.0 * 6 + double((qint64(i) * 7919) % n) * 86400 * 30 / n : 600.0);
        e->setDuration(QStringLiteral("0d 00h 10m"));
        e->setLogging(i % 2);
        store.insert(key, std::move(e));
    }
    // In table order, as the program writes its store.
    store.sortKeys(&Experiment::sortExperiments);
    store.store();
    return QFileInfo(store.file().path()).size();
}

qint64 writeReminders(int n)
{
    const CalendarDate now = Clock::nowDate();
    ItemStore<Reminder> store(QStringLiteral("Current Reminders.corvantimble"));
    for (int i = 0; i < n; ++i) {
        // Entered over the last ten years, due over the next ten.
        const CalendarDate key = now.addingTimeInterval(-86400.0 * 3650 + double(i) * 315.36);
        auto r = std::make_unique<Reminder>();
        r->setEntrydate(key);
        r->setDuedate(now.addingTimeInterval(3600.0 + double((qint64(i) * 7919) % n) * 315.36));
        r->setName(QStringLiteral("Reminder %1").arg(i));
        r->setDescription(QStringLiteral("Change the medium of flask %1").arg(i));
        r->setProject(QStringLiteral("Project %1").arg(i % 7));
        r->setRepeatIndex(i % 12);
        r->setRepeats(QStringLiteral("Weekly"));
        store.insert(key, std::move(r));
    }
    store.sortKeys(&Reminder::sortRemindersOnDuedate);
    store.store();
    return QFileInfo(store.file().path()).size();
}

struct Start
{
    double paintedMs = -1, peakMiB = -1, quitMs = -1;
};

Start startOnce(const QString &home)
{
    Start s;
    bench::ProgramRun program(home);
    if (program.paintedMs() < 0)
        return s;
    s.paintedMs = program.paintedMs();
    // The first ticks of both pages run (the reminders tick every 5 s).
    QThread::msleep(6000);
    s.peakMiB = program.peakMiB();
    if (const auto quit = program.quit())
        s.quitMs = *quit;
    return s;
}

struct Case
{
    const char *name;
    int experiments;
    bool running;
    int reminders;
    double paintGoalMs;
};

void run(const Case &c, const Start &empty)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qint64 bytes = 0;
    if (c.experiments)
        bytes += writeExperiments(c.experiments, c.running);
    if (c.reminders)
        bytes += writeReminders(c.reminders);
    qputenv("HOME", oldHome);

    std::vector<double> painted, peaks, quits;
    for (int i = 0; i < kStarts; ++i) {
        const Start s = startOnce(home.path());
        if (s.paintedMs < 0 || s.quitMs < 0) {
            std::printf("figure: %s: the program failed\n", c.name);
            return;
        }
        painted.push_back(s.paintedMs);
        peaks.push_back(s.peakMiB);
        quits.push_back(s.quitMs);
    }
    const double fileMiB = double(bytes) / (1 << 20);
    std::printf("%s: files %.1f MiB; window painted %.0f ms (an empty folder %.0f ms), peak "
                "%.0f MiB (an empty folder %.0f MiB), quitting %.0f ms (an empty folder %.0f ms)\n",
                c.name, fileMiB, bench::median(painted), empty.paintedMs, bench::median(peaks),
                empty.peakMiB, bench::median(quits), empty.quitMs);
    const std::string name = c.name;
    benchsummary::printValue((name + " painted").c_str(), bench::median(painted), "ms",
                             c.paintGoalMs);
    benchsummary::printValue((name + " peak (x files)").c_str(), bench::median(peaks) / fileMiB,
                             "x", 3);
    benchsummary::printValue((name + " quit").c_str(), bench::median(quits), "ms", 300);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // --write-home DIR [CASE]: only fills DIR as HOME with the case's files (for profiling).
    if (argc > 2 && std::strcmp(argv[1], "--write-home") == 0) {
        qputenv("HOME", argv[2]);
        const bool reminders = argc > 3 && std::strstr(argv[3], "reminders");
        writeExperiments(kMillion, !(argc > 3 && std::strstr(argv[3], "finished")));
        if (reminders)
            writeReminders(kMillion);
        return 0;
    }
    // A case's name (or part of it) runs that case alone; options (make bench passes some)
    // are not names.
    const char *only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    std::vector<Start> empties;
    for (int i = 0; i < kStarts; ++i) {
        QTemporaryDir home;
        empties.push_back(startOnce(home.path()));
    }
    Start empty;
    std::vector<double> p, m, q;
    for (const Start &s : empties)
        p.push_back(s.paintedMs), m.push_back(s.peakMiB), q.push_back(s.quitMs);
    empty.paintedMs = bench::median(p);
    empty.peakMiB = bench::median(m);
    empty.quitMs = bench::median(q);

    const Case cases[] = {
        {"1,000,000 running experiments", kMillion, true, 0, 1000},
        {"1,000,000 finished experiments", kMillion, false, 0, 1000},
        {"1,000,000 running experiments + 1,000,000 reminders", kMillion, true, kMillion, 2000},
    };
    for (const Case &c : cases)
        if (!only || std::strstr(c.name, only))
            run(c, empty);
    return 0;
}
