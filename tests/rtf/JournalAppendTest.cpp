// SPDX-License-Identifier: GPL-3.0-or-later
// The journal append convention shared by every writer of entries.
#include "common/JournalAppend.h"

#include "RtfTestUtil.h"
#include "TestSupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

namespace {

// As the journal's view shows an entry: its cursor after the last piece.
void appendTo(QTextEdit &journal, const QStringList &pieces)
{
    journal.setTextCursor(appendJournalEntry(journal.document(), pieces));
}

QString text(const QTextEdit &journal)
{
    return rtftest::journalText(*journal.document());
}

TEST(JournalAppend, EntriesGoInFrontOfTheFinalCarriageReturn)
{
    QTextEdit journal;
    journal.setPlainText(QStringLiteral("Corvantimble Logbook \r\r"));
    ASSERT_EQ(text(journal), "Corvantimble Logbook \r\r");
    appendTo(journal, {"\r\r", "Mon 06 March 2006 14:05", "\r"});
    EXPECT_EQ(text(journal), "Corvantimble Logbook \r\r\rMon 06 March 2006 14:05\r\r");
    appendTo(journal, {"\r\rTue 07 March 2006 09:00\r"});
    const QString expected = "Corvantimble Logbook \r\r\rMon 06 March 2006 14:05\r\r\r"
                             "Tue 07 March 2006 09:00\r\r";
    EXPECT_EQ(text(journal), expected);
    // The user goes on typing on the line after the second stamp.
    EXPECT_EQ(journal.textCursor().position(), expected.size() - 1);
    EXPECT_FALSE(journal.textCursor().hasSelection());
}

TEST(JournalAppend, AnEntryAfterAListItemOrACentredLineStartsPlainParagraphs)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Logbook \r"));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    c.insertText(QStringLiteral("title\r"));
    c.setBlockFormat(QTextBlockFormat());
    c.createList(QTextListFormat::ListDisc);
    c.insertText(QStringLiteral("item\r"));
    const int items = c.currentList()->count();
    const int before = doc.blockCount();
    appendJournalEntry(&doc, {"\r\r", "Mon 06 March 2006 14:05", "\r"});
    EXPECT_EQ(doc.blockCount(), before + 3);
    QTextBlock item = doc.findBlockByNumber(2);
    ASSERT_EQ(item.text(), QStringLiteral("item"));
    ASSERT_NE(item.textList(), nullptr);
    EXPECT_EQ(item.textList()->count(), items); // the entry added no item
    for (QTextBlock b = item.next(); b.blockNumber() <= before + 1; b = b.next()) {
        EXPECT_EQ(b.textList(), nullptr) << b.text().toStdString();
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHCenter, 0);
    }
}

TEST(JournalAppend, EmptyJournalInsertsAtTheStart)
{
    QTextEdit journal;
    appendTo(journal, {"\r\r", "stamp", "\r"});
    EXPECT_EQ(text(journal), "\r\rstamp\r");
    EXPECT_EQ(journal.textCursor().position(), 8);
}

// A journal that ends with its last character rather than a break keeps that character in
// front of the entry, which starts a paragraph of its own.
TEST(JournalAppend, JournalWithoutFinalBreakGetsTheEntryAfterItsLastCharacter)
{
    QTextEdit journal;
    for (const QString &before :
         {QStringLiteral("x"), QStringLiteral("tail-XYZ"), QStringLiteral("a\rtail-XYZ")}) {
        journal.setPlainText(before);
        appendTo(journal, {"\r\r", "stamp", "\r"});
        EXPECT_EQ(text(journal), before + "\r\r\rstamp\r");
        EXPECT_EQ(journal.textCursor().position(), text(journal).size());
        journal.document()->undo();
        EXPECT_EQ(text(journal), before);
    }
}

TEST(JournalAppend, TakesTheFormatInForceAndIgnoresTheSelection)
{
    QTextEdit journal;
    QTextCursor c(journal.document());
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    red.setFontWeight(QFont::Bold);
    c.insertText("plain ");
    c.insertText("red\r", red);
    // A selection somewhere else in the journal is neither replaced nor kept.
    QTextCursor sel(journal.document());
    sel.setPosition(0);
    sel.setPosition(5, QTextCursor::KeepAnchor);
    journal.setTextCursor(sel);
    appendTo(journal, {" entry"});
    EXPECT_EQ(text(journal), "plain red entry\r");
    QTextCursor check(journal.document());
    check.setPosition(12);
    EXPECT_EQ(check.charFormat().foreground().color(), QColor(200, 0, 0));
    EXPECT_TRUE(check.charFormat().fontWeight() >= QFont::Bold);
    // Undo takes the whole entry back at once.
    journal.document()->undo();
    EXPECT_EQ(text(journal), "plain red\r");
}

} // namespace
