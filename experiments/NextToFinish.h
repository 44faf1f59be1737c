// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which running experiment the page's panel shows at a tick, and when the table's selection
// goes back to the experiment that finishes next. Rows are in stop order: row 0 finishes next.
//
// With no row or the first selected, the panel shows row 0 as "Next to finish:". A selected
// row other than the first is shown as "Running:"; after it has been shown for
// kTicksAway ticks without the editor open, the selection returns to row 0, which is shown as
// "Next to finish:".
class NextToFinish
{
public:
    static constexpr int kTicksAway = 20;

    struct Choice
    {
        int panelRow = 0;         // the row the panel shows
        bool running = false;     // "Running:" rather than "Next to finish:"
        bool selectFirst = false; // the table's selection goes back to row 0
    };

    // One tick with the table's selected row (-1 for none) and whether the editor is open.
    Choice tick(int selectedRow, bool editing);
    // A new or updated experiment starts the count again.
    void restart() { m_ticks = 0; }
    int ticksAway() const { return m_ticks; }

private:
    int m_ticks = 0;
};
