// SPDX-License-Identifier: GPL-3.0-or-later
// One tick of the reminder ticker over a store of 10,000 reminders, none of them due: every
// reminder's progress is brought up to date and the first row goes to the Dock menu.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "common/ItemStore.h"
#include "common/LoopTimer.h"
#include "common/PageHost.h"
#include "formats/CalendarDate.h"
#include "formats/Clock.h"
#include "journal/Journal.h"
#include "projects/ProjectList.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderController.h"
#include "reminders/ReminderList.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Writes a store of n reminders due over the coming weeks.
void writeStore(int n, const CalendarDate &now)
{
    ItemStore<Reminder> store(ReminderList::kStoreFileName);
    for (int i = 0; i < n; ++i) {
        const CalendarDate key = now.addingTimeInterval(-86400.0 + i * 0.5);
        auto r = std::make_unique<Reminder>();
        r->setEntrydate(key);
        r->setDuedate(now.addingTimeInterval(3600.0 + i * 60.0));
        r->setName(QStringLiteral("Reminder %1").arg(i));
        r->setDescription(QStringLiteral("Change the medium of flask %1").arg(i));
        r->setProject(QStringLiteral("Project %1").arg(i % 7));
        r->setRepeatIndex(i % 12);
        r->setRepeats(QStringLiteral("Weekly"));
        r->setLogging(i % 2);
        store.insert(key, std::move(r));
    }
    store.store();
}

void BM_ReminderTick(benchmark::State &state)
{
    const bench::AppEnvironment environment;
    writeStore(int(state.range(0)), environment.start());
    {
        ProjectList projects;
        Journal journal;
        ReminderList list(&journal);
        ReminderController controller(PageHost{}, &projects, &list);
        list.ticker()->stop();
        // The clock stands still: moved on, the reminders would fall due and the tick stop
        // at the first of them.
        for (auto _ : state)
            list.checkDue();
        state.counters["reminders"] = double(list.count());
    }
}
BENCHMARK(BM_ReminderTick)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsummary::run(argc, argv, {{"BM_ReminderTick/10000", "", 5}});
}
