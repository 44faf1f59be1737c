// SPDX-License-Identifier: GPL-3.0-or-later
// The reader on hand-made input: code pages, Unicode escapes, skipped destinations and the
// hostile files that must give a clear error or a skipped part, never a crash.
#include "formats/rtf/RtfReader.h"

#include "RtfTestUtil.h"
#include "TestSupport.h"
#include "formats/rtf/RtfAttachment.h"

#include <QTextDocument>

namespace {

// Feeds hand-written RTF bytes to rtf::readRtf and checks the QTextDocument that comes out.
// readText is the path shared by the two table-driven suites: it reads into a document of its own,
// hands back the ReadResult when a pointer is given, and renders each attachment as its name in
// brackets, so a picture's place shows in the text. RtfText rows must read without error, while
// RtfBadInput rows state whether the read succeeds and what the message contains. The two separate
// tests keep the document itself, to look at formats and picture bytes.
QString readText(const QByteArray &rtf, rtf::ReadResult *result = nullptr)
{
    QTextDocument doc;
    const rtf::ReadResult r = rtf::readRtf(rtf, &doc);
    if (result)
        *result = r;
    return rtftest::plainText(doc, [](const rtf::Attachment &a) { return "[" + a.name + "]"; });
}

// One row of the decoding table. A new case needs a row in the value list and no code.
struct TextCase
{
    const char *name;
    // Built from a string literal, so the input ends at the first zero byte. Data holding zero
    // bytes has to be joined from sized arrays, as the picture test below does.
    QByteArray rtf;
    const char *expected; // UTF-8
};

class RtfText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(RtfText, Decodes)
{
    rtf::ReadResult r;
    const QString text = readText(GetParam().rtf, &r);
    // Stops the case here, because the text of a failed read would only bury the error message.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(text.toStdString(), std::string(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfText,
    ::testing::Values(
        TextCase{"cp1252High", "{\\rtf1\\ansi\\ansicpg1252 \\'80 \\'97 \\'e9}", "€ — é"},
        TextCase{"macRoman", "{\\rtf1\\mac\\ansicpg10000 \\'8a\\'9f\\'a9}", "äü©"},
        TextCase{"macWithoutCpg", "{\\rtf1\\mac \\'8a}", "ä"},
        TextCase{"pc437", "{\\rtf1\\pc \\'81}", "ü"},
        TextCase{"ansicpg1251", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", "Аб"},
        TextCase{"shiftJisFont",
                 "{\\rtf1\\ansi{\\fonttbl\\f0\\fnil\\fcharset128 MS Gothic;}\\f0 \\'82\\'a0}",
                 "あ"},
        TextCase{"gbkFont", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\'c4\\'e3}",
                 "你"},
        TextCase{"fontCpgWins",
                 "{\\rtf1\\ansi{\\fonttbl{\\f0\\cpg1251 X;}{\\f1\\fcharset0 Y;}}\\f0 \\'c0\\f1 "
                 "\\'c0}",
                 "АÀ"},
        TextCase{"fontCharsetBeatsAnsicpg",
                 "{\\rtf1\\ansi\\ansicpg936{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\\f0 "
                 "caf\\'e9}",
                 "café"},
        TextCase{"defaultFontCharset",
                 "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}\\'c0}",
                 "А"},
        TextCase{"unicodeFallbackSkipped", "{\\rtf1 \\u8364\\'80 \\u8364?x}", "€ €x"},
        TextCase{"negativeUnicode", "{\\rtf1 \\u-10179?\\u-8704?}", "😀"},
        TextCase{"ucScopedToGroup", "{\\rtf1 {\\uc2 \\u8364 XY}\\u8364 Zw}", "€€w"},
        TextCase{"surrogatesAcrossUc", "{\\rtf1 \\uc0 \\u55357\\uc1 \\u56832\\'3f!}", "😀!"},
        TextCase{"macSurrogates", "{\\rtf1 \\uc0\\u55357 \\u56832 }", "😀"},
        TextCase{"loneSurrogateDropped", "{\\rtf1 a\\uc0\\u55357 b}", "ab"},
        TextCase{"escapes", "{\\rtf1 a\\\\b\\{c\\}d\\~e\\-f\\_g}", "a\\b{c}d\u00a0ef\u2011g"},
        TextCase{"breaks", "{\\rtf1 a\\par b\\\nc\\line d\\tab e\\page f\\sect g}",
                 "a\nb\nc\nd\te\nf\ng"},
        TextCase{"newlinesInsignificant", "{\\rtf1 a\nb\r\nc}", "abc"},
        TextCase{"literalTab", "{\\rtf1 a\tb}", "a\tb"},
        TextCase{"binIsRaw", "{\\rtf1 a{\\*\\x\\bin3 }}{}b}", "ab"},
        TextCase{"binInText", "{\\rtf1 a\\bin2 {}b}", "ab"},
        TextCase{"skippedDestinations",
                 "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\author me}}{\\header h}"
                 "{\\footer f}x{\\footnote n}{\\listtext 1.}{\\pntext 2.}{\\*\\unknown u}y}",
                 "xy"},
        TextCase{"linkKeepsText",
                 "{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"http://a.b\"}}{\\fldrslt "
                 "a.b}}.}",
                 "see a.b."},
        TextCase{"nonshppictIgnored", "{\\rtf1 a{\\nonshppict{\\pict\\wmetafile8 0100}}b}", "ab"},
        TextCase{"nextGraphicNameWithSpaces",
                 "{\\rtf1 a{{\\NeXTGraphic My File 2.png \\width20 \\height20\n}\xac}b}",
                 "a[My File 2.png]b"},
        TextCase{"nextGraphicPlaceholderEscaped",
                 "{\\rtf1 {{\\NeXTGraphic x.png \\width20 \\height20\n}\\'ac}b}", "[x.png]b"},
        TextCase{"nextGraphicNoPlaceholder",
                 "{\\rtf1 {{\\NeXTGraphic x.png \\width20 \\height20\n}}\\'acb}", "[x.png]¬b"}));

TEST(RtfReader, KeepsCharacterAndParagraphFormats)
{
    QTextDocument doc;
    // Each letter has one format switched on before it and off after it, so a format that leaks
    // shows on the next letter. The blank after a control word ends that word and is not text.
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fnil Courier;}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\pard\\qc\\li720\\tx360\\f0\\fs36 \\b B\\b0 \\i I\\i0 \\ul U\\ulnone \\strike S\\strike0 "
        "\\cf1 R\\cf0 \\cb2 G\\cb0 \\super P\\nosupersub \\dn4 D\\up0 {\\f1 C}\\par\\pard\\qr r}";
    ASSERT_TRUE(rtf::readRtf(rtf, &doc).ok);
    // A cursor reports the format of the character before it, hence pos + 1 for the character at
    // pos.
    auto fmt = [&](int pos) {
        QTextCursor c(&doc);
        c.setPosition(pos + 1);
        return c.charFormat();
    };
    // U+2029 is how Qt's raw text shows the end of a paragraph.
    EXPECT_EQ(doc.toRawText().left(10), "BIUSRGPDC\u2029");
    EXPECT_TRUE(fmt(0).fontWeight() >= QFont::Bold);
    EXPECT_FALSE(fmt(1).fontWeight() >= QFont::Bold);
    EXPECT_TRUE(fmt(1).fontItalic());
    EXPECT_TRUE(fmt(2).fontUnderline());
    EXPECT_TRUE(fmt(3).fontStrikeOut());
    EXPECT_EQ(fmt(4).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(fmt(5).background().color(), QColor(0, 0, 255));
    // \cf0 picks the empty first entry of the colour table, which means no colour set, not black.
    // G follows the red R, so this also shows that the red ended.
    EXPECT_EQ(fmt(5).foreground().style(), Qt::NoBrush);
    EXPECT_EQ(fmt(6).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(fmt(7).verticalAlignment(), QTextCharFormat::AlignNormal);
    // \dn4 and \fs36 both count half points, so the shift is 4/36 of the font size, about 11.1
    // percent, and negative because it goes down.
    EXPECT_DOUBLE_EQ(fmt(7).baselineOffset(), -4 * 100.0 / 36); // \dn is a shift
    EXPECT_EQ(fmt(8).fontFamilies().toStringList().value(0), "Courier");
    EXPECT_EQ(fmt(0).fontFamilies().toStringList().value(0), "Helvetica");
    EXPECT_EQ(fmt(0).fontPointSize(), 18.0);
    const QTextBlockFormat first = doc.begin().blockFormat();
    EXPECT_EQ(first.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // \li720 is in twips, 20 to the point: 720 / 20 = 36. The tab at \tx360 gives 18 in the same
    // way.
    EXPECT_DOUBLE_EQ(first.leftMargin(), 36.0);
    ASSERT_EQ(first.tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(first.tabPositions().at(0).position, 18.0);
    // \pard resets the centring before \qr, so the second paragraph is right-aligned alone.
    EXPECT_EQ(doc.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(RtfReader, JpegAndBinaryPicturesAndShppictPreferred)
{
    const QByteArray jpeg = rtftest::encodedImage(8, 4, Qt::red, "JPEG");
    const QByteArray png = rtftest::encodedImage(6, 6, Qt::green, "PNG");
    // The first picture comes twice, as a JPEG in \shppict and a PNG in \nonshppict, and must give
    // one attachment. The second is raw data after \bin, whose parameter has to be the exact byte
    // count, since PNG bytes may contain braces, backslashes and zeros.
    const QByteArray rtf = "{\\rtf1 a{\\*\\shppict{\\pict\\jpegblip\\picw8\\pich4 " + jpeg.toHex() +
                           "}}{\\nonshppict{\\pict\\pngblip " + png.toHex() +
                           "}}b{\\pict\\pngblip\\picwgoal200\\pichgoal100\\bin" +
                           QByteArray::number(png.size()) + " " + png + "}c}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::readRtf(rtf, &doc).ok);
    const QList<rtf::Attachment> atts = rtf::attachments(&doc);
    ASSERT_EQ(atts.size(), 2);
    // Byte equality shows that the picture is kept as it came and not encoded again.
    EXPECT_EQ(atts[0].bytes, jpeg);
    EXPECT_EQ(atts[0].name, "Pasted Graphic.jpg");
    EXPECT_EQ(atts[1].bytes, png);
    EXPECT_EQ(atts[1].name, "Pasted Graphic 1.png"); // numbered by stem, as macOS does
    // Each picture takes one U+FFFC character, so three letters and two pictures make five
    // positions.
    EXPECT_EQ(doc.toRawText(), "a\ufffcb\ufffcc");
    QTextCursor c(&doc);
    c.setPosition(atts[1].position + 1);
    // \picwgoal200 is 200 twips, which is 10 points, then scaled to pixels.
    EXPECT_DOUBLE_EQ(c.charFormat().toImageFormat().width(), 10.0 * rtf::pixelsPerPoint);
}

struct BadCase
{
    const char *name;
    QByteArray rtf;
    bool ok;             // read at all
    const char *text;    // when ok
    const char *problem; // part of the error or of a warning
};

class RtfBadInput : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(RtfBadInput, GivesAClearErrorOrSkipsThePart)
{
    const BadCase c = GetParam();
    rtf::ReadResult r;
    const QString text = readText(c.rtf, &r);
    // Fatal on a mismatch, since the text and message checks below depend on the expected outcome.
    ASSERT_EQ(r.ok, c.ok) << r.error.toStdString();
    if (c.ok) {
        EXPECT_EQ(text.toStdString(), std::string(c.text));
    }
    // Errors and warnings are joined, so one substring check serves rows that fail and rows that
    // read with a part skipped.
    const QString all = r.error + r.warnings.join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QString::fromUtf8(c.problem))) << all.toStdString();
}

// Puts depth groups around one x: nested(2, true) is "{\rtf1 {{x}}}". With closed false the brace
// of the document itself is left out too.
QByteArray nested(int depth, bool closed)
{
    return "{\\rtf1 " + QByteArray(depth, '{') + "x" + (closed ? QByteArray(depth, '}') : "") +
           (closed ? "}" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfBadInput,
    ::testing::Values(
        BadCase{"notRtf", "hello", false, "", "not an RTF"},
        BadCase{"empty", "", false, "", "not an RTF"},
        BadCase{"unclosed", "{\\rtf1 hello {\\b world", true, "hello world", "groups"},
        BadCase{"extraClosing", "{\\rtf1 a}}}}b", true, "a", ""},
        BadCase{"deepNesting", nested(100000, true), true, "x", ""},
        BadCase{"deepNestingUnclosed", nested(100000, false), true, "x", "groups"},
        BadCase{"tooDeep", nested(rtf::maxGroupDepth + 10, true), false, "", "nested"},
        BadCase{"deepSkipped", "{\\rtf1 a{\\*\\x" + QByteArray(300000, '{') + "}b", true, "a",
                "groups"},
        BadCase{"binPastEnd", "{\\rtf1 a\\bin999999 xyz}", false, "", "\\bin"},
        BadCase{"binPastEndSkipped", "{\\rtf1 a{\\*\\foo\\bin99999 x}}", false, "", "\\bin"},
        BadCase{"binNegative", "{\\rtf1 a\\bin-5 xyz}", false, "", "\\bin"},
        BadCase{"brokenPictHex", "{\\rtf1 a{\\pict\\pngblip 89504e47zz}b}", true, "ab", "broken"},
        BadCase{"oddPictHex", "{\\rtf1 a{\\pict\\pngblip 89504e4}b}", true, "ab", "broken"},
        BadCase{"pictNotAPicture", "{\\rtf1 a{\\pict\\pngblip 00112233}b}", true, "ab", "broken"},
        BadCase{"brokenHexEscape", "{\\rtf1 a\\'zqb\\'4}", true, "azqb4", "escape"},
        BadCase{"truncatedControlWord", "{\\rtf1 a\\", true, "a", "groups"},
        BadCase{"hugeParameter", "{\\rtf1 \\fs99999999999999 a\\uc99999999 \\u66 bcd}", true, "aB",
                ""},
        BadCase{"unsafeAttachmentName",
                "{\\rtf1 a{{\\NeXTGraphic ../../etc/passwd \\width20 \\height20\n}\xac}b}", true,
                "ab", "unsafe"}));

} // namespace
