// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Only in the start-up benchmark's build of the program (corvantimble-startup-probe, the same
// main() with CORVANTIMBLE_STARTUP_PROBE defined; the program users run has none of this):
// once the main window has been painted for the first time, it prints "painted" and ends the
// process at once, saving nothing. The benchmark times the process from its start to that
// line. With CORVANTIMBLE_PROBE_STAY=1 in the environment the program goes on running after
// the line, as users run it (for the benchmarks that watch the running program).

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace startupprobe {

class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *window) : m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            // Reported once this paint pass, which draws the whole window, has run to its end.
            QTimer::singleShot(0, [this] {
                // Watching no more: the running program pays nothing for the probe.
                qApp->removeEventFilter(this);
                std::puts("painted");
                std::fflush(stdout);
                if (qEnvironmentVariableIntValue("CORVANTIMBLE_PROBE_STAY") != 1)
                    std::_Exit(0);
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_seen = false;
};

inline void install(QWidget *window)
{
    qApp->installEventFilter(new PaintWatch(window));
}

} // namespace startupprobe
