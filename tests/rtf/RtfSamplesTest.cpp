// SPDX-License-Identifier: GPL-3.0-or-later
// Every sample written by macOS or LibreOffice reads with the text LibreOffice shows for it.
#include "RtfTestUtil.h"
#include "TestSupport.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfdBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QUrl>

namespace {

// Reads sample documents through rtf::readRtfd and compares them with a LibreOffice text export
// stored beside each one. Every SampleCase row runs through one test body: read, render the text
// as the export would print it, compare, then check the attachments' count, bytes, type and
// picture. libreOfficeText removes the export's own peculiarities so that both sides compare as
// plain strings. A separate test picks two of the samples and checks formats and picture sizes at
// known words and positions.
struct SampleCase
{
    const char *path; // below formats/rtfd-samples
    int attachments;  // pictures (or other files) in it
    bool embedded;    // pictures are \pict data (LibreOffice prints nothing for them)
};

class RtfSample : public ::testing::TestWithParam<SampleCase>
{
};

// LibreOffice's text export prints an attachment as its name, a blank and U+00AC, ends every
// paragraph with a line break, and writes each blank of a run of blanks as U+2006 + blank.
QString libreOfficeText(const QString &file)
{
    QString t = QString::fromUtf8(testsupport::readFile(file));
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    // Line ends become \n, the form our own rendering uses.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\u2006 "), QStringLiteral(" "));
    return t;
}

TEST_P(RtfSample, ReadsTextAndPicturesAsLibreOfficeDoes)
{
    SKIP_WITHOUT_SAMPLES();
    const SampleCase c = GetParam();
    const QString path = testsupport::sharedFormatsDir() + "/rtfd-samples/" + c.path;
    QTextDocument doc;
    // Takes the path of a bundle folder or of a single .rtf file; the rows contain both kinds.
    const rtf::BundleResult r = rtf::readRtfd(path, &doc);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join("; ").toStdString();

    // Embedded pictures must render as nothing at all, because the export leaves no trace of them.
    // The others give their name, a blank and U+00AC.
    QString ours = rtftest::plainText(doc, [&](const rtf::Attachment &a) {
        return c.embedded ? QString() : a.name + QStringLiteral(" \u00ac");
    });
    // The export ends the last paragraph with a break too. A text whose last paragraph is empty
    // already ends in one and must not get a second.
    if (!ours.endsWith('\n'))
        ours += '\n';
    EXPECT_EQ(ours.toStdString(), libreOfficeText(path + ".libreoffice.txt").toStdString());

    const QList<rtf::Attachment> atts = rtf::attachments(&doc);
    ASSERT_EQ(atts.size(), c.attachments);
    for (const rtf::Attachment &a : atts) {
        EXPECT_FALSE(a.missing) << a.name.toStdString();
        // Attachments of a bundle are compared with the file of the same name in its folder. An
        // embedded picture has no such file.
        if (!c.embedded) {
            EXPECT_EQ(a.bytes, testsupport::readFile(path + '/' + a.name)) << a.name.toStdString();
        }
        // The type comes from the bytes, so a wrong file extension would not matter here.
        const rtf::AttachmentType type = rtf::sniffAttachmentType(a.bytes);
        EXPECT_NE(type, rtf::AttachmentType::Unknown) << a.name.toStdString();
    }
    // Every attachment has a picture to show: its own, or the placeholder of a PDF.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!rtf::isAttachmentFormat(f))
                continue;
            // The image format holds just a name. The picture is looked up under it in the
            // document's resources and comes back null if none was stored.
            const QImage img =
                doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                    .value<QImage>();
            EXPECT_FALSE(img.isNull());
            EXPECT_GT(f.toImageFormat().width(), 0);
        }
    }
}

// Each row gives the path, the number of attachments and whether they are embedded. A new sample
// also needs its export, named after the sample with .libreoffice.txt added.
INSTANTIATE_TEST_SUITE_P(
    Samples, RtfSample,
    ::testing::Values(SampleCase{"DesktopIconManager-README.rtfd", 1, false},
                      SampleCase{"PSTreeGraph-README.rtfd", 1, false},
                      SampleCase{"openthesaurus-finishup_de.rtfd", 3, false},
                      SampleCase{"openthesaurus-readme_de.rtfd", 1, false},
                      SampleCase{"latexit-fr-Credits-cp1252.rtf", 0, false},
                      SampleCase{"macgui-de-Credits-2005-macroman.rtf", 0, false},
                      SampleCase{"libreoffice/lab-journal-sample.rtf", 1, true}));

TEST(RtfSampleDetails, KeepsFormattingSizesAndEmbeddedPicture)
{
    SKIP_WITHOUT_SAMPLES();
    const QString dir = testsupport::sharedFormatsDir() + "/rtfd-samples/";
    QTextDocument doc;
    ASSERT_TRUE(rtf::readRtfd(dir + "libreoffice/lab-journal-sample.rtf", &doc).ok);
    // Finds the first occurrence of the word; raw text has one character per cursor position, so
    // its index can be used as a position. The check inside is not fatal, because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    auto formatOf = [&](const QString &word) {
        const int pos = doc.toRawText().indexOf(word);
        EXPECT_GE(pos, 0) << word.toStdString();
        QTextCursor c(&doc);
        c.setPosition(pos + 1);
        return c.charFormat();
    };
    EXPECT_TRUE(formatOf("bold").fontWeight() >= QFont::Bold);
    EXPECT_FALSE(formatOf("italic").fontWeight() >= QFont::Bold);
    EXPECT_TRUE(formatOf("italic").fontItalic());
    EXPECT_TRUE(formatOf("underlined").fontUnderline());
    EXPECT_TRUE(formatOf("struck").fontStrikeOut());
    EXPECT_EQ(formatOf("18 pt").fontPointSize(), 18.0);
    EXPECT_EQ(formatOf("Lab").fontPointSize(), 12.0);
    EXPECT_EQ(formatOf("Lab").fontFamilies().toStringList().value(0), "DejaVu Serif");
    const QColor red = formatOf("red").foreground().color();
    // Bounds instead of an exact colour: any strong red passes.
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 50);
    // The \pict picture: PNG from \*\shppict, shown at \picwgoal x \pichgoal twips.
    const QList<rtf::Attachment> atts = rtf::attachments(&doc);
    ASSERT_EQ(atts.size(), 1);
    EXPECT_EQ(atts[0].bytes, testsupport::readFile(dir + "libreoffice/picture.png"));
    QTextCursor c(&doc);
    c.setPosition(atts[0].position + 1);
    // 960 twips are 48 points, and 639 twips are 31.95, so the height also shows that the size is
    // not rounded to whole points.
    EXPECT_DOUBLE_EQ(c.charFormat().toImageFormat().width(), 960 / 20.0 * rtf::pixelsPerPoint);
    EXPECT_DOUBLE_EQ(c.charFormat().toImageFormat().height(), 639 / 20.0 * rtf::pixelsPerPoint);

    // macOS: \width/\height in twips, subscript around an attachment, centred paragraphs.
    QTextDocument mac;
    ASSERT_TRUE(rtf::readRtfd(dir + "openthesaurus-finishup_de.rtfd", &mac).ok);
    const QList<rtf::Attachment> macAtts = rtf::attachments(&mac);
    ASSERT_EQ(macAtts.size(), 3);
    QTextCursor m(&mac);
    // Index 1 is the second of the three attachments, the one set as a subscript in a centred
    // paragraph.
    m.setPosition(macAtts[1].position + 1);
    EXPECT_DOUBLE_EQ(m.charFormat().toImageFormat().width(), 22.0 * rtf::pixelsPerPoint);
    EXPECT_EQ(m.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(m.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The first attachment is a PDF, recognised by its content.
    EXPECT_EQ(rtf::sniffAttachmentType(macAtts[0].bytes), rtf::AttachmentType::Pdf);
}

} // namespace
