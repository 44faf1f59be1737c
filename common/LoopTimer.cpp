// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LoopTimer.h"

#include "common/Sheets.h"

#include <algorithm>
#include <vector>

namespace {
// One-shots that came due inside a modal session.
std::vector<LoopTimer *> &heldTimers()
{
    static std::vector<LoopTimer *> timers;
    return timers;
}

void release(LoopTimer *timer)
{
    std::erase(heldTimers(), timer);
}
} // namespace

LoopTimer::LoopTimer(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &LoopTimer::fire);
}

LoopTimer::~LoopTimer()
{
    release(this);
}

void LoopTimer::setAction(std::function<void()> action)
{
    m_action = std::move(action);
}

void LoopTimer::start(int msec)
{
    stop();
    m_interval = std::max(0, msec);
    m_singleShot = false;
    m_armed = true;
    m_timer.setSingleShot(false);
    m_timer.start(m_interval);
}

void LoopTimer::start(int msec, std::function<void()> action)
{
    setAction(std::move(action));
    start(msec);
}

void LoopTimer::singleShot(int msec, std::function<void()> action)
{
    stop();
    m_action = std::move(action);
    m_interval = std::max(0, msec);
    m_singleShot = true;
    m_armed = true;
    m_timer.setSingleShot(true);
    m_timer.start(m_interval);
}

void LoopTimer::stop()
{
    m_timer.stop();
    m_armed = false;
    if (m_held) {
        m_held = false;
        release(this);
    }
}

bool LoopTimer::isActive() const
{
    return m_armed;
}

void LoopTimer::fire()
{
    if (!m_armed)
        return;
    if (m_singleShot && Sheets::isModalRunning()) {
        // A one-shot opens a sheet: it keeps its appointment for when the open one has
        // been answered.
        if (!m_held) {
            m_timer.stop();
            m_held = true;
            heldTimers().push_back(this);
        }
        return;
    }
    if (m_singleShot) {
        m_armed = false;
        m_timer.stop();
        // The action may start this timer again or destroy its owner: take it out first.
        std::function<void()> action = std::move(m_action);
        m_action = nullptr;
        if (action)
            action();
        return;
    }
    std::function<void()> action = m_action;
    if (action)
        action();
}

void LoopTimer::modalSessionEnded()
{
    std::vector<LoopTimer *> timers;
    timers.swap(heldTimers());
    for (LoopTimer *t : timers) {
        t->m_held = false;
        // Fire from the event loop, after whatever ended the session has finished.
        t->m_timer.setSingleShot(true);
        t->m_timer.start(0);
    }
}
