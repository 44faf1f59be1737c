// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/LabjournalController.h"

#include "../rtf/RtfTestUtil.h"
#include "GuiDriver.h"
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/ApplicationLifecycle.h"
#include "app/MainWindow.h"
#include "common/JournalAppend.h"
#include "common/NotificationCenter.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfdBundle.h"
#include "journal/Journal.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPrinter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

namespace {

// Drives the main window through the life of its journal and compares the live text with the
// bundle on disk. The tests act through menu actions, notifications, key events and the
// controller; text() then reads the open document, while storedText() reads the bundle afresh into
// a separate one. A restart posts the termination first, so the next window reads what the
// previous one wrote. The Qt messages collected since the latest start tell a restored journal
// from a newly made one.
QStringList *g_log = nullptr;

// Qt takes a plain function as message handler, which cannot carry the fixture, so the list is
// reached through g_log. Messages are collected here instead of being printed.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_log)
        *g_log << message;
}

// Paragraph ends are compared as \r. The two at the end leave an empty last paragraph, and that
// final return is the one which entries are placed in front of.
const QString kHeader = QStringLiteral("Corvantimble Logbook \r\r");
// The time at which the test clock starts. The stamp leaves out the seconds.
const QString kStamp = QStringLiteral("Fri 15 March 2024 10:30");

// The real main window, started and restarted over the temporary HOME.
class LabjournalTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because start() already needs what it prepares. The handler
        // goes in before start(), so the messages of the first window are caught as well.
        AppTest::SetUp();
        g_log = &log;
        m_previousHandler = qInstallMessageHandler(captureMessage);
        start();
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the window goes while its messages can still be collected,
        // then the former handler returns, and g_log is cleared last so that it does not outlive
        // the list it points to.
        window.reset();
        qInstallMessageHandler(m_previousHandler);
        g_log = nullptr;
        AppTest::TearDown();
    }

    void start()
    {
        // Without this reset the assignment below would build the new window while the old one was
        // still alive, with two sets of notification observers at once. Clearing the log keeps
        // messages of an earlier start out of the checks on this one.
        window.reset();
        log.clear();
        window = std::make_unique<MainWindow>(restore);
        if (restore == MainWindow::JournalRestore::InBackground) {
            // A failed ASSERT leaves start() but not the test that called it; the test runs on and
            // is marked as failed.
            ASSERT_TRUE(QTest::qWaitFor([this] { return window->journal()->isLoaded(); }));
        }
    }
    // A normal end of the process, then a new start.
    void quit() { window->lifecycle()->postWillTerminate(); }
    void restart()
    {
        // The termination must be posted while the old window exists, since that is what saves the
        // journal. Tests that plant their own files on disk call start() alone, which would
        // otherwise be preceded by a save over them.
        quit();
        start();
    }

    // These helpers look things up at each call because a restart replaces the window. A pointer
    // to the view or controller kept across restart() would dangle.
    LabjournalController &journal() { return *window->labjournalController(); }
    testsupport::GuiDriver gui() const { return testsupport::GuiDriver(window.get()); }
    QTextEdit *view() { return gui().find<QTextEdit>("labjournalTextView"); }
    QString text() { return rtftest::journalText(*view()->document()); }
    void trigger(const char *name) { gui().trigger(name); }
    QString storePath() { return dataFile(QStringLiteral("Current Labjournal.rtfd")); }
    // What the store holds, as the journal would read it.
    QString storedText(QList<rtf::Attachment> *atts = nullptr)
    {
        QTextDocument doc;
        const rtf::BundleResult r = rtf::readRtfd(storePath(), &doc);
        // A store that is missing or unreadable fails the test here, but the function still
        // returns the text it has. Check for existence first where a missing store is allowed.
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        if (atts)
            *atts = rtf::attachments(&doc);
        return rtftest::journalText(doc);
    }
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        // Creates the parent folders too, so a path such as "x.rtfd/TXT.rtf" makes the bundle
        // folder along with its file.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    MainWindow::JournalRestore restore = MainWindow::JournalRestore::Now;
    std::unique_ptr<MainWindow> window;
    QStringList log;

private:
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(LabjournalTest, FirstStartHoldsTheHeaderAndIsRestoredAfterQuit)
{
    EXPECT_EQ(text(), kHeader);
    EXPECT_FALSE(log.contains(QStringLiteral("Restoring labjournal")));
    EXPECT_FALSE(QFileInfo::exists(storePath()));
    // The header is not an undoable edit, so the user cannot undo a fresh journal into an empty
    // one.
    EXPECT_FALSE(view()->document()->isUndoAvailable());

    restart();
    EXPECT_TRUE(QFileInfo(storePath() + QStringLiteral("/TXT.rtf")).isFile());
    // The text is the same whether the header was restored or newly made, so the log message is
    // what proves that the store was read.
    EXPECT_TRUE(log.contains(QStringLiteral("Restoring labjournal")));
    EXPECT_EQ(text(), kHeader);
}

TEST_F(LabjournalTest, QuickEntriesGoInFrontOfTheFinalReturnAndAreNotSaved)
{
    trigger("actionQuickLabjournalEntry");
    EXPECT_EQ(window->findChild<QTabWidget *>(QStringLiteral("tabView"))->currentIndex(), 4);
    EXPECT_EQ(text(), QStringLiteral("Corvantimble Logbook \r\r\r") + kStamp + "\r\r");

    // 359 seconds after 10:30:00 it is 10:35:59, and the stamp expected below is 10:35: seconds
    // are cut off, not rounded.
    clock().advance(5 * 60 + 59);
    NotificationCenter::defaultCenter().post(QStringLiteral("quickLabournalEntry"));
    const QString second = QStringLiteral("Fri 15 March 2024 10:35");
    EXPECT_EQ(text(),
              QStringLiteral("Corvantimble Logbook \r\r\r") + kStamp + "\r\r\r" + second + "\r\r");
    // The user goes on typing on the line after the second stamp.
    EXPECT_EQ(view()->textCursor().position(), text().size() - 1);
    // The entry itself writes nothing: saving as the user types writes it after a pause.
    EXPECT_FALSE(QFileInfo::exists(storePath()) && storedText().contains(second));

    // A journal that the user emptied completely takes the entry at 0.
    view()->clear();
    // The entry's own text is two returns, the stamp and one return. With no final return to stay
    // in front of, that is the whole text. The clock has not moved, so the stamp is still 10:35.
    journal().quickEntry();
    EXPECT_EQ(text(), QStringLiteral("\r\r") + second + "\r");
}

TEST_F(LabjournalTest, TheJournalIsLaidOutOnlyOnceItsPageIsShownAtThePagesWidth)
{
    // Entries while another page is shown cost no layout of the whole journal.
    NotificationCenter::defaultCenter().post(QStringLiteral("quickLabournalEntry"));
    // Makes sure that the journal page is hidden before the window is shown, whichever page the
    // entry left in front.
    window->findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(0);
    window->resize(900, 700);
    window->show();
    QTextDocument *doc = view()->document();
    // The last block is the one to ask about, since layout runs from the top: a rectangle for it
    // means that the whole journal was laid out. The text is not edited in between, so the block
    // stays valid after the page change.
    const QTextBlock last = doc->lastBlock();
    EXPECT_TRUE(doc->documentLayout()->blockBoundingRect(last).isNull());
    EXPECT_EQ(text(), QStringLiteral("Corvantimble Logbook \r\r\r") + kStamp + "\r\r");

    window->findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(4);
    const QRectF laidOut = doc->documentLayout()->blockBoundingRect(last);
    EXPECT_FALSE(laidOut.isNull());
    EXPECT_GT(doc->pageSize().width(), 300); // the view's width, not a hidden widget's
}

TEST_F(LabjournalTest, SavedOnRequestAndAtTermination)
{
    view()->moveCursor(QTextCursor::End);
    QTest::keyClicks(view(), QStringLiteral("typed"));
    NotificationCenter::defaultCenter().post(QStringLiteral("saveLabjournal"));
    EXPECT_EQ(storedText(), kHeader + "typed");

    QTest::keyClicks(view(), QStringLiteral(" more"));
    // The store still lacks " more", which shows that keystrokes are not written one by one. The
    // quit below then has something left to save.
    EXPECT_EQ(storedText(), kHeader + "typed");
    quit();
    EXPECT_EQ(storedText(), kHeader + "typed more");
}

TEST_F(LabjournalTest, ClearingReplacesEverythingAndReachesTheStoreAtTheNextSave)
{
    QTextCursor cursor(view()->document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("bold words"), bold);
    rtf::insertAttachment(cursor, rtftest::encodedImage(8, 8, Qt::red, "PNG"));
    view()->setTextCursor(cursor);
    // Puts the formatted content into the store and loads it again, so the checks below can tell
    // the cleared view from a store that still holds the old journal.
    restart();
    ASSERT_EQ(rtf::attachments(view()->document()).size(), 1);

    trigger("actionClearLabjournal");
    EXPECT_EQ(text(), kHeader);
    EXPECT_TRUE(rtf::attachments(view()->document()).isEmpty());
    EXPECT_NE(view()->document()->firstBlock().begin().fragment().charFormat().fontWeight(),
              QFont::Bold);
    // The format for the next typed character is separate from that of the text. If it stayed
    // bold, new notes would be bold under a plain header.
    EXPECT_NE(view()->currentCharFormat().fontWeight(), QFont::Bold);
    for (QTextBlock b = view()->document()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignLeft);
    // A clearing chosen by mistake can be taken back.
    view()->undo();
    // One undo() must bring back words and picture together, so the clearing has to be a single
    // undo step. The attachment counts as one object replacement character in the text.
    EXPECT_EQ(text(), kHeader + "bold words" + QChar::ObjectReplacementCharacter);
    view()->redo();
    EXPECT_EQ(text(), kHeader);
    // Nothing is saved at this moment.
    EXPECT_EQ(storedText(), kHeader + "bold words" + QChar::ObjectReplacementCharacter);

    quit();
    QList<rtf::Attachment> atts;
    EXPECT_EQ(storedText(&atts), kHeader);
    EXPECT_TRUE(atts.isEmpty());
    // The picture's file must leave the bundle as well; a save that merely rewrote TXT.rtf would
    // keep it there.
    EXPECT_EQ(QDir(storePath()).entryList(QDir::Files), QStringList{"TXT.rtf"});
}

TEST_F(LabjournalTest, ClearingThenLoggingAnItemStoresTheHeaderAndTheEntry)
{
    QTest::keyClicks(view(), QStringLiteral("old notes"));
    journal().clearLog();
    // The pieces are joined as they are, so the caller supplies the tab and the return. They go in
    // front of the final return: one return ends the header, one the entry, and the last is the
    // journal's own.
    window->journal()->append({QStringLiteral("Experiment\t"), QStringLiteral("PCR done\r")});
    NotificationCenter::defaultCenter().post(QStringLiteral("saveLabjournal"));
    EXPECT_EQ(storedText(), QStringLiteral("Corvantimble Logbook \rExperiment\tPCR done\r\r"));
}

TEST_F(LabjournalTest, ExportWritesAnRtfdBundleAndLeavesTheStoreAlone)
{
    struct Case
    {
        const char *typed;
        const char *written;
    };
    // The suffix is recognised in either case and kept as typed. Any other ending counts as part
    // of the name, so "week 11.v2" gets .rtfd added, not its ".v2" replaced.
    const Case cases[] = {
        {"notes", "notes.rtfd"},
        {"notes.rtfd", "notes.rtfd"},
        {"Notes.RTFD", "Notes.RTFD"},
        {"week 11.v2", "week 11.v2.rtfd"},
    };
    // Saved before typing, so the store holds the bare header while the exports hold "exported"
    // too. The check after the loop would notice an export that also wrote the store.
    ASSERT_TRUE(journal().storeLabjournal());
    // The caret is not moved first: a fresh journal leaves it behind the header, and the expected
    // text relies on that.
    QTest::keyClicks(view(), QStringLiteral("exported"));
    for (const Case &c : cases) {
        const QString typed = home() + QLatin1Char('/') + QLatin1StringView(c.typed);
        // The lambda refers to this round's typed path, so it must not be called after the round
        // ends. It is replaced before the next export.
        journal().chooseExportPath = [&](QWidget *parent) {
            EXPECT_EQ(parent, window.get());
            return typed;
        };
        trigger("actionExportLabjournal");
        const QString written = home() + QLatin1Char('/') + QLatin1StringView(c.written);
        ASSERT_TRUE(QFileInfo(written + QStringLiteral("/TXT.rtf")).isFile()) << c.typed;
        QTextDocument doc;
        ASSERT_TRUE(rtf::readRtfd(written, &doc).ok);
        EXPECT_EQ(rtftest::journalText(doc), kHeader + "exported") << c.typed;
        // The first two cases write the same name, so a bundle left behind could let the second
        // pass without writing anything. The search for *.rtfd after the cancelled export also
        // needs an empty start.
        QDir(written).removeRecursively();
    }
    EXPECT_EQ(storedText(), kHeader);

    // Cancelled: nothing is written.
    journal().chooseExportPath = [](QWidget *) { return QString(); };
    trigger("actionExportLabjournal");
    EXPECT_TRUE(QDir(home()).entryList({QStringLiteral("*.rtfd")}, QDir::AllEntries).isEmpty());
    EXPECT_EQ(storedText(), kHeader);
}

TEST_F(LabjournalTest, FailedExportIsShownInAnAlert)
{
    // Has to exist before the export runs, so that the alert is held as pending for the checks.
    SheetsTestDouble sheets;
    writeFile(home() + QStringLiteral("/plain file"), "x");
    // A path below a plain file cannot be created, whatever the user's rights. The message is
    // expected to name "journal.rtfd", so the suffix is added before the write is tried.
    journal().chooseExportPath = [this](QWidget *) {
        return home() + QStringLiteral("/plain file/journal");
    };
    journal().exportLog();
    ASSERT_EQ(sheets.pendingAlertCount(), 1);
    EXPECT_EQ(sheets.pendingAlert()->parent, window.get());
    EXPECT_TRUE(sheets.pendingAlert()->message.contains(QStringLiteral("journal.rtfd")))
        << sheets.pendingAlert()->message.toStdString();
    EXPECT_EQ(text(), kHeader);
}

TEST_F(LabjournalTest, FailedSaveIsShownAndTheJournalKept)
{
    // The data folder's name is taken by a file: it cannot be created.
    ASSERT_TRUE(QDir(dataFolder()).removeRecursively());
    writeFile(dataFolder(), "in the way");
    QTest::keyClicks(view(), QStringLiteral("keep me"));
    EXPECT_FALSE(journal().storeLabjournal());
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("Could not save")))
        << window->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(text(), kHeader + "keep me");
}

TEST_F(LabjournalTest, MissingDataFolderIsCreated)
{
    ASSERT_TRUE(QDir(dataFolder()).removeRecursively());
    ASSERT_FALSE(QFileInfo::exists(dataFolder()));
    EXPECT_TRUE(journal().storeLabjournal());
    EXPECT_EQ(storedText(), kHeader);
}

// Restored at once (tests) and in the background (the program), a journal that cannot be read
// is handled alike.
class LabjournalRestoreTest : public LabjournalTest,
                              public ::testing::WithParamInterface<MainWindow::JournalRestore>
{
protected:
    // The constructor runs before SetUp(), whose start() reads this value. Set any later, the
    // first window would use the default mode.
    LabjournalRestoreTest() { restore = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(BothWays, LabjournalRestoreTest,
                         ::testing::Values(MainWindow::JournalRestore::Now,
                                           MainWindow::JournalRestore::InBackground));

TEST_P(LabjournalRestoreTest, UnreadableJournalIsMovedAsideAndNeverOverwritten)
{
    const QByteArray garbage("this is no rich text {{{");
    // Planted while the window from SetUp() is open. The next step is start() and not restart(),
    // because a quit would save the header over these bytes.
    writeFile(storePath() + QStringLiteral("/TXT.rtf"), garbage);
    start();

    EXPECT_EQ(text(), kHeader);
    EXPECT_FALSE(log.contains(QStringLiteral("Restoring labjournal")));
    // The suffix is the test clock's time, 15 March 2024 at 10:30:00. Advancing the clock before
    // start() would change the expected name.
    const QString aside = storePath() + QStringLiteral(".unreadable-20240315-103000");
    EXPECT_EQ(testsupport::readFile(aside + QStringLiteral("/TXT.rtf")), garbage);
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("moved aside")))
        << window->statusBar()->currentMessage().toStdString();

    QTest::keyClicks(view(), QStringLiteral("new day"));
    quit();
    EXPECT_EQ(storedText(), kHeader + "new day");
    EXPECT_EQ(testsupport::readFile(aside + QStringLiteral("/TXT.rtf")), garbage);
}

TEST_P(LabjournalRestoreTest, AnUnreadableLeftoverOfAnInterruptedSaveGivesWayToTheWholeOne)
{
    // A crash between the two renames of a save: no journal under its own name, a new bundle
    // that turned out unreadable, and the previous one.
    const QByteArray garbage("no rich text here");
    writeFile(storePath() + QStringLiteral(".new/TXT.rtf"), garbage);
    QTextDocument old;
    old.setPlainText(QStringLiteral("yesterday\r"));
    ASSERT_TRUE(rtf::writeRtfd(&old, dataFile(QStringLiteral("previous.rtfd"))).ok);
    ASSERT_TRUE(QDir().rename(dataFile(QStringLiteral("previous.rtfd")),
                              storePath() + QStringLiteral(".old")));
    start();

    EXPECT_TRUE(log.contains(QStringLiteral("Restoring labjournal")));
    EXPECT_EQ(text(), QStringLiteral("yesterday\r"));
    // The unreadable bundle lay under ".new", yet it is moved aside under a name built from the
    // journal's own.
    const QString aside = storePath() + QStringLiteral(".unreadable-20240315-103000");
    EXPECT_EQ(testsupport::readFile(aside + QStringLiteral("/TXT.rtf")), garbage);
    quit();
    EXPECT_EQ(storedText(), QStringLiteral("yesterday\r"));
    EXPECT_EQ(testsupport::readFile(aside + QStringLiteral("/TXT.rtf")), garbage);
}

// The program's start: the window comes up before the journal is read. The page shows the
// journal once it is there, at once when the user turns to it, and it is written as always.
TEST_P(LabjournalRestoreTest, ThePageShowsTheJournalOnceItIsRead)
{
    QTextDocument old;
    old.setPlainText(QStringLiteral("yesterday\r"));
    QDir().mkpath(dataFolder());
    ASSERT_TRUE(rtf::writeRtfd(&old, storePath()).ok);
    // Builds the window directly, since start() would wait for the background restore to end and
    // leave nothing for the page change to wait for.
    window.reset();
    window = std::make_unique<MainWindow>(restore);
    // Turning to the page waits for a restore under way.
    trigger("actionShowLabjournal");
    EXPECT_TRUE(window->journal()->isLoaded());
    EXPECT_EQ(text(), QStringLiteral("yesterday\r"));
    EXPECT_FALSE(view()->isReadOnly());
    // A restored journal puts the caret at the start, unlike a fresh one. That is why "today "
    // ends up in front of "yesterday".
    EXPECT_EQ(view()->textCursor().position(), 0);

    view()->setFocus();
    QTest::keyClicks(view(), QStringLiteral("today "));
    quit();
    EXPECT_EQ(storedText(), QStringLiteral("today yesterday\r"));
}

// A dropped file, as a file manager sends it, at the end of the journal.
void dropFile(QTextEdit *view, const QString &path)
{
    // The three events keep a pointer to this object. It may live on the stack because sendEvent()
    // returns after the event is handled. They follow the order of a real drag: enter, move, drop.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Below the text, which puts the drop at the end.
    const QPoint pos(view->viewport()->width() - 2, view->viewport()->height() - 2);
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
}

TEST_F(LabjournalTest, PastedAndDroppedPicturesSurviveARestart)
{
    const QByteArray png = rtftest::encodedImage(16, 12, Qt::blue, "PNG");
    const QByteArray jpeg = rtftest::encodedImage(10, 10, Qt::green, "JPEG");
    const QByteArray tiff = rtftest::encodedImage(6, 6, Qt::yellow, "TIFF");
    const QByteArray pdf = rtftest::fakePdf();
    writeFile(home() + QStringLiteral("/gel photo.jpg"), jpeg);
    writeFile(home() + QStringLiteral("/results 1.pdf"), pdf);
    writeFile(home() + QStringLiteral("/notes.txt"), "plain words");

    // Size, show and page change come before the drops, because dropFile() works out its position
    // from the size of the viewport.
    window->resize(800, 600);
    window->show();
    window->findChild<QTabWidget *>(QStringLiteral("tabView"))->setCurrentIndex(4);
    // A centred bold first line, so that a restore that lost block or character formats shows.
    QTextCursor cursor(view()->document());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Gel "), bold);
    view()->setTextCursor(cursor);

    // The clipboard takes ownership of the data, so it is made with new and not deleted here.
    auto *pasted = new QMimeData;
    pasted->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(pasted);
    view()->paste();
    auto *pastedTiff = new QMimeData;
    pastedTiff->setData(QStringLiteral("image/tiff"), tiff);
    QGuiApplication::clipboard()->setMimeData(pastedTiff);
    view()->paste();
    dropFile(view(), home() + QStringLiteral("/gel photo.jpg"));
    dropFile(view(), home() + QStringLiteral("/results 1.pdf"));
    dropFile(view(), home() + QStringLiteral("/notes.txt")); // not a picture: not attached

    const QList<rtf::Attachment> before = rtf::attachments(view()->document());
    ASSERT_EQ(before.size(), 4);
    EXPECT_EQ(before[0].name, QStringLiteral("Pasted Graphic.png"));
    // The number is added although .png and .tiff would not clash: the name without its suffix has
    // to be new. Dropped files keep their own names.
    EXPECT_EQ(before[1].name, QStringLiteral("Pasted Graphic 1.tiff"));
    EXPECT_EQ(before[2].name, QStringLiteral("gel photo.jpg"));
    EXPECT_EQ(before[3].name, QStringLiteral("results 1.pdf"));

    restart();
    const QList<rtf::Attachment> after = rtf::attachments(view()->document());
    ASSERT_EQ(after.size(), 4);
    // In document order: the pastes go in at the caret behind "Gel " on the first line, the drops
    // at the end. Equal bytes show that the pictures are stored as they came, not encoded again.
    const QByteArray expected[] = {png, tiff, jpeg, pdf};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].bytes, expected[i]) << i;
        EXPECT_EQ(after[i].position, before[i].position) << i;
    }
    EXPECT_EQ(view()->document()->firstBlock().blockFormat().alignment(), Qt::AlignHCenter);
    const QByteArray firstRtf = testsupport::readFile(storePath() + QStringLiteral("/TXT.rtf"));
    // Restored and saved again, the journal is written exactly as before.
    restart();
    EXPECT_EQ(testsupport::readFile(storePath() + QStringLiteral("/TXT.rtf")), firstRtf);
}

TEST_F(LabjournalTest, PictureDataWithoutItsBytesIsPastedAsPng)
{
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    auto *pasted = new QMimeData;
    // Sets a decoded picture without encoded bytes such as image/png, so the paste has to encode
    // it itself.
    pasted->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(pasted);
    view()->paste();
    const QList<rtf::Attachment> atts = rtf::attachments(view()->document());
    ASSERT_EQ(atts.size(), 1);
    EXPECT_EQ(atts[0].name, QStringLiteral("Pasted Graphic.png"));
    EXPECT_EQ(rtf::sniffAttachmentType(atts[0].bytes), rtf::AttachmentType::Png);
}

TEST_F(LabjournalTest, AnAttachmentCopiedWithinTheJournalKeepsItsFile)
{
    const QByteArray pdf = rtftest::fakePdf();
    QTextCursor cursor(view()->document());
    rtf::insertAttachment(cursor, pdf, QStringLiteral("protocol.pdf"));
    cursor.setPosition(0);
    // An attachment takes up one character, so the range from 0 to 1 selects exactly the PDF.
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    view()->setTextCursor(cursor);
    view()->copy();
    view()->moveCursor(QTextCursor::End);
    view()->paste();

    quit();
    QList<rtf::Attachment> atts;
    storedText(&atts);
    ASSERT_EQ(atts.size(), 2);
    // Index 1 is the pasted copy, as read back from the store. It must hold the PDF itself and not
    // just a picture standing for it.
    EXPECT_EQ(atts[1].bytes, pdf);
    EXPECT_EQ(rtf::sniffAttachmentType(atts[1].bytes), rtf::AttachmentType::Pdf);
}

TEST_F(LabjournalTest, PrintingReflowsACopyAtThePrintableWidth)
{
    QTextCursor cursor(view()->document());
    cursor.movePosition(QTextCursor::End);
    // 21 characters repeated 1000 times make one paragraph of 21,000 characters, enough to run
    // over a page, as the page count below requires.
    cursor.insertText(QString(QStringLiteral("a long line of words ")).repeated(1000));
    rtf::insertAttachment(cursor, rtftest::encodedImage(40, 30, Qt::red, "PNG"));
    // A narrow view gives the journal a text width unlike that of the paper, so a copy that kept
    // the old width, or a print that changed the view, would show.
    view()->resize(300, 200);
    const qreal viewWidth = view()->document()->textWidth();

    QPrinter &printer = journal().printSettings();
    const QString pdfPath = home() + QStringLiteral("/journal.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Margins are given as left, top, right, bottom. Left and right take 20 + 25 = 45 mm of the
    // 210 mm, leaving 165 mm or about 467.7 points for the text.
    printer.setPageMargins(QMarginsF(20, 15, 25, 15), QPageLayout::Millimeter);

    int dialogs = 0;
    journal().runPrintDialog = [&](QPrinter &p, QWidget *parent) {
        ++dialogs;
        EXPECT_EQ(&p, &printer);
        EXPECT_EQ(parent, window.get());
        // False stands for a cancelled dialog, after which no PDF may exist. The file found after
        // the accepted dialog therefore comes from the second run.
        return false;
    };
    trigger("actionPrintLabjournal");
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFileInfo::exists(pdfPath));

    journal().runPrintDialog = [](QPrinter &, QWidget *) { return true; };
    trigger("actionPrintLabjournal");
    EXPECT_TRUE(testsupport::readFile(pdfPath).startsWith("%PDF"));

    const std::unique_ptr<QTextDocument> copy = journal().documentForPrinting(printer);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    EXPECT_DOUBLE_EQ(copy->textWidth(), printable.width());
    EXPECT_DOUBLE_EQ(copy->pageSize().width(), printable.width());
    // A4 less 45 mm of margins, in points.
    EXPECT_NEAR(copy->textWidth() * 72.0 / printer.resolution(), (210.0 - 45.0) / 25.4 * 72.0, 1.0);
    EXPECT_EQ(rtftest::journalText(*copy), text());
    EXPECT_EQ(rtf::attachments(copy.get()).size(), 1);
    EXPECT_GT(copy->pageCount(), 1);
    // The journal's own view is not touched.
    EXPECT_DOUBLE_EQ(view()->document()->textWidth(), viewWidth);
}

TEST_F(LabjournalTest, TeardownRemovesTheObservers)
{
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    EXPECT_EQ(nc.observerCount(QStringLiteral("saveLabjournal")), 1);
    // Destroyed without a quit, so the removal cannot depend on the termination notice. An
    // observer left behind would be called for a window that is gone.
    window.reset();
    EXPECT_EQ(nc.observerCount(QStringLiteral("saveLabjournal")), 0);
    EXPECT_EQ(nc.observerCount(QStringLiteral("quickLabournalEntry")), 0);
}

} // namespace
