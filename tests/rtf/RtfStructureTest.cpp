// SPDX-License-Identifier: GPL-3.0-or-later
// Links, lists, tables and paragraph layout survive reading and writing, in our reader and in
// LibreOffice's.
#include "RtfTestUtil.h"
#include "TestSupport.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfReader.h"
#include "formats/rtf/RtfWriter.h"
#include "formats/rtf/RtfdBundle.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

// A link, a bulleted list with a numbered sub-list, a two-row table with two paragraphs in
// one cell, line spacing, indents, baseline shifts and a line break, as macOS writes them.
const char *const structuredRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2822\n"
    "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n{\\colortbl;\\red255\\green255\\blue255;}\n"
    "{\\*\\listtable{\\list\\listtemplateid1\\listhybrid{\\listlevel\\levelnfc23\\levelnfcn23"
    "{\\*\\levelmarker \\{disc\\}}{\\leveltext\\leveltemplateid1\\'01\\uc0\\u8226 ;}"
    "{\\levelnumbers;}\\fi-360\\li720\\lin720 }{\\listlevel\\levelnfc0\\levelnfcn0"
    "{\\*\\levelmarker \\{decimal\\}}{\\leveltext\\leveltemplateid2\\'02\\'01.;}"
    "{\\levelnumbers\\'01;}\\fi-360\\li1440\\lin1440 }{\\listname ;}\\listid1}}\n"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n"
    "\\pard\\pardirnatural\\f0\\fs24 \\cf0 See {\\field{\\*\\fldinst{HYPERLINK "
    "\"https://example.org/a?b=1\"}}{\\fldrslt \\ul the site}} now\\line second\\\n"
    "\\pard\\sl360\\slmult1\\sb120\\sa240\\li360\\fi-180\\pardirnatural "
    "H{\\up6 2}O x{\\dn4 y}\\\n"
    "\\pard\\li720\\fi-720\\ls1\\ilvl0 {\\listtext\t\\uc0\\u8226 \t}one\\\n"
    "{\\listtext\t\\uc0\\u8226 \t}two\\\n"
    "\\pard\\li1440\\fi-1440\\ls1\\ilvl1 {\\listtext\t1.\t}sub\\\n"
    "\\pard before\\\n"
    "\\itap1\\trowd\\cellx2000\\cellx5000\n"
    "\\pard\\intbl\\itap1 A1\\cell\n\\pard\\intbl\\itap1 B1\\cell \\row\n"
    "\\itap1\\trowd\\cellx2000\\cellx5000\n"
    "\\pard\\intbl\\itap1 A2\\cell\n\\pard\\intbl\\itap1 B2\\par more\\cell \\row\n"
    "\\pard after}";

QList<QTextTable *> tables(const QTextDocument &doc)
{
    QList<QTextTable *> out;
    // Looks at the direct children of the root frame, so a table inside a cell is not listed.
    // Callers reach that one through the outer table's childFrames.
    for (QTextFrame *f : doc.rootFrame()->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(f))
            out << t;
    }
    return out;
}

QString cellText(QTextTable *t, int r, int c)
{
    QTextCursor cur = t->cellAt(r, c).firstCursorPosition();
    cur.setPosition(t->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
    // Selected text has U+2029 between paragraphs. Turned into a bar, a cell with two paragraphs
    // reads as "B2|more".
    return cur.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('|'));
}

QTextBlock blockStarting(const QTextDocument &doc, const QString &text)
{
    // Goes through every paragraph in document order, those in table cells included, and returns
    // the first match. The texts looked up therefore need beginnings that no earlier paragraph
    // shares.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text().startsWith(text))
            return b;
    }
    // An invalid block, which a caller can tell by isValid.
    return {};
}

// What the structure of a document is, in one comparable text.
QString structure(const QTextDocument &doc)
{
    // One line for each paragraph, then one for each top-level table. Two documents with equal
    // lines have the same text, lists, links, shifts, layout and cells as far as these lines show
    // them.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = b.text();
        // Includes the item's printed label, such as "b.", so an item that moved or a numbering
        // that started again shows up as well as a changed style.
        if (QTextList *l = b.textList())
            line = QStringLiteral("[%1 %2 %3] ")
                       .arg(int(l->format().style()))
                       .arg(l->format().indent())
                       .arg(l->itemText(b)) +
                   line;
        // Links and shifts are listed fragment by fragment, so a link that is bold in part gives
        // two entries with the same target.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor())
                line += QStringLiteral(" <a %1:%2>").arg(f.anchorHref(), it.fragment().text());
            if (f.baselineOffset() != 0)
                line += QStringLiteral(" <shift %1:%2>")
                            .arg(f.baselineOffset())
                            .arg(it.fragment().text());
        }
        // Line height is given with its type, because the same number means a percentage in one
        // type and a distance in another.
        const QTextBlockFormat bf = b.blockFormat();
        line += QStringLiteral(" {lh %1/%2 m %3 %4 %5 %6}")
                    .arg(bf.lineHeight())
                    .arg(bf.lineHeightType())
                    .arg(bf.leftMargin())
                    .arg(bf.textIndent())
                    .arg(bf.topMargin())
                    .arg(bf.bottomMargin());
        out << line;
    }
    for (QTextTable *t : tables(doc)) {
        QStringList cells;
        // Row by row, the order in which the cells also stand in the document.
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c)
                cells << cellText(t, r, c);
        out << QStringLiteral("table %1x%2: %3")
                   .arg(t->rows())
                   .arg(t->columns())
                   .arg(cells.join(','));
    }
    return out.join('\n');
}

TEST(RtfStructure, ReadsLinksListsTablesAndLayout)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::readRtf(structuredRtf, &doc).ok);

    const QTextBlock first = blockStarting(doc, "See");
    // \line stays inside the paragraph as U+2028; a new paragraph would have cut the text after
    // "now".
    EXPECT_EQ(first.text(), QString("See the site now") + QChar::LineSeparator + "second");
    // Records that the link's fragment was met. Otherwise the loop could end without having
    // checked a link at all.
    bool sawLink = false;
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (it.fragment().text() == "the site") {
            sawLink = true;
            EXPECT_TRUE(f.isAnchor());
            EXPECT_EQ(f.anchorHref(), "https://example.org/a?b=1");
            EXPECT_TRUE(f.fontUnderline());
        } else {
            // The link has to end with its field: the words before and after it carry no target.
            EXPECT_FALSE(f.isAnchor()) << it.fragment().text().toStdString();
        }
    }
    EXPECT_TRUE(sawLink);

    const QTextBlockFormat spaced = blockStarting(doc, "H2O").blockFormat();
    EXPECT_EQ(spaced.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    // With \slmult1 the value counts in 240ths of a single line: 360 / 240 is 150 percent.
    EXPECT_DOUBLE_EQ(spaced.lineHeight(), 150.0);
    // The distances are twips divided by 20: \sb120 gives 6, \sa240 gives 12, \li360 gives 18 and
    // \fi-180 gives -9.
    EXPECT_DOUBLE_EQ(spaced.topMargin(), 6.0);
    EXPECT_DOUBLE_EQ(spaced.bottomMargin(), 12.0);
    EXPECT_DOUBLE_EQ(spaced.leftMargin(), 18.0);
    EXPECT_DOUBLE_EQ(spaced.textIndent(), -9.0);
    for (auto it = blockStarting(doc, "H2O").begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        // Shifts stay shifts: \up6 at 12 pt is a quarter of the size up.
        if (it.fragment().text() == "2") {
            EXPECT_DOUBLE_EQ(f.baselineOffset(), 25.0);
        } else if (it.fragment().text() == "y") {
            EXPECT_LT(f.baselineOffset(), 0.0);
        }
        // A shift must not be turned into superscript or subscript, which would make the text
        // smaller too.
        EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignNormal);
    }

    QTextList *bullets = blockStarting(doc, "one").textList();
    ASSERT_NE(bullets, nullptr);
    // Compares the list objects themselves: both items belong to one list, not to two lists that
    // look alike.
    EXPECT_EQ(bullets, blockStarting(doc, "two").textList());
    EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
    QTextList *sub = blockStarting(doc, "sub").textList();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->format().style(), QTextListFormat::ListDecimal);
    // \ilvl counts from 0 and the indent from 1, so the sub-list at \ilvl1 has indent 2.
    EXPECT_EQ(sub->format().indent(), 2);
    // \pard without \ls ends the list.
    EXPECT_EQ(blockStarting(doc, "before").textList(), nullptr);

    const QList<QTextTable *> ts = tables(doc);
    ASSERT_EQ(ts.size(), 1);
    EXPECT_EQ(ts[0]->rows(), 2);
    EXPECT_EQ(ts[0]->columns(), 2);
    EXPECT_EQ(cellText(ts[0], 0, 0), "A1");
    EXPECT_EQ(cellText(ts[0], 0, 1), "B1");
    EXPECT_EQ(cellText(ts[0], 1, 0), "A2");
    // \par inside a cell starts a second paragraph in it; the cell itself ends at \cell.
    EXPECT_EQ(cellText(ts[0], 1, 1), "B2|more");
    const QList<QTextLength> widths = ts[0]->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    // \cellx gives the right edge of a cell, measured from the start of the row. The edges 2000
    // and 5000 make widths of 2000 and 3000 twips, and a pixel at 96 dpi is 1440 / 96 = 15 twips.
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 2000 / 15.0);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 3000 / 15.0);
    // The text after the table is outside it.
    EXPECT_EQ(blockStarting(doc, "after").position(), ts[0]->lastPosition() + 1);
}

TEST(RtfStructure, WritesThemBackAsRtfAndReadsTheSame)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::readRtf(structuredRtf, &doc).ok);
    const QByteArray written = rtf::writeRtf(&doc);
    EXPECT_TRUE(written.contains("{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1\"}}"
                                 "{\\fldrslt "));
    EXPECT_TRUE(written.contains("now\\line second"));
    // 8232 is U+2028 in decimal: the line break must go out as \line, as checked above, and not as
    // a character as well.
    EXPECT_FALSE(written.contains("\\u8232"));
    EXPECT_TRUE(written.contains("\\sl360\\slmult1"));
    EXPECT_TRUE(written.contains("\\up6 2"));
    EXPECT_TRUE(written.contains("\\dn4 y"));
    EXPECT_TRUE(written.contains("{\\listtext\t\\'95\t}"));
    EXPECT_TRUE(written.contains("{\\listtext\t1.\t}"));
    EXPECT_TRUE(written.contains("A1\\cell"));
    EXPECT_TRUE(written.contains("\\cellx2000"));
    // The writer adds the widths up again: 2000 + 3000 gives the second edge, 5000.
    EXPECT_TRUE(written.contains("\\cellx5000"));

    QTextDocument again;
    ASSERT_TRUE(rtf::readRtf(written, &again).ok);
    EXPECT_EQ(structure(again).toStdString(), structure(doc).toStdString());
    // The first writing may differ from the hand-made source, as the bullet does, but from then on
    // the bytes must stay the same.
    EXPECT_EQ(rtf::writeRtf(&again), written);
}

// Documents built the way the journal page builds them: a table inside a table cell, a list
// inside a cell, a link across formatting changes, a list at the very start.
TEST(RtfStructure, NestedTablesAndListsInCellsRoundTrip)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListLowerAlpha);
    c.insertList(lf);
    c.insertText("first item");
    // Inherits the list, so this paragraph becomes item b. The insertBlock with a default format
    // further down leaves the list.
    c.insertBlock();
    c.insertText("second item");
    c.insertBlock(QTextBlockFormat());
    // The cursor now stands in the first cell, so "outer" and the inner table both go there.
    QTextTable *outer = c.insertTable(2, 2);
    c.insertText("outer");
    QTextTable *inner = c.insertTable(1, 3);
    for (int i = 0; i < 3; ++i) {
        c.setPosition(inner->cellAt(0, i).firstPosition());
        c.insertText(QStringLiteral("in%1").arg(i));
    }
    // Moves to the last cell of the outer table. The cursor was left in the inner table by the
    // loop.
    c.setPosition(outer->cellAt(1, 1).firstPosition());
    QTextListFormat cellList;
    cellList.setStyle(QTextListFormat::ListDecimal);
    c.insertList(cellList);
    c.insertText("listed in a cell");
    // Steps out behind the outer table; without this the link would become part of the cell's
    // text.
    c.setPosition(outer->lastPosition() + 1);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("file:///data/Läufe/run 7.csv");
    c.insertText("plain ", QTextCharFormat());
    c.insertText("lin", link);
    // The target stays the same while the weight changes, so one link is spread over two
    // fragments. The target also has a blank and an umlaut in it.
    link.setFontWeight(QFont::Bold);
    c.insertText("k", link);

    const QByteArray written = rtf::writeRtf(&doc);
    // Cells and rows below the first table level end with \nestcell and \nestrow instead of \cell
    // and \row.
    EXPECT_TRUE(written.contains("\\nestcell")) << written.toStdString();
    EXPECT_TRUE(written.contains("\\nestrow"));
    QTextDocument back;
    ASSERT_TRUE(rtf::readRtf(written, &back).ok);
    const QList<QTextTable *> ts = tables(back);
    // Counts the outer table alone: the inner one is its child and is checked through childFrames
    // next.
    ASSERT_EQ(ts.size(), 1);
    EXPECT_EQ(ts[0]->rows(), 2);
    EXPECT_EQ(ts[0]->columns(), 2);
    const QList<QTextFrame *> nested = ts[0]->childFrames();
    ASSERT_EQ(nested.size(), 1);
    auto *innerBack = qobject_cast<QTextTable *>(nested[0]);
    ASSERT_NE(innerBack, nullptr);
    EXPECT_EQ(innerBack->columns(), 3);
    EXPECT_EQ(cellText(innerBack, 0, 2), "in2");
    ASSERT_NE(blockStarting(back, "listed in a cell").textList(), nullptr);
    EXPECT_EQ(blockStarting(back, "listed in a cell").textList()->format().style(),
              QTextListFormat::ListDecimal);
    // The label shows the place in the list as well as its style: "b." is the second item in
    // lower-case letters.
    EXPECT_EQ(
        blockStarting(back, "second item").textList()->itemText(blockStarting(back, "second item")),
        "b.");
    EXPECT_EQ(structure(back).toStdString(), structure(doc).toStdString());
    EXPECT_EQ(rtf::writeRtf(&back), written);
}

TEST(RtfStructure, ReadsOlderListsAndTablesWithoutRowDefinitions)
{
    // Lists are described here by \pn groups before each paragraph, with no list table: \pnlvlblt
    // is a bullet, \pnucrm upper-case Roman numbers. The table row has \intbl and \cell but no
    // \trowd or \cellx.
    const char *older =
        "{\\rtf1\\ansi {\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
        "{\\pntext\\'b7\\tab}dot one\\par "
        "\\pard{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart1{\\pntxta .}}{\\pntext I.\\tab}roman\\par "
        "\\pard\\intbl a\\cell b\\cell c\\cell\\row\\pard end}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::readRtf(older, &doc).ok);
    ASSERT_NE(blockStarting(doc, "dot one").textList(), nullptr);
    EXPECT_EQ(blockStarting(doc, "dot one").textList()->format().style(),
              QTextListFormat::ListDisc);
    ASSERT_NE(blockStarting(doc, "roman").textList(), nullptr);
    EXPECT_EQ(blockStarting(doc, "roman").textList()->format().style(),
              QTextListFormat::ListUpperRoman);
    const QList<QTextTable *> ts = tables(doc);
    ASSERT_EQ(ts.size(), 1);
    // With no row definition, the number of columns has to come from the three \cell words.
    EXPECT_EQ(ts[0]->columns(), 3);
    EXPECT_EQ(cellText(ts[0], 0, 2), "c");
    // The tabs of the input stand in the \pntext groups, the ready-made labels for older readers.
    // A tab in the result would mean that such a label was read as text.
    EXPECT_FALSE(doc.toPlainText().contains('\t'));
    EXPECT_TRUE(blockStarting(doc, "end").isValid());
}

// Hostile tables: endless cells in a row, nesting far deeper than any writer's, a row end
// with no table, all read without a crash and within bounds.
TEST(RtfStructure, HostileTablesStayBounded)
{
    // One row of 3000 cells with no row definition, so the input itself sets no limit to the
    // columns.
    QByteArray wide = "{\\rtf1 \\pard\\intbl ";
    for (int i = 0; i < 3000; ++i)
        wide += "x\\cell ";
    wide += "\\row\\pard after}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::readRtf(wide, &doc).ok);
    ASSERT_EQ(tables(doc).size(), 1);
    // Fixes the reader's bound: 1000 of the 3000 cells become columns, and the table is still
    // read.
    EXPECT_EQ(tables(doc)[0]->columns(), 1000);
    // The text behind the cut row must still arrive as a paragraph of its own.
    EXPECT_TRUE(blockStarting(doc, "after").isValid());

    // Claims to be a million tables deep and then ends more rows than it began. The read has to
    // succeed and reach the y at the end.
    QByteArray deep = "{\\rtf1 \\pard\\intbl\\itap1000000 x\\nestcell\\nestrow\\row\\row y}";
    QTextDocument nested;
    ASSERT_TRUE(rtf::readRtf(deep, &nested).ok);
    EXPECT_TRUE(nested.toPlainText().contains('y'));
}

TEST(RtfStructure, PictureSizeIsInPoints)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath("j.rtfd");
    // The bundle is made by hand, as a folder with TXT.rtf and the picture, so the size in the
    // text can differ from the size of the image.
    ASSERT_TRUE(QDir().mkpath(bundle));
    QFile png(bundle + "/p.png");
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    // The image has 128 by 64 pixels, while the text asks for 1280 by 640 twips, which is 64 by 32
    // points. The size expected below can therefore come from the text alone.
    png.write(rtftest::encodedImage(128, 64, Qt::red, "PNG"));
    png.close();
    QFile txt(bundle + "/TXT.rtf");
    // Both files are closed before the bundle is read, so that all their bytes are on disk by
    // then.
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("{\\rtf1 {{\\NeXTGraphic p.png \\width1280 \\height640\n}\xac}}");
    txt.close();
    QTextDocument doc;
    ASSERT_TRUE(rtf::readRtfd(bundle, &doc).ok);
    QTextCursor c(&doc);
    // The picture is the first character of the document, so position 1 is just behind it and
    // reports its format.
    c.setPosition(1);
    // 64 pt shown on a 96 dpi screen is 85.3 pixels, not 64.
    EXPECT_DOUBLE_EQ(c.charFormat().toImageFormat().width(), 64 * 96 / 72.0);
    EXPECT_DOUBLE_EQ(c.charFormat().toImageFormat().height(), 32 * 96 / 72.0);
    // Back from pixels to twips without a rounding loss, although 85.3 pixels is not a whole
    // number.
    EXPECT_TRUE(rtf::writeRtf(&doc).contains("\\width1280 \\height640 "));
}

// A journal with a link, a nested list, a table, line spacing and a PDF attachment, saved,
// read, and saved again, is the same bundle.
TEST(RtfStructure, RichBundleIsUnchangedBySavingTwice)
{
    QTemporaryDir dir;
    QTextDocument doc;
    ASSERT_TRUE(rtf::readRtf(structuredRtf, &doc).ok);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    // Appended to the last paragraph, outside the table, so the text, the structure and a separate
    // file are saved together.
    rtf::insertAttachment(c, rtftest::fakePdf(), "results.pdf");
    const QString first = dir.filePath("a.rtfd"), second = dir.filePath("b.rtfd");
    ASSERT_TRUE(rtf::writeRtfd(&doc, first).ok);
    QTextDocument back;
    ASSERT_TRUE(rtf::readRtfd(first, &back).ok);
    ASSERT_TRUE(rtf::writeRtfd(&back, second).ok);
    // The second bundle is written from what was read out of the first, so any drift in the text
    // would show here.
    EXPECT_EQ(testsupport::readFile(second + "/TXT.rtf"),
              testsupport::readFile(first + "/TXT.rtf"));
    // Compared with the original bytes, which also covers a change made by the very first save.
    EXPECT_EQ(testsupport::readFile(second + "/results.pdf"), rtftest::fakePdf());
    EXPECT_EQ(structure(back).toStdString(), structure(doc).toStdString());
}

// Saving through a symbolic link (a journal kept in a synced folder) updates the target and
// keeps the link.
TEST(RtfStructure, SavingThroughALinkUpdatesItsTarget)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("synced/journal.rtfd");
    const QString link = dir.filePath("data/journal.rtfd");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("synced")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("data")));
    QTextDocument doc;
    doc.setPlainText("one");
    ASSERT_TRUE(rtf::writeRtfd(&doc, target).ok);
    // QFile::link takes the existing path first and the name of the link second.
    ASSERT_TRUE(QFile::link(target, link));
    doc.setPlainText("two");
    // Saves twice: the second save shows that the first one left a link that can still be
    // followed.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(rtf::writeRtfd(&doc, link).ok);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QTextDocument back;
    // Reads the target by its own path first. Reading through the link alone would also pass if
    // the save had put a new bundle in the link's place.
    ASSERT_TRUE(rtf::readRtfd(target, &back).ok);
    EXPECT_EQ(back.toPlainText(), "two");
    QTextDocument viaLink;
    ASSERT_TRUE(rtf::readRtfd(link, &viaLink).ok);
    EXPECT_EQ(viaLink.toPlainText(), "two");
    // Exactly one visible entry in each folder: nothing that a save made along the way is left
    // beside the journal.
    EXPECT_EQ(QDir(dir.filePath("data")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"journal.rtfd"});
    EXPECT_EQ(QDir(dir.filePath("synced")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"journal.rtfd"});
}

// LibreOffice finds in our copy of every sample the links, list items and tables it finds in
// the original.
TEST(RtfStructure, LibreOfficeSeesTheSameStructureInOurCopies)
{
    SKIP_WITHOUT_SAMPLES();
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice is not installed (scripts/install-deps --test installs it)";
    QTemporaryDir dir;
    const QString samples = testsupport::sharedFormatsDir() + "/rtfd-samples";
    QStringList inputs;
    QStringList names;
    // Puts the original and our copy next to each other under one name, so that their exports can
    // be paired later. Both stand without the attachment files of a bundle, so neither has an
    // advantage. Names have to be unique, since QFile::copy does not overwrite.
    auto addCase = [&](const QString &name, const QString &rtfPath, const QByteArray &ours) {
        const QString orig = dir.filePath("in/" + name + ".rtf");
        const QString copy = dir.filePath("in/" + name + "-copy.rtf");
        QDir().mkpath(dir.filePath("in"));
        QFile::copy(rtfPath, orig);
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ours);
        inputs << orig << copy;
        names << name;
    };
    // Bundles are folders and plain samples are files; both are listed here, because no type
    // filter is set.
    QStringList entries = QDir(samples).entryList({"*.rtf", "*.rtfd"});
    for (const QString &e : QDir(samples + "/libreoffice").entryList({"*.rtf"}))
        entries << "libreoffice/" + e;
    // A marker, not a file: the loop below answers it with structuredRtf, so links, lists and
    // tables are covered whatever the samples contain.
    entries << "fixture";
    for (const QString &e : std::as_const(entries)) {
        QTextDocument doc;
        QString rtfPath;
        if (e == "fixture") {
            rtfPath = dir.filePath("fixture.rtf");
            QFile f(rtfPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(structuredRtf);
            f.close();
            ASSERT_TRUE(rtf::readRtf(structuredRtf, &doc).ok);
        } else {
            ASSERT_TRUE(rtf::readRtfd(samples + "/" + e, &doc).ok) << e.toStdString();
            // LibreOffice is given the text file inside a bundle, not the folder.
            rtfPath = e.endsWith(".rtfd") ? samples + "/" + e + "/TXT.rtf" : samples + "/" + e;
        }
        // A slash would point into a folder that does not exist, so "libreoffice/x.rtf" becomes
        // "libreoffice-x.rtf". With the added ending the file is "libreoffice-x.rtf.rtf", and its
        // export "libreoffice-x.rtf.html".
        addCase(QString(e).replace('/', '-'), rtfPath, rtf::writeRtf(&doc));
    }
    QProcess lo;
    lo.setProgram(soffice);
    // One start converts all files, which saves a start of LibreOffice for each of them.
    lo.setArguments(QStringList{"--headless", "-env:UserInstallation=file://" + dir.filePath("p"),
                                "--convert-to", "html", "--outdir", dir.filePath("out")} +
                    inputs);
    lo.start();
    ASSERT_TRUE(lo.waitForFinished(300000)) << "soffice did not finish";
    // The links' targets, each list item's text and each table cell's text, in order.
    auto features = [&](const QString &htmlName) {
        QString html = QString::fromUtf8(testsupport::readFile(dir.filePath("out/" + htmlName)));
        QStringList out;
        static const QRegularExpression tag(
            QStringLiteral("<a href=\"([^\"]*)\"|<li[^>]*>|<td[^>]*>|<table"));
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // A link leaves its target; a list item, cell or table leaves the first three
            // characters of its tag, "<li", "<td" or "<ta". The comparison thus covers the number
            // and order of these parts and where the links lead.
            out << (m.captured(1).isEmpty() ? m.captured(0).left(3) : m.captured(1));
        }
        return out;
    };
    int withStructure = 0;
    for (const QString &name : std::as_const(names)) {
        const QStringList orig = features(name + ".html");
        // Counts the originals that show any structure. Two empty lists are equal too, so without
        // a count above 0 the comparisons would prove nothing.
        withStructure += orig.isEmpty() ? 0 : 1;
        EXPECT_EQ(features(name + "-copy.html"), orig) << name.toStdString();
    }
    EXPECT_GT(withStructure, 0);
}

} // namespace

namespace {

QByteArray onePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Set before the painter starts, so that the page and the sizes used for drawing are those of
    // A6.
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter p(&writer);
    // Black on the left and blank on the right: a page that is mirrored, shifted or stretched can
    // be told from single pixels.
    p.fillRect(QRect(0, 0, writer.width() / 2, writer.height()), Qt::black);
    // Finishes the PDF. Until the painter ends, the buffer does not hold a complete file, and
    // bytes is returned right after this.
    p.end();
    return bytes;
}

// A file that cannot be shown gets a placeholder that names its kind: the PDF's and any other
// file's differ in light and dark too, not by colour alone.
TEST(RtfStructure, PlaceholdersDifferWithoutColour)
{
    QTextDocument doc;
    // Builds an attachment, fetches the picture stored for it and reduces it to two levels, so
    // that colour plays no part in the comparison.
    auto shown = [&](const QByteArray &bytes, const QString &name) {
        const QTextImageFormat f = rtf::makeAttachmentFormat(&doc, bytes, name);
        const QImage img = doc.resource(QTextDocument::ImageResource, QUrl(f.name()))
                               .value<QImage>()
                               .convertToFormat(QImage::Format_ARGB32);
        QImage light(img.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // Bright and mostly opaque pixels get one value, all others the second, so
                // transparent areas count as dark.
                light.setPixel(x, y, qAlpha(p) > 127 && qGray(p) > 127 ? 255 : 0);
            }
        return light;
    };
    // Begins like a PDF but has no page to draw, so it needs the placeholder, as the unknown file
    // does.
    const QImage pdf = shown("%PDF-1.4 not a real document", QStringLiteral("broken.pdf"));
    const QImage other = shown("plain bytes", QStringLiteral("notes.dat"));
    ASSERT_FALSE(pdf.isNull());
    // Images of different size are unequal whatever they show, so equal sizes are needed for the
    // next check to mean anything.
    ASSERT_EQ(pdf.size(), other.size());
    EXPECT_NE(pdf, other);
}

// A PDF attachment shows its first page, unstretched in its box, and keeps its bytes.
TEST(RtfStructure, PdfAttachmentShowsItsFirstPage)
{
    const QByteArray pdf = onePagePdf();
    QTextDocument doc;
    // The box is 200 by 100 points, twice as wide as high, while an A6 page is upright. A page
    // stretched to fill the box would cover its sides.
    const QByteArray rtfText = "{\\rtf1 {{\\NeXTGraphic scan.pdf \\width4000 \\height2000\n}\xac}}";
    // The third argument supplies an attachment's bytes, so no bundle folder is needed. It returns
    // the PDF for whatever name is asked.
    ASSERT_TRUE(rtf::readRtf(rtfText, &doc, [&](const QString &, QString *) { return pdf; }).ok);
    const QList<rtf::Attachment> atts = rtf::attachments(&doc);
    ASSERT_EQ(atts.size(), 1);
    EXPECT_EQ(atts[0].bytes, pdf);
    QTextCursor c(&doc);
    c.setPosition(1);
    const QTextImageFormat f = c.charFormat().toImageFormat();
    const QImage shown = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    ASSERT_FALSE(shown.isNull());
    // Drawn for the box (twice its size), the page centred in it: its left half is black,
    // the sides of the wide box are empty.
    EXPECT_NEAR(shown.width() / double(shown.height()), 2.0, 0.01);
    // The width of an A6 page, 105 by 148 mm, when it fills the full height. For a picture of 400
    // by 200 pixels that is 141, which leaves 129 on the left.
    const int pageWidth = int(shown.height() * 105 / 148.0);
    const int left = (shown.width() - pageWidth) / 2;
    // Two pixels from the left edge is well outside the page, so it has to be transparent, not
    // white paper.
    EXPECT_EQ(qAlpha(shown.pixel(2, shown.height() / 2)), 0);
    // A quarter of the way across the page lies in the black half and three quarters in the blank
    // one. The bounds 60 and 200 leave room for smoothing.
    EXPECT_LT(qGray(shown.pixel(left + pageWidth / 4, shown.height() / 2)), 60);
    EXPECT_GT(qGray(shown.pixel(left + pageWidth * 3 / 4, shown.height() / 2)), 200);

    // Inserted from a file, it gets a size of its own, with the page's proportions.
    QTextDocument fresh;
    QTextCursor fc(&fresh);
    rtf::insertAttachment(fc, pdf, "scan.pdf");
    fc.setPosition(1);
    const QTextImageFormat ff = fc.charFormat().toImageFormat();
    // 148 / 105 is about 1.41, height over width. The tolerance allows for sizes rounded to whole
    // units.
    EXPECT_NEAR(ff.height() / ff.width(), 148 / 105.0, 0.02);
}

} // namespace
