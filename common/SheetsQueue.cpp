// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SheetsQueue.h"

#include "common/LoopTimer.h"

#include <algorithm>

// Holds dates, without duplicates, and offers the front one to m_open when the one-shot timer
// fires. openFirst() drops the keys that m_open turns down until one is accepted; an accepted key
// stays in front and is offered again after the delay unless it is removed.
SheetsQueue::SheetsQueue(LoopTimer *timer, int delayMsec, Open open)
    : m_timer(timer), m_delayMsec(delayMsec), m_open(std::move(open))
{
}

bool SheetsQueue::contains(const CalendarDate &key) const
{
    return std::any_of(m_keys.begin(), m_keys.end(),
                       [&](const CalendarDate &k) { return k.compare(key) == 0; });
}

void SheetsQueue::add(const CalendarDate &key)
{
    if (!key.isNull() && !contains(key))
        m_keys.push_back(key);
}

void SheetsQueue::remove(const CalendarDate &key)
{
    std::erase_if(m_keys, [&](const CalendarDate &k) { return k.compare(key) == 0; });
    // Nothing left to ask about: no sheet is on its way any more.
    if (m_keys.empty() && m_timer)
        m_timer->stop();
}

void SheetsQueue::retain(const std::function<bool(const CalendarDate &)> &keep)
{
    std::erase_if(m_keys, [&](const CalendarDate &k) { return !keep(k); });
}

void SheetsQueue::schedule()
{
    // A pending shot is left alone, so repeated calls do not put it off.
    if (!m_timer || m_keys.empty() || m_timer->isActive())
        return;
    m_timer->singleShot(m_delayMsec, [this] { openFirst(); });
}

void SheetsQueue::openFirst()
{
    while (!m_keys.empty()) {
        // A copy, since remove() erases elements while it still compares against the key.
        const CalendarDate key = m_keys.front();
        if (m_open && m_open(key))
            break;
        // Gone meanwhile: nothing to ask about it.
        remove(key);
    }
    schedule();
}
