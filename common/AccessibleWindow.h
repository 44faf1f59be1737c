// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;
class QWidget;

// Makes a top-level window built on a plain QWidget read to screen readers as a window with
// its title (Qt presents such a widget as an anonymous filler). Call from its constructor.
void markAsAccessibleWindow(QWidget *window);

// Names the clear button of a field with setClearButtonEnabled(true), which Qt leaves nameless
// to a screen reader.
void nameClearButton(QLineEdit *field);
