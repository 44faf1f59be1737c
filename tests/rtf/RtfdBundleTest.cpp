// SPDX-License-Identifier: GPL-3.0-or-later
// RTFD bundles: attachment names, files kept byte for byte, names that must not escape the
// bundle, and the replacement of a whole bundle that leaves the old one whole on failure.
#include "formats/rtf/RtfdBundle.h"

#include "RtfTestUtil.h"
#include "TestSupport.h"
#include "formats/rtf/RtfAttachment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <csignal>
#include <sys/resource.h>

namespace {

// Writes rich text documents out as .rtfd folders, reads them back, and checks both the text that
// returns and the exact entries left on disk. The small helpers carry the tests: one saves a fresh
// document as a bundle, one reads a bundle back as plain text, one lists a folder tree, and one
// plants hand-made input files. Each test works in its own temporary folder, so a leftover or
// misplaced file shows up in a listing. Several tests save repeatedly to one path, and there the
// order of saves matters, because each save meets what the one before it left.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Folders are listed as well as files, and hidden entries too, so a forgotten temporary folder
// cannot go unnoticed. The iterator promises no order; sorting makes the result comparable with a
// literal list.
QStringList filesBelow(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// A failed read comes back as the error in angle brackets, so a comparison with the expected text
// fails and shows the reason.
QString textOf(const QString &bundle)
{
    QTextDocument doc;
    const rtf::BundleResult r = rtf::readRtfd(bundle, &doc);
    return r.ok ? rtftest::journalText(doc) : QStringLiteral("<%1>").arg(r.error);
}

// Starts from a new document on each call, so nothing from an earlier save reaches the next one
// except what is on disk. The assertion inside returns only from this helper; the calling test
// runs on.
void writeJournal(const QString &bundle, const QString &text, const QByteArray &picture = {})
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(text);
    if (!picture.isEmpty())
        rtf::insertAttachment(c, picture);
    const rtf::BundleResult r = rtf::writeRtfd(&doc, bundle);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
}

TEST(RtfdBundle, NamesAttachmentsAsMacOsDoes)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    const QByteArray png = rtftest::encodedImage(4, 4, Qt::red, "PNG");
    const QByteArray tiff = rtftest::encodedImage(4, 4, Qt::blue, "TIFF");
    // Stops here if the image library cannot encode TIFF: the bytes would then be empty and the
    // later name and type checks would mislead.
    ASSERT_FALSE(tiff.isEmpty());
    rtf::insertAttachment(c, png);                 // Pasted Graphic.png
    rtf::insertAttachment(c, png);                 // Pasted Graphic 1.png
    rtf::insertAttachment(c, tiff);                // Pasted Graphic 2.tiff
    rtf::insertAttachment(c, png, "Figure 1.png"); // a dropped file keeps its name
    rtf::insertAttachment(c, png, "FIGURE 1.PNG"); // collides, case-insensitively
    rtf::insertAttachment(c, png, "figure 1.png"); // collides again
    rtf::insertAttachment(c, png, "txt.RTF");      // must not replace the text
    rtf::insertAttachment(c, png, "data.jpg");     // PNG bytes under a .jpg name
    QTemporaryDir dir;
    const QString bundle = dir.filePath("j.rtfd");
    ASSERT_TRUE(rtf::writeRtfd(&doc, bundle).ok);
    // Eight attachments and the text make nine entries. The order is by character code: digits,
    // then capitals, then small letters, and a space before a dot, which puts "Pasted Graphic
    // 1.png" ahead of "Pasted Graphic.png".
    EXPECT_EQ(filesBelow(bundle),
              QStringList({"1__#$!@%!#__FIGURE 1.PNG", "1__#$!@%!#__txt.RTF",
                           "2__#$!@%!#__figure 1.png", "Figure 1.png", "Pasted Graphic 1.png",
                           "Pasted Graphic 2.tiff", "Pasted Graphic.png", "TXT.rtf", "data.jpg"}));
    QTextDocument back;
    ASSERT_TRUE(rtf::readRtfd(bundle, &back).ok);
    const QList<rtf::Attachment> atts = rtf::attachments(&back);
    // Attachments come back in document order, not in file name order: index 2 is the TIFF, 4 the
    // first colliding name, and 7 the PNG bytes named data.jpg.
    ASSERT_EQ(atts.size(), 8);
    EXPECT_EQ(atts[2].bytes, tiff);
    EXPECT_EQ(atts[4].name, "1__#$!@%!#__FIGURE 1.PNG");
    EXPECT_EQ(rtf::sniffAttachmentType(atts[7].bytes), rtf::AttachmentType::Png);
}

TEST(RtfdBundle, KeepsFilesThatCannotBeShownByteForByte)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("see ");
    // The length has to be given because the data begins with a zero byte, where a plain C string
    // would end. The 28 bytes are the 27 written out plus the literal's closing zero.
    const QByteArray unknown("\x00\x01\x02 some instrument data \xff\xfe", 28);
    rtf::insertAttachment(c, rtftest::fakePdf(), "scan.pdf");
    rtf::insertAttachment(c, unknown, "run.dat");
    QTemporaryDir dir;
    const QString bundle = dir.filePath("j.rtfd");
    ASSERT_TRUE(rtf::writeRtfd(&doc, bundle).ok);
    EXPECT_EQ(testsupport::readFile(bundle + "/scan.pdf"), rtftest::fakePdf());
    EXPECT_EQ(testsupport::readFile(bundle + "/run.dat"), unknown);
    // And again after a read and a second save.
    QTextDocument back;
    ASSERT_TRUE(rtf::readRtfd(bundle, &back).ok);
    ASSERT_TRUE(rtf::writeRtfd(&back, bundle).ok);
    EXPECT_EQ(testsupport::readFile(bundle + "/scan.pdf"), rtftest::fakePdf());
    EXPECT_EQ(testsupport::readFile(bundle + "/run.dat"), unknown);
    // Each attachment is one replacement character in the text, and two in a row stay two.
    EXPECT_EQ(rtftest::journalText(back), "see \ufffc\ufffc");
}

TEST(RtfdBundle, AttachmentNamesNeverLeaveTheBundle)
{
    QTemporaryDir dir;
    // Writing: names set on the format directly, bypassing insertAttachment.
    QTextDocument doc;
    QTextCursor c(&doc);
    const QByteArray png = rtftest::encodedImage(4, 4, Qt::red, "PNG");
    for (const QString &bad :
         {QStringLiteral("../escaped.png"), QStringLiteral("/tmp/abs.png"),
          QStringLiteral(".hidden"), QString::fromUtf8("a\0b", 3), QStringLiteral(".."),
          QStringLiteral("sub/dir.png"), QString(300, QLatin1Char('n')) + ".png"}) {
        c.insertText("x", QTextCharFormat());
        c.insertText(QString(QChar::ObjectReplacementCharacter),
                     rtf::makeAttachmentFormat(&doc, png, bad));
    }
    const QString bundle = dir.filePath("inner/j.rtfd");
    QDir().mkpath(dir.filePath("inner"));
    ASSERT_TRUE(rtf::writeRtfd(&doc, bundle).ok);
    EXPECT_EQ(filesBelow(dir.filePath("inner")).filter("/").size(),
              filesBelow(dir.filePath("inner")).size() - 1); // only j.rtfd at the top
    for (const QString &f : filesBelow(bundle)) {
        EXPECT_FALSE(f.contains('/')) << f.toStdString();
        EXPECT_FALSE(f.startsWith('.')) << f.toStdString();
        EXPECT_LE(f.toUtf8().size(), 255);
    }
    EXPECT_EQ(filesBelow(bundle).size(), 8);
    QTextDocument back;
    ASSERT_TRUE(rtf::readRtfd(bundle, &back).ok);
    EXPECT_EQ(rtf::attachments(&back).size(), 7);

    // Reading: a hand-made bundle naming files outside it, and a link pointing out.
    const QString evil = dir.filePath("evil.rtfd");
    QDir().mkpath(evil);
    writeFile(dir.filePath("secret.png"), png);
    QFile::link(dir.filePath("secret.png"), evil + "/link.png");
    writeFile(evil + "/TXT.rtf",
              "{\\rtf1 a{{\\NeXTGraphic ../secret.png \\width20 \\height20\n}\xac}"
              "b{{\\NeXTGraphic " +
                  dir.filePath("secret.png").toUtf8() +
                  " \\width20 \\height20\n}\xac}"
                  "c{{\\NeXTGraphic link.png \\width20 \\height20\n}\xac}d}");
    QTextDocument read;
    const rtf::BundleResult r = rtf::readRtfd(evil, &read);
    ASSERT_TRUE(r.ok);
    // The link is not followed, but keeps its place like a missing picture, and stays a link
    // when the bundle is written again.
    EXPECT_EQ(rtftest::journalText(read),
              QStringLiteral("abc") + QChar::ObjectReplacementCharacter + "d");
    EXPECT_EQ(r.warnings.size(), 3) << r.warnings.join("; ").toStdString();
    ASSERT_EQ(rtf::attachments(&read).size(), 1);
    EXPECT_TRUE(rtf::attachments(&read)[0].missing);
    EXPECT_TRUE(rtf::attachments(&read)[0].bytes.isEmpty());
    ASSERT_TRUE(rtf::writeRtfd(&read, evil).ok);
    EXPECT_EQ(QFileInfo(evil + "/link.png").symLinkTarget(), dir.filePath("secret.png"));
    EXPECT_TRUE(testsupport::readFile(evil + "/TXT.rtf").contains("\\NeXTGraphic link.png "));
    EXPECT_EQ(testsupport::readFile(dir.filePath("secret.png")), png);
}

TEST(RtfdBundle, MissingAttachmentStaysReferenced)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath("j.rtfd");
    QDir().mkpath(bundle);
    writeFile(bundle + "/TXT.rtf",
              "{\\rtf1 a{{\\NeXTGraphic gone.png \\width200 \\height200\n}\xac}b}");
    QTextDocument doc;
    const rtf::BundleResult r = rtf::readRtfd(bundle, &doc);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.warnings.size(), 1);
    ASSERT_EQ(rtf::attachments(&doc).size(), 1);
    // Unlike a refused name, an absent file keeps its place in the document, marked as missing, so
    // the next save can write the reference again without creating a file for it.
    EXPECT_TRUE(rtf::attachments(&doc)[0].missing);
    ASSERT_TRUE(rtf::writeRtfd(&doc, bundle).ok);
    EXPECT_EQ(filesBelow(bundle), QStringList({"TXT.rtf"}));
    EXPECT_TRUE(testsupport::readFile(bundle + "/TXT.rtf").contains("\\NeXTGraphic gone.png "));
}

TEST(RtfdBundle, ReadsABareRtfAndReportsAbsence)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("plain.rtf"), "{\\rtf1 hello\\par}");
    EXPECT_EQ(textOf(dir.filePath("plain.rtf")), "hello\r");
    QTextDocument doc;
    rtf::BundleResult r = rtf::readRtfd(dir.filePath("none.rtfd"), &doc);
    EXPECT_FALSE(r.ok);
    // The flag separates "nothing there" from "there but unreadable". The empty folder and the
    // garbage file below must fail without it.
    EXPECT_TRUE(r.notFound);
    QDir().mkpath(dir.filePath("empty.rtfd"));
    r = rtf::readRtfd(dir.filePath("empty.rtfd"), &doc);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.notFound);
    EXPECT_TRUE(r.error.contains("TXT.rtf"));
    writeFile(dir.filePath("garbage.rtf"), "\x89PNG not a text");
    r = rtf::readRtfd(dir.filePath("garbage.rtf"), &doc);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.notFound);
}

TEST(RtfdBundle, ReplacesTheWholeBundle)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath("j.rtfd");
    writeJournal(bundle, "one", rtftest::encodedImage(4, 4, Qt::red, "PNG"));
    writeJournal(bundle, "two");
    EXPECT_EQ(textOf(bundle), "two");
    // The old picture went with the old bundle; no temporary folder is left.
    EXPECT_EQ(filesBelow(bundle), QStringList({"TXT.rtf"}));
    EXPECT_EQ(filesBelow(dir.path()), QStringList({"j.rtfd", "j.rtfd/TXT.rtf"}));

    // Unchanged attachments are carried over, changed ones under the same name rewritten.
    const QByteArray red = rtftest::encodedImage(4, 4, Qt::red, "PNG");
    const QByteArray blue = rtftest::encodedImage(4, 4, Qt::blue, "PNG");
    // The second save finds the same bytes under the same generated name, the third finds
    // different bytes there. Comparing the file's content shows that a matching name alone is not
    // taken for an unchanged picture.
    writeJournal(bundle, "a", red);
    writeJournal(bundle, "b", red);
    EXPECT_EQ(testsupport::readFile(bundle + "/Pasted Graphic.png"), red);
    writeJournal(bundle, "c", blue);
    EXPECT_EQ(testsupport::readFile(bundle + "/Pasted Graphic.png"), blue);
    EXPECT_EQ(textOf(bundle), "c\ufffc");
}

TEST(RtfdBundle, FailedWriteLeavesTheOldBundleWhole)
{
    QTemporaryDir dir;
    const QByteArray picture = rtftest::encodedImage(4, 4, Qt::red, "PNG");
    // The temporary folder's name is too long for the file system.
    const QString longBundle = dir.filePath(QString(250, 'j') + ".rtfd");
    writeJournal(dir.filePath("short.rtfd"), "old", picture);
    ASSERT_TRUE(QDir().rename(dir.filePath("short.rtfd"), longBundle));
    QTextDocument doc;
    doc.setPlainText("new");
    rtf::BundleResult r = rtf::writeRtfd(&doc, longBundle);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(textOf(longBundle), "old\ufffc");

    // The disk fills up in the middle of the new bundle's pictures.
    const QString bundle = dir.filePath("j.rtfd");
    writeJournal(bundle, "old", picture);
    const QStringList before = filesBelow(dir.path());
    QTextDocument big;
    QTextCursor c(&big);
    c.insertText("new");
    rtf::insertAttachment(c, picture);
    // The small picture goes in first and fits under the limit set below; these 300000 bytes do
    // not, so the write breaks off with part of the new bundle already on disk.
    rtf::insertAttachment(c, QByteArray(300000, 'z'), "big.dat");
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Going past the file size limit raises this signal, which by default ends the process.
    // Ignored, it lets the write call fail with an ordinary error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowers only the soft limit. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &small);
    r = rtf::writeRtfd(&big, bundle);
    // Put back before any check runs, because the limit holds for the whole process, including
    // later tests and their output.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("big.dat")) << r.error.toStdString();
    EXPECT_EQ(textOf(bundle), "old\ufffc");
    // The listing equals the one taken before the attempt, so the half-written bundle has been
    // cleared away.
    EXPECT_EQ(filesBelow(dir.path()), before);
}

TEST(RtfdBundle, RecoversFromAnInterruptedSwap)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath("j.rtfd");
    // Crash after the old bundle moved aside and before the new one moved in.
    writeJournal(bundle + ".old", "old");
    writeJournal(bundle + ".new", "new");
    // With no folder under the real name, the reader turns to its neighbours and prefers the
    // complete new one to the old.
    EXPECT_EQ(textOf(bundle), "new");
    // Only the old one is whole: the new one never got its TXT.rtf.
    QFile::remove(bundle + ".new/TXT.rtf");
    EXPECT_EQ(textOf(bundle), "old");
    // The next save puts everything in order.
    writeJournal(bundle, "newest");
    // Neither the ".old" nor the ".new" folder outlives a completed save.
    EXPECT_EQ(filesBelow(dir.path()), QStringList({"j.rtfd", "j.rtfd/TXT.rtf"}));
    EXPECT_EQ(textOf(bundle), "newest");
    // A stale, incomplete .new beside a whole bundle is ignored.
    QDir().mkpath(bundle + ".new");
    // The text exists only under a ".part" name, so this folder has no TXT.rtf and does not count
    // as complete.
    writeFile(bundle + ".new/TXT.rtf.part", "{\\rtf1 par");
    EXPECT_EQ(textOf(bundle), "newest");
}

} // namespace
