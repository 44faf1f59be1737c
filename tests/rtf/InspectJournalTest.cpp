// SPDX-License-Identifier: GPL-3.0-or-later
// corvantimble-inspect journal / journal-copy, run as a program.
#include "RtfTestUtil.h"
#include "TestSupport.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfdBundle.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the inspect program as a child process on journals laid out in a temporary directory, and
// judges it by its exit code and what it prints. A test writes its input to disk first, then hands
// the path to inspect(), which waits for the program to end and returns the exit code and both
// output streams as a ToolRun. Copies are checked by comparing their files with the source's or by
// printing the copy in a further run.
struct ToolRun
{
    int exitCode;
    QString out;
    QString err;
};

ToolRun inspect(const QStringList &args)
{
    QProcess p;
    // As from a terminal: no platform asked for, whatever the tests run on.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORVANTIMBLE_BINARY_DIR "/corvantimble-inspect"), args);
    // EXPECT rather than ASSERT, since a fatal assertion cannot stand in a function that returns a
    // value: after 60 seconds without an end the test is marked failed, and a result still comes
    // back.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(InspectJournal, PrintsTextAndAttachmentsAndCopiesExactly)
{
    QTemporaryDir dir;
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("Corvantimble Logbook \r\rGel: ");
    const QByteArray png = rtftest::encodedImage(10, 10, Qt::red, "PNG");
    rtf::insertAttachment(c, png);
    rtf::insertAttachment(c, rtftest::fakePdf(), "scan.jpg"); // PDF bytes, misleading name
    c.insertText("\r");
    const QString bundle = dir.filePath("j.rtfd");
    ASSERT_TRUE(rtf::writeRtfd(&doc, bundle).ok);

    // The picture inserted without a name is listed as Pasted Graphic.png. The last column follows
    // the bytes, not the name, so scan.jpg is listed as pdf.
    const QString expected =
        QStringLiteral("Corvantimble Logbook \n\nGel: [attachment Pasted Graphic.png]"
                       "[attachment scan.jpg]\n--- attachments ---\n"
                       "Pasted Graphic.png\t%1\tpng\nscan.jpg\t%2\tpdf\n")
            .arg(png.size())
            .arg(rtftest::fakePdf().size());
    ToolRun r = inspect({"journal", bundle});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), expected.toStdString());

    const QString copy = dir.filePath("copy.rtfd");
    r = inspect({"journal-copy", bundle, copy});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(testsupport::readFile(copy + "/TXT.rtf"), testsupport::readFile(bundle + "/TXT.rtf"));
    EXPECT_EQ(inspect({"journal", copy}).out, expected);
}

TEST(InspectJournal, PrintsListItemsWithMarkersAndTablesCellByCell)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("t.rtf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // \ls1 and \ls2 reach their lists through the override table: bullets (levelnfc23) and decimal
    // numbers (levelnfc0). One cell holds two paragraphs, OD and 600, which print on a line
    // apiece, and the second row has no \trowd of its own.
    f.write("{\\rtf1\\ansi {\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid1}"
            "{\\list{\\listlevel\\levelnfc0}\\listid2}}"
            "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
            "Samples\\par\\pard\\ls1 {\\listtext\\'95\\tab}buffer\\par "
            "\\pard\\ls2 {\\listtext 1.\\tab}thaw\\par {\\listtext 2.\\tab}spin\\par "
            "\\pard\\trowd\\cellx1000\\cellx2000\\pard\\intbl tube\\cell OD\\par 600\\cell\\row"
            "\\pard\\intbl A\\cell 0.4\\cell\\row\\pard end}");
    // Closing flushes the buffer, so the child process finds the whole file.
    f.close();
    const ToolRun r = inspect({"journal", file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "Samples\n\u2022\tbuffer\n1.\tthaw\n2.\tspin\ntube\nOD\n600\nA\n"
                                   "0.4\nend\n--- attachments ---\n");
}

TEST(InspectJournal, CopiesJournalsWhosePicturesCannotBeShown)
{
    QTemporaryDir dir;
    const QByteArray notJpeg("\xff\xd8\xff\xe0 not really a picture");
    // The name also becomes the bundle's file name. 2147483647 is the largest signed 32-bit
    // number, so scaling it in an int would overflow.
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"undecodable", "{\\rtf1 a{{\\NeXTGraphic p.jpg \\width0 \\height0\n}\xac}b}"},
        {"unclosed", "{\\rtf1 a{{\\NeXTGraphic p.jpg \n"},
        {"absurd size", "{\\rtf1 a{{\\NeXTGraphic p.jpg \\width99999999 \\height2\n}\xac}b}"},
        {"damaged words", "{\\rtf1 \\fs2147483647 a\\up-99999999 b{{\\NeXTGraphic p.jpg "
                          "\\width-5 \\height\n}\xac}\\li2147483647\\ls99999 c}"},
    };
    for (const auto &c : cases) {
        const QString bundle = dir.filePath(QString::fromLatin1(c.name) + ".rtfd");
        QDir().mkpath(bundle);
        QFile pic(bundle + "/p.jpg");
        ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
        pic.write(notJpeg);
        pic.close();
        QFile txt(bundle + "/TXT.rtf");
        ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
        txt.write(c.text);
        txt.close();
        const QString copy = bundle + ".copy";
        const ToolRun r = inspect({"journal-copy", bundle, copy});
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
        // The picture cannot be decoded, so its file has to come across byte for byte.
        EXPECT_EQ(testsupport::readFile(copy + "/p.jpg"), notJpeg) << c.name;
        EXPECT_EQ(inspect({"journal", copy}).exitCode, 0) << c.name;
    }
}

TEST(InspectJournal, BadInputIsOneLineOnStderrAndExitTwo)
{
    QTemporaryDir dir;
    // The first path does not exist; the second is an existing directory, but with no TXT.rtf in
    // it.
    for (const QString &path : {dir.filePath("none.rtfd"), dir.path()}) {
        const ToolRun r = inspect({"journal", path});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    EXPECT_EQ(inspect({"journal-copy", dir.filePath("none.rtfd"), dir.filePath("x.rtfd")}).exitCode,
              2);
}

} // namespace
