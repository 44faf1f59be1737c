// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program as users run it, watched from outside: corvantimble-startup-probe (the
// program's own main(), see StartupProbe.h) started over a HOME, kept running after its first
// paint. Its processor time and peak memory are read from /proc, its commands are sent by a
// second start of the same program (as a script would), and it is ended with SIGTERM, which
// quits it as logging out does (everything is saved).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <optional>
#include <vector>

namespace bench {

inline QString probePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/corvantimble-startup-probe");
}

inline QProcessEnvironment programEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANTIMBLE_PROBE_STAY"), QStringLiteral("1"));
    return env;
}

class ProgramRun
{
public:
    explicit ProgramRun(const QString &home) : m_home(home)
    {
        m_process.setProcessEnvironment(programEnvironment(home));
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_timer.start();
        m_process.start(probePath(), QStringList());
        QByteArray out;
        while (!out.contains("painted") && m_process.waitForReadyRead(120000))
            out += m_process.readAllStandardOutput();
        if (out.contains("painted"))
            m_paintedMs = double(m_timer.nsecsElapsed()) / 1e6;
    }
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    // From the start until the window was first painted; negative when it never was.
    double paintedMs() const { return m_paintedMs; }
    bool running() const { return m_process.state() == QProcess::Running; }

    // Processor time of all the program's threads so far, in seconds (nanoseconds exact).
    double cpuSeconds() const
    {
        double ns = 0;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(m_process.processId());
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile f(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
            if (f.open(QIODevice::ReadOnly))
                ns += f.readAll().split(' ').value(0).toDouble();
        }
        return ns * 1e-9;
    }

    // The high-water mark of the program's resident memory, in MiB.
    double peakMiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        return -1;
    }

    // A command sent to the running program by a second start; the milliseconds it took, or
    // nothing when it failed.
    std::optional<double> command(const QStringList &arguments, QByteArray *out = nullptr) const
    {
        QProcess client;
        client.setProcessEnvironment(programEnvironment(m_home));
        QElapsedTimer timer;
        timer.start();
        client.start(probePath(), arguments);
        QByteArray answer;
        while (client.state() != QProcess::NotRunning && client.waitForReadyRead(60000))
            answer += client.readAllStandardOutput();
        client.waitForFinished(60000);
        answer += client.readAllStandardOutput();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (out)
            *out = answer;
        if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
            return std::nullopt;
        return ms;
    }

    // SIGTERM until the process has ended: the milliseconds, or nothing when it failed.
    std::optional<double> quit()
    {
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(120000) || m_process.exitCode() != 0)
            return std::nullopt;
        return double(timer.nsecsElapsed()) / 1e6;
    }

private:
    QString m_home;
    QProcess m_process;
    QElapsedTimer m_timer;
    double m_paintedMs = -1;
};

inline double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace bench
