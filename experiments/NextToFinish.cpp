// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiments/NextToFinish.h"

NextToFinish::Choice NextToFinish::tick(int selectedRow, bool editing)
{
    Choice choice;
    // Nothing or the first row selected (also at the first tick after a start): the panel
    // shows the experiment that finishes next.
    if (selectedRow <= 0) {
        choice.panelRow = 0;
        return choice;
    }
    choice.panelRow = selectedRow;
    choice.running = true;
    if (m_ticks >= kTicksAway) {
        m_ticks = 0;
        choice.selectFirst = true;
    } else if (!editing) {
        ++m_ticks;
    }
    return choice;
}
