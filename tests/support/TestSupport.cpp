// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <csignal>
#include <sys/resource.h>

namespace testsupport {

// Gives each test a home folder, settings folder and clock of its own, and offers helpers to find
// and read files and to cap file sizes. SetUp() keeps the process-wide HOME and organisation name
// before it replaces them, and TearDown() puts them back. Clock is handed a bare pointer to the
// fixture's clock, so TearDown() clears that pointer before it destroys the clock.
void AppTest::SetUp()
{
    m_home = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_home->isValid());
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", m_home->path().toLocal8Bit());
    // QSettings finds its folder once per process; each test gets its own under its HOME.
    // The organisation is the program's own: without one, QSettings reports a good write as
    // failed.
    m_oldOrganization = QCoreApplication::organizationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Corvantimble"));
    const QString config = m_home->path() + QStringLiteral("/.config");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, config);
        // QSettings falls back to the system scope for keys the user scope lacks; left alone, the
        // machine's own settings could show up in a test.
        QSettings::setPath(format, QSettings::SystemScope, config + QStringLiteral("/system"));
    }
    m_clock = std::make_unique<FakeClock>(
        CalendarDate::fromFields(2024, 3, 15, 10, 30, 0, QTimeZone("Europe/Berlin"))
            .timeIntervalSinceReferenceDate(),
        QTimeZone("Europe/Berlin"));
    Clock::setCurrent(m_clock.get());
}

void AppTest::TearDown()
{
    Clock::setCurrent(nullptr);
    m_clock.reset();
    QCoreApplication::setOrganizationName(m_oldOrganization);
    qputenv("HOME", m_oldHome);
    m_home.reset();
}

QString AppTest::dataFolder() const
{
    return m_home->path() + QStringLiteral("/Documents/Corvantimble Data");
}

QString AppTest::dataFile(const QString &name) const
{
    return dataFolder() + QLatin1Char('/') + name;
}

QString sharedFormatsDir()
{
    // The checkout sits beside shared/ (../shared/formats from the source folder).
    const QStringList candidates = {
        QStringLiteral(CORVANTIMBLE_SOURCE_DIR "/../shared/formats"),
        QString::fromLocal8Bit(qgetenv("CORVANTIMBLE_FORMATS_DIR")),
    };
    for (const QString &c : candidates) {
        // A folder counts only with typedstream.md in it; the checkout's neighbour wins over the
        // environment variable.
        if (!c.isEmpty() && QFileInfo(c + QStringLiteral("/typedstream.md")).exists())
            return QDir(c).absolutePath();
    }
    return {};
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // Marks the test as failed without leaving it: the caller goes on with an empty array.
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return f.readAll();
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes)
{
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    m_old = limit.rlim_cur;
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit moves. The hard one stays where it was, which lets the destructor raise
    // the soft limit again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_old;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}

} // namespace testsupport
