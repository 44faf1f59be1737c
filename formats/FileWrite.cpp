// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace FileWrite {

namespace {

// Writes files through raw POSIX descriptors so that each step can report its own error. An
// AtomicFile goes through open(), write() and commit(): the bytes collect in a temporary file
// beside the resolved target, and commit() syncs, checks, closes and renames it. A failing step
// goes to fail(), which keeps the message and has cancel() remove the temporary file.
// replaceFile() wraps that sequence and syncs the folder; writeNewFile() shares the write and size
// checks but works on the final name directly.
QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes everything, going on after a short write; false with errno set on failure.
bool writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0) {
            // A signal came before any byte was written, so at and left still hold and the same
            // write is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write of nothing sets no errno and could repeat for ever; EIO gives the caller a
        // reason to show.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

// Syncs the file and checks that it holds `expected` bytes.
bool syncAndCheckSize(int fd, qint64 expected, int *error)
{
    if (::fsync(fd) != 0) {
        *error = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        *error = errno;
        return false;
    }
    if (qint64(st.st_size) != expected) {
        *error = EIO;
        return false;
    }
    return true;
}

} // namespace

QString resolveLinks(const QString &path, bool *dangling)
{
    QString at = path;
    // The limit of 40 ends a ring of links, which would otherwise loop without end.
    for (int hops = 0; hops < 40 && QFileInfo(at).isSymLink(); ++hops)
        at = QDir::cleanPath(QFileInfo(at).symLinkTarget());
    if (dangling)
        *dangling = at != path && !QFileInfo::exists(at);
    return at;
}

AtomicFile::AtomicFile(const QString &path) : m_path(path), m_target(path) {}

AtomicFile::~AtomicFile()
{
    cancel();
}

// Builds the message before cancel(), and takes the error by value, because closing and unlinking
// may change errno. It returns false so that callers can return its result directly.
bool AtomicFile::fail(const QString &what, int error)
{
    m_error = error ? QStringLiteral("%1: %2").arg(what, errorText(error)) : what;
    m_failed = true;
    cancel();
    return false;
}

bool AtomicFile::open()
{
    cancel();
    m_failed = false;
    m_error.clear();
    m_written = 0;
    m_target = resolveLinks(m_path);
    struct stat old;
    const bool haveOld = ::stat(encoded(m_target).constData(), &old) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Six hex digits follow the name, as in "a.rtf.00c0de"; staying in the target's folder
        // keeps the later rename within one filesystem.
        m_temporary =
            m_target + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate() & 0xffffff,
                                                 6, 16, QLatin1Char('0'));
        m_fd =
            ::open(encoded(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int error = errno;
        // No file was created under this name, and one there may be another's; left set, the
        // cancel() in fail() would delete it.
        m_temporary.clear();
        return fail(QStringLiteral("cannot create a file beside \"%1\"").arg(m_target), error);
    }
    // The new file keeps the permissions of the one it replaces.
    if (haveOld)
        ::fchmod(m_fd, old.st_mode & 07777);
    return true;
}

bool AtomicFile::write(QByteArrayView bytes)
{
    // After an earlier failure the first message stays, so a caller that checks only commit()
    // still gets the cause.
    if (m_fd < 0)
        return m_failed ? false : fail(QStringLiteral("the file is not open"), 0);
    if (!writeAll(m_fd, bytes))
        return fail(QStringLiteral("cannot write \"%1\"").arg(m_target), errno);
    m_written += bytes.size();
    return true;
}

bool AtomicFile::commit()
{
    if (m_fd < 0)
        return m_failed ? false : fail(QStringLiteral("the file is not open"), 0);
    int error = 0;
    if (!syncAndCheckSize(m_fd, m_written, &error))
        return fail(QStringLiteral("cannot write \"%1\" to disk").arg(m_target), error);
    // The descriptor is given up even if close() fails: cancel() must not close a number that may
    // already belong to another file.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        return fail(QStringLiteral("cannot write \"%1\" to disk").arg(m_target), errno);
    if (::rename(encoded(m_temporary).constData(), encoded(m_target).constData()) != 0)
        return fail(QStringLiteral("cannot replace \"%1\"").arg(m_target), errno);
    m_temporary.clear();
    return true;
}

void AtomicFile::cancel()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(encoded(std::exchange(m_temporary, QString())).constData());
}

bool replaceFile(const QString &path, QByteArrayView data, QString *error)
{
    AtomicFile file(path);
    if (!file.open() || !file.write(data) || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The target's folder, not the link's, holds the renamed entry. The result is not passed on,
    // as the file is already in place.
    syncFolder(QFileInfo(file.targetPath()).absolutePath());
    return true;
}

bool writeNewFile(const QString &path, QByteArrayView data, QString *error)
{
    auto failed = [&](const QString &what, int code) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(what, errorText(code));
        return false;
    };
    const int fd =
        ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return failed(QStringLiteral("cannot create %1").arg(path), errno);
    int code = 0;
    if (!writeAll(fd, data))
        code = errno;
    else
        syncAndCheckSize(fd, data.size(), &code);
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code != 0)
        return failed(QStringLiteral("cannot write %1").arg(path), code);
    return true;
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some filesystems cannot sync a folder and answer EINVAL, which counts as success.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

} // namespace FileWrite
