// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's writing tools: saving as the user types, the formatting bar, find and
// replace, and export to PDF and OpenDocument.
#include "journal/JournalTools.h"

#include "TestSupport.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfReader.h"
#include "formats/rtf/RtfdBundle.h"
#include "journal/JournalAutosave.h"
#include "journal/JournalExport.h"
#include "journal/JournalFindBar.h"
#include "journal/JournalFormatBar.h"
#include "journal/JournalTextView.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPdfDocument>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <QVBoxLayout>
#include <csignal>

namespace {

// A journal page as the window has it: the text view in a vertical layout, on a tab.
struct Page
{
    // Declared first, so it is destroyed last: the tab widget takes over the page in addTab, and
    // the page holds the journal.
    QTabWidget tabs;
    QWidget *page = new QWidget;
    QTextEdit *journal = new JournalTextView(page);
    // Counts calls of the save callback, failed ones included, so a refused save still adds one.
    int saves = 0;
    // What the callback reports back. Set to false, it plays a store that can't be written.
    bool saveWorks = true;
    JournalTools tools;

    Page()
    {
        // The layout holds the journal alone before the tools are installed. They put their bars
        // around it, leaving the format bar at index 0, the journal at 1 and the find bar at 2.
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(journal);
        tabs.addTab(page, QStringLiteral("Labjournal"));
        tabs.addTab(new QWidget, QStringLiteral("Experiments"));
        // The callback captures this Page by address, so a Page must stay where it was built and
        // not be copied.
        tools = installJournalTools(journal, &tabs, [this] {
            ++saves;
            return saveWorks;
        });
        tabs.show();
        // Shortcuts reach only the active window.
        QApplication::setActiveWindow(&tabs);
        // Key clicks sent to the journal and its shortcuts depend on it having the focus, so this
        // comes after the window is shown and active.
        journal->setFocus();
    }
};

// Adds nothing of its own. The tests take clock(), the time they move by hand, and home(), the
// home directory given to child programs, from the base class.
class JournalToolsTest : public testsupport::AppTest
{
};

// Walks through each trigger in turn and checks the running total of saves. The total is never
// reset, so each expected number builds on the steps before it.
TEST_F(JournalToolsTest, SavesAfterTypingPausesOnPageSwitchAndFocusLossOnlyWhenChanged)
{
    Page p;
    EXPECT_EQ(p.page->layout()->itemAt(0)->widget(), p.tools.formatBar);
    EXPECT_EQ(p.page->layout()->itemAt(2)->widget(), p.tools.findBar);
    EXPECT_FALSE(p.tools.autosave->isPending());
    QTest::keyClicks(p.journal, "gel 2");
    // Each keystroke waits for a pause; the pause's timer calls saveIfChanged.
    EXPECT_TRUE(p.tools.autosave->isPending());
    // The five keystrokes have armed the timer but written nothing. The explicit call below stands
    // in for the timer, so the test need not wait.
    EXPECT_EQ(p.saves, 0);
    EXPECT_TRUE(p.tools.autosave->saveIfChanged());
    EXPECT_EQ(p.saves, 1);
    EXPECT_FALSE(p.tools.autosave->isPending());
    EXPECT_FALSE(p.journal->document()->isModified());
    EXPECT_TRUE(p.tools.autosave->saveIfChanged()); // nothing new: nothing written
    EXPECT_EQ(p.saves, 1);

    QTest::keyClicks(p.journal, " ok");
    // Leaving the journal's tab saves at once, without waiting for the pause. Coming back finds an
    // unmodified document, so the total stays at 2.
    p.tabs.setCurrentIndex(1);
    EXPECT_EQ(p.saves, 2);
    p.tabs.setCurrentIndex(0);
    EXPECT_EQ(p.saves, 2);

    QTest::keyClicks(p.journal, "!");
    // The event is sent straight to the window, because sendEvent returns after it has been
    // handled and the total can be checked right away.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(p.journal->window(), &deactivate);
    EXPECT_EQ(p.saves, 3);

    // A failed save keeps the journal marked changed, so the next pause tries again.
    p.saveWorks = false;
    // The failed attempt is the fourth call and the repeated one the fifth, which is why the total
    // ends at 5 though one save did not succeed.
    QTest::keyClicks(p.journal, "?");
    EXPECT_FALSE(p.tools.autosave->saveIfChanged());
    EXPECT_TRUE(p.journal->document()->isModified());
    p.saveWorks = true;
    EXPECT_TRUE(p.tools.autosave->saveIfChanged());
    EXPECT_EQ(p.saves, 5);
}

// Covers the upper limit on waiting: a pause timer restarted by each key would put off the save
// for as long as the typing lasts.
TEST_F(JournalToolsTest, TypingThatNeverPausesIsSavedEveryFewSeconds)
{
    Page p;
    // A key every 150 ms for 11 s: no quiet period ever ends, yet the typing is saved at
    // least every five seconds.
    for (int key = 0; key < 74; ++key) {
        // With keys 0.15 s apart, the one at 5.1 s is the first past the five-second limit and
        // brings the first save. The next wait starts with the key at 5.25 s and runs out by the
        // key at 10.35 s, giving the second. The last four keys are left pending.
        QTest::keyClicks(p.journal, "a");
        QCoreApplication::processEvents(); // only timers already due run
        clock().advance(0.15);
    }
    EXPECT_EQ(p.saves, 2);
    EXPECT_TRUE(p.tools.autosave->isPending()); // the keys since the last save still wait
    // After a save the next wait starts with the next change.
    EXPECT_TRUE(p.tools.autosave->saveIfChanged());
    // A minute without changes must not count towards the limit. Were it measured from the last
    // save, the "b" would be saved at once and the total would be 4, not 3.
    clock().advance(60);
    QTest::keyClicks(p.journal, "b");
    QCoreApplication::processEvents();
    EXPECT_EQ(p.saves, 3);
}

// Applies six formats to "alpha" in "alpha beta", then reads one character inside the selection
// and one outside it.
TEST_F(JournalToolsTest, FormatBarShortcutsAndButtonsFormatTheSelection)
{
    Page p;
    JournalFormatBar *bar = p.tools.formatBar;
    QTest::keyClicks(p.journal, "alpha beta");
    QTextCursor c = p.journal->textCursor();
    // Selects positions 0 to 5, the word "alpha". The selection must survive each formatting step,
    // as the next step works on it again.
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    p.journal->setTextCursor(c);
    QTest::keyClick(p.journal, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(p.journal, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(p.journal, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(p.journal, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    // The bar asks for a colour through this replaceable function, so the test can answer without
    // opening a dialog.
    bar->chooseColor = [](const QColor &, QWidget *) { return QColor(200, 0, 0); };
    bar->colorAction->trigger();
    // Setting the text from code does not emit textActivated, which Qt keeps for a user's choice,
    // so the signal is emitted by hand.
    bar->sizeBox->setCurrentText(QStringLiteral("18"));
    emit bar->sizeBox->textActivated(QStringLiteral("18"));
    QTextCursor at(p.journal->document());
    // charFormat() describes the character before the cursor: position 3 reads the "p" of "alpha",
    // and position 8 below reads the "e" of "beta".
    at.setPosition(3);
    const QTextCharFormat f = at.charFormat();
    EXPECT_GE(f.fontWeight(), QFont::Bold);
    EXPECT_TRUE(f.fontItalic());
    EXPECT_TRUE(f.fontUnderline());
    EXPECT_TRUE(f.fontStrikeOut());
    EXPECT_EQ(f.foreground().color(), QColor(200, 0, 0));
    EXPECT_EQ(f.fontPointSize(), 18.0);
    EXPECT_TRUE(bar->boldAction->isChecked());
    at.setPosition(8);
    EXPECT_LT(at.charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(at.charFormat().fontItalic());

    // Undo takes the formatting back, from the button.
    ASSERT_TRUE(bar->undoAction->isEnabled());
    // Six steps are undone: bold, italic, underline, strikeout, colour and size. The typed text
    // stays, and a single redo brings back the oldest of the six, bold.
    for (int i = 0; i < 6; ++i)
        bar->undoAction->trigger();
    at.setPosition(3);
    EXPECT_LT(at.charFormat().fontWeight(), QFont::Bold);
    bar->redoAction->trigger();
    at.setPosition(3);
    EXPECT_GE(at.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(JournalToolsTest, ListsIndentPictureTableAndLinkFromTheBar)
{
    Page p;
    JournalFormatBar *bar = p.tools.formatBar;
    QTest::keyClicks(p.journal, "buffer");
    QTest::keyClick(p.journal, Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier);
    QTextList *list = p.journal->textCursor().currentList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->format().style(), QTextListFormat::ListDisc);
    QTest::keyClick(p.journal, Qt::Key_Return);
    QTest::keyClicks(p.journal, "salt");
    // The same list object shows that Return continued the list and did not start a second one.
    EXPECT_EQ(p.journal->textCursor().currentList(), list);
    // Indenting moves the item into a list one level deeper, so the current list is fetched again
    // below and not compared with the old pointer.
    QTest::keyClick(p.journal, Qt::Key_BracketRight, Qt::ControlModifier);
    ASSERT_NE(p.journal->textCursor().currentList(), nullptr);
    EXPECT_EQ(p.journal->textCursor().currentList()->format().indent(), 2);
    bar->numberAction->trigger();
    EXPECT_EQ(p.journal->textCursor().currentList()->format().style(),
              QTextListFormat::ListDecimal);
    bar->numberAction->trigger(); // again: out of the list
    EXPECT_EQ(p.journal->textCursor().currentList(), nullptr);

    QTemporaryDir dir;
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(dir.filePath("gel photo.png")));
    bar->choosePictureFile = [&](QWidget *) { return dir.filePath("gel photo.png"); };
    bar->pictureAction->trigger();
    const QList<rtf::Attachment> atts = rtf::attachments(p.journal->document());
    ASSERT_EQ(atts.size(), 1);
    EXPECT_EQ(atts[0].name, "gel photo.png");
    // The attachment holds the bytes of the chosen file unchanged, not a picture encoded anew.
    EXPECT_EQ(atts[0].bytes, testsupport::readFile(dir.filePath("gel photo.png")));

    // The size is given as columns by rows: width 3, height 2.
    bar->askTableSize = [](QWidget *) { return QSize(3, 2); };
    bar->tableAction->trigger();
    QTextTable *table = p.journal->textCursor().currentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->rows(), 2);
    QTest::keyClicks(p.journal, "OD600");
    // Leaves the table for the paragraph after it. Otherwise the link would land in the cell where
    // "OD600" was typed.
    p.journal->moveCursor(QTextCursor::End);

    bar->askLinkTarget = [](const QString &, QWidget *) { return QStringLiteral("example.org/x"); };
    QTest::keyClick(p.journal, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClicks(p.journal, " after");
    const QTextBlock last = p.journal->document()->lastBlock();
    EXPECT_EQ(last.text(), "example.org/x after");
    QTextCursor at(last);
    at.setPosition(last.position() + 2);
    EXPECT_EQ(at.charFormat().anchorHref(), "http://example.org/x");
    // A block's length counts its separator: the 19 characters here give 20, so the cursor stands
    // at 18 and reads the "e" of "after", which lies outside the link.
    at.setPosition(last.position() + last.length() - 2);
    EXPECT_FALSE(at.charFormat().isAnchor());

    // All of it is kept by the journal's own format.
    const QString bundle = dir.filePath("j.rtfd");
    ASSERT_TRUE(rtf::writeRtfd(p.journal->document(), bundle).ok);
    QTextDocument back;
    ASSERT_TRUE(rtf::readRtfd(bundle, &back).ok);
    // Compares the text alone. Formats, list styles and link targets are not checked by this line.
    EXPECT_EQ(back.toPlainText(), p.journal->document()->toPlainText());
}

// The list markers as the user sees them, one line per paragraph.
QStringList markedLines(const QTextDocument *doc)
{
    QStringList lines;
    // itemText works out the marker from the paragraph's place in its list, so the lines show
    // which list each paragraph belongs to. A paragraph in no list comes out without a marker or
    // leading space.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        lines << (list ? list->itemText(b) + QLatin1Char(' ') : QString()) + b.text();
    }
    return lines;
}

TEST_F(JournalToolsTest, ListLevelsTableTabsAndLinksWorkAsInAWordProcessor)
{
    Page p;
    JournalFormatBar *bar = p.tools.formatBar;
    // Outdent brings an item back to its parent level, numbered on from there.
    bar->numberAction->trigger();
    QTest::keyClicks(p.journal, "n1");
    QTest::keyClick(p.journal, Qt::Key_Return);
    QTest::keyClicks(p.journal, "n2");
    QTest::keyClick(p.journal, Qt::Key_Return);
    // The indent is applied to the still empty item, and the text typed next goes into the
    // sub-list, which starts at "a.".
    bar->indentAction->trigger();
    QTest::keyClicks(p.journal, "n2a");
    QTest::keyClick(p.journal, Qt::Key_Return);
    // The item must rejoin the list of "n1" and "n2" to get "3.". A new list at the same level
    // would start again at "1.".
    bar->outdentAction->trigger();
    QTest::keyClicks(p.journal, "n3");
    EXPECT_EQ(markedLines(p.journal->document()),
              QStringList({"1. n1", "2. n2", "a. n2a", "3. n3"}));
    // Indent again joins the sub-items before it.
    bar->indentAction->trigger();
    // The marker "b." shows that the item went into the existing sub-list after "n2a". A separate
    // sub-list would have shown "a." again.
    EXPECT_EQ(markedLines(p.journal->document()).last(), "b. n3");

    // Bulleted List ends an indented bulleted list at the first click.
    p.journal->clear();
    bar->bulletAction->trigger();
    QTest::keyClicks(p.journal, "top");
    QTest::keyClick(p.journal, Qt::Key_Return);
    bar->indentAction->trigger();
    QTest::keyClicks(p.journal, "sub");
    ASSERT_NE(p.journal->textCursor().currentList(), nullptr);
    // One click takes the item out of lists altogether, not just up to the level of "top".
    bar->bulletAction->trigger();
    EXPECT_EQ(p.journal->textCursor().currentList(), nullptr);

    // Tab goes from cell to cell, adds a row in the last one; Shift+Tab goes back.
    p.journal->clear();
    bar->askTableSize = [](QWidget *) { return QSize(2, 1); };
    bar->tableAction->trigger();
    QTextTable *table = p.journal->textCursor().currentTable();
    ASSERT_NE(table, nullptr);
    QTest::keyClicks(p.journal, "a");
    // The table has one row of two cells. The first Tab goes from "a" to the second cell; the
    // next, pressed in the last cell, adds a row and puts the cursor in its first cell, where "c"
    // goes.
    QTest::keyClick(p.journal, Qt::Key_Tab);
    QTest::keyClicks(p.journal, "b");
    QTest::keyClick(p.journal, Qt::Key_Tab);
    EXPECT_EQ(table->rows(), 2);
    QTest::keyClicks(p.journal, "c");
    // Qt reports Shift+Tab as the key Backtab. From the first cell of row 1 it goes back to the
    // last cell of row 0 and selects its contents.
    QTest::keyClick(p.journal, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(table->cellAt(p.journal->textCursor()).column(), 1);
    EXPECT_EQ(table->cellAt(p.journal->textCursor()).row(), 0);
    EXPECT_EQ(p.journal->textCursor().selectedText(), "b");
    EXPECT_EQ(table->cellAt(1, 0).firstCursorPosition().block().text(), "c");
    // Tab inside a table must move the cursor and leave no tab character in the text.
    EXPECT_FALSE(p.journal->toPlainText().contains('\t'));

    // Typing right after a link (here one read from a file) is plain text.
    ASSERT_TRUE(rtf::readRtf("{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"https://faq.example\"}}"
                             "{\\fldrslt \\ul FAQ}}}",
                             p.journal->document())
                    .ok);
    // The cursor now stands directly behind the link, where Qt would by default give typed text
    // the link's own format.
    p.journal->moveCursor(QTextCursor::End);
    QTest::keyClicks(p.journal, " Zebrafisch");
    const QTextBlock line = p.journal->document()->firstBlock();
    ASSERT_EQ(line.text(), "FAQ Zebrafisch");
    QTextCursor at(line);
    at.setPosition(line.position() + 2);
    EXPECT_TRUE(at.charFormat().isAnchor());
    // Position 5 reads the "Z" of the typed word; position 2 above reads the "A" of "FAQ". The
    // underline must end with the link too.
    at.setPosition(line.position() + 5);
    EXPECT_FALSE(at.charFormat().isAnchor());
    EXPECT_FALSE(at.charFormat().fontUnderline());
}

TEST_F(JournalToolsTest, FindHighlightsGoesBothWaysAndReplaces)
{
    Page p;
    // Each \r starts a new paragraph and counts as one position, which puts the three matches at
    // 0, 11 and 27.
    p.journal->setPlainText("Tris 10 mM\rtris base\rNaCl, TRIS");
    JournalFindBar *find = p.tools.findBar;
    QTest::keyClick(p.journal, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(find->findField->hasFocus());
    QTest::keyClicks(find->findField, "tris");
    // Case is ignored at first, so all three spellings match. The highlights are extra selections,
    // which belong to the view and leave the document unchanged.
    EXPECT_EQ(find->highlighted(), 3);
    EXPECT_EQ(p.journal->extraSelections().size(), 3);
    // Typing the search text has already selected the first match, so the first Return goes on to
    // the second.
    EXPECT_EQ(p.journal->textCursor().selectionStart(), 0);
    QTest::keyClick(find->findField, Qt::Key_Return);
    EXPECT_EQ(p.journal->textCursor().selectionStart(), 11);
    QTest::keyClick(find->findField, Qt::Key_Return);
    QTest::keyClick(find->findField, Qt::Key_Return); // round the end
    EXPECT_EQ(p.journal->textCursor().selectionStart(), 0);
    QTest::keyClick(find->findField, Qt::Key_Return, Qt::ShiftModifier); // and back
    EXPECT_EQ(p.journal->textCursor().selectionStart(), 27);

    find->matchCase->setChecked(true);
    // With case respected, just the lower-case "tris" in the second paragraph is left.
    EXPECT_EQ(find->highlighted(), 1);
    find->matchCase->setChecked(false);
    find->replaceField->setText("HEPES");
    // The cursor is put at the start so that findNext selects the first match, which
    // replaceCurrent then replaces. That leaves two for replaceAll.
    p.journal->moveCursor(QTextCursor::Start);
    find->findNext();
    EXPECT_TRUE(find->replaceCurrent());
    EXPECT_TRUE(p.journal->toPlainText().startsWith("HEPES 10 mM"));
    EXPECT_EQ(find->replaceAll(), 2);
    EXPECT_EQ(p.journal->toPlainText(), "HEPES 10 mM\nHEPES base\nNaCl, HEPES");
    p.journal->document()->undo(); // Replace All is one step
    // The single undo brings back both words changed by Replace All but keeps the first "HEPES",
    // which was a step of its own.
    EXPECT_EQ(p.journal->toPlainText(), "HEPES 10 mM\ntris base\nNaCl, TRIS");

    QTest::keyClick(find->findField, Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
    EXPECT_TRUE(p.journal->extraSelections().isEmpty());
}

// Exports one document in each format and to a folder that does not exist, then checks that its
// text and its modified flag are as before.
TEST_F(JournalToolsTest, ExportsPdfAndOpenDocumentWithoutTouchingTheJournal)
{
    QTextDocument journal;
    QTextCursor c(&journal);
    c.insertText("Corvantimble Logbook \r\rWestern blot, lane 3\r");
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // The text ends with a paragraph break, so the picture stands in a paragraph of its own.
    rtf::insertAttachment(c, png);
    // The raw text keeps characters that toPlainText would replace, such as paragraph separators,
    // so the comparison at the end is the stricter one.
    const QString before = journal.toRawText();
    // Building the document marked it modified. The flag is cleared here so that a change made by
    // an export would show.
    journal.setModified(false);

    QTemporaryDir dir;
    QString error;
    const QString pdfPath =
        journalexport::exportJournal(&journal, dir.filePath("blot.pdf"), &error);
    ASSERT_EQ(pdfPath, dir.filePath("blot.pdf")) << error.toStdString();
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(pdfPath), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.getAllText(0).text().contains("Western blot, lane 3"));
    // A4 is 210 mm wide, and 210 / 25.4 * 72 is about 595.3 points.
    EXPECT_NEAR(pdf.pagePointSize(0).width(), 595, 2); // A4

    const QString odt = journalexport::exportJournal(&journal, dir.filePath("blot.odt"), &error);
    ASSERT_EQ(odt, dir.filePath("blot.odt")) << error.toStdString();
    const QByteArray zip = testsupport::readFile(odt);
    // The archive is searched without unpacking it: a zip begins with "PK", keeps entry names
    // uncompressed, and an OpenDocument file stores its media type uncompressed as well.
    EXPECT_TRUE(zip.startsWith("PK"));
    EXPECT_TRUE(zip.contains("application/vnd.oasis.opendocument.text"));
    EXPECT_TRUE(zip.contains("Pictures/")); // the picture went in

    // A name without a suffix is exported as an .rtfd bundle. The returned path is the one really
    // used, so a caller must take it and not the name it passed in.
    EXPECT_EQ(journalexport::exportJournal(&journal, dir.filePath("plain"), &error),
              dir.filePath("plain.rtfd"));
    // A failed export returns an empty path and puts the reason in error.
    EXPECT_EQ(journalexport::exportJournal(&journal, dir.filePath("missing/x.pdf"), &error),
              QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(journal.toRawText(), before);
    EXPECT_FALSE(journal.isModified());
    EXPECT_EQ(journalexport::suffixForFilter("PDF (*.pdf)"), "pdf");
    EXPECT_EQ(journalexport::suffixForFilter("OpenDocument text (*.odt)"), "odt");
}

// The program killed without warning a few seconds after the user typed still has the text.
TEST_F(JournalToolsTest, TextTypedBeforeAKillIsThereOnRestart)
{
    const QString typist = QStringLiteral(CORVANTIMBLE_BINARY_DIR "/tests/journal_typist");
    ASSERT_TRUE(QFile::exists(typist));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Both runs get the fixture's home directory, so the second finds what the first stored and
    // the user's own journal is not involved.
    env.insert(QStringLiteral("HOME"), home());
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(typist, {"type", "pellet resuspended in 2 ml"});
    ASSERT_TRUE(program.waitForStarted(10000));
    QDeadlineTimer started(30000);
    // Each round waits up to 200 ms for output, and the deadline ends the loop if the word does
    // not come.
    while (!program.readAllStandardOutput().contains("typed") && !started.hasExpired())
        program.waitForReadyRead(200);
    ASSERT_FALSE(started.hasExpired()) << "the program did not type";

    // The save comes a couple of seconds after the typing, by the program's own timer.
    const QString store = home() + "/Documents/Corvantimble Data/Current Labjournal.rtfd/TXT.rtf";
    QDeadlineTimer saved(20000);
    // Polls the stored file every 100 ms until the text shows up. If the deadline passes first,
    // the test goes on to the kill, and the check on the restarted program decides.
    while (!(QFile::exists(store) && testsupport::readFile(store).contains("pellet resuspended")) &&
           !saved.hasExpired())
        QThread::msleep(100);
    ::kill(pid_t(program.processId()), SIGKILL);
    // The first program must be gone before the second opens the same store. SIGKILL can't be
    // caught, so no saving on exit could have helped, and CrashExit confirms that the program
    // ended this way.
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);

    QProcess again;
    again.setProcessEnvironment(env);
    // The "show" mode prints the restored journal and ends by itself, so the whole output can be
    // read once it has finished.
    again.start(typist, {"show"});
    ASSERT_TRUE(again.waitForFinished(30000));
    EXPECT_TRUE(
        QString::fromUtf8(again.readAllStandardOutput()).contains("pellet resuspended in 2 ml"));
}

} // namespace
