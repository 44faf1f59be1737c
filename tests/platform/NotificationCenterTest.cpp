// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/NotificationCenter.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Checks who a notification reaches, in what order, and what happens when observers come, go or
// post while a post is being delivered. Each test registers callbacks under the addresses of a few
// global ints, posts by name and compares the log of calls with the expected sequence. The log is
// the only evidence, so a missing, extra or misplaced call shows up as a different list.
struct Log
{
    QStringList entries;
    // The callback keeps a pointer to this log, so the log must be alive whenever a post may reach
    // it. A post with an object logs "b:x", one without logs just "b".
    auto recorder(const QString &who)
    {
        return [this, who](const QVariant &object) {
            entries << (object.isValid() ? who + QLatin1Char(':') + object.toString() : who);
        };
    }
};

// Only the addresses are used; the values are never read.
int a, b, c; // observer identities

// b is registered before a so that the expected order differs from that of the names.
TEST(NotificationCenter, DeliversToTheNameOnlyInRegistrationOrder)
{
    NotificationCenter nc;
    Log log;
    nc.addObserver(&b, QStringLiteral("tick"), log.recorder(QStringLiteral("b")));
    nc.addObserver(&a, QStringLiteral("tick"), log.recorder(QStringLiteral("a")));
    nc.addObserver(&c, QStringLiteral("tock"), log.recorder(QStringLiteral("c")));

    nc.post(QStringLiteral("tick"), QStringLiteral("x"));
    nc.post(QStringLiteral("Tick")); // names are case-sensitive
    nc.post(QStringLiteral("nobody"));
    EXPECT_EQ(log.entries, (QStringList{"b:x", "a:x"}));
}

TEST(NotificationCenter, RemovesAllOrOneNameOfAnObserver)
{
    NotificationCenter nc;
    Log log;
    nc.addObserver(&a, QStringLiteral("one"), log.recorder(QStringLiteral("a1")));
    nc.addObserver(&a, QStringLiteral("two"), log.recorder(QStringLiteral("a2")));
    nc.addObserver(&b, QStringLiteral("one"), log.recorder(QStringLiteral("b1")));

    nc.removeObserver(&a, QStringLiteral("two"));
    nc.post(QStringLiteral("one"));
    nc.post(QStringLiteral("two"));
    EXPECT_EQ(log.entries, (QStringList{"a1", "b1"}));

    // Without a name the observer loses what is left of its registrations, here "one", and b's
    // single one remains.
    nc.removeObserver(&a);
    EXPECT_EQ(nc.observerCount(), 1);
    nc.post(QStringLiteral("one"));
    EXPECT_EQ(log.entries, (QStringList{"a1", "b1", "b1"}));
}

// In the first post a runs, b is dropped before its turn and c still gets its call although a has
// removed itself. The second post reaches c alone, giving a, c, c.
TEST(NotificationCenter, ObserverRemovedDuringPostIsNotCalledAgain)
{
    NotificationCenter nc;
    Log log;
    nc.addObserver(&a, QStringLiteral("n"), [&](const QVariant &) {
        log.entries << QStringLiteral("a");
        nc.removeObserver(&b); // b comes later in this very post
        nc.removeObserver(&a); // and a removes itself while running
    });
    nc.addObserver(&b, QStringLiteral("n"), log.recorder(QStringLiteral("b")));
    nc.addObserver(&c, QStringLiteral("n"), log.recorder(QStringLiteral("c")));

    nc.post(QStringLiteral("n"));
    nc.post(QStringLiteral("n"));
    EXPECT_EQ(log.entries, (QStringList{"a", "c", "c"}));
}

TEST(NotificationCenter, ObserverAddedDuringPostWaitsForTheNextPost)
{
    NotificationCenter nc;
    Log log;
    bool added = false;
    nc.addObserver(&a, QStringLiteral("n"), [&](const QVariant &) {
        log.entries << QStringLiteral("a");
        // Registers b once; without the flag the second post would add it again.
        if (!added) {
            added = true;
            nc.addObserver(&b, QStringLiteral("n"), log.recorder(QStringLiteral("b")));
        }
    });
    nc.post(QStringLiteral("n"));
    EXPECT_EQ(log.entries, (QStringList{"a"}));
    nc.post(QStringLiteral("n"));
    EXPECT_EQ(log.entries, (QStringList{"a", "a", "b"}));
}

// A post made inside a callback is delivered on the spot, so "inner-c:7" lands between the two
// outer observers.
TEST(NotificationCenter, NestedPostsFinishBeforeTheOuterOneGoesOn)
{
    NotificationCenter nc;
    Log log;
    nc.addObserver(&a, QStringLiteral("outer"), [&](const QVariant &) {
        log.entries << QStringLiteral("outer-a");
        nc.post(QStringLiteral("inner"), 7);
    });
    nc.addObserver(&b, QStringLiteral("outer"), log.recorder(QStringLiteral("outer-b")));
    nc.addObserver(&c, QStringLiteral("inner"), log.recorder(QStringLiteral("inner-c")));
    nc.post(QStringLiteral("outer"));
    EXPECT_EQ(log.entries, (QStringList{"outer-a", "inner-c:7", "outer-b"}));
}

} // namespace
