// SPDX-License-Identifier: GPL-3.0-or-later
// Journals of the shapes that once froze the window (bench/JournalShapes.h): how long the
// journal takes to be shown, how long an entry takes to go in, how long a save takes, and
// the longest the GUI thread is held at a time while a large journal is laid out. The
// 2 MB journal of bench_journal is the yardstick for the ordinary case.
#include "BenchEnvironment.h"
#include "JournalShapes.h"
#include "common/JournalAppend.h"
#include "formats/rtf/RtfReader.h"
#include "formats/rtf/RtfWriter.h"
#include "journal/JournalTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QByteArray &shape(char kind, qint64 size)
{
    static QHash<QString, QByteArray> made;
    const QString key = QString(QLatin1Char(kind)) + QString::number(size);
    auto it = made.find(key);
    if (it == made.end()) {
        QByteArray rtf = kind == 'n'   ? journalshapes::nestedTables(int(size))
                         : kind == 't' ? journalshapes::manyTabs(int(size))
                                       : journalshapes::longJournal(size);
        it = made.insert(key, rtf);
    }
    return *it;
}

void read(benchmark::State &state, const QByteArray &rtf, QTextDocument *doc)
{
    doc->setUndoRedoEnabled(false);
    const rtf::ReadResult r = rtf::readRtf(rtf, doc);
    doc->setUndoRedoEnabled(true);
    if (!r.ok)
        state.SkipWithError(r.error.toUtf8().constData());
}

// The journal page as the window has it: the view in a layout, on a tab of a shown window.
struct ShownJournal
{
    QTabWidget tabs;
    JournalTextView *view = new JournalTextView;

    explicit ShownJournal(bool journalPageShown)
    {
        auto *page = new QWidget;
        (new QVBoxLayout(page))->addWidget(view);
        tabs.addTab(new QWidget, QStringLiteral("Experiments"));
        tabs.addTab(page, QStringLiteral("Labjournal"));
        tabs.resize(1000, 750);
        tabs.setCurrentIndex(journalPageShown ? 1 : 0);
        tabs.show();
    }
};

// Read alone, as the worker thread of the program's start does.
void BM_Read(benchmark::State &state, char kind)
{
    const QByteArray &rtf = shape(kind, state.range(0));
    for (auto _ : state) {
        QTextDocument doc;
        read(state, rtf, &doc);
    }
}

// Read, shown, and laid out in full: the most showing the journal can ever cost.
void BM_ShowLaidOutInFull(benchmark::State &state, char kind)
{
    const QByteArray &rtf = shape(kind, state.range(0));
    for (auto _ : state) {
        ShownJournal shown(true);
        auto *doc = new QTextDocument(shown.view);
        read(state, rtf, doc);
        shown.view->setJournalDocument(doc);
        (void)doc->documentLayout()->documentSize();
    }
    state.counters["rtf_bytes"] = double(rtf.size());
}

// An entry added to a shown journal that is laid out: the insertion and the layout it needs.
void BM_AppendEntry(benchmark::State &state, char kind)
{
    const QByteArray &rtf = shape(kind, state.range(0));
    ShownJournal shown(true);
    auto *doc = new QTextDocument(shown.view);
    read(state, rtf, doc);
    shown.view->setJournalDocument(doc);
    (void)doc->documentLayout()->documentSize();
    for (auto _ : state) {
        appendJournalEntry(doc, {QStringLiteral("\r\rSat 02 January 2027 08:00\r")});
        (void)doc->documentLayout()->documentSize();
        state.PauseTiming();
        doc->undo();
        (void)doc->documentLayout()->documentSize();
        state.ResumeTiming();
    }
}

void BM_Save(benchmark::State &state, char kind)
{
    const QByteArray &rtf = shape(kind, state.range(0));
    QTextDocument doc;
    read(state, rtf, &doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(rtf::writeRtf(&doc));
}

// A large journal as the program starts with it: read (on the worker thread in the program),
// handed to the journal view, with the window answering from then on. Reported: the time the
// GUI thread needs to take the journal in, and the longest it is held at a time afterwards
// until the text is laid out, on another page and on the journal's page.
void BM_LargeJournalWindowAnswers(benchmark::State &state)
{
    const QByteArray &rtf = shape('l', state.range(0));
    const bool journalPage = state.range(1) != 0;
    double longestMs = 0;
    double takeInMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ShownJournal shown(journalPage);
        auto *doc = new QTextDocument(shown.view);
        read(state, rtf, doc);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer taking;
        taking.start();
        shown.view->setJournalDocument(doc);
        shown.view->repaint();
        takeInMs = double(taking.nsecsElapsed()) / 1e6;
        // The event loop runs; a 1 ms timer notes every gap between its ticks.
        QElapsedTimer gap;
        QElapsedTimer total;
        gap.start();
        total.start();
        qint64 longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.nsecsElapsed());
            gap.restart();
        });
        tick.start(1);
        // Until the layout has reached the end: the document's size stops changing (nothing
        // here asks for it, which would lay it all out at once). On another page, two seconds.
        QElapsedTimer quiet;
        quiet.start();
        QObject::connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                         [&] { quiet.restart(); });
        while (total.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!journalPage ? total.elapsed() > 2000 : quiet.elapsed() > 1000)
                break;
        }
        longest = std::max(longest, gap.nsecsElapsed());
        state.counters["laid_out_after_ms"] = double(total.elapsed() - (journalPage ? 1000 : 0));
        longestMs = std::max(longestMs, double(longest) / 1e6);
    }
    state.counters["take_in_ms"] = takeInMs;
    state.counters["longest_hold_ms"] = longestMs;
    state.counters["rtf_bytes"] = double(rtf.size());
}

} // namespace

BENCHMARK_CAPTURE(BM_Read, nested, 'n')->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, tabs, 't')->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, long, 'l')
    ->Arg(3000000)
    ->Arg(15000000)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowLaidOutInFull, nested, 'n')
    ->Arg(4)
    ->Arg(10)
    ->Arg(16)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowLaidOutInFull, tabs, 't')
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowLaidOutInFull, long, 'l')
    ->Arg(3000000)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AppendEntry, nested, 'n')->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AppendEntry, tabs, 't')->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AppendEntry, long, 'l')->Arg(3000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, nested, 'n')->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, tabs, 't')->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, long, 'l')->Arg(3000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeJournalWindowAnswers)
    ->Args({3000000, 0})
    ->Args({3000000, 1})
    ->Args({15000000, 0})
    ->Args({15000000, 1})
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

CORVANTIMBLE_BENCHMARK_MAIN(QApplication)
