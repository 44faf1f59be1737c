// Saving and restoring a large journal: 2 MB of styled text and 20 pictures of 200 KB.
#include "BenchEnvironment.h"
#include "BenchSummary.h"
#include "common/rtf/RtfAttachment.h"
#include "common/rtf/RtfWriter.h"
#include "common/rtf/RtfdBundle.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray noisyPng(int seed)
{
    // Noise does not compress: 260 x 260 RGB is about 200 KB as PNG.
    QImage img(260, 260, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = 0xff000000 | (rng.generate() & 0xffffff);
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

void buildLargeJournal(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextCharFormat plain, bold, italic, red;
    plain.setFontFamilies({QStringLiteral("Helvetica")});
    plain.setFontPointSize(12);
    bold = plain;
    bold.setFontWeight(QFont::Bold);
    italic = plain;
    italic.setFontItalic(true);
    red = plain;
    red.setForeground(QColor(200, 0, 0));
    const QTextCharFormat looks[] = {plain, bold, italic, red};
    const QString words = QStringLiteral("Sample 42 incubated at 37 °C for 2 h; OD₆₀₀ = 0.83. ");
    qsizetype size = 0;
    int picture = 0;
    for (int i = 0; size < 2 * 1024 * 1024; ++i) {
        c.insertText(words, looks[i % 4]);
        size += words.size();
        if (i % 8 == 7) {
            c.insertText(QStringLiteral("\r"), plain);
            ++size;
        }
        if (i % 2000 == 1999 && picture < 20)
            rtf::insertAttachment(c, noisyPng(picture++));
    }
    while (picture < 20)
        rtf::insertAttachment(c, noisyPng(picture++));
    c.insertText(QStringLiteral("\r"), plain);
}

QTextDocument &journal()
{
    static QTextDocument *doc = [] {
        auto *d = new QTextDocument;
        buildLargeJournal(*d);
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return benchsummary::run(argc, argv,
                             {{"BM_SaveJournal", "BM_CopyBundle", 100},
                              {"BM_RestoreJournal", "BM_CopyBundle", 0},
                              {"BM_WriteRtfText", "", 0}});
}
