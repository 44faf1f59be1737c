// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Drawer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStackedWidget>

Drawer::Drawer(QWidget *parent) : QDockWidget(parent)
{
    // Only the controllers open and close the drawer; the user does it through them.
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::RightDockWidgetArea | Qt::LeftDockWidgetArea);
    setTitleBarWidget(new QWidget(this));
    hide();
}

void Drawer::open()
{
    m_open = true;
    show();
    emit opened();
}

void Drawer::close()
{
    const QWidget *focus = QApplication::focusWidget();
    const bool hadFocus = focus && isAncestorOf(focus);
    m_open = false;
    hide();
    if (hadFocus)
        emit closedWithFocus();
}

QStackedWidget *Drawer::stack() const
{
    // The interface file puts a stack into the drawer; a drawer built in code makes its own.
    if (auto *s = qobject_cast<QStackedWidget *>(widget()))
        return s;
    auto *self = const_cast<Drawer *>(this);
    auto *s = new QStackedWidget(self);
    s->setObjectName(QStringLiteral("drawerStack"));
    self->setWidget(s);
    return s;
}

void Drawer::setContentView(QWidget *view)
{
    if (!view)
        return;
    QStackedWidget *s = stack();
    if (s->indexOf(view) < 0)
        s->addWidget(view);
    s->setCurrentWidget(view);
}

QWidget *Drawer::contentView() const
{
    auto *s = qobject_cast<QStackedWidget *>(widget());
    return s ? s->currentWidget() : nullptr;
}

void Drawer::closeEvent(QCloseEvent *event)
{
    m_open = false;
    QDockWidget::closeEvent(event);
}
