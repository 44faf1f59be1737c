// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

// Writing files so that a full disk, a file-size limit or a failing device is noticed: every
// write, the sync and the close are checked, and the file's size is compared with what was
// written before it takes its name. QSaveFile is not enough on its own: its commit() answers
// true when the flush of its last buffered bytes fails, and renames a short file into place.
namespace FileWrite {

// Replaces one file atomically: the bytes go to a new file beside it, which takes the file's
// name only once it is whole and synced; until then, and on any failure, the old file stays
// as it was. A symbolic link is followed and its target replaced, so the link stays.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &path);
    ~AtomicFile(); // an uncommitted new file is removed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    bool open();
    bool write(QByteArrayView bytes);
    // The new file's descriptor while open (for hints such as sync_file_range).
    int handle() const { return m_fd; }
    // Syncs, checks the size, closes and renames. The folder is not synced here.
    bool commit();
    void cancel();

    // The file that is replaced: the path given, or the end of its chain of links.
    QString targetPath() const { return m_target; }
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &what, int error);

    QString m_path;
    QString m_target;
    QString m_temporary;
    QString m_error;
    int m_fd = -1;
    qint64 m_written = 0;
    bool m_failed = false;
};

// Where `path` leads when it is a symbolic link (links followed to the end); `path` itself
// when it is none. *dangling is set when the chain ends at a name that does not exist.
QString resolveLinks(const QString &path, bool *dangling = nullptr);

// AtomicFile in one call; the folder is synced afterwards. On failure *error says why.
bool replaceFile(const QString &path, QByteArrayView data, QString *error);

// Creates (or truncates) a file in place and writes it, checked and synced: for files inside a
// folder that takes its name only once complete.
bool writeNewFile(const QString &path, QByteArrayView data, QString *error);

// Syncs a folder, so that the names just given in it survive a power loss.
bool syncFolder(const QString &folder);

} // namespace FileWrite
