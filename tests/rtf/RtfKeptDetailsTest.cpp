// SPDX-License-Identifier: GPL-3.0-or-later
// What the reader keeps bounded for the layout's sake, and the details of tables and
// paragraphs that survive a read and a write.
#include "formats/rtf/RtfReader.h"
#include "formats/rtf/RtfWriter.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

namespace {

// Reads RTF into a QTextDocument, checks what the document holds, then writes it out again to see
// which details survive. Most input is a hand-written body that rtfDoc() wraps in a header with
// one font and a short colour table; the nesting test builds its document with a cursor instead.
// Several tests read the written RTF a second time and expect a second write to give the same
// bytes, so that saving a journal repeatedly does not change it.
QByteArray rtfDoc(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;}"
           "{\\colortbl;\\red255\\green255\\blue255;\\red200\\green0\\blue0;}\n" +
           body + "}";
}

// Counts the tables on the deepest path below the frame, which is itself not counted. A frame that
// is no table adds 0 but is still searched: for a table inside a table the inner call gives 0 + 1,
// the outer 1 + 1 = 2.
int tableDepth(QTextFrame *frame)
{
    int deepest = 0;
    for (QTextFrame *child : frame->childFrames())
        deepest =
            std::max(deepest, tableDepth(child) + (qobject_cast<QTextTable *>(child) ? 1 : 0));
    return deepest;
}

// A table in a table ... levels deep, each cell saying its level.
void nestTables(QTextDocument &doc, int levels)
{
    QTextCursor c(&doc);
    for (int level = 1; level <= levels; ++level) {
        c.insertText(QStringLiteral("L%1 ").arg(level));
        QTextTable *t = c.insertTable(1, 2);
        // The right cell is filled first because the cursor must end in the left one, where the
        // next level's text and table go. Read in order, the document says L1, L2 and so on, then
        // core, then the R labels from the innermost out.
        c = t->cellAt(0, 1).firstCursorPosition();
        c.insertText(QStringLiteral("R%1").arg(level));
        c = t->cellAt(0, 0).firstCursorPosition();
    }
    c.insertText(QStringLiteral("core"));
}

TEST(RtfKeptDetails, TablesNestedDeeperThanKeptBecomeParagraphsOfTheDeepestKeptCell)
{
    QTextDocument deep;
    nestTables(deep, rtf::maxTableNesting + 4);
    const QByteArray rtf = rtf::writeRtf(&deep);

    QTextDocument doc;
    const rtf::ReadResult r = rtf::readRtf(rtf, &doc);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(tableDepth(doc.rootFrame()), rtf::maxTableNesting);
    // Four levels are too deep, yet the whole read gives a single warning.
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings.first().contains(QLatin1String("nested")));
    // No word is lost, and the flattened cells keep their order.
    const QString text = doc.toPlainText();
    QStringList words;
    for (int level = 1; level <= rtf::maxTableNesting + 4; ++level)
        words << QStringLiteral("L%1").arg(level);
    qsizetype at = 0;
    for (const QString &w : words) {
        // The search starts where the previous label was found, so a label that has moved ahead of
        // its predecessor gives -1 and fails.
        at = text.indexOf(w, at);
        EXPECT_GE(at, 0) << w.toStdString();
    }
    EXPECT_TRUE(text.contains(QLatin1String("core")));
    EXPECT_TRUE(text.contains(QStringLiteral("R%1").arg(rtf::maxTableNesting + 4)));

    // What is kept reads back the same.
    QTextDocument again;
    ASSERT_TRUE(rtf::readRtf(rtf::writeRtf(&doc), &again).ok);
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
    EXPECT_EQ(tableDepth(again.rootFrame()), rtf::maxTableNesting);
}

TEST(RtfKeptDetails, AParagraphOfManyTabsShowsAtDefaultStopsAndKeepsItsOwn)
{
    // One tab more than a paragraph may have and still show its own stops.
    const QByteArray many = QByteArray("x\t").repeated(rtf::maxTabsWithStops + 1);
    QTextDocument doc;
    ASSERT_TRUE(rtf::readRtf(rtfDoc("\\pard\\tx560\\tx1120\\pardeftab560 few\ttabs\\\n"
                                    "\\pard\\tx560\\tx1120 " +
                                    many + "\\\n\\pard end"),
                             &doc)
                    .ok);
    const QTextBlock few = doc.firstBlock();
    const QTextBlock tabs = few.next();
    EXPECT_EQ(few.blockFormat().tabPositions().size(), 2);
    // The stops are missing from the block format, so the layout falls back on default ones; the
    // counts below show that the writer still has them.
    EXPECT_TRUE(tabs.blockFormat().tabPositions().isEmpty());
    EXPECT_EQ(tabs.text(), QString::fromLatin1(many)); // the text is whole

    const QByteArray written = rtf::writeRtf(&doc);
    EXPECT_EQ(written.count("\\tx560\\tx1120\\pardeftab560"), 1) << written.constData();
    // Both paragraphs name the same two stops, so two matches mean that the second got its own
    // back. The longer pattern above matches the first paragraph alone, the one with
    // \pardeftab560.
    EXPECT_EQ(written.count("\\tx560\\tx1120"), 2) << written.constData();
    QTextDocument again;
    ASSERT_TRUE(rtf::readRtf(written, &again).ok);
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
    EXPECT_EQ(rtf::writeRtf(&again), written);
}

TEST(RtfKeptDetails, CellBordersAlignmentAndPaddingSurviveAndBorderlessStaysBorderless)
{
    // The first cell has no top border, a coloured left one and a dotted bottom one, and says
    // nothing of its right side. \brdrcf2 is the dark red of rtfDoc(), as entry 0 of the colour
    // table is the empty one.
    const QByteArray row =
        "\\trowd\\clbrdrt\\brdrnil\\clbrdrl\\brdrs\\brdrw30\\brdrcf2\\clbrdrb\\brdrdot\\brdrw10"
        "\\clvertalc\\clpadl100\\clpadt40\\cellx2000"
        "\\clvertalb\\cellx4000\n";
    QTextDocument doc;
    ASSERT_TRUE(
        rtf::readRtf(rtfDoc("\\pard before\\par\n" + row +
                            "\\pard\\intbl A\\cell\\pard\\intbl B\\cell\\row\n"
                            "\\pard between\\par\n\\trowd\\cellx2000\\cellx4000\n"
                            "\\pard\\intbl C\\cell\\pard\\intbl D\\cell\\row\n\\pard after"),
                     &doc)
            .ok);
    const QByteArray written = rtf::writeRtf(&doc);
    // Ends before the first \cellx4000, which takes in the properties of both cells but nothing of
    // the second table, whose last edge is also 4000.
    const QByteArray firstRow = written.mid(
        written.indexOf("\\trowd"), written.indexOf("\\cellx4000") - written.indexOf("\\trowd"));
    // The colour number after \brdrcf is left out, so the writer may number its colours
    // differently.
    for (const char *word :
         {"\\clbrdrt\\brdrnil", "\\clbrdrl\\brdrs\\brdrw30\\brdrcf", "\\clbrdrb\\brdrdot\\brdrw10",
          "\\clvertalc", "\\clpadl100", "\\clpadt40", "\\clvertalb"})
        EXPECT_TRUE(firstRow.contains(word)) << word << " in " << firstRow.constData();
    // A side that was not named must stay unnamed, unlike the top, which is written as \brdrnil.
    EXPECT_FALSE(firstRow.contains("\\clbrdrr"));
    // The second table named no borders, and gets none.
    const QByteArray secondRow = written.mid(written.lastIndexOf("\\trowd"));
    EXPECT_FALSE(secondRow.contains("\\clbrdr")) << secondRow.constData();
    EXPECT_FALSE(secondRow.contains("\\clvertal"));

    QTextDocument again;
    ASSERT_TRUE(rtf::readRtf(written, &again).ok);
    EXPECT_EQ(rtf::writeRtf(&again), written);
}

TEST(RtfKeptDetails, ParagraphMarksKeepTheirFontAndSize)
{
    // An empty paragraph at 12 pt, and one whose mark is larger than its text.
    QTextDocument doc;
    // \fs counts half points, and a paragraph mark takes the size in force at its \par: the empty
    // paragraph gets 24 / 2 = 12 pt, while big is 18 pt with a mark of 14 pt.
    ASSERT_TRUE(rtf::readRtf(rtfDoc("\\pard\\f0\\fs18 small\\par\\fs24 \\par\\fs36 big\\fs28 "
                                    "\\par\\fs36 end"),
                             &doc)
                    .ok);
    const QTextBlock empty = doc.firstBlock().next();
    ASSERT_TRUE(empty.text().isEmpty());
    EXPECT_EQ(empty.charFormat().fontPointSize(), 12);
    EXPECT_EQ(empty.charFormat().fontFamilies().toStringList().value(0),
              QStringLiteral("Helvetica"));
    EXPECT_EQ(empty.next().charFormat().fontPointSize(), 14);

    const QByteArray written = rtf::writeRtf(&doc);
    QTextDocument again;
    ASSERT_TRUE(rtf::readRtf(written, &again).ok);
    const QTextBlock emptyAgain = again.firstBlock().next();
    EXPECT_EQ(emptyAgain.charFormat().fontPointSize(), 12);
    const QTextBlock big = emptyAgain.next();
    EXPECT_EQ(big.text(), QStringLiteral("big"));
    // The block's format is that of the mark, the fragment's that of the text; a writer that used
    // one size for both would fail here or on the next line.
    EXPECT_EQ(big.charFormat().fontPointSize(), 14) << written.constData();
    EXPECT_EQ(big.begin().fragment().charFormat().fontPointSize(), 18);
    EXPECT_EQ(again.lastBlock().begin().fragment().charFormat().fontPointSize(), 18);
    EXPECT_EQ(rtf::writeRtf(&again), written);
}

TEST(RtfKeptDetails, HugeCellEdgesAreWrittenWithoutOverflow)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::readRtf(rtfDoc("\\trowd\\cellx2147483000\\cellx2147483600\n"
                                    "\\pard\\intbl A\\cell\\pard\\intbl B\\cell\\row\n\\pard x"),
                             &doc)
                    .ok);
    const QByteArray written = rtf::writeRtf(&doc);
    // The minus sign is allowed so that an edge wrapped to a negative number is matched and fails
    // the comparison, rather than being skipped.
    const QRegularExpression edge(QStringLiteral("\\\\cellx(-?\\d+)"));
    int previous = 0;
    int edges = 0;
    for (const auto &m : edge.globalMatch(QString::fromLatin1(written))) {
        const qint64 x = m.captured(1).toLongLong();
        EXPECT_GT(x, previous);
        // The product is taken in 64 bits, so the bound itself cannot wrap.
        EXPECT_LE(x, 2 * qint64(rtf::maxCellEdge));
        previous = int(x);
        ++edges;
    }
    // Without this count, output with no edges at all would pass, as the loop would not run.
    EXPECT_EQ(edges, 2);
}

} // namespace
