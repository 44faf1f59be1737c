// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class QWidget;

// Windows and pop-ups are placed within the part of the screen that windows may use (the
// available geometry: without the desktop's panels), however large the text, the scale
// factor or the saved size.
namespace ScreenFit {

// The available area of the screen at `globalPoint`, else the widget's screen, else the
// primary one.
QRect availableArea(const QWidget *widget, const QPoint &globalPoint);
QRect availableArea(const QWidget *widget);

// `wanted` moved, and shrunk where it is larger, to lie within `area`.
QRect fitRect(const QRect &wanted, const QRect &area);

// A top-level window no larger than its screen's available area and within it.
void fitWindow(QWidget *window);

// A pop-up below `anchor`, or above it when there is no room below, within the screen.
void placePopUp(QWidget *popUp, const QWidget *anchor);

} // namespace ScreenFit
