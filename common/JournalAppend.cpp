// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/JournalAppend.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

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
    if (!endsWithBreak(journal, journal->characterCount() - 1))
        cursor.insertText(QStringLiteral("\r"));
    for (const QString &piece : pieces)
        cursor.insertText(piece);
    cursor.endEditBlock();
    return cursor;
}

void appendJournalEntry(QTextEdit *journal, const QStringList &pieces)
{
    journal->setTextCursor(appendJournalEntry(journal->document(), pieces));
}
