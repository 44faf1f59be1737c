// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Labels show what the user typed (names, descriptions) exactly as typed: as plain text,
// never as markup, so that a name like "<img src=...>" shows those characters and loads
// nothing. A single-line label too narrow for its text shows it elided ("...") with the whole
// text in its tooltip, and a long text never widens its panel past the screen.
//
// Applies to every label under root, the dialogs parented to it among them.
void showUserTextPlainly(QWidget *root);
