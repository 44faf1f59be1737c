// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets from our own writers: stores of each record
// kind, project lists and dates as the typedstream writer produces them, journals as the RTF
// and RTFD writers produce them, and short RTF texts in the dialects other editors write.
//
//   fuzz_make_seeds OUTDIR   writes OUTDIR/typedstream, OUTDIR/rtf and OUTDIR/rtfd
#include "common/StoreArchive.h"
#include "bench/JournalShapes.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfWriter.h"
#include "formats/typedstream/Foundation.h"
#include "experiments/Experiment.h"
#include "reminders/Reminder.h"
#include "todos/ToDo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

namespace {

// Builds small archives and RTF texts in memory and stores each one as a single file in the folder
// of its fuzz target. main sets outDir once from the command line, then runs typedstreamSeeds and
// rtfSeeds, which hand finished byte arrays to save; save alone reads outDir. The record dates,
// pictures and texts come from fixed arguments, so the seeds don't depend on the current time or
// on random numbers.
QString outDir;

// Replaces a file of the same name. A failed open or a short write ends the whole program with
// status 1, not just this seed; std::exit doesn't unwind, so locals of the callers are not
// destroyed.
void save(const QString &target, const QString &name, const QByteArray &bytes)
{
    // The result is not looked at: a folder that could not be made shows up as a failed open
    // below.
    QDir().mkpath(outDir + QLatin1Char('/') + target);
    QFile f(outDir + QLatin1Char('/') + target + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// A fixed zone, so that the seeds do not vary with the zone of the machine that makes them.
const QTimeZone kBerlin("Europe/Berlin");

// Steps of 61.5 give odd i a fractional offset and even i a whole one: date(1) lies 61.5 after the
// base, date(2) 123 and date(3) 184.5.
CalendarDate date(int i)
{
    return CalendarDate::fromFields(2024, 3, 15, 10, 30, 0, kBerlin).addingTimeInterval(i * 61.5);
}

// Keys each record by date(index), the same value the callers set as its start or entry date. The
// entries only borrow the records, so `records` must stay alive until encodeStore returns.
template <class Record> QByteArray store(const std::vector<std::unique_ptr<Record>> &records)
{
    std::vector<std::pair<CalendarDate, const Record *>> entries;
    for (size_t i = 0; i < records.size(); ++i)
        entries.emplace_back(date(int(i)), records[i].get());
    return encodeStore<Record>(entries);
}

void typedstreamSeeds()
{
    // An empty store, a single record, and several records, where later objects can refer back to
    // classes written for the first.
    for (int n : {0, 1, 3}) {
        std::vector<std::unique_ptr<Experiment>> experiments;
        std::vector<std::unique_ptr<ToDo>> toDos;
        std::vector<std::unique_ptr<Reminder>> reminders;
        for (int i = 0; i < n; ++i) {
            auto e = std::make_unique<Experiment>();
            e->setStartdate(date(i));
            e->setName(QStringLiteral("PCR run %1").arg(i));
            // The first record gets a null string, which ArchiveWriter::writeString writes as nil,
            // not as a string object.
            e->setDescription(i ? QStringLiteral("37 °C, 2 h — ÄÖÜ") : QString());
            e->setProject(QStringLiteral("General"));
            e->setTime(600 * (i + 1));
            e->setDuration(QStringLiteral("0d 00h 10m"));
            e->setLogging(i % 2);
            experiments.push_back(std::move(e));

            auto t = std::make_unique<ToDo>();
            t->setEntrydate(date(i));
            t->setName(QStringLiteral("Order pipette tips %1").arg(i));
            // The emoji lies outside the basic plane: a surrogate pair in the QString, four bytes
            // in UTF-8.
            t->setDescription(QStringLiteral("Box of 96 😀"));
            t->setProject(i ? QStringLiteral("Cloning") : QString());
            t->setPriority(QStringLiteral("High"));
            t->setPriorityIndex(i % 3);
            toDos.push_back(std::move(t));

            auto r = std::make_unique<Reminder>();
            r->setEntrydate(date(i));
            // 100 steps of 61.5 put the due date 6150 after the entry date, later than the entry
            // date of any record in the store.
            r->setDuedate(date(i + 100));
            r->setName(QStringLiteral("Feed cells %1").arg(i));
            r->setDescription(QStringLiteral("Medium change"));
            r->setProject(QStringLiteral("Cell culture"));
            r->setRepeats(QStringLiteral("Weekly"));
            r->setRepeatIndex(i % 12);
            r->setLogging(true);
            // True for the third record only, so just the store of three holds a finished
            // reminder.
            r->setFinished(i == 2);
            reminders.push_back(std::move(r));
        }
        save(QStringLiteral("typedstream"), QStringLiteral("experiments-%1").arg(n),
             store(experiments));
        save(QStringLiteral("typedstream"), QStringLiteral("todos-%1").arg(n), store(toDos));
        save(QStringLiteral("typedstream"), QStringLiteral("reminders-%1").arg(n),
             store(reminders));
    }
    save(QStringLiteral("typedstream"), QStringLiteral("projects"),
         encodeStringList({QStringLiteral("General"), QStringLiteral("Cloning"),
                           QString::fromUtf8("Zellkultur äöü 🧪"), QStringLiteral("")}));
    // Frames one value as a whole archive: header, one '@' group, the value. The callback must
    // write exactly one object or nil, because only one group has been begun.
    auto one = [](auto writeValue) {
        ts::ArchiveWriter w;
        w.beginGroup('@');
        writeValue(w);
        return w.finish();
    };
    save(QStringLiteral("typedstream"), QStringLiteral("string"),
         one([](ts::ArchiveWriter &w) { w.writeString(QStringLiteral("plain")); }));
    save(QStringLiteral("typedstream"), QStringLiteral("date"), one([](ts::ArchiveWriter &w) {
             ArchiveDates dates;
             dates.write(w, date(3));
         }));
    // The count of 2 has to match the two '@' groups that follow; endObject closes the object that
    // beginCollection began.
    save(QStringLiteral("typedstream"), QStringLiteral("set"), one([](ts::ArchiveWriter &w) {
             ts::beginCollection(w, "NSMutableSet", 2);
             w.beginGroup('@');
             ts::writeNumber(w, 'i', 7);
             w.beginGroup('@');
             ts::writeData(w, "\x01\x02");
             w.endObject();
         }));
    save(QStringLiteral("typedstream"), QStringLiteral("nil"),
         one([](ts::ArchiveWriter &w) { w.writeNil(); }));
}

// The buffer writes straight into `bytes`, which is declared first and so outlives it.
QByteArray picture(int w, int h, Qt::GlobalColor color, const char *format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A journal with the formatting the program writes: fonts, sizes, styles, colours,
// alignment, line breaks and pictures.
void journal(QTextDocument &doc, int pictures)
{
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Helvetica")});
    plain.setFontPointSize(12);
    // insertText starts a new block at each \r, so the pair leaves an empty paragraph below the
    // title.
    c.insertText(QStringLiteral("Corvantimble Logbook \r\r"), plain);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("2024-03-15 10:30\r"), bold);
    QTextCharFormat red = plain;
    red.setForeground(QColor(200, 0, 0));
    red.setFontItalic(true);
    red.setFontUnderline(true);
    // Braces and the backslash are RTF syntax, so the writer has to escape them here.
    c.insertText(QStringLiteral("Finished experiment: PCR {run} \\ 1"), red);
    QTextCharFormat sub = plain;
    sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    c.insertText(QStringLiteral("OD"), plain);
    c.insertText(QStringLiteral("600"), sub);
    // The line separator breaks the line inside the paragraph, while the final \r ends the
    // paragraph.
    c.insertText(QString(QChar::LineSeparator) + QStringLiteral("ÄÖÜ € 😀\tend\r"), plain);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred, plain);
    // Even pictures are PNGs without a name, odd ones JPEGs. With two pictures, the second is
    // called "gel photo.jpg", which puts a space into an attachment name.
    for (int i = 0; i < pictures; ++i)
        rtf::insertAttachment(
            c, i % 2 ? picture(3, 2, Qt::red, "JPEG") : picture(2, 2, Qt::blue, "PNG"),
            i == 1 ? QStringLiteral("gel photo.jpg") : QString());
    c.insertText(QStringLiteral("\r"), plain);
}

void rtfSeeds()
{
    for (int pictures : {0, 2}) {
        QTextDocument doc;
        journal(doc, pictures);
        QList<rtf::WrittenAttachment> files;
        const QByteArray text = rtf::writeRtf(&doc, &files);
        save(QStringLiteral("rtf"), QStringLiteral("journal-%1").arg(pictures), text);

        // The bundle as the rtfd target takes it: a layout byte, TXT.rtf, then the files.
        for (char layout : {'\0', '\1', '\3'}) {
            // The count-and-character constructor keeps a zero byte. rtfdBundle takes this byte
            // off and reads 0 as the bundle's own name, 1 as a ".new" leftover, and 3 as a
            // half-built ".new" beside a whole ".old".
            QByteArray bundle(1, layout);
            bundle += text;
            // rtfdBundle cuts the input at "\n@@", takes the name up to the next newline and the
            // content up to the next marker.
            for (const rtf::WrittenAttachment &f : files)
                bundle += "\n@@" + f.fileName.toUtf8() + '\n' + f.bytes;
            // The cast makes arg() print a number; a plain char would be inserted as a character.
            save(QStringLiteral("rtfd"),
                 QStringLiteral("journal-%1-layout%2").arg(pictures).arg(int(layout)), bundle);
        }
    }
    // Dialects of other editors, written by hand: code pages, Unicode escapes, fields,
    // tables, embedded pictures and destinations that are skipped.
    const QByteArray png = picture(2, 2, Qt::green, "PNG");
    const QList<QByteArray> texts = {
        "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;"
        "\\f1\\fnil\\fcharset0 Menlo-Regular;}\n{\\colortbl;\\red255\\green255\\blue255;"
        "\\red200\\green0\\blue0;}\n\\pard\\tx560\\tx1120\\pardirnatural\\qc\\partightenfactor0\n"
        "\n\\f0\\fs24 \\cf2 Hello \\b bold\\b0  \\i it\\i0  \\ul u\\ulnone \\strike s\\strike0\\\n"
        "\\f1\\fs36 \\super 2\\nosupersub \\sub x\\nosupersub\\par\n}",
        "{\\rtf1\\ansi\\ansicpg1252 \\'80 \\'97 \\'e9 \\u8364? \\uc0\\u55357\\u56832 end}",
        "{\\rtf1\\mac\\ansicpg10000 \\'8a\\'9f}",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \\'82\\'a0}",
        "{\\rtf1 a\\par b\\\nc\\line d\\tab e\\page f\\sect g\\cell h\\row i\\~j\\-k\\_l}",
        "{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"http://a.b\"}}{\\fldrslt link}} here}",
        "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\author me}}{\\header h}{\\*\\generator "
        "x;}body}",
        "{\\rtf1 a{\\*\\x\\bin3 }}{}b\\bin2 {}c}",
        "{\\rtf1 \\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row}",
        "{\\rtf1 a{{\\NeXTGraphic photo.png \\width40 \\height20\n}\xac}b"
        "{{\\NeXTGraphic xrefused.png \\width20 \\height20\n}\xac}"
        "{{\\NeXTGraphic missing.tiff \\width20 \\height20\n}\xac}c}",
        "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip\\picw2\\pich2\\picwgoal40\\pichgoal40 " +
            png.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}b{\\pict\\pngblip\\bin" +
            QByteArray::number(png.size()) + " " + png + "}c}",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}}\\f0\\fs20\\ql x\\qr y\\qj z\\li720"
        "\\fi-360 w\\sa120\\sb60\\sl240 v\\highlight2\\cb1 q}",
        "{\\rtf1 " + QByteArray(40, '{') + "deep" + QByteArray(40, '}') + "}",
        "{\\rtf1 unclosed {\\b group",
    };
    // Shapes whose layout once grew much faster than their size, small enough for a run.
    const QList<QPair<QString, QByteArray>> shapes = {
        {QStringLiteral("shape-nested"), journalshapes::nestedTables(40)},
        {QStringLiteral("shape-tabs"), journalshapes::manyTabs(6000)},
        {QStringLiteral("shape-long"), journalshapes::longJournal(45000)},
    };
    for (const auto &[name, text] : shapes) {
        save(QStringLiteral("rtf"), name, text);
        // The leading zero byte selects layout 0, a bundle under its own name.
        save(QStringLiteral("rtfd"), name, QByteArray(1, '\0') + text);
    }
    // Each bundle carries photo.png, whether its text names it or not. The unclosed text still
    // splits properly, because the marker is found by its bytes, not by RTF structure.
    for (int i = 0; i < texts.size(); ++i) {
        save(QStringLiteral("rtf"), QStringLiteral("dialect-%1").arg(i), texts[i]);
        save(QStringLiteral("rtfd"), QStringLiteral("dialect-%1").arg(i),
             QByteArray(1, '\0') + texts[i] + "\n@@photo.png\n" + png);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application is built, because Qt removes the options it knows from argc
    // and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds OUTDIR\n");
        return 2;
    }
    // Has to be set before the seed functions run: with an empty outDir, save would build paths
    // from the root, such as "/rtf".
    outDir = QString::fromLocal8Bit(argv[1]);
    typedstreamSeeds();
    rtfSeeds();
    return 0;
}
