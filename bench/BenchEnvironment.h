// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"
#include "formats/Clock.h"
#include "formats/rtf/RtfAttachment.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

// What the benchmark programs share: a HOME of their own, the fake clock the tests use, and
// main().
namespace bench {

inline QTimeZone berlin()
{
    return QTimeZone(QByteArrayLiteral("Europe/Berlin"));
}

// An empty HOME for the stores a benchmark writes and reads; the old one comes back after.
class TemporaryHome
{
public:
    TemporaryHome() : m_oldHome(qgetenv("HOME")) { qputenv("HOME", m_home.path().toLocal8Bit()); }
    ~TemporaryHome() { qputenv("HOME", m_oldHome); }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
};

// A temporary HOME and a fake clock standing at 2024-03-15 10:30:00 in Europe/Berlin, as in
// the tests. The clock only moves when told.
class AppEnvironment : public TemporaryHome
{
public:
    AppEnvironment()
        : m_start(CalendarDate::fromFields(2024, 3, 15, 10, 30, 0, berlin())),
          m_clock(m_start.timeIntervalSinceReferenceDate(), berlin())
    {
        Clock::setCurrent(&m_clock);
    }
    ~AppEnvironment() { Clock::setCurrent(nullptr); }

    const CalendarDate &start() const { return m_start; }
    FakeClock &clock() { return m_clock; }

private:
    CalendarDate m_start;
    FakeClock m_clock;
};

// A picture that does not compress: 260 x 260 pixels of noise, about 200 KB as PNG.
inline QByteArray noisyPng(int seed)
{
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

// The benchmarks' journal: 2 MB of text in four styles, a paragraph every eight sentences,
// and 20 pictures of about 200 KB spread through it.
inline void buildLargeJournal(QTextDocument &doc)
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

} // namespace bench

// main() of a benchmark program that needs a Qt application object of the given class.
#define CORVANTIMBLE_BENCHMARK_MAIN(Application)                                                   \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        Application app(argc, argv);                                                               \
        benchmark::Initialize(&argc, argv);                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
