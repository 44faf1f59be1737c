// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>

class LoopTimer;

// The due items of one page whose alarm has sounded and whose sheet is still to be answered,
// in the order they came due. The alarm sounds at once; the sheets come one at a time: the
// first waits the page's short delay (and, through LoopTimer, for any sheet that is up), the
// next follows when it has been answered.
//
// An item stays in the queue while its sheet is up, so that the ticks that go on meanwhile
// do not ring it again; the page takes it out when the sheet has been answered, or when the
// item is no longer due (changed, deleted, finished by hand).
//
// Items are found by their key's instant in constant time; a tick that names the waiting
// items in the order they came due (the page's table order) reads the queue straight through.
class SheetsQueue
{
public:
    // open(key) shows the sheet of the item under key and returns when it has been
    // answered; it returns false when the item has gone (the next one is tried then).
    using Open = std::function<bool(const CalendarDate &key)>;

    SheetsQueue(LoopTimer *timer, int delayMsec, Open open);

    bool contains(const CalendarDate &key) const;
    bool isEmpty() const { return m_index.empty(); }
    int count() const { return int(m_index.size()); }
    // The waiting items in their order.
    std::vector<CalendarDate> keys() const;

    // An item came due and rang: its sheet joins the end of the queue (once).
    void add(const CalendarDate &key);
    void remove(const CalendarDate &key);
    // Keeps the items for which keep(key) holds, in their order.
    void retain(const std::function<bool(const CalendarDate &key)> &keep);

    // A tick's pass over the page's items: the tick calls stillDue(key) for every item that is
    // due now, and sweep() at its end; the items it did not name are no longer due and leave
    // the queue (an item added since the last sweep counts as named). stillDue() answers
    // whether the item waits already (its alarm has rung).
    bool stillDue(const CalendarDate &key);
    void sweep();

    // Arms the timer for the first sheet, unless it is armed already or nothing waits.
    void schedule();

private:
    struct Entry
    {
        CalendarDate key;
        double instant;
        std::uint64_t pass; // the last pass that named the item
        bool queued = true; // false: removed, its slot is dropped when it reaches the front
    };
    struct InstantHash
    {
        std::size_t operator()(double instant) const;
    };

    void openFirst();
    Entry *find(double instant);
    void unqueue(Entry &entry);
    void dropRemovedFront();
    void compactIfSparse();
    static double instant(const CalendarDate &key) { return key.timeIntervalSinceReferenceDate(); }

    LoopTimer *m_timer;
    int m_delayMsec;
    Open m_open;
    // In the order they came due; a removed item leaves a hole (queued false) until the front
    // reaches it or the holes outnumber the items.
    std::deque<Entry> m_order;
    std::size_t m_dropped = 0; // entries ever taken off the front: positions count from here
    std::unordered_map<double, std::size_t, InstantHash> m_index; // instant -> position
    std::uint64_t m_pass = 1;
    std::size_t m_cursor = 0; // the position a pass in queue order names next
};
