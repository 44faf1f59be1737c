// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalLayoutPacer.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QTextBlock>
#include <QTextDocument>

JournalLayoutPacer::JournalLayoutPacer(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &JournalLayoutPacer::turn);
}

void JournalLayoutPacer::start(QTextDocument *doc)
{
    stop();
    if (!doc || !doc->isLayoutEnabled())
        return;
    m_doc = doc;
    m_position = 0;
    holdLayoutTimer(doc->documentLayout());
    m_timer.start();
}

void JournalLayoutPacer::stop()
{
    m_timer.stop();
    holdLayoutTimer(nullptr);
    m_doc.clear();
}

void JournalLayoutPacer::holdLayoutTimer(QAbstractTextDocumentLayout *layout)
{
    if (m_held == layout)
        return;
    if (m_held)
        m_held->removeEventFilter(this);
    m_held = layout;
    if (m_held)
        m_held->installEventFilter(this);
}

bool JournalLayoutPacer::eventFilter(QObject *watched, QEvent *event)
{
    // The layout's timers (its lazy step, and the size report that follows a finished pass,
    // which comes once the hold ends) wait while the slices here do the work.
    return watched == m_held && event->type() == QEvent::Timer;
}

void JournalLayoutPacer::turn()
{
    if (!m_doc || !m_doc->isLayoutEnabled()) {
        stop();
        return;
    }
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    holdLayoutTimer(layout); // a layout set on the document since the start is held as well
    QElapsedTimer spent;
    spent.start();
    QRectF reached;
    do {
        const int end = m_doc->characterCount();
        m_position = std::min(end, m_position + kSliceCharacters);
        // Asking where a block is lays the text out up to it (and no further than Qt's
        // current step beyond it).
        reached = layout->blockBoundingRect(m_doc->findBlock(std::max(0, m_position - 1)));
        if (m_position >= end) {
            stop(); // the layout's own report of the final size follows
            return;
        }
    } while (spent.nsecsElapsed() < kTurnBudgetNs);
    // The layout reports its growing size by the timer held back here: the report is made
    // in its place, so that views follow the text as it grows (their scroll range).
    emit layout->documentSizeChanged(QSizeF(m_doc->pageSize().width(), reached.bottom()));
}
