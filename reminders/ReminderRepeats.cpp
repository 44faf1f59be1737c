// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ReminderRepeats.h"

#include <QComboBox>
#include <QCoreApplication>
#include <array>

namespace {

// Their translations are the editor pop-up's.
const std::array<const char *, 12> kRepeatTitles = {
    QT_TRANSLATE_NOOP("ReminderEditor", "Never"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Daily"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 2 Days"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Weekly"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 2 Weeks"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 3 Weeks"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Monthly"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 2 Months"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 3 Months"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 4 Months"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 6 Months"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Yearly")};

} // namespace

namespace ReminderRepeats {

// The match is exact, so "Weekly" is found while "weekly" comes back as it is. The lookup must use
// the "ReminderEditor" context, under which the titles are marked for translation.
QString shown(const QString &stored)
{
    for (const char *title : kRepeatTitles)
        if (stored == QLatin1StringView(title))
            return QCoreApplication::translate("ReminderEditor", title);
    return stored;
}

QString stored(const QComboBox *popUp)
{
    // The row decides, not its text, which may be translated: row 6 gives "Monthly" in any
    // language. This holds only while the pop-up lists its rows in the order of kRepeatTitles. Row
    // -1 (nothing chosen) falls back to the text shown.
    const int i = popUp->currentIndex();
    if (i >= 0 && i < int(kRepeatTitles.size()))
        return QString::fromLatin1(kRepeatTitles[i]);
    return popUp->currentText();
}

} // namespace ReminderRepeats
