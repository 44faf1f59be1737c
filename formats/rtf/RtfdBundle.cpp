// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/rtf/RtfdBundle.h"

#include "formats/FileWrite.h"
#include "formats/rtf/RtfAttachment.h"
#include "formats/rtf/RtfReader.h"
#include "formats/rtf/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtf {

namespace {

constexpr qint64 maxFileSize = qint64(1) << 30;

QString newName(const QString &path)
{
    return path + QStringLiteral(".new");
}
QString oldName(const QString &path)
{
    return path + QStringLiteral(".old");
}

bool isWholeBundle(const QString &dir)
{
    const QFileInfo txt(dir + QStringLiteral("/TXT.rtf"));
    return txt.isFile() && !txt.isSymLink();
}

bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool removeAny(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.isDir() && !fi.isSymLink())
        return QDir(path).removeRecursively();
    return !exists(path) || QFile::remove(path);
}

bool syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes data to path and forces it to the disk, every step checked.
bool writeSynced(const QString &path, const QByteArray &data, QString *error)
{
    return FileWrite::writeNewFile(path, data, error);
}

// Where a reader finds the bundle for path; empty when there is none.
QString locate(const QString &path)
{
    if (exists(path))
        return path;
    if (isWholeBundle(newName(path)))
        return newName(path);
    if (exists(oldName(path)))
        return oldName(path);
    return {};
}

// Puts a bundle left under .new or .old by an interrupted write back under path, then
// removes whatever is left over.
void recover(const QString &path)
{
    if (!exists(path)) {
        const QString found = locate(path);
        if (!found.isEmpty())
            ::rename(QFile::encodeName(found).constData(), QFile::encodeName(path).constData());
    }
    removeAny(newName(path));
    removeAny(oldName(path));
}

// An attachment that the bundle being replaced already holds with the same bytes is linked
// into the new bundle instead of written again: files in a bundle are never changed in
// place, so sharing them is safe, and saving after a logged item then rewrites little
// more than TXT.rtf.
bool linkUnchanged(const QString &oldFile, const QString &newFile, const QByteArray &bytes)
{
    const QFileInfo fi(oldFile);
    if (!fi.isFile() || fi.isSymLink() || fi.size() != bytes.size())
        return false;
    QFile f(oldFile);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes)
        return false;
    return ::link(QFile::encodeName(oldFile).constData(), QFile::encodeName(newFile).constData()) ==
           0;
}

// Puts what the old bundle holds under a name into the new one: a symbolic link as the same
// link (never followed), a plain file as a hard link to it. False when there is none or it
// could not be made: the reference is written all the same.
bool carryOver(const QString &oldFile, const QString &newFile)
{
    const QByteArray from = QFile::encodeName(oldFile);
    const QByteArray to = QFile::encodeName(newFile);
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(from.constData(), target.data(), size_t(target.size()));
        if (n > 0 && n < target.size()) {
            target.truncate(n);
            return ::symlink(target.constData(), to.constData()) == 0;
        }
    } else if (S_ISREG(st.st_mode)) {
        return ::link(from.constData(), to.constData()) == 0;
    }
    return false;
}

bool exchange(const QString &a, const QString &b)
{
#ifdef RENAME_EXCHANGE
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD,
                       QFile::encodeName(b).constData(), RENAME_EXCHANGE) == 0;
#else
    errno = EINVAL;
    return false;
#endif
}

} // namespace

BundleResult readRtfd(const QString &givenPath, QTextDocument *doc)
{
    BundleResult result;
    const QString path = QDir::cleanPath(givenPath);
    const QString found = locate(path);
    if (found.isEmpty()) {
        result.notFound = true;
        result.error = QStringLiteral("%1 does not exist").arg(path);
        return result;
    }
    result.readFrom = found;
    const QFileInfo fi(found);
    QString dir;
    QString textPath;
    if (fi.isDir()) {
        dir = found;
        textPath = found + QStringLiteral("/TXT.rtf");
        const QFileInfo txt(textPath);
        if (!txt.isFile() || txt.isSymLink()) {
            result.error = QStringLiteral("%1 holds no TXT.rtf").arg(found);
            return result;
        }
    } else {
        textPath = found;
    }
    QFile f(textPath);
    if (!f.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot read %1: %2").arg(textPath, f.errorString());
        return result;
    }
    if (f.size() > maxFileSize) {
        result.error = QStringLiteral("%1 is too large").arg(textPath);
        return result;
    }
    const QByteArray data = f.readAll();

    AttachmentLoader loader;
    if (!dir.isEmpty()) {
        loader = [dir](const QString &name, QString *problem) -> std::optional<QByteArray> {
            if (!isSafeAttachmentName(name) || name == QLatin1String("..")) {
                *problem = QStringLiteral("attachment with unsafe name \"%1\" skipped").arg(name);
                return std::nullopt;
            }
            const QString p = dir + QLatin1Char('/') + name;
            const QFileInfo afi(p);
            if (!exists(p))
                return std::nullopt;
            if (afi.isSymLink() || !afi.isFile()) {
                *problem =
                    QStringLiteral("attachment \"%1\" is not a plain file, skipped").arg(name);
                return std::nullopt;
            }
            if (afi.size() > maxFileSize) {
                *problem = QStringLiteral("attachment \"%1\" is too large, skipped").arg(name);
                return std::nullopt;
            }
            QFile af(p);
            if (!af.open(QIODevice::ReadOnly)) {
                *problem =
                    QStringLiteral("cannot read attachment \"%1\": %2").arg(name, af.errorString());
                return std::nullopt;
            }
            return af.readAll();
        };
    }
    const ReadResult r = readRtf(data, doc, loader);
    result.ok = r.ok;
    result.warnings = r.warnings;
    if (!r.ok)
        result.error = QStringLiteral("%1: %2").arg(textPath, r.error);
    return result;
}

BundleSnapshot takeSnapshot(const QTextDocument *doc)
{
    BundleSnapshot snapshot;
    snapshot.text = writeRtf(doc, &snapshot.attachments);
    return snapshot;
}

BundleResult writeRtfd(const QTextDocument *doc, const QString &path)
{
    return writeSnapshot(takeSnapshot(doc), path);
}

BundleResult writeSnapshot(const BundleSnapshot &snapshot, const QString &givenPath)
{
    BundleResult result;
    QString path = QDir::cleanPath(givenPath);
    // A bundle linked in from elsewhere (a synced folder) is replaced at its target, so the
    // link stays and the target gets the update.
    for (int hops = 0; hops < 40 && QFileInfo(path).isSymLink(); ++hops)
        path = QDir::cleanPath(QFileInfo(path).symLinkTarget());
    const QList<WrittenAttachment> &files = snapshot.attachments;
    const QByteArray &text = snapshot.text;

    recover(path);
    const QString tmp = newName(path);
    if (!QDir().mkdir(tmp)) {
        result.error = QStringLiteral("cannot create the folder %1: %2").arg(tmp, errnoText());
        return result;
    }
    auto failWith = [&](const QString &why) {
        removeAny(tmp);
        result.error = why;
        return result;
    };
    QString error;
    for (const WrittenAttachment &a : std::as_const(files)) {
        if (a.missing) {
            // Referenced only (absent, a link not followed, refused): whatever the bundle
            // holds under its name stays there.
            if (isSafeAttachmentName(a.fileName))
                carryOver(path + QLatin1Char('/') + a.fileName,
                          tmp + QLatin1Char('/') + a.fileName);
            continue;
        }
        if (!isSafeAttachmentName(a.fileName))
            return failWith(QStringLiteral("refusing attachment name \"%1\"").arg(a.fileName));
        const QString target = tmp + QLatin1Char('/') + a.fileName;
        if (linkUnchanged(path + QLatin1Char('/') + a.fileName, target, a.bytes))
            continue;
        if (!writeSynced(target, a.bytes, &error))
            return failWith(error);
    }
    const QString part = tmp + QStringLiteral("/TXT.rtf.part");
    if (!writeSynced(part, text, &error))
        return failWith(error);
    if (::rename(QFile::encodeName(part).constData(),
                 QFile::encodeName(tmp + QStringLiteral("/TXT.rtf")).constData()) != 0 ||
        !syncPath(tmp, true))
        return failWith(QStringLiteral("cannot complete %1: %2").arg(tmp, errnoText()));

    const QString parent = QFileInfo(path).absolutePath();
    if (exists(path)) {
        if (exchange(tmp, path)) {
            syncPath(parent, true);
            removeAny(tmp); // now the previous bundle
        } else {
            const QString old = oldName(path);
            if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(old).constData()) !=
                0)
                return failWith(QStringLiteral("cannot move %1 aside: %2").arg(path, errnoText()));
            if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) !=
                0) {
                const QString why = errnoText();
                ::rename(QFile::encodeName(old).constData(), QFile::encodeName(path).constData());
                return failWith(QStringLiteral("cannot move %1 into place: %2").arg(tmp, why));
            }
            syncPath(parent, true);
            removeAny(old);
        }
    } else if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) !=
               0) {
        return failWith(QStringLiteral("cannot move %1 into place: %2").arg(tmp, errnoText()));
    } else {
        syncPath(parent, true);
    }
    result.ok = true;
    return result;
}

} // namespace rtf
