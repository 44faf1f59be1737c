// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QComboBox;

// The priorities as stored, in the editor's order ("Highest" ... "Lowest"): the window shows
// them translated, the to-do keeps these.
namespace ToDoPriorities {
// A stored priority as the window shows it: one of the titles in the window's language, any
// other text as it is.
QString shown(const QString &stored);
// The stored title of the editor pop-up's choice (a title it does not offer as it is).
QString stored(const QComboBox *popUp);
void select(QComboBox *popUp, const QString &stored);
} // namespace ToDoPriorities
