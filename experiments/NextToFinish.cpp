#include "experiments/NextToFinish.h"

NextToFinish::Choice NextToFinish::tick(int selectedRow, bool editing)
{
    Choice choice;
    if (selectedRow == 0) {
        choice.panelRow = 0;
        return choice;
    }
    if (selectedRow < 0)
        return choice;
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
