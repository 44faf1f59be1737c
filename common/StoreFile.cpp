#include "common/StoreFile.h"

#include "common/CalendarDate.h"
#include "common/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QtDebug>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {
StoreFile::Reporter &reporter()
{
    static StoreFile::Reporter r;
    return r;
}

constexpr int kKeptFailures = 64;
quint64 g_failureCount = 0;
QStringList &recentFailures()
{
    static QStringList failures;
    return failures;
}

// File name -> what was to be written when its last write failed.
QMap<QString, QByteArray> &pendingWrites()
{
    static QMap<QString, QByteArray> writes;
    return writes;
}

QString &folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

StoreFile::StoreFile(const QString &fileName) : m_fileName(fileName) {}

QString StoreFile::homeFolderFor(const QByteArray &homeVariable, unsigned int uid)
{
    if (!homeVariable.isEmpty())
        return QDir::cleanPath(QFile::decodeName(homeVariable));
    const struct passwd *entry = ::getpwuid(uid_t(uid));
    if (!entry || !entry->pw_dir || !*entry->pw_dir)
        return {};
    return QDir::cleanPath(QFile::decodeName(entry->pw_dir));
}

QString StoreFile::homeFolder()
{
    return homeFolderFor(qgetenv("HOME"), ::getuid());
}

bool StoreFile::settleHomeFolder()
{
    const QString home = homeFolder();
    if (home.isEmpty())
        return false;
    if (qgetenv("HOME").isEmpty())
        qputenv("HOME", QFile::encodeName(home));
    return true;
}

QString StoreFile::dataFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return homeFolder() + QStringLiteral("/Documents/Corvantimble Data");
}

QString StoreFile::path() const
{
    return dataFolder() + QLatin1Char('/') + m_fileName;
}

void StoreFile::setFailureReporter(Reporter r)
{
    reporter() = std::move(r);
}

QStringList StoreFile::failedWrites()
{
    return pendingWrites().keys();
}

bool StoreFile::retryFailedWrites()
{
    bool ok = true;
    const QMap<QString, QByteArray> writes = pendingWrites();
    for (auto it = writes.begin(); it != writes.end(); ++it)
        ok = StoreFile(it.key()).write(it.value()) && ok;
    return ok;
}

void StoreFile::forgetFailedWrites()
{
    pendingWrites().clear();
}

void StoreFile::setFolderOverride(const QString &folder)
{
    folderOverride() = folder;
}

quint64 StoreFile::failureCount()
{
    return g_failureCount;
}

QStringList StoreFile::failuresSince(quint64 count)
{
    const QStringList &kept = recentFailures();
    if (count >= g_failureCount)
        return {};
    const quint64 wanted = std::min<quint64>(g_failureCount - count, quint64(kept.size()));
    return kept.mid(kept.size() - qsizetype(wanted));
}

void StoreFile::reportFailure(const QString &message)
{
    ++g_failureCount;
    recentFailures().append(message);
    if (recentFailures().size() > kKeptFailures)
        recentFailures().removeFirst();
    qWarning().noquote() << message;
    if (reporter())
        reporter()(message);
}

StoreFile::ReadResult StoreFile::read()
{
    ReadResult result;
    QFile file(path());
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReadStatus::Unreadable;
        result.error = file.errorString();
        moveAside(result.error);
        return result;
    }
    result.data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = ReadStatus::Unreadable;
        result.error = file.errorString();
        file.close();
        moveAside(result.error);
        return result;
    }
    result.status = ReadStatus::Read;
    return result;
}

QString StoreFile::asidePath(const QString &path)
{
    const QString stamp = Clock::nowDate().format(QStringLiteral("%Y%m%d-%H%M%S"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    QString to = base;
    for (int n = 1; QFileInfo::exists(to); ++n)
        to = base + QLatin1Char('-') + QString::number(n);
    return to;
}

QString StoreFile::moveAside(const QString &reason)
{
    const QString from = path();
    const QString to = asidePath(from);
    if (QFile::rename(from, to)) {
        reportFailure(QStringLiteral("Could not read \"%1\" (%2). It was moved aside to \"%3\"; "
                                     "a new file is started.")
                          .arg(m_fileName, reason, QFileInfo(to).fileName()));
        return to;
    }
    m_writeBlocked = true;
    reportFailure(QStringLiteral("Could not read \"%1\" (%2), nor move it aside. It is left "
                                 "untouched and changes to it are not saved.")
                      .arg(m_fileName, reason));
    return {};
}

bool StoreFile::write(const QByteArray &data, QString *error)
{
    auto fail = [&](const QString &why) {
        if (!m_writeBlocked)
            pendingWrites().insert(m_fileName, data);
        const QString message = QStringLiteral("Could not save \"%1\": %2").arg(m_fileName, why);
        reportFailure(message);
        if (error)
            *error = why;
        return false;
    };
    if (m_writeBlocked)
        return fail(QStringLiteral("the existing file could not be read and is kept as it is"));
    if (!QDir().mkpath(dataFolder()))
        return fail(QStringLiteral("cannot create the folder \"%1\"").arg(dataFolder()));
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(data) != data.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    pendingWrites().remove(m_fileName);
    return true;
}
