// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/WindowActivation.h"

#include <QWidget>

namespace WindowActivation {

// Shows a window before raising and activating it, and tells whether one is active; null does
// nothing and counts as not active.
void activate(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

bool isActive(const QWidget *window)
{
    return window && window->isActiveWindow();
}

} // namespace WindowActivation
