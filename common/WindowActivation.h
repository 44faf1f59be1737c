// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Bringing the application forward: the main window is shown (restored when minimised),
// raised and made the active window. A window manager may refuse the last step for a window
// the user did not click; DesktopAttention covers that case.
namespace WindowActivation {

void activate(QWidget *window);
// Whether the window is the active one.
bool isActive(const QWidget *window);

} // namespace WindowActivation
