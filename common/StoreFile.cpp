// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/StoreFile.h"

#include "formats/CalendarDate.h"
#include "formats/Clock.h"
#include "formats/FileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <thread>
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

// The stores that follow changes made elsewhere, and the folder watcher that tells them.
std::vector<StoreFile *> &watchedStores()
{
    static std::vector<StoreFile *> stores;
    return stores;
}

class FolderWatcher : public QObject
{
public:
    FolderWatcher()
    {
        // A sync client writes in bursts: look once things have settled a little.
        m_settle.setSingleShot(true);
        m_settle.setInterval(300);
        connect(&m_settle, &QTimer::timeout, this, [] { StoreFile::checkWatchedStores(); });
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
                [this] { m_settle.start(); });
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    }
    void follow(const QString &path)
    {
        if (QFileInfo::exists(path) && !m_watcher.files().contains(path) &&
            !m_watcher.directories().contains(path))
            m_watcher.addPath(path);
    }

private:
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

FolderWatcher *folderWatcher()
{
    static QPointer<FolderWatcher> watcher;
    if (!watcher && QCoreApplication::instance()) {
        watcher = new FolderWatcher;
        watcher->setParent(QCoreApplication::instance());
    }
    return watcher;
}

// Tells our own last version of a file from another program's: compared only within this
// process, so no cryptographic hash is needed (SHA-1 took as long as writing the file). The
// size and a 64-bit hash, which an accidental change matches once in 2^64; a second hash of
// another seed cost as much again (0.08 ms a MB) for nothing a user could notice. The seed is
// non-zero, as Qt hashes with its fast AES-based function only then (a zero seed took four
// times as long).
QByteArray contentHash(const QByteArray &data)
{
    const quint64 words[2] = {quint64(data.size()),
                              quint64(qHash(QByteArrayView(data), 0x2545f4914f6cdd1du))};
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words);
}

// The file's data is synced before it takes its name; its new name lives in the folder, which is
// synced too, so that the replaced file survives a power loss. The file is in place either way: a
// failure is logged only.
void syncFolderNow(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || (::fsync(fd) != 0 && errno != EINVAL))
        qWarning().noquote() << "Could not sync the folder" << folder << ":"
                             << qt_error_string(errno);
    if (fd >= 0)
        ::close(fd);
}

// Folder syncs, made one after another on a thread of their own. A folder already waiting
// is not queued twice; one being synced is queued again, as its sync may have begun before
// the latest rename. At exit the thread makes what is queued, then ends.
class FolderSyncs
{
public:
    ~FolderSyncs()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void request(const QString &folder)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
            if (std::find(m_queued.begin(), m_queued.end(), folder) == m_queued.end())
                m_queued.push_back(folder);
        }
        m_wake.notify_all();
    }

    void waitForAll()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_queued.empty() && !m_busy; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queued.empty(); });
            if (m_queued.empty())
                return; // stopping, and nothing is left to sync
            const QString folder = m_queued.front();
            m_queued.pop_front();
            m_busy = true;
            lock.unlock();
            syncFolderNow(folder);
            lock.lock();
            m_busy = false;
            if (m_queued.empty())
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<QString> m_queued;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

FolderSyncs &folderSyncs()
{
    static FolderSyncs syncs;
    return syncs;
}

void syncFolder(const QString &folder)
{
    folderSyncs().request(folder);
}

QString &folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

StoreFile::StoreFile(const QString &fileName) : m_fileName(fileName) {}

StoreFile::~StoreFile()
{
    std::erase(watchedStores(), this);
}

void StoreFile::watch(std::function<void()> reload)
{
    m_reload = std::move(reload);
    if (std::find(watchedStores().begin(), watchedStores().end(), this) == watchedStores().end())
        watchedStores().push_back(this);
    if (FolderWatcher *w = folderWatcher()) {
        w->follow(dataFolder());
        w->follow(path());
    }
}

void StoreFile::checkWatchedStores()
{
    // A reload may report, and a report may do anything: work on a copy of the list.
    const std::vector<StoreFile *> stores = watchedStores();
    for (StoreFile *store : stores) {
        if (std::find(watchedStores().begin(), watchedStores().end(), store) !=
            watchedStores().end())
            store->checkForChange();
    }
}

void StoreFile::remember(const QByteArray &data)
{
    const QFileInfo info(path());
    m_known = true;
    m_knownExists = true;
    m_knownSize = info.size();
    m_knownModified = info.lastModified();
    m_knownHash = contentHash(data);
    if (m_reload) {
        // An atomic replace ends the watch on the old file: follow the new one.
        if (FolderWatcher *w = folderWatcher()) {
            w->follow(dataFolder());
            w->follow(path());
        }
    }
}

void StoreFile::rememberMissing()
{
    m_known = true;
    m_knownExists = false;
    m_knownHash.clear();
}

bool StoreFile::changedElsewhere() const
{
    if (!m_known)
        return false;
    const QFileInfo info(path());
    // Gone: nothing of the other side to keep; our next save writes the file again.
    if (!info.exists())
        return false;
    if (!m_knownExists)
        return true;
    if (info.size() == m_knownSize && info.lastModified() == m_knownModified)
        return false;
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return contentHash(file.readAll()) != m_knownHash;
}

bool StoreFile::holdsWhatWasLastSeen() const
{
    if (!m_known || !m_knownExists || !folderOverride().isEmpty() ||
        pendingWrites().contains(m_fileName))
        return false;
    const QFileInfo info(path());
    return info.exists() && info.size() == m_knownSize && info.lastModified() == m_knownModified;
}

QString StoreFile::keepOtherVersionAside()
{
    // A linked store keeps its link: the other version is kept beside the link's target.
    const QString from = FileWrite::resolveLinks(path());
    const QString to = asidePath(from, QStringLiteral("changed-elsewhere"));
    if (!QFile::rename(from, to))
        return {};
    tellUser(QStringLiteral("\"%1\" was changed by another program while this one had "
                            "changes of its own. The other version was kept as \"%2\"; "
                            "this program's version was saved.")
                 .arg(m_fileName, QFileInfo(to).fileName()));
    return to;
}

void StoreFile::checkForChange()
{
    if (!changedElsewhere())
        return;
    const auto pending = pendingWrites().constFind(m_fileName);
    if (pending != pendingWrites().constEnd()) {
        // Both sides changed: ours is written (moving the other aside), the other is kept.
        const QByteArray ours = pending.value();
        write(ours);
        return;
    }
    qInfo().noquote() << "Reading" << m_fileName << "again: it was changed by another program";
    if (m_reload)
        m_reload();
}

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

void StoreFile::waitForFolderSyncs()
{
    folderSyncs().waitForAll();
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
    tellUser(message);
}

void StoreFile::tellUser(const QString &message)
{
    qWarning().noquote() << message;
    if (reporter())
        reporter()(message);
}

StoreFile::ReadResult StoreFile::read()
{
    return read(QByteArray());
}

StoreFile::ReadResult StoreFile::read(const QByteArray &expected)
{
    ReadResult result;
    // A link into a folder that is not there yet (a synced folder not mounted) is kept as it
    // is: the store starts empty and is not written until the link's target is there.
    bool dangling = false;
    const QString target = FileWrite::resolveLinks(path(), &dangling);
    if (dangling) {
        rememberMissing();
        tellUser(QCoreApplication::translate(
                     "StoreFile", "\"%1\" links to \"%2\", which is missing. The link is "
                                  "kept, and nothing is saved to it until its target is there.")
                     .arg(m_fileName, target));
        return result;
    }
    QFile file(path());
    if (!file.exists()) {
        rememberMissing();
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReadStatus::Unreadable;
        result.error = file.errorString();
        moveAside(result.error);
        return result;
    }
    if (file.size() > kMaxSize) {
        result.status = ReadStatus::Unreadable;
        result.error = tooLargeMessage(file.size());
        file.close();
        moveAside(result.error);
        return result;
    }
    if (!expected.isEmpty() && file.size() == expected.size()) {
        // Compared in pieces; the part that matched is copied only when a difference shows.
        constexpr qint64 kPiece = 1 << 20;
        QByteArray piece(int(std::min<qint64>(kPiece, expected.size())), Qt::Uninitialized);
        qint64 done = 0;
        while (done < expected.size()) {
            const qint64 n =
                file.read(piece.data(), std::min<qint64>(kPiece, expected.size() - done));
            if (n <= 0 ||
                std::memcmp(piece.constData(), expected.constData() + done, size_t(n)) != 0)
                break;
            done += n;
        }
        if (done == expected.size() && file.atEnd())
            result.data = expected;
        else if (file.error() == QFileDevice::NoError && file.seek(0))
            result.data = file.readAll();
    } else {
        result.data = file.readAll();
    }
    if (file.error() != QFileDevice::NoError) {
        result.status = ReadStatus::Unreadable;
        result.error = file.errorString();
        file.close();
        moveAside(result.error);
        return result;
    }
    result.status = ReadStatus::Read;
    file.close();
    remember(result.data);
    return result;
}

QString StoreFile::tooLargeMessage(qint64 size)
{
    return QCoreApplication::translate("StoreFile", "the file is larger than %1 MiB (%2 bytes)")
        .arg(kMaxSize >> 20)
        .arg(size);
}

QString StoreFile::asidePath(const QString &path)
{
    return asidePath(path, QStringLiteral("unreadable"));
}

QString StoreFile::asidePath(const QString &path, const QString &tag)
{
    const QString stamp = Clock::nowDate().format(QStringLiteral("%Y%m%d-%H%M%S"));
    const QString base = path + QLatin1Char('.') + tag + QLatin1Char('-') + stamp;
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
        rememberMissing();
        reportFailure(QCoreApplication::translate(
                          "StoreFile", "Could not read \"%1\" (%2). It was moved aside to "
                                       "\"%3\"; a new file is started.")
                          .arg(m_fileName, reason, QFileInfo(to).fileName()));
        return to;
    }
    m_writeBlocked = true;
    reportFailure(QCoreApplication::translate(
                      "StoreFile", "Could not read \"%1\" (%2), nor move it aside. It is "
                                   "left untouched and changes to it are not saved.")
                      .arg(m_fileName, reason));
    return {};
}

bool StoreFile::write(const QByteArray &data, QString *error)
{
    return write([&data](const EarlyBytes &) { return data; }, error);
}

bool StoreFile::write(const Producer &produce, QString *error)
{
    bool produced = false;
    std::optional<QByteArray> data;
    auto make = [&](const EarlyBytes &early) {
        if (!produced) {
            produced = true;
            data = produce(early);
        }
        return data.has_value();
    };
    auto fail = [&](const QString &why) {
        if (!m_writeBlocked && make([](QByteArrayView) {}))
            pendingWrites().insert(m_fileName, *data);
        const QString message =
            QCoreApplication::translate("StoreFile", "Could not save \"%1\": %2")
                .arg(m_fileName, why);
        reportFailure(message);
        if (error)
            *error = why;
        return false;
    };
    if (m_writeBlocked)
        return fail(QCoreApplication::translate(
            "StoreFile", "the existing file could not be read and is kept as it is"));
    if (!QDir().mkpath(dataFolder()))
        return fail(QCoreApplication::translate("StoreFile", "cannot create the folder \"%1\"")
                        .arg(dataFolder()));
    // A link into a folder that is not there yet (a synced folder not mounted) is kept: no
    // file is put in its place.
    bool dangling = false;
    const QString target = FileWrite::resolveLinks(path(), &dangling);
    if (dangling)
        return fail(QCoreApplication::translate("StoreFile", "it links to \"%1\", which is missing")
                        .arg(target));
    // Never replace blind what another program wrote since we last looked.
    if (changedElsewhere() && keepOtherVersionAside().isEmpty())
        return fail(QCoreApplication::translate(
            "StoreFile", "it was changed by another program and could not be "
                         "moved aside"));
    FileWrite::AtomicFile file(path());
    if (!file.open())
        return fail(file.errorString());
    // The first stretch goes to the file at once, and the disk is asked to start writing it:
    // it then travels while the rest is made, and the sync at the end waits only for the rest.
    qsizetype handed = 0;
    bool earlyFailed = false;
    const EarlyBytes early = [&](QByteArrayView bytes) {
        if (handed > 0 || earlyFailed || bytes.isEmpty())
            return;
        if (!file.write(bytes)) {
            earlyFailed = true;
            return;
        }
        handed = bytes.size();
#ifdef __linux__
        ::sync_file_range(file.handle(), 0, handed, SYNC_FILE_RANGE_WRITE); // a hint only
#endif
    };
    if (!make(early)) {
        file.cancel();
        return false;
    }
    if (earlyFailed || handed > data->size())
        return fail(file.errorString());
    if (!file.write(QByteArrayView(*data).sliced(handed)) || !file.commit())
        return fail(file.errorString());
    syncFolder(QFileInfo(file.targetPath()).absolutePath());
    pendingWrites().remove(m_fileName);
    remember(*data);
    return true;
}
