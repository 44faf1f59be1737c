// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/EditorKeys.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// The default button of the nearest editor around the field.
QPushButton *startButtonFor(QWidget *field)
{
    for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        for (QPushButton *b : w->findChildren<QPushButton *>()) {
            if (b->objectName().endsWith(QLatin1String("StartButton")))
                return b;
        }
        // An editor is one page of the drawer's stack (or a window): never look past it, or a
        // field would press another editor's button.
        if (w->isWindow() || qobject_cast<QStackedWidget *>(w->parentWidget()))
            break;
    }
    return nullptr;
}

} // namespace

void returnPressesStartButtons(QWidget *root)
{
    if (!root)
        return;
    for (QLineEdit *field : root->findChildren<QLineEdit *>()) {
        if (field->property("returnPressesStart").toBool())
            continue;
        QPointer<QPushButton> button = startButtonFor(field);
        if (!button)
            continue;
        field->setProperty("returnPressesStart", true);
        QObject::connect(field, &QLineEdit::returnPressed, button, [button] {
            if (button && button->isEnabled())
                button->click();
        });
    }
}
