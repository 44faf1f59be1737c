#include "common/JournalAppend.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

int journalInsertionPosition(const QTextDocument *doc)
{
    // characterCount() counts the final paragraph separator that the journal text lacks.
    const int length = doc->characterCount() - 1;
    return length > 0 ? length - 1 : 0;
}

void appendJournalEntry(QTextEdit *journal, const QStringList &pieces)
{
    QTextCursor cursor(journal->document());
    cursor.setPosition(journalInsertionPosition(journal->document()));
    journal->setTextCursor(cursor);
    cursor.beginEditBlock();
    for (const QString &piece : pieces)
        cursor.insertText(piece);
    cursor.endEditBlock();
    journal->setTextCursor(cursor);
}
