// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolItemMenu.h"

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QTabWidget>

namespace {

// Narrows a shared menu while one tab page is current and gives it back afterwards. update() does
// both: it compares whether the page is current with what it found at the last call, and on a
// change it either records and alters the actions or restores them from the record. It runs at
// construction, on each tab change and when the selection changes.
const QStringList kItemCommands = {QStringLiteral("actionNewItem"),
                                   QStringLiteral("actionEditItem"),
                                   QStringLiteral("actionDeleteItem"),
                                   QStringLiteral("actionFinishItem"),
                                   QStringLiteral("actionNextItem"),
                                   QStringLiteral("actionPreviousItem"),
                                   QStringLiteral("actionQuickLabjournalEntry")};
const QStringList kNeedSelection = {QStringLiteral("actionEditItem"),
                                    QStringLiteral("actionDeleteItem"),
                                    QStringLiteral("actionFinishItem")};

} // namespace

ProtocolItemMenu::ProtocolItemMenu(QMenu *itemMenu, QTabWidget *tabs, QWidget *page,
                                   std::function<bool()> hasSelection, QObject *parent)
    : QObject(parent), m_menu(itemMenu), m_tabs(tabs), m_page(page),
      m_hasSelection(std::move(hasSelection))
{
    if (tabs)
        connect(tabs, &QTabWidget::currentChanged, this, &ProtocolItemMenu::update);
    // The tab that is current already sends no signal, so the first state is set here.
    update();
}

void ProtocolItemMenu::update()
{
    if (!m_menu)
        return;
    const bool shown = m_tabs && m_page && m_tabs->currentWidget() == m_page;
    // States are recorded only on the change to shown. Recording again while shown would store the
    // altered enabled flags as the originals.
    if (shown && !m_shown) {
        for (QAction *a : m_menu->actions()) {
            // An entry that is invisible already is not recorded, so leaving the page does not
            // reveal it.
            if (!a->isSeparator() && !kItemCommands.contains(a->objectName()) && a->isVisible()) {
                a->setVisible(false);
                m_hidden << a;
            }
            if (kNeedSelection.contains(a->objectName()))
                m_enabled << qMakePair(QPointer<QAction>(a), a->isEnabled());
        }
    } else if (!shown && m_shown) {
        // An action deleted in the meantime leaves a null pointer in the list and is passed over.
        for (const QPointer<QAction> &a : std::as_const(m_hidden))
            if (a)
                a->setVisible(true);
        for (const auto &[a, enabled] : std::as_const(m_enabled))
            if (a)
                a->setEnabled(enabled);
        m_hidden.clear();
        m_enabled.clear();
    }
    m_shown = shown;
    if (shown) {
        // Without a selection function nothing counts as selected, and the three commands are
        // disabled.
        const bool selected = m_hasSelection && m_hasSelection();
        for (const auto &[a, enabled] : std::as_const(m_enabled))
            if (a)
                a->setEnabled(selected);
    }
}
