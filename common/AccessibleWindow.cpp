// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/AccessibleWindow.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace {

// Gives widgets that carry this property the accessible role of a window, through a factory
// installed in Qt, and labels clear buttons.
const char *const kMarker = "corvantimbleAccessibleWindow";

QAccessibleInterface *windowInterface(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Null leaves the widget to Qt's other factories.
    if (!widget || !widget->property(kMarker).toBool())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void markAsAccessibleWindow(QWidget *window)
{
    // The static initializer runs once, so marking many windows installs one factory.
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    Q_UNUSED(installed);
    window->setProperty(kMarker, true);
}

void nameClearButton(QLineEdit *field)
{
    for (QToolButton *button : field->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        button->setAccessibleName(QCoreApplication::translate("AccessibleWindow", "Clear"));
}
