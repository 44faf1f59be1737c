// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SheetsQueue.h"

#include "common/LoopTimer.h"

#include <bit>

// Keeps items in arrival order in a deque, with a hash from each item's instant to its position.
// Positions count from the first entry ever taken off the front, so popping the front leaves the
// stored ones valid. Removal only marks a slot; marked slots go once they reach the front or when
// the deque is compacted. A tick stamps items through stillDue(), and sweep() then removes the
// unstamped ones. The timer leads to openFirst(), which offers the front item and arms the timer
// again while anything waits.
SheetsQueue::SheetsQueue(LoopTimer *timer, int delayMsec, Open open)
    : m_timer(timer), m_delayMsec(delayMsec), m_open(std::move(open))
{
}

std::size_t SheetsQueue::InstantHash::operator()(double instant) const
{
    // The same instant is the same item: 0 and -0 meet.
    std::uint64_t x = instant == 0 ? 0 : std::bit_cast<std::uint64_t>(instant);
    // Whole-second instants differ mainly in their high bits, so these are folded into the low
    // ones that pick a bucket.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return std::size_t(x);
}

bool SheetsQueue::contains(const CalendarDate &key) const
{
    return !key.isNull() && m_index.count(instant(key)) > 0;
}

std::vector<CalendarDate> SheetsQueue::keys() const
{
    std::vector<CalendarDate> keys;
    keys.reserve(m_index.size());
    for (const Entry &e : m_order)
        if (e.queued)
            keys.push_back(e.key);
    return keys;
}

SheetsQueue::Entry *SheetsQueue::find(double t)
{
    const auto it = m_index.find(t);
    return it == m_index.end() ? nullptr : &m_order[it->second - m_dropped];
}

void SheetsQueue::add(const CalendarDate &key)
{
    if (key.isNull())
        return;
    const double t = instant(key);
    // With 3 entries dropped and 2 slots held, the new position is 5, found later at slot 5 - 3 =
    // 2. A duplicate instant keeps its old place.
    const auto [slot, added] = m_index.try_emplace(t, m_dropped + m_order.size());
    if (added)
        m_order.push_back({key, t, m_pass, true});
}

void SheetsQueue::unqueue(Entry &entry)
{
    entry.queued = false;
    // With the index entry gone, the same instant can be added again and gets a new slot at the
    // end.
    m_index.erase(entry.instant);
}

void SheetsQueue::remove(const CalendarDate &key)
{
    if (Entry *e = key.isNull() ? nullptr : find(instant(key))) {
        unqueue(*e);
        dropRemovedFront();
        compactIfSparse();
    }
    // Nothing left to ask about: no sheet is on its way any more.
    if (m_index.empty() && m_timer)
        m_timer->stop();
}

void SheetsQueue::retain(const std::function<bool(const CalendarDate &)> &keep)
{
    bool removed = false;
    for (Entry &e : m_order) {
        if (e.queued && !keep(e.key)) {
            unqueue(e);
            removed = true;
        }
    }
    if (removed) {
        dropRemovedFront();
        compactIfSparse();
    }
}

bool SheetsQueue::stillDue(const CalendarDate &key)
{
    if (key.isNull())
        return false;
    const double t = instant(key);
    // A pass in queue order finds each item where the last one left off.
    const std::size_t end = m_dropped + m_order.size();
    // The cursor is only a hint: if it is stale or the order differs, the instant check below
    // falls back to the hash.
    std::size_t at = std::max(m_cursor, m_dropped);
    while (at < end && !m_order[at - m_dropped].queued)
        ++at;
    if (at >= end || m_order[at - m_dropped].instant != t) {
        const auto it = m_index.find(t);
        if (it == m_index.end())
            return false;
        at = it->second;
    }
    m_order[at - m_dropped].pass = m_pass;
    m_cursor = at + 1;
    return true;
}

void SheetsQueue::sweep()
{
    // Items added during the pass carry its number too.
    bool removed = false;
    for (Entry &e : m_order) {
        if (e.queued && e.pass != m_pass) {
            unqueue(e);
            removed = true;
        }
    }
    // A new number outdates every stamp at once, without touching the entries.
    ++m_pass;
    m_cursor = 0;
    if (removed) {
        dropRemovedFront();
        compactIfSparse();
    }
}

void SheetsQueue::dropRemovedFront()
{
    while (!m_order.empty() && !m_order.front().queued) {
        m_order.pop_front();
        ++m_dropped;
    }
    if (m_order.empty())
        m_dropped = 0;
}

void SheetsQueue::compactIfSparse()
{
    // 64 slots with 32 items waiting are compacted; with 33 they are not.
    if (m_order.size() < 64 || m_order.size() < 2 * m_index.size())
        return;
    std::deque<Entry> kept;
    for (Entry &e : m_order)
        if (e.queued) {
            m_index[e.instant] = kept.size();
            kept.push_back(std::move(e));
        }
    m_order = std::move(kept);
    m_dropped = 0;
    m_cursor = 0;
}

void SheetsQueue::schedule()
{
    if (!m_timer || m_index.empty() || m_timer->isActive())
        return;
    m_timer->singleShot(m_delayMsec, [this] { openFirst(); });
}

void SheetsQueue::openFirst()
{
    while (!m_order.empty()) {
        // A copy, because remove() may destroy the front entry.
        const CalendarDate key = m_order.front().key;
        if (m_open && m_open(key))
            break;
        // Gone meanwhile: nothing to ask about it.
        remove(key);
    }
    schedule();
}
