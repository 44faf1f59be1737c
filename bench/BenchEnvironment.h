#pragma once

#include "common/CalendarDate.h"
#include "common/Clock.h"

#include <QByteArray>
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
