// SPDX-License-Identifier: GPL-3.0-or-later
// The Journal as the pages use it, without any window.
#include "journal/Journal.h"

#include "../rtf/RtfTestUtil.h"
#include "TestSupport.h"
#include "common/JournalAppend.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/StoreFile.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfdBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <atomic>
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
        edit.setTextCursor(appendJournalEntry(edit.document(), pieces));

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

// A background restore whose reader waits at a gate until the test opens it, so that the
// test acts while the restore is under way.
struct GatedRestore
{
    QSemaphore entered; // released by the reader as it starts
    QSemaphore gate;    // the reader waits here before reading
    std::atomic<bool> onGuiThread{false};
    QThread *gui = QThread::currentThread();

    Journal::Reader reader()
    {
        return [this](const QString &path, QTextDocument *doc) {
            onGuiThread = QThread::currentThread() == gui;
            entered.release();
            gate.acquire();
            return rtf::readRtfd(path, doc);
        };
    }
    ~GatedRestore() { gate.release(100); }
};

// A stored journal with text and a picture; returns what a restore of it shows.
QString storeYesterdaysJournal()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Corvantimble Logbook \r\ryesterday: gel run "));
    rtf::insertAttachment(c, rtftest::encodedImage(4, 3, Qt::red, "PNG"));
    c.insertText(QStringLiteral("\r"));
    QDir().mkpath(StoreFile::dataFolder());
    EXPECT_TRUE(rtf::writeRtfd(&doc, Journal::storePath()).ok);
    Journal now;
    return rtftest::journalText(*now.document());
}

QByteArray storedRtf()
{
    return testsupport::readFile(Journal::storePath() + QStringLiteral("/TXT.rtf"));
}

QString storedText()
{
    QTextDocument doc;
    EXPECT_TRUE(rtf::readRtfd(Journal::storePath(), &doc).ok);
    return rtftest::journalText(doc);
}

const QStringList kEntry{QStringLiteral("\r\rFri 15 March 2024 10:30 \tDigest \r")};

// What a restore at once followed by the entry gives.
QString withEntry()
{
    Journal now;
    now.append(kEntry);
    return rtftest::journalText(*now.document());
}

// Entries and save requests that come while the journal is being read wait for it: nothing
// is written meanwhile, and once it is there the entries follow the restored text and the
// save is made.
TEST_F(JournalTest, ABackgroundRestoreHoldsEntriesAndSavesUntilTheJournalIsThere)
{
    const QString yesterday = storeYesterdaysJournal();
    const QString expected = withEntry();
    const QByteArray before = storedRtf();

    GatedRestore restore;
    Journal journal(Journal::Restore::InBackground, restore.reader());
    QSignalSpy loaded(&journal, &Journal::loaded);
    QStringList order;
    QObject::connect(&journal, &Journal::loaded, [&order] { order << QStringLiteral("loaded"); });
    QObject::connect(&journal, &Journal::appended,
                     [&order] { order << QStringLiteral("appended"); });
    restore.entered.acquire();
    EXPECT_FALSE(restore.onGuiThread);
    EXPECT_FALSE(journal.isLoaded());

    journal.append(kEntry);
    NotificationCenter::defaultCenter().post(Notifications::kSaveLabjournal);
    EXPECT_EQ(storedRtf(), before);
    EXPECT_TRUE(order.isEmpty());

    restore.gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&journal] { return journal.isLoaded(); }));
    EXPECT_EQ(order, QStringList({"loaded", "appended"}));
    EXPECT_TRUE(journal.wasRestored());
    EXPECT_EQ(rtftest::journalText(*journal.document()), expected);
    EXPECT_EQ(storedText(), expected);
    EXPECT_EQ(rtf::attachments(journal.document()).size(), 1);
    // The restored text is no edit of the user's; the entry is.
    EXPECT_TRUE(journal.document()->isUndoAvailable());
    journal.document()->undo();
    EXPECT_EQ(rtftest::journalText(*journal.document()), yesterday);
}

// Whatever ends the program during the restore waits for it, so that the store is left as
// it was plus what was added meanwhile.
TEST_F(JournalTest, EndingTheProgramDuringABackgroundRestoreKeepsTheJournal)
{
    const struct
    {
        const char *what;
        bool entry;
        bool terminate;
    } cases[] = {
        {"quit, nothing added", false, true},
        {"quit after an entry", true, true},
        {"window gone without a quit", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString yesterday = storeYesterdaysJournal();
        const QString expected = c.entry && c.terminate ? withEntry() : yesterday;
        const QByteArray before = storedRtf();
        {
            GatedRestore restore;
            Journal journal(Journal::Restore::InBackground, restore.reader());
            restore.entered.acquire();
            if (c.entry)
                journal.append(kEntry);
            // The reader goes on while this thread already waits in the save (the journal has
            // not heard that it finished: that takes the event loop).
            restore.gate.release();
            if (c.terminate) {
                NotificationCenter::defaultCenter().post(Notifications::kWillTerminate);
                EXPECT_TRUE(journal.isLoaded());
            }
        }
        if (!c.terminate) {
            EXPECT_EQ(storedRtf(), before);
        }
        EXPECT_EQ(storedText(), expected);
        QTextDocument stored;
        ASSERT_TRUE(rtf::readRtfd(Journal::storePath(), &stored).ok);
        ASSERT_EQ(rtf::attachments(&stored).size(), 1);
        EXPECT_EQ(rtf::attachments(&stored).first().bytes,
                  rtftest::encodedImage(4, 3, Qt::red, "PNG"));
    }
}

// A first start (no store) in the background starts the journal with the header, as at once.
TEST_F(JournalTest, ABackgroundRestoreWithoutAStoreStartsWithTheHeader)
{
    Journal journal(Journal::Restore::InBackground);
    ASSERT_TRUE(QTest::qWaitFor([&journal] { return journal.isLoaded(); }));
    EXPECT_FALSE(journal.wasRestored());
    EXPECT_EQ(rtftest::journalText(*journal.document()), Journal::kHeader);
    EXPECT_FALSE(journal.document()->isUndoAvailable());
    EXPECT_FALSE(QFileInfo::exists(Journal::storePath()));
}

// A journal whose background restore was not started yet is read at once when needed, with
// what came meanwhile after it.
TEST_F(JournalTest, AJournalNeededBeforeItsRestoreStartedIsReadAtOnce)
{
    storeYesterdaysJournal();
    const QString expected = withEntry();
    Journal journal(Journal::Restore::OnStart);
    journal.append(kEntry);
    NotificationCenter::defaultCenter().post(Notifications::kSaveLabjournal);
    EXPECT_FALSE(journal.isLoaded());
    EXPECT_EQ(rtftest::journalText(*journal.document()), expected);
    EXPECT_TRUE(journal.wasRestored());
    EXPECT_EQ(storedText(), expected);
    journal.startRestore(); // too late: nothing happens
    QCoreApplication::processEvents();
    EXPECT_EQ(rtftest::journalText(*journal.document()), expected);
}

// A journal linked into a folder that is not there yet keeps its link: it starts anew, saves
// are refused while the target is missing, and a bundle that shows up there later, never
// read, is kept aside before the first save writes through the link.
TEST_F(JournalTest, ADanglingLinkIsKeptAndWhatArrivesLaterIsKeptAside)
{
    QStringList told;
    StoreFile::setFailureReporter([&told](const QString &m) { told << m; });
    const QString target = home() + QStringLiteral("/Sync/Current Labjournal.rtfd");
    QDir().mkpath(dataFolder());
    ASSERT_TRUE(QFile::link(target, Journal::storePath()));
    {
        Journal journal;
        EXPECT_FALSE(journal.wasRestored());
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.front().contains(target));
        journal.append({QStringLiteral("\r\rmine\r")});
        EXPECT_FALSE(journal.save());
        EXPECT_TRUE(QFileInfo(Journal::storePath()).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(target));

        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(rtf::writeSnapshot({"{\\rtf1 theirs}", {}}, target).ok);
        EXPECT_TRUE(journal.save());
        EXPECT_TRUE(QFileInfo(Journal::storePath()).isSymLink());
        EXPECT_EQ(
            QDir(QFileInfo(target).path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    }
    StoreFile::setFailureReporter({});
    Journal again;
    EXPECT_TRUE(again.wasRestored());
    EXPECT_TRUE(rtftest::journalText(*again.document()).contains("mine"));
}

} // namespace
