// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What each fuzz target does with one input. The libFuzzer programs in fuzz/ and the replay
// test in tests/fuzzregress/ both call these, so an input that once crashed a reader is
// replayed through exactly the same calls in every normal test run.
//
// Each entry reads the input the way the program reads a file from the data folder, then
// writes back what it read: a reader that accepts a file must leave something the writer can
// handle. Inconsistencies that are not crashes abort, so that libFuzzer keeps the input.

#include "common/ItemStore.h"
#include "common/StoreArchive.h"
#include "common/StoreFile.h"
#include "formats/rtf/RtfReader.h"
#include "formats/rtf/RtfWriter.h"
#include "formats/rtf/RtfdBundle.h"
#include "formats/typedstream/TypedStream.h"
#include "experiments/Experiment.h"
#include "protocols/ProtocolStore.h"
#include "reminders/Reminder.h"
#include "todos/ToDo.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>

namespace fuzzentry {

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "fuzz entry: %s\n", what);
    std::abort();
}

template <class Record> void decodeAndReencode(const QByteArray &data)
{
    QString error;
    auto entries = decodeStore<Record>(data, &error);
    if (!entries) {
        if (error.isEmpty())
            fail("a store was refused without a reason");
        return;
    }
    std::vector<std::pair<CalendarDate, const Record *>> back;
    for (const auto &[key, record] : *entries)
        back.emplace_back(key, record.get());
    QString writeError;
    const QByteArray written = encodeStore<Record>(back, &writeError);
    if (written.isEmpty())
        return; // refused with a reason (e.g. a value the format cannot hold)
    QString again;
    if (!decodeStore<Record>(written, &again))
        fail("a store written from a read store does not read back");
}

// A page's store as the page loads it at start: the file in the data folder, read through
// StoreFile and decoded by the store. A file that cannot be read is moved aside.
template <class Record>
void loadStore(const QString &fileName, const QByteArray &data,
               typename ItemStore<Record>::Comparator order)
{
    QDir folder(StoreFile::dataFolder());
    for (const QString &leftover : folder.entryList(QDir::Files))
        folder.remove(leftover);
    QFile file(folder.filePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        fail("cannot write the store file");
    file.close();
    ItemStore<Record> store(fileName);
    const auto result = store.load(order);
    if (result == ItemStore<Record>::LoadResult::NoFile)
        fail("a store file that exists was not found");
}

// Typedstream archives: the container (read, written back, read again), then every reader
// of the program: each page's store, the protocols' and the project list's.
inline void typedstream(const QByteArray &data)
{
    ts::FlatArchive archive;
    const QString error = ts::readArchive(data, archive);
    if (error.isEmpty()) {
        QString writeError;
        const QByteArray written = ts::rewriteArchive(archive, &writeError);
        if (!written.isEmpty()) {
            ts::FlatArchive again;
            if (!ts::readArchive(written, again).isEmpty())
                fail("an archive written from a read archive does not read back");
            if (ts::rewriteArchive(again) != written)
                fail("an archive written back twice differs");
        } else if (writeError.isEmpty()) {
            fail("an archive was not written back and no reason given");
        }
    } else if (!error.contains(QLatin1String(" at byte "))) {
        fail("an archive failed without saying where");
    }
    decodeAndReencode<Experiment>(data);
    decodeAndReencode<ToDo>(data);
    decodeAndReencode<Reminder>(data);
    QString protocolError;
    if (const auto protocols = ProtocolStore::decode(data, &protocolError)) {
        QString again;
        if (!ProtocolStore::decode(ProtocolStore::encode(*protocols), &again))
            fail("a protocol store written from a read store does not read back");
    } else if (protocolError.isEmpty()) {
        fail("a protocol store was refused without a reason");
    }
    QString listError;
    if (const auto names = decodeStringList(data, &listError)) {
        QString again;
        if (!decodeStringList(encodeStringList(*names), &again))
            fail("a project list written from a read list does not read back");
    } else if (listError.isEmpty()) {
        fail("a project list was refused without a reason");
    }
}

// The same through the files of the data folder, as the pages load them, with `home` as
// HOME for the time of the call.
inline void typedstreamFiles(const QByteArray &data, const QString &home)
{
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    QDir().mkpath(StoreFile::dataFolder());
    loadStore<Experiment>(QStringLiteral("Current Experiments.corvantimble"), data,
                          &Experiment::sortExperiments);
    loadStore<ToDo>(QStringLiteral("Current ToDos.corvantimble"), data, &ToDo::sortToDosOnPriority);
    loadStore<Reminder>(QStringLiteral("Current Reminders.corvantimble"), data,
                        &Reminder::sortRemindersOnDuedate);
    qputenv("HOME", oldHome);
}

// A small picture handed out for attachments the text names.
inline const QByteArray &samplePicture()
{
    static const QByteArray png = [] {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

// Lays a document out as the journal's view does, at a usual width, in full. Returns the
// milliseconds it took.
inline qint64 layOut(QTextDocument &doc)
{
    QElapsedTimer timer;
    timer.start();
    doc.setPageSize(QSizeF(640, -1));
    (void)doc.documentLayout()->documentSize();
    return timer.elapsed();
}

// RTF text as the journal reads it, laid out, then written back. Returns the milliseconds the
// layout took, for the fuzz target's time limit.
inline qint64 rtfText(const QByteArray &data)
{
    QTextDocument doc;
    const rtf::AttachmentLoader loader = [](const QString &name,
                                            QString *problem) -> std::optional<QByteArray> {
        if (name.startsWith(QLatin1Char('x'))) {
            if (problem)
                *problem = QStringLiteral("refused");
            return std::nullopt;
        }
        if (name.startsWith(QLatin1Char('m')))
            return std::nullopt;
        return samplePicture();
    };
    const rtf::ReadResult read = rtf::readRtf(data, &doc, loader);
    if (!read.ok && read.error.isEmpty())
        fail("RTF failed without a reason");
    QList<rtf::WrittenAttachment> files;
    const QByteArray written = rtf::writeRtf(&doc, &files);
    QTextDocument again;
    if (!rtf::readRtf(written, &again).ok)
        fail("RTF written from a read document does not read back");
    return layOut(doc);
}

// An RTFD bundle. The input is split into files: the first part is TXT.rtf, each further part
// starts with a line "\n@@NAME\n" and is the attachment NAME. The first byte chooses where
// the bundle lies: under its own name, as a leftover of an interrupted save (".new" or
// ".old"), as a bare .rtf file, or with its text only half written (TXT.rtf.part).
inline void rtfdBundle(const QByteArray &input, const QString &scratch)
{
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    if (input.isEmpty())
        return;
    const int layout = static_cast<unsigned char>(input.at(0)) % 6;
    const QByteArray data = input.mid(1);
    const QString bundle = scratch + QStringLiteral("/Current Labjournal.rtfd");

    QList<QPair<QByteArray, QByteArray>> parts; // name, content
    const QByteArray marker = "\n@@";
    qsizetype pos = data.indexOf(marker);
    parts.append({"TXT.rtf", data.left(pos < 0 ? data.size() : pos)});
    while (pos >= 0) {
        const qsizetype nameStart = pos + marker.size();
        const qsizetype nameEnd = data.indexOf('\n', nameStart);
        if (nameEnd < 0)
            break;
        const qsizetype next = data.indexOf(marker, nameEnd + 1);
        const QByteArray content =
            data.mid(nameEnd + 1, next < 0 ? data.size() - nameEnd - 1 : next - nameEnd - 1);
        // Only names a file system can hold; the reader's own checks see the names the text
        // gives, and these files are what a bundle could contain.
        QByteArray name = data.mid(nameStart, nameEnd - nameStart).left(100);
        name.replace('/', '_').replace('\0', '_');
        if (name.isEmpty() || name == "." || name == "..")
            name = "unnamed";
        parts.append({name, content});
        pos = next;
    }

    auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    QString folder = bundle;
    switch (layout) {
    case 1:
        folder = bundle + QStringLiteral(".new");
        break;
    case 2:
        folder = bundle + QStringLiteral(".old");
        break;
    case 3: // both leftovers: a half-built .new and a whole .old
        QDir().mkpath(bundle + QStringLiteral(".new"));
        writeFile(bundle + QStringLiteral(".new/TXT.rtf.part"), parts.first().second);
        folder = bundle + QStringLiteral(".old");
        break;
    default:
        break;
    }
    if (layout == 4) {
        writeFile(scratch + QStringLiteral("/Current Labjournal.rtf"), parts.first().second);
    } else {
        QDir().mkpath(folder);
        for (const auto &[name, content] : parts) {
            QString fileName = QString::fromUtf8(name);
            if (layout == 5 && name == "TXT.rtf")
                fileName += QStringLiteral(".part");
            writeFile(folder + QLatin1Char('/') + fileName, content);
        }
    }

    QTextDocument doc;
    const QString readPath =
        layout == 4 ? scratch + QStringLiteral("/Current Labjournal.rtf") : bundle;
    const rtf::BundleResult read = rtf::readRtfd(readPath, &doc);
    if (!read.ok && read.error.isEmpty() && !read.notFound)
        fail("a bundle failed without a reason");
    if (!read.ok || layout == 4)
        return;
    // Saving over what was read exercises the recovery of leftovers.
    const rtf::BundleResult written = rtf::writeRtfd(&doc, bundle);
    if (written.ok) {
        QTextDocument again;
        if (!rtf::readRtfd(bundle, &again).ok)
            fail("a bundle written from a read bundle does not read back");
    }
}

} // namespace fuzzentry
