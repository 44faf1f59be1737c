// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A common end for every benchmark program: besides Google Benchmark's table, one line per
// figure, "figure: NAME  TIME ms", with the goal it is held against and, where a plain outside
// baseline was measured in the same program, the ratio to it. A benchmark run with repetitions
// gives its median. `make bench` gathers these lines.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace benchsummary {

struct Figure
{
    std::string name;     // the benchmark's run name, e.g. "BM_SaveJournal"
    std::string baseline; // run name of the plain baseline, or empty
    double goalMs = 0;    // 0: no goal
    double goalRatio = 0; // 0: no goal; else the figure is to stay below this times the baseline
};

class Reporter : public benchmark::ConsoleReporter
{
public:
    // No colours: the output is read from files and pipes.
    Reporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const double ms = run.GetAdjustedRealTime() * msPer(run.time_unit);
            if (run.run_type == Run::RT_Iteration && !m_median.count(run.run_name.str()))
                m_ms[run.run_name.str()] = ms;
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_ms[run.run_name.str()] = ms, m_median.insert(run.run_name.str());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void summarize(const std::vector<Figure> &figures) const
    {
        for (const Figure &f : figures) {
            const auto it = m_ms.find(f.name);
            if (it == m_ms.end())
                continue;
            std::printf("figure: %-34s %9.3f ms", f.name.c_str(), it->second);
            if (f.goalMs > 0)
                std::printf("  goal < %g ms: %s", f.goalMs,
                            it->second < f.goalMs ? "met" : "MISSED");
            const auto base = m_ms.find(f.baseline);
            if (base != m_ms.end() && base->second > 0) {
                const double ratio = it->second / base->second;
                std::printf("  %.1fx %s (%.3f ms)", ratio, f.baseline.c_str(), base->second);
                if (f.goalRatio > 0)
                    std::printf("  goal < %gx: %s", f.goalRatio,
                                ratio < f.goalRatio ? "met" : "MISSED");
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    static double msPer(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kMillisecond:
            return 1.0;
        default:
            return 1e3;
        }
    }
    std::map<std::string, double> m_ms;
    std::set<std::string> m_median; // names whose figure is the median of repetitions
};

// A line of its own for a figure that is no time (a ratio, a size), with its goal.
inline void printValue(const char *name, double value, const char *unit, double goal,
                       const char *comparison = "<")
{
    std::printf("figure: %-34s %9.3f %s", name, value, unit);
    if (goal > 0)
        std::printf("  goal %s %g %s: %s", comparison, goal, unit, value < goal ? "met" : "MISSED");
    std::printf("\n");
    std::fflush(stdout);
}

// Runs the benchmarks given on the command line and prints the figures.
inline int run(int argc, char **argv, const std::vector<Figure> &figures)
{
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summarize(figures);
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsummary
