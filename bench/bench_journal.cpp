// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and restoring a large journal: 2 MB of styled text and 20 pictures of 200 KB.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfWriter.h"
#include "formats/rtf/RtfdBundle.h"
#include "journal/JournalAutosave.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

QTextDocument &journal()
{
    static QTextDocument *doc = [] {
        auto *d = new QTextDocument;
        bench::buildLargeJournal(*d);
        return d;
    }();
    return *doc;
}

void BM_WriteRtfText(benchmark::State &state)
{
    QTextDocument &doc = journal();
    for (auto _ : state) {
        QList<rtf::WrittenAttachment> files;
        benchmark::DoNotOptimize(rtf::writeRtf(&doc, &files));
    }
}
BENCHMARK(BM_WriteRtfText)->Unit(benchmark::kMillisecond);

void BM_SaveJournal(benchmark::State &state)
{
    QTextDocument &doc = journal();
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Current Labjournal.rtfd"));
    rtf::writeRtfd(&doc, bundle); // the usual case replaces an existing bundle
    for (auto _ : state) {
        const rtf::BundleResult r = rtf::writeRtfd(&doc, bundle);
        if (!r.ok)
            state.SkipWithError(r.error.toUtf8().constData());
    }
}
BENCHMARK(BM_SaveJournal)->Unit(benchmark::kMillisecond);

// What an autosave costs the GUI thread, the time the typing waits: the RTF text and the
// attachment list are made there, the files are written on the worker. The full save above
// (all of it on one thread) is the baseline. The worker's write is waited for outside the
// timing, so that each autosave replaces a whole bundle as in use.
void BM_AutosaveGuiThread(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Current Labjournal.rtfd"));
    QTextEdit view;
    view.setDocument(journal().clone(&view));
    rtf::writeRtfd(view.document(), bundle);
    JournalAutosave *autosave = nullptr;
    QString error;
    autosave = new JournalAutosave(
        &view,
        [&] {
            return autosave->writeInBackground(bundle, [&](const QString &why) { error = why; });
        },
        &view);
    for (auto _ : state) {
        view.document()->setModified(true);
        autosave->saveIfChanged();
        state.PauseTiming();
        autosave->finishBackgroundSave();
        if (!error.isEmpty())
            state.SkipWithError(error.toUtf8().constData());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutosaveGuiThread)->Unit(benchmark::kMillisecond);

void BM_RestoreJournal(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Current Labjournal.rtfd"));
    rtf::writeRtfd(&journal(), bundle);
    for (auto _ : state) {
        QTextDocument doc;
        const rtf::BundleResult r = rtf::readRtfd(bundle, &doc);
        if (!r.ok)
            state.SkipWithError(r.error.toUtf8().constData());
    }
}
BENCHMARK(BM_RestoreJournal)->Unit(benchmark::kMillisecond);

// The start's part of it: read straight into the document of a shown journal view, up to
// the view's first screen painted. Pictures are decoded as they come into view.
void BM_RestoreIntoJournalView(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Current Labjournal.rtfd"));
    rtf::writeRtfd(&journal(), bundle);
    for (auto _ : state) {
        QTextEdit view;
        view.resize(800, 600);
        view.show();
        view.document()->setUndoRedoEnabled(false);
        const rtf::BundleResult r = rtf::readRtfd(bundle, view.document());
        view.document()->setUndoRedoEnabled(true);
        // Its first screen drawn; the rest of the text is laid out step by step afterwards,
        // between the user's keystrokes.
        view.repaint();
        if (!r.ok)
            state.SkipWithError(r.error.toUtf8().constData());
    }
}
BENCHMARK(BM_RestoreIntoJournalView)->Unit(benchmark::kMillisecond);

// Baseline: copying the saved bundle file by file with plain read(2)/write(2) and an fsync of
// each file, as `cp -r` followed by a sync would.
void BM_CopyBundle(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Current Labjournal.rtfd"));
    rtf::writeRtfd(&journal(), bundle);
    const QStringList files = QDir(bundle).entryList(QDir::Files);
    const QString copy = dir.filePath(QStringLiteral("copy.rtfd"));
    QDir().mkpath(copy);
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        for (const QString &name : files) {
            const QByteArray from = QFile::encodeName(bundle + QLatin1Char('/') + name);
            const int in = ::open(from.constData(), O_RDONLY);
            const int out = ::open(QFile::encodeName(copy + QLatin1Char('/') + name).constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ssize_t n;
            while ((n = ::read(in, buffer.data(), buffer.size())) > 0)
                if (::write(out, buffer.data(), size_t(n)) != n)
                    state.SkipWithError("write failed");
            ::fsync(out);
            ::close(out);
            ::close(in);
        }
    }
    qint64 bytes = 0;
    for (const QString &name : files)
        bytes += QFileInfo(bundle + QLatin1Char('/') + name).size();
    state.counters["bundle_bytes"] = double(bytes);
}
BENCHMARK(BM_CopyBundle)->Unit(benchmark::kMillisecond);

// Baseline of the save, like with like: what the save leaves on disk, made with plain calls
// from bytes at hand. The pictures are unchanged since the bundle was written, so the save
// links them into the new bundle (after reading each to compare); here they are linked
// alone. TXT.rtf (its bytes made once, outside the loop) is written with write(2) and
// fsync, the folder synced, exchanged with the old bundle, the parent synced and the old
// bundle removed.
void BM_PlainSaveBundle(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Current Labjournal.rtfd"));
    const rtf::BundleSnapshot snapshot = rtf::takeSnapshot(&journal());
    rtf::writeSnapshot(snapshot, bundle);
    const QString fresh = dir.filePath(QStringLiteral("fresh.rtfd"));
    const auto sync = [](const QString &path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
        ::fsync(fd);
        ::close(fd);
    };
    for (auto _ : state) {
        QDir().mkdir(fresh);
        for (const rtf::WrittenAttachment &a : snapshot.attachments)
            if (::link(QFile::encodeName(bundle + QLatin1Char('/') + a.fileName).constData(),
                       QFile::encodeName(fresh + QLatin1Char('/') + a.fileName).constData()) != 0)
                state.SkipWithError("link failed");
        const int out = ::open(QFile::encodeName(fresh + QStringLiteral("/TXT.rtf")).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(out, snapshot.text.constData(), size_t(snapshot.text.size())) !=
            snapshot.text.size())
            state.SkipWithError("write failed");
        ::fsync(out);
        ::close(out);
        sync(fresh);
        if (::renameat2(AT_FDCWD, QFile::encodeName(fresh).constData(), AT_FDCWD,
                        QFile::encodeName(bundle).constData(), RENAME_EXCHANGE) != 0)
            state.SkipWithError("exchange failed");
        sync(dir.path());
        QDir(fresh).removeRecursively();
    }
}
BENCHMARK(BM_PlainSaveBundle)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsummary::run(argc, argv,
                             {{"BM_SaveJournal", "BM_PlainSaveBundle", 100},
                              {"BM_AutosaveGuiThread", "BM_SaveJournal", 16},
                              {"BM_RestoreJournal", "BM_CopyBundle", 0},
                              {"BM_RestoreIntoJournalView", "BM_CopyBundle", 0},
                              {"BM_WriteRtfText", "", 0}});
}
