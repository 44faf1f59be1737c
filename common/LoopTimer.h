// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// A timer of the main event loop that knows about the modal panels (Sheets::runModal): a
// repeating timer goes on ticking while a panel is up (the clock, the countdowns and the
// alarms never freeze), a one-shot that comes due then waits and fires once the session has
// ended (one-shots open sheets, and sheets come one at a time).
//
// Stopping a pending one-shot cancels it, also while it waits for the session to end.
class LoopTimer : public QObject
{
    Q_OBJECT

public:
    explicit LoopTimer(QObject *parent = nullptr);
    ~LoopTimer() override;

    // The action of a repeating timer, kept across stop() and start().
    void setAction(std::function<void()> action);
    // Starts (or restarts) repeating every msec milliseconds.
    void start(int msec);
    void start(int msec, std::function<void()> action);
    // Calls the action once, msec milliseconds from now; replaces what was pending.
    void singleShot(int msec, std::function<void()> action);
    void stop();
    // Running, or a one-shot still to fire (also one waiting for a modal session to end).
    bool isActive() const;
    bool isSingleShot() const { return m_singleShot; }
    int interval() const { return m_interval; }

    // What the timer does when it expires. Public so that a test can expire it without
    // waiting; the application's timers only ever come here from the event loop.
    void fire();

    // Sheets calls this when a modal session ends: the one-shots held meanwhile fire.
    static void modalSessionEnded();

private:
    QTimer m_timer;
    std::function<void()> m_action;
    int m_interval = 0;
    bool m_armed = false;
    bool m_singleShot = false;
    bool m_held = false;
};
