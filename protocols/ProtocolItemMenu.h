// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QTabWidget;
class QWidget;

// The window's Item menu while a page without commands of its own is shown: only the item
// commands stay in it (another page's entries, such as an experiment's Restart, are hidden),
// and Edit, Delete and Finish are enabled only while something is selected. Leaving the page
// gives the menu back as it was.
class ProtocolItemMenu : public QObject
{
    Q_OBJECT

public:
    ProtocolItemMenu(QMenu *itemMenu, QTabWidget *tabs, QWidget *page,
                     std::function<bool()> hasSelection, QObject *parent = nullptr);

    // The selection changed: the commands that need one follow it.
    void update();

private:
    QPointer<QMenu> m_menu;
    QPointer<QTabWidget> m_tabs;
    QPointer<QWidget> m_page;
    std::function<bool()> m_hasSelection;
    bool m_shown = false;
    QList<QPointer<QAction>> m_hidden;               // others' entries hidden while shown
    QList<QPair<QPointer<QAction>, bool>> m_enabled; // the item commands' states before
};
