// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SheetsQueue.h"

#include "common/LoopTimer.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

CalendarDate at(double seconds)
{
    return CalendarDate(seconds, QTimeZone(QByteArrayLiteral("Europe/Berlin")));
}

std::vector<double> instants(const SheetsQueue &queue)
{
    std::vector<double> out;
    for (const CalendarDate &k : queue.keys())
        out.push_back(k.timeIntervalSinceReferenceDate());
    return out;
}

// Removals from the middle and the front, with enough items that the queue compacts its
// holes, keep the order the items came due in; the same instant in another zone is the
// same item.
TEST(SheetsQueue, KeepsDueOrderThroughRemovals)
{
    SheetsQueue queue(nullptr, 0, {});
    for (int i = 0; i < 200; ++i)
        queue.add(at(1000 - i));
    queue.add(at(1000).withTimeZone(QTimeZone::utc()));
    queue.add(CalendarDate());
    EXPECT_EQ(queue.count(), 200);

    for (int i = 0; i < 150; ++i)
        queue.remove(at(1000 - (i % 2 ? i : 199 - i)));
    // What is left: the items no removal above named, in their order.
    std::vector<double> expected;
    std::vector<bool> removed(200, false);
    for (int i = 0; i < 150; ++i)
        removed[size_t(i % 2 ? i : 199 - i)] = true;
    for (int i = 0; i < 200; ++i)
        if (!removed[size_t(i)])
            expected.push_back(1000 - i);
    EXPECT_EQ(instants(queue), expected);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(queue.contains(at(1000 - i)), !removed[size_t(i)]) << i;

    // A pass in queue order over the holes, leaving one out: only that one leaves.
    queue.sweep();
    for (double s : expected)
        EXPECT_TRUE(s == expected[3] || queue.stillDue(at(s))) << s;
    queue.sweep();
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(instants(queue), expected);

    queue.retain([](const CalendarDate &k) { return k.timeIntervalSinceReferenceDate() < 900; });
    for (double s : instants(queue))
        EXPECT_LT(s, 900);
    queue.add(at(2000));
    EXPECT_EQ(instants(queue).back(), 2000);
}

// A tick names the items that are still due; the sweep drops the rest, and an item that
// rang since the last sweep stays.
TEST(SheetsQueue, SweepDropsWhatThePassDidNotName)
{
    LoopTimer timer;
    SheetsQueue queue(&timer, 300, [](const CalendarDate &) { return true; });
    queue.add(at(1));
    queue.add(at(2));
    queue.add(at(3));
    queue.schedule();
    EXPECT_TRUE(timer.isActive());
    // The tick that rang them.
    queue.sweep();
    EXPECT_EQ(queue.count(), 3);

    EXPECT_TRUE(queue.stillDue(at(3)));
    EXPECT_TRUE(queue.stillDue(at(1)));
    EXPECT_FALSE(queue.stillDue(at(4)));
    queue.add(at(4));
    queue.sweep();
    EXPECT_EQ(instants(queue), (std::vector<double>{1, 3, 4}));

    // The next pass names nothing: all leave.
    queue.sweep();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_TRUE(queue.keys().empty());
}

} // namespace
