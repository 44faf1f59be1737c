// SPDX-License-Identifier: GPL-3.0-or-later
// The autosave's background write: the files go to disk on a worker thread while the journal
// stays editable; writes never overlap, the newest request wins, the save at quit waits for a
// running write, and a failed write is reported on the GUI thread.
#include "TestSupport.h"
#include "formats/rtf/RtfdBundle.h"
#include "journal/JournalAutosave.h"
#include "journal/JournalTools.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

namespace {

// A journal whose autosave writes in the background like the journal page's, with the
// worker held at a gate until the test opens it.
struct BackgroundPage
{
    QTemporaryDir dir;
    QString bundle = dir.filePath(QStringLiteral("Current Labjournal.rtfd"));
    QWidget page;
    QTextEdit *journal = new QTextEdit(&page);
    JournalTools tools;
    QSemaphore entered; // released by the worker as a write starts
    QSemaphore gate;    // the worker waits here before writing
    std::atomic<int> writes{0};
    std::atomic<bool> writerThreadWasGui{false};
    QStringList reported;
    QThread *guiThread = QThread::currentThread();

    BackgroundPage()
    {
        auto *layout = new QVBoxLayout(&page);
        layout->addWidget(journal);
        tools = installJournalTools(journal, nullptr, [this] {
            return tools.autosave->writeInBackground(bundle, [this](const QString &why) {
                EXPECT_EQ(QThread::currentThread(), guiThread);
                reported << why;
            });
        });
        tools.autosave->setBundleWriter([this](const rtf::BundleSnapshot &s, const QString &path) {
            if (QThread::currentThread() == guiThread)
                writerThreadWasGui = true;
            ++writes;
            entered.release();
            gate.acquire();
            return rtf::writeSnapshot(s, path);
        });
    }
    ~BackgroundPage() { gate.release(100); }

    void type(const char *text)
    {
        QTextCursor c(journal->document());
        c.movePosition(QTextCursor::End);
        c.insertText(QString::fromLatin1(text));
    }
    void waitIdle()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !tools.autosave->isWriting(); }));
    }
    QString onDisk()
    {
        QTextDocument doc;
        const rtf::BundleResult r = rtf::readRtfd(bundle, &doc);
        return r.ok ? doc.toPlainText() : QStringLiteral("<%1>").arg(r.error);
    }
};

class JournalBackgroundSaveTest : public testsupport::AppTest
{
};

TEST_F(JournalBackgroundSaveTest, SavesAskedForWhileOneRunsAreCoalescedIntoTheLastState)
{
    BackgroundPage p;
    p.type("one");
    ASSERT_TRUE(p.tools.autosave->saveIfChanged());
    p.entered.acquire(); // the first write runs, held at the gate
    EXPECT_TRUE(p.tools.autosave->isWriting());
    // The journal stays editable, and further saves are held, not started beside it.
    p.type(" two");
    EXPECT_TRUE(p.tools.autosave->saveIfChanged());
    p.type(" three");
    EXPECT_TRUE(p.tools.autosave->saveIfChanged());
    EXPECT_EQ(p.writes, 1);

    p.gate.release(); // the first write finishes; the held one starts from the journal now
    ASSERT_TRUE(QTest::qWaitFor([&p] { return p.entered.tryAcquire(); }));
    EXPECT_EQ(p.writes, 2);
    p.gate.release();
    p.waitIdle();
    EXPECT_EQ(p.writes, 2);
    EXPECT_FALSE(p.writerThreadWasGui);
    EXPECT_EQ(p.onDisk(), QStringLiteral("one two three"));
    EXPECT_TRUE(p.reported.isEmpty());
    EXPECT_FALSE(p.journal->document()->isModified());
}

TEST_F(JournalBackgroundSaveTest, QuitDuringABackgroundWriteLeavesTheNewestTextOnDisk)
{
    BackgroundPage p;
    p.type("old");
    ASSERT_TRUE(p.tools.autosave->saveIfChanged());
    p.entered.acquire();
    p.type(" newest");
    p.tools.autosave->saveIfChanged(); // held behind the running write

    // The quit's save: wait for the running write (opened from elsewhere while the GUI
    // thread waits), then write the journal as it is, synchronously.
    std::thread opener([&p] { p.gate.release(); });
    EXPECT_TRUE(p.tools.autosave->finishBackgroundSave());
    opener.join();
    EXPECT_FALSE(p.tools.autosave->isWriting());
    ASSERT_TRUE(rtf::writeRtfd(p.journal->document(), p.bundle).ok);
    // Nothing held or late runs afterwards over the newest text.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.tools.autosave->isWriting());
    EXPECT_EQ(p.writes, 1);
    EXPECT_EQ(p.onDisk(), QStringLiteral("old newest"));
}

TEST_F(JournalBackgroundSaveTest, AFailedBackgroundWriteIsReportedAndTriedAgain)
{
    BackgroundPage p;
    p.gate.release(100);
    // A plain file where the bundle's folder should be: no write can succeed, not even as root.
    QFile blocker(p.dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString good = p.bundle;
    p.bundle = blocker.fileName() + QStringLiteral("/Current Labjournal.rtfd");

    p.type("kept");
    ASSERT_TRUE(p.tools.autosave->saveIfChanged());
    p.waitIdle();
    ASSERT_EQ(p.reported.size(), 1);
    EXPECT_TRUE(p.reported.first().contains(QStringLiteral("not-a-folder")))
        << p.reported.first().toStdString();
    // Marked changed again, so the next pause (or the quit) writes it.
    EXPECT_TRUE(p.journal->document()->isModified());

    p.bundle = good;
    ASSERT_TRUE(p.tools.autosave->saveIfChanged());
    p.waitIdle();
    EXPECT_EQ(p.reported.size(), 1);
    EXPECT_EQ(p.onDisk(), QStringLiteral("kept"));
}

// The same failure met by a write that the quit waits for is reported before the quit's own
// write, so the quit dialog sees it.
TEST_F(JournalBackgroundSaveTest, AFailureOfTheWriteTheQuitWaitsForIsReported)
{
    BackgroundPage p;
    p.tools.autosave->setBundleWriter([](const rtf::BundleSnapshot &, const QString &) {
        rtf::BundleResult r;
        r.error = QStringLiteral("disk full");
        return r;
    });
    p.type("x");
    ASSERT_TRUE(p.tools.autosave->saveIfChanged());
    EXPECT_FALSE(p.tools.autosave->finishBackgroundSave());
    EXPECT_EQ(p.reported, QStringList{QStringLiteral("disk full")});
    EXPECT_TRUE(p.journal->document()->isModified());
    QCoreApplication::processEvents();
    EXPECT_EQ(p.reported.size(), 1); // reported once, not again by the late signal
}

} // namespace
