// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Drawer;
class QStatusBar;
class QTabWidget;
class QWidget;

// What the main window lends every page: the window its sheets open on and that an alarm
// brings forward, the shared drawer its editor opens in, the status line where it says why
// something did not happen, and the tab view the pages are shown in.
struct PageHost
{
    QWidget *window = nullptr;
    Drawer *drawer = nullptr;
    QStatusBar *statusBar = nullptr;
    QTabWidget *tabView = nullptr;
};
