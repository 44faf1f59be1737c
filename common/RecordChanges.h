// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <atomic>

// Counts the changes made to the stored fields of the program's records (experiments,
// reminders), wherever they are made: a store that was saved or read when the count stood
// where it stands now holds what its records hold, and need not be written again. Records
// being decoded (on any thread) count nothing.
namespace RecordChanges {

inline std::atomic<quint64> &counter()
{
    static std::atomic<quint64> count{0};
    return count;
}

inline bool &quiet()
{
    thread_local bool on = false;
    return on;
}

// A stored field was set.
inline void note()
{
    if (!quiet())
        counter().fetch_add(1, std::memory_order_relaxed);
}

inline quint64 count()
{
    return counter().load(std::memory_order_relaxed);
}

// While it lives, this thread's records count no changes (a store being decoded).
class Quiet
{
public:
    Quiet() : m_was(quiet()) { quiet() = true; }
    ~Quiet() { quiet() = m_was; }
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;

private:
    bool m_was;
};

// A member of a record class whose assignment counts as a change: a record overwritten whole
// (`*record = edited`) counts as its setters do.
struct Assigned
{
    Assigned() = default;
    Assigned(const Assigned &) = default;
    Assigned &operator=(const Assigned &)
    {
        note();
        return *this;
    }
};

} // namespace RecordChanges
