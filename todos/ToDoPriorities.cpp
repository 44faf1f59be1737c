// SPDX-License-Identifier: GPL-3.0-or-later
#include "todos/ToDoPriorities.h"

#include "common/ProjectPopUp.h"

#include <QComboBox>
#include <QCoreApplication>
#include <array>

namespace {

// Their translations are the editor pop-up's.
const std::array<const char *, 5> kPriorityTitles = {
    QT_TRANSLATE_NOOP("ToDoEditor", "Highest"), QT_TRANSLATE_NOOP("ToDoEditor", "High"),
    QT_TRANSLATE_NOOP("ToDoEditor", "Normal"), QT_TRANSLATE_NOOP("ToDoEditor", "Low"),
    QT_TRANSLATE_NOOP("ToDoEditor", "Lowest")};

} // namespace

namespace ToDoPriorities {

// The match is exact and case-sensitive: "High" is translated, while "high" comes back unchanged.
QString shown(const QString &stored)
{
    for (const char *title : kPriorityTitles)
        if (stored == QLatin1StringView(title))
            return QCoreApplication::translate("ToDoEditor", title);
    return stored;
}

// Goes by index because the pop-up's text is translated: index 1 gives "High" in any language. An
// extra title or no selection falls back to the current text.
QString stored(const QComboBox *popUp)
{
    const int i = popUp->currentIndex();
    if (i >= 0 && i < int(kPriorityTitles.size()) && !ProjectPopUp::isExtraSelected(popUp))
        return QString::fromLatin1(kPriorityTitles[i]);
    return popUp->currentText();
}

void select(QComboBox *popUp, const QString &stored)
{
    // Known titles are also chosen by index, so "Low" selects entry 3 whatever its shown text. The
    // count check keeps the index within a shorter pop-up.
    for (int i = 0; i < int(kPriorityTitles.size()) && i < popUp->count(); ++i) {
        if (stored == QLatin1StringView(kPriorityTitles[i])) {
            ProjectPopUp::selectIndex(popUp, i);
            return;
        }
    }
    ProjectPopUp::selectTitle(popUp, stored);
}

} // namespace ToDoPriorities
