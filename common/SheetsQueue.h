// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"

#include <functional>
#include <vector>

class LoopTimer;

// The due items of one page whose alarm has sounded and whose sheet is still to be answered,
// in the order they came due. The alarm sounds at once; the sheets come one at a time: the
// first waits the page's short delay (and, through LoopTimer, for any sheet that is up), the
// next follows when it has been answered.
//
// An item stays in the queue while its sheet is up, so that the ticks that go on meanwhile
// do not ring it again; the page takes it out when the sheet has been answered, or when the
// item is no longer due (changed, deleted, finished by hand).
class SheetsQueue
{
public:
    // open(key) shows the sheet of the item under key and returns when it has been
    // answered; it returns false when the item has gone (the next one is tried then).
    using Open = std::function<bool(const CalendarDate &key)>;

    SheetsQueue(LoopTimer *timer, int delayMsec, Open open);

    bool contains(const CalendarDate &key) const;
    bool isEmpty() const { return m_keys.empty(); }
    const std::vector<CalendarDate> &keys() const { return m_keys; }

    // An item came due and rang: its sheet joins the end of the queue (once).
    void add(const CalendarDate &key);
    void remove(const CalendarDate &key);
    // Keeps the items for which keep(key) holds, in their order.
    void retain(const std::function<bool(const CalendarDate &key)> &keep);

    // Arms the timer for the first sheet, unless it is armed already or nothing waits.
    void schedule();

private:
    void openFirst();

    LoopTimer *m_timer;
    int m_delayMsec;
    Open m_open;
    std::vector<CalendarDate> m_keys;
};
