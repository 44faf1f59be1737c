// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QComboBox;

// The repeat titles as stored, in the editor's order ("Never", "Daily", ... "Yearly"): the
// window shows them translated, the reminder keeps these.
namespace ReminderRepeats {
// A stored repeat as the window shows it: one of the titles in the window's language, any
// other text as it is.
QString shown(const QString &stored);
QString stored(const QComboBox *popUp);
} // namespace ReminderRepeats
