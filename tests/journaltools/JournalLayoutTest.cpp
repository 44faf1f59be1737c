// SPDX-License-Identifier: GPL-3.0-or-later
// A long journal on a shown page is laid out from the top a slice at a time, and the view
// ends up knowing the whole text's height, however the pass was disturbed.
#include "journal/JournalTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct ShownPage
{
    QTabWidget tabs;
    JournalTextView *view = new JournalTextView;

    ShownPage()
    {
        auto *page = new QWidget;
        (new QVBoxLayout(page))->addWidget(view);
        tabs.addTab(page, QStringLiteral("Labjournal"));
        tabs.resize(700, 500);
        tabs.show();
    }
};

QTextDocument *longJournal(QObject *parent, int paragraphs)
{
    auto *doc = new QTextDocument(parent);
    QString text;
    for (int i = 0; i < paragraphs; ++i)
        text +=
            QStringLiteral("Day %1: ").arg(i) +
            QString(300, QLatin1Char('x')).replace(QLatin1String("xxxxx"), QLatin1String("word ")) +
            QChar::ParagraphSeparator;
    QTextCursor(doc).insertText(text);
    return doc;
}

TEST(JournalLayout, AShownJournalIsLaidOutToTheEndAndTheViewKnowsItsHeight)
{
    // Each case: what happens after the first turn of the event loop.
    enum class Then { Nothing, Narrower, Typing };
    for (const Then then : {Then::Nothing, Then::Narrower, Then::Typing}) {
        ShownPage page;
        QTextDocument *doc = longJournal(page.view, 3000);
        page.view->setJournalDocument(doc);
        QCoreApplication::processEvents();
        EXPECT_TRUE(page.view->isLayingOut()) << int(then);
        if (then == Then::Narrower)
            page.tabs.resize(450, 500);
        if (then == Then::Typing) {
            page.view->moveCursor(QTextCursor::End);
            QTest::keyClicks(page.view, QStringLiteral("more"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!page.view->isLayingOut(), 20000);
        QCoreApplication::processEvents();
        const int range = page.view->verticalScrollBar()->maximum();
        // Laying out what is left (nothing, if the pass went to the end) and reporting it
        // changes nothing the view shows.
        (void)doc->documentLayout()->documentSize();
        QTest::qWait(20);
        EXPECT_EQ(page.view->verticalScrollBar()->maximum(), range) << int(then);
        EXPECT_GT(range, 3000 * page.view->fontMetrics().height()) << int(then);
    }
}

TEST(JournalLayout, AJournalRemovedDuringThePassEndsIt)
{
    ShownPage page;
    QTextDocument *doc = longJournal(page.view, 3000);
    page.view->setJournalDocument(doc);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.view->isLayingOut());
    page.view->setJournalDocument(longJournal(page.view, 2));
    delete doc;
    QTRY_VERIFY_WITH_TIMEOUT(!page.view->isLayingOut(), 20000);
    EXPECT_EQ(page.view->document()->blockCount(), 3);
}

} // namespace
