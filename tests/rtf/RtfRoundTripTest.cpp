// SPDX-License-Identifier: GPL-3.0-or-later
// A journal written by us reads back whole, and LibreOffice reads what we write.
#include "RtfTestUtil.h"
#include "TestSupport.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfWriter.h"
#include "formats/rtf/RtfdBundle.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

// The look of every run of the document, resolved as the writer resolves it.
QStringList runs(const QTextDocument &doc)
{
    // Holds one marker for each paragraph and one entry for each stretch of equal look, so two
    // documents can be compared as joined text and a difference shows where it lies.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The marker also separates paragraphs: without it, the last run of one could merge with
        // an equal first run of the next.
        out << QStringLiteral("<block align=%1>")
                   .arg(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString family = f.fontFamilies().toStringList().value(0);
            // A run without a family of its own counts as having the document's default, so an
            // inherited font and the same font set outright compare equal.
            if (family.isEmpty())
                family = doc.defaultFont().family();
            // The size falls back in the same way. The property is tested first because an unset
            // size would read as 0.
            const double pt = f.hasProperty(QTextFormat::FontPointSize)
                                  ? f.fontPointSize()
                                  : doc.defaultFont().pointSizeF();
            // A plain run of the journal gives "DejaVu Sans|12|b0i0u0s0|fg-|bg-|v0", where "-"
            // stands for a colour that is not set.
            QString look =
                QStringLiteral("%1|%2|b%3i%4u%5s%6|fg%7|bg%8|v%9")
                    .arg(family)
                    .arg(pt)
                    .arg(f.fontWeight() >= QFont::Bold)
                    .arg(f.fontItalic())
                    .arg(f.fontUnderline())
                    .arg(f.fontStrikeOut())
                    .arg(f.foreground().style() == Qt::NoBrush ? QStringLiteral("-")
                                                               : f.foreground().color().name())
                    .arg(f.background().style() == Qt::NoBrush ? QStringLiteral("-")
                                                               : f.background().color().name())
                    .arg(int(f.verticalAlignment()));
            if (rtf::isAttachmentFormat(f))
                look += QStringLiteral("|att %1 %2x%3")
                            .arg(f.stringProperty(rtf::AttachmentNameProperty))
                            .arg(f.toImageFormat().width())
                            .arg(f.toImageFormat().height());
            // Neighbouring fragments of equal look are joined, so it does not matter how a
            // document happens to split its text. The colon closes the look: without it, a look
            // that is merely the beginning of a longer one, such as a run's and an attachment's,
            // would match.
            if (!out.isEmpty() && out.back().startsWith(look + QLatin1Char(':')))
                out.back() += it.fragment().text();
            else
                out << look + QLatin1Char(':') + it.fragment().text();
        }
    }
    return out;
}

// Every style, cp1252 and other non-ASCII text, an emoji, tabs, a line break, two pictures
// and a PDF.
void buildJournal(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("DejaVu Sans")});
    plain.setFontPointSize(12);
    // Each \r starts a new paragraph, so the heading is followed by an empty one and the cursor
    // stands at the start of a third.
    c.insertText(QStringLiteral("Corvantimble Logbook \r\r"), plain);
    // Starts from a fresh copy of plain on every call, so a style set for one word does not carry
    // over to the next.
    auto with = [&](const QString &text, const std::function<void(QTextCharFormat &)> &set) {
        QTextCharFormat f = plain;
        set(f);
        c.insertText(text, f);
    };
    with("bold", [](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); });
    with(" italic", [](QTextCharFormat &f) { f.setFontItalic(true); });
    with(" under", [](QTextCharFormat &f) { f.setFontUnderline(true); });
    with(" struck", [](QTextCharFormat &f) { f.setFontStrikeOut(true); });
    with(" all", [](QTextCharFormat &f) {
        f.setFontWeight(QFont::Bold);
        f.setFontItalic(true);
        f.setFontUnderline(true);
        f.setFontStrikeOut(true);
    });
    with(" red", [](QTextCharFormat &f) { f.setForeground(QColor(200, 0, 0)); });
    with(" marked", [](QTextCharFormat &f) { f.setBackground(QColor(255, 255, 0)); });
    with(" big", [](QTextCharFormat &f) { f.setFontPointSize(18); });
    // \fs counts half points, so 10.5 is a size RTF can hold exactly, as 21.
    with(" half", [](QTextCharFormat &f) { f.setFontPointSize(10.5); });
    with(" mono", [](QTextCharFormat &f) { f.setFontFamilies({QStringLiteral("Courier")}); });
    with(" x",
         [](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); });
    with("2", [](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); });
    // Covers each way a character can be written: ö, €, the dash and the curly quotes have a
    // cp1252 byte, Greek, Japanese and the emoji do not, and braces and backslashes need escaping.
    // U+2028 is a line break inside its paragraph.
    c.insertText(QStringLiteral("\rGröße\tnaïve\t€ 12,50 — “quoted” {braces} back\\slash\r"
                                "Ωμέγα 日本 😀 \u2028second line\r"),
                 plain);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Applies to the empty paragraph opened by the last \r. Paragraphs opened after it inherit the
    // centring until another block format is set, which is why right and left are set below.
    c.setBlockFormat(centred);
    c.setCharFormat(plain);
    // Inserted without a name. The bundle test expects it to be saved as Pasted Graphic.png.
    rtf::insertAttachment(c, rtftest::encodedImage(40, 20, Qt::blue, "PNG"));
    c.insertText(QStringLiteral(" and "), plain);
    rtf::insertAttachment(c, rtftest::encodedImage(30, 30, Qt::red, "JPEG"), "photo.jpg");
    c.insertText(QStringLiteral("\r"), plain);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.setBlockFormat(right);
    c.setCharFormat(plain);
    rtf::insertAttachment(c, rtftest::fakePdf(), "results.pdf");
    c.insertText(QStringLiteral("\r"), plain);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    c.setBlockFormat(left);
}

TEST(RtfRoundTrip, JournalKeepsTextStylesAndPictures)
{
    QTextDocument doc;
    buildJournal(doc);
    QTemporaryDir dir;
    const QString bundle = dir.filePath("Current Labjournal.rtfd");
    const rtf::BundleResult w = rtf::writeRtfd(&doc, bundle);
    ASSERT_TRUE(w.ok) << w.error.toStdString();
    // The sort is case-sensitive, so capitals come before photo.jpg. The list is exact: one file
    // too many fails as surely as one missing.
    EXPECT_EQ(QDir(bundle).entryList(QDir::Files, QDir::Name),
              QStringList({"Pasted Graphic.png", "TXT.rtf", "photo.jpg", "results.pdf"}));

    QTextDocument back;
    const rtf::BundleResult r = rtf::readRtfd(bundle, &back);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // A bundle we wrote ourselves must read without a single warning.
    EXPECT_TRUE(r.warnings.isEmpty());
    EXPECT_EQ(rtftest::journalText(back).toStdString(), rtftest::journalText(doc).toStdString());
    EXPECT_EQ(runs(back).join('\n').toStdString(), runs(doc).join('\n').toStdString());
    const QList<rtf::Attachment> before = rtf::attachments(&doc);
    const QList<rtf::Attachment> after = rtf::attachments(&back);
    // Fatal, because the loop below indexes three entries.
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].bytes, before[i].bytes);
        // The texts were found equal above, so equal positions show that each picture sits at the
        // same character.
        EXPECT_EQ(after[i].position, before[i].position);
    }

    // Writing what was read gives the same bytes: nothing drifts from save to save.
    QList<rtf::WrittenAttachment> a1, a2;
    EXPECT_EQ(rtf::writeRtf(&back, &a1), rtf::writeRtf(&doc, &a2));
}

TEST(RtfRoundTrip, WritesTheMacOsFlavour)
{
    QTextDocument doc;
    buildJournal(doc);
    const QByteArray rtf = rtf::writeRtf(&doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\cocoartf2822\n"));
    // A paragraph ends as a backslash and a newline, not as \par. Two in a row are the heading and
    // the empty paragraph below it.
    EXPECT_TRUE(rtf.contains("Corvantimble Logbook \\\n\\\n"));
    QTextDocument header;
    header.setPlainText(QStringLiteral("Corvantimble Logbook \r\r"));
    // The last paragraph is empty here and gets no ending of its own: the brace that closes the
    // document follows directly.
    EXPECT_TRUE(rtf::writeRtf(&header).endsWith(" Corvantimble Logbook \\\n\\\n}"));
    // Characters with a cp1252 byte are written as that byte, such as ö as f6, ß as df and € as
    // 80. The tab is written raw, and braces and backslash get a backslash in front.
    EXPECT_TRUE(rtf.contains("Gr\\'f6\\'dfe\tna\\'efve\t\\'80 12,50 \\'97 \\'93quoted\\'94 "
                             "\\{braces\\} back\\\\slash\\\n"));
    EXPECT_TRUE(rtf.contains("\\uc0\\u937 "));
    EXPECT_TRUE(rtf.contains("\\uc0\\u55357 \\uc0\\u56832 "));
    EXPECT_TRUE(rtf.contains("\\line second line"));
    // The image is 40 by 20 pixels, taken as points when it is inserted, and 20 twips to the point
    // give 800 and 400. The raw byte AC after the inner group is the attachment's placeholder.
    EXPECT_TRUE(rtf.contains("{{\\NeXTGraphic Pasted Graphic.png \\width800 \\height400 "
                             "\\appleattachmentpadding0 \\appleembedtype0 \\appleaqc\n}\xac}"));
    EXPECT_TRUE(rtf.contains("\\b bold"));
    EXPECT_TRUE(rtf.contains("\\qc\\partightenfactor0\n"));
    // The casts matter where char is signed: AC would be negative there, pass the first comparison
    // and never equal 0xAC in the second.
    for (char c : rtf)
        EXPECT_TRUE((unsigned char)c < 0x80 || (unsigned char)c == 0xAC);
}

TEST(RtfRoundTrip, LibreOfficeReadsWhatWeWrite)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // A machine without LibreOffice skips this test instead of failing it.
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice is not installed (scripts/install-deps --test installs it)";
    QTextDocument doc;
    buildJournal(doc);
    QTemporaryDir dir;
    const QString bundle = dir.filePath("journal.rtfd");
    ASSERT_TRUE(rtf::writeRtfd(&doc, bundle).ok);
    QProcess lo;
    lo.setProgram(soffice);
    // The profile lies in the temporary folder, so the run neither touches the user's settings nor
    // hands its work to a LibreOffice that is already open. The input is the text file inside the
    // bundle, with the pictures next to it.
    lo.setArguments({"--headless", "-env:UserInstallation=file://" + dir.filePath("lo-profile"),
                     "--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir.filePath("out"),
                     bundle + "/TXT.rtf"});
    lo.start();
    // Three minutes in place of Qt's default of 30 seconds, since a start with an empty profile
    // has to set that profile up first.
    ASSERT_TRUE(lo.waitForFinished(180000)) << "soffice did not finish";
    ASSERT_EQ(lo.exitCode(), 0) << lo.readAllStandardError().toStdString();
    QString got = QString::fromUtf8(testsupport::readFile(dir.filePath("out/TXT.txt")));
    // A leading byte order mark belongs to the export, not to the journal's text.
    if (got.startsWith(QChar(0xFEFF)))
        got.remove(0, 1);
    got.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    got.replace(QStringLiteral("\u2006 "), QStringLiteral(" "));
    // LibreOffice ends every paragraph with a line break, shows an attachment as its name,
    // a blank and U+00AC, and a line break (\line) as a line break.
    QString expected = rtftest::plainText(
        doc, [](const rtf::Attachment &a) { return a.name + QStringLiteral(" \u00ac"); });
    // Adds the break that the export puts after the last paragraph, unless the text already ends
    // in one.
    if (!expected.endsWith('\n'))
        expected += '\n';
    EXPECT_EQ(got.toStdString(), expected.toStdString());
}

} // namespace

namespace {

// The journal above plus what the text escaping and the paragraph words have to get right:
// links, lists, a table, spacing and indents, shifts, control characters, characters just
// outside cp1252 and lone surrogate halves.
void buildRichJournal(QTextDocument &doc)
{
    buildJournal(doc);
    QTextCursor c(&doc);
    // A new cursor starts at the beginning of the document, so it has to be moved behind the
    // journal built above.
    c.movePosition(QTextCursor::End);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("DejaVu Sans")});
    plain.setFontPointSize(12);
    QTextCharFormat link = plain;
    link.setAnchor(true);
    // Quotes, braces and an ampersand in the target: the quotes would end the HYPERLINK argument
    // and the braces would open and close groups if written as they are.
    link.setAnchorHref(QStringLiteral("https://example.org/a?q=\"x\"&b={c}"));
    c.insertText(QStringLiteral("see "), plain);
    c.insertText(QStringLiteral("the protocol"), link);
    c.insertText(QStringLiteral(" here\r"), plain);
    QTextBlockFormat spaced;
    spaced.setLeftMargin(36);
    // A hanging indent: the first line starts at 36 - 18 = 18 and the others at 36.
    spaced.setTextIndent(-18);
    spaced.setTopMargin(6);
    spaced.setBottomMargin(3);
    spaced.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(spaced);
    QTextCharFormat up = plain;
    // The offset is a percentage of the font size: 25 percent of 12 points is 3 points up.
    up.setProperty(QTextFormat::TextBaselineOffset, 25.0);
    c.insertText(QStringLiteral("raised"), up);
    // Mixes control characters, cp1252 characters and near neighbours that cp1252 lacks: U+20AC
    // has a byte there, U+20AD has none. The lone surrogate halves are added as QChar because a
    // C++ literal may not contain them. The U+FFFC here is a plain character with no attachment
    // behind it.
    c.insertText(
        QString::fromUtf16(u"\u0001ctl\u007f \u0080\u009f\u00a0\u0152\u0153\u0178\u0192\u02c6"
                           u"\u02dc\u2013\u2122\u20ac\u20ad\u2122\u0151\u2000 ") +
            QChar(0xD800) + QStringLiteral("a") + QChar(0xDC00) + QChar(0xFFFC) +
            QStringLiteral("~\r"),
        plain);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    c.insertList(bullets);
    // New paragraphs inherit the list, so the last \r leaves an empty third item.
    c.insertText(QStringLiteral("first item\rsecond item\r"), plain);
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    numbers.setIndent(2);
    c.insertList(numbers);
    c.insertText(QStringLiteral("one\rtwo\r"), plain);
    // A default block format takes that empty paragraph out of the numbered list, so the text and
    // the table that follow stand outside it.
    c.setBlockFormat(QTextBlockFormat());
    c.insertText(QStringLiteral("before the table"), plain);
    QTextTable *table = c.insertTable(2, 2);
    const char *cells[] = {"A1 {x}", "B1 \\", "A2 é", "B2 ✓"};
    // Fills row by row: i = 2 gives row 1, column 0, which receives "A2 é".
    for (int i = 0; i < 4; ++i)
        table->cellAt(i / 2, i % 2)
            .firstCursorPosition()
            .insertText(QString::fromUtf8(cells[i]), plain);
    // insertTable leaves the cursor in the first cell, so without this move the closing text would
    // land inside the table.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("after the table\r"), plain);
}

} // namespace

// The bytes written for a rich journal are fixed: changes to the writer's speed must not
// change what other programs read, nor what the next save compares against.
TEST(RtfRoundTrip, WritesKnownBytesForARichJournal)
{
    QTextDocument doc;
    buildRichJournal(doc);
    QList<rtf::WrittenAttachment> files;
    const QByteArray written = rtf::writeRtf(&doc, &files);
    // Found through the source folder fixed at build time, so the test does not depend on the
    // folder it is started from.
    QFile expected(QStringLiteral(CORVANTIMBLE_SOURCE_DIR "/tests/rtf/data/rich-journal.rtf"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // A deliberate change to the writer's output means replacing this data file as well.
    EXPECT_EQ(written.toStdString(), expected.readAll().toStdString());
    // The three attachments of buildJournal. The bare U+FFFC in the rich part must not be counted
    // as a fourth.
    EXPECT_EQ(files.size(), 3);
}
