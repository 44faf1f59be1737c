// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Return or Enter in an editor's text field presses the editor's default button (Start,
// Update, Add, Set: the "...StartButton" of the editor the field is in), when it is enabled,
// as in a dialog. Applies to the fields under root.
void returnPressesStartButtons(QWidget *root);
