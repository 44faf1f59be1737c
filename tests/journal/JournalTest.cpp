// SPDX-License-Identifier: GPL-3.0-or-later
// The Journal as the pages use it, without any window.
#include "journal/Journal.h"

#include "../rtf/RtfTestUtil.h"
#include "TestSupport.h"
#include "common/JournalAppend.h"
#include "common/NotificationCenter.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>

namespace {

using JournalTest = testsupport::AppTest;

// Each character's text and weight, so that two documents compare as the reader sees them.
QStringList charactersWithWeight(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const bool bold = fragment.charFormat().fontWeight() >= QFont::Bold;
            out << (bold ? QStringLiteral("*") : QString()) + fragment.text();
        }
        out << QStringLiteral("\u2029");
    }
    return out;
}

// The pages' one call follows the journal's append rule to the letter: the same text, the
// same character formats, the cursor where the user goes on typing, one undo step.
TEST_F(JournalTest, AppendFollowsTheJournalsRule)
{
    using Fill = std::function<void(QTextCursor &)>;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const struct
    {
        const char *what;
        Fill fill;
    } cases[] = {
        {"empty", [](QTextCursor &) {}},
        {"one character", [](QTextCursor &c) { c.insertText(QStringLiteral("x")); }},
        {"header", [](QTextCursor &c) { c.insertText(Journal::kHeader); }},
        {"bold before the final return",
         [&bold](QTextCursor &c) {
             c.insertText(QStringLiteral("Notes "));
             c.insertText(QStringLiteral("done"), bold);
             c.insertText(QStringLiteral("\r"));
         }},
    };
    const QStringList pieces{"\r\rFri 15 March 2024 10:30 \tDigest \r", "Project:\t\t Lab \r"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        journal.document()->clear();
        QTextCursor own(journal.document());
        c.fill(own);
        journal.document()->clearUndoRedoStacks();
        QTextEdit edit;
        QTextCursor theirs(edit.document());
        c.fill(theirs);

        QSignalSpy appended(&journal, &Journal::appended);
        journal.append(pieces);
        appendJournalEntry(&edit, pieces);

        EXPECT_EQ(rtftest::journalText(*journal.document()),
                  rtftest::journalText(*edit.document()));
        EXPECT_EQ(charactersWithWeight(*journal.document()),
                  charactersWithWeight(*edit.document()));
        ASSERT_EQ(appended.size(), 1);
        EXPECT_EQ(appended.first().first().toInt(), edit.textCursor().position());
        journal.document()->undo();
        QTextEdit before;
        QTextCursor again(before.document());
        c.fill(again);
        EXPECT_EQ(rtftest::journalText(*journal.document()),
                  rtftest::journalText(*before.document()));
    }
}

TEST_F(JournalTest, SavesOnRequestAndRestoresAtTheNextStart)
{
    {
        Journal journal;
        EXPECT_FALSE(journal.wasRestored());
        EXPECT_EQ(rtftest::journalText(*journal.document()), Journal::kHeader);
        journal.append({QStringLiteral("\r\rentry\r")});
        EXPECT_FALSE(QFileInfo::exists(Journal::storePath())); // an entry alone is not saved
        NotificationCenter::defaultCenter().post(QStringLiteral("saveLabjournal"));
        EXPECT_TRUE(QFileInfo::exists(Journal::storePath()));
    }
    Journal again;
    EXPECT_TRUE(again.wasRestored());
    // In front of the final return, as every entry.
    EXPECT_EQ(rtftest::journalText(*again.document()), "Corvantimble Logbook \r\r\rentry\r\r");
}

} // namespace
