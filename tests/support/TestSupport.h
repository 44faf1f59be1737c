// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"
#include "formats/Clock.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Failed expectations show texts as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

// Every test runs with its own empty HOME and a fake clock that only moves when told.
// The fake clock starts at 2024-03-15 10:30:00 in Europe/Berlin. QSettings reads and writes
// under that HOME too, as the program's organisation, never the user's own settings.
class AppTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const { return m_home->path(); }
    QString dataFolder() const; // $HOME/Documents/Corvantimble Data
    QString dataFile(const QString &name) const;
    FakeClock &clock() { return *m_clock; }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_oldHome;
    QString m_oldOrganization;
    std::unique_ptr<FakeClock> m_clock;
};

// Where the sample files shared with the project live; empty when they are absent, so the
// tests that need them can skip and say so.
QString sharedFormatsDir();

// Reads a whole file, failing the test when it cannot.
QByteArray readFile(const QString &path);

// While it lives, no file of this process can grow past `bytes` (as on a full disk): writes
// beyond it fail with "File too large" instead of ending the process. Works as root too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    unsigned long long m_old;
    void (*m_oldHandler)(int);
};

} // namespace testsupport

#define SKIP_WITHOUT_SAMPLES()                                                                     \
    do {                                                                                           \
        if (testsupport::sharedFormatsDir().isEmpty())                                             \
            GTEST_SKIP() << "shared/formats sample folder not found next to the checkout";         \
    } while (0)
