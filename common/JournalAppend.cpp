// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/JournalAppend.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// Whether the journal text ends with its own paragraph break, as journals written here do;
// many written elsewhere end with their last character instead.
bool endsWithBreak(const QTextDocument *doc, int length)
{
    return length == 0 || doc->characterAt(length - 1) == QChar::ParagraphSeparator;
}

} // namespace

int journalInsertionPosition(const QTextDocument *doc)
{
    // characterCount() counts the final paragraph separator that the journal text lacks.
    const int length = doc->characterCount() - 1;
    if (!endsWithBreak(doc, length))
        return length;
    return length > 0 ? length - 1 : 0;
}

QTextCursor appendJournalEntry(QTextDocument *journal, const QStringList &pieces)
{
    QTextCursor cursor(journal);
    cursor.setPosition(journalInsertionPosition(journal));
    cursor.beginEditBlock();
    const int firstBlock = cursor.blockNumber();
    if (!endsWithBreak(journal, journal->characterCount() - 1))
        cursor.insertText(QStringLiteral("\r"));
    for (const QString &piece : pieces)
        cursor.insertText(piece);
    // The paragraphs the entry starts are plain ones, whatever the journal ended in (a list
    // item, an indented or centred paragraph).
    for (QTextBlock block = journal->findBlockByNumber(firstBlock + 1);
         block.isValid() && block.blockNumber() <= cursor.blockNumber(); block = block.next()) {
        if (QTextList *list = block.textList())
            list->remove(block);
        QTextCursor(block).setBlockFormat(QTextBlockFormat());
    }
    cursor.endEditBlock();
    return cursor;
}
