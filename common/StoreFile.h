// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One file in the data folder ($HOME/Documents/Corvantimble Data). Writes are atomic: the old
// file stays whole until the new one is complete and synced. A file that exists but cannot be
// read or decoded is moved aside under a name that says so, never overwritten. Failures are
// logged with their reason and handed to the failure reporter, which the main window shows.
class StoreFile
{
public:
    explicit StoreFile(const QString &fileName);
    ~StoreFile();
    // A watched store is known to the watcher by its address.
    StoreFile(const StoreFile &) = delete;
    StoreFile &operator=(const StoreFile &) = delete;

    // $HOME/Documents/Corvantimble Data.
    static QString dataFolder();

    // The user's home folder: $HOME when set and not empty, else the password database's
    // entry for the user; empty when neither has one. Qt alone would fall back to "/".
    static QString homeFolder();
    // The same for a given environment value and user (what homeFolder() asks).
    static QString homeFolderFor(const QByteArray &homeVariable, unsigned int uid);
    // At start-up: makes $HOME the home folder found, so that every part of the program
    // agrees on it. False when there is none; the program must not start then.
    static bool settleHomeFolder();
    QString path() const;
    QString fileName() const { return m_fileName; }

    enum class ReadStatus { Missing, Read, Unreadable };
    struct ReadResult
    {
        ReadStatus status = ReadStatus::Missing;
        QByteArray data;
        QString error; // why the file could not be read
    };
    // Reads the whole file. A file that exists but cannot be opened, or is larger than
    // kMaxSize, is moved aside; nothing is allocated for a file that is too large.
    ReadResult read();
    // The same read for a caller that holds what the file is expected to contain: while the
    // file matches it, it is compared piece by piece and `expected` itself is returned, so the
    // file is never held twice; at the first difference the rest is read as read() would.
    ReadResult read(const QByteArray &expected);

    // No store comes near this size: a larger file is damaged or not a store.
    static constexpr qint64 kMaxSize = qint64(1) << 30;
    static QString tooLargeMessage(qint64 size);

    // Moves a file whose content could not be decoded aside ("NAME.unreadable-YYYYMMDD-HHMMSS"),
    // logs it and tells the user. Returns the new path, or an empty string when the file could
    // not be moved: writes to this store are then refused so that it is never overwritten.
    QString moveAside(const QString &reason);

    // A free name beside `path` for a file that could not be read:
    // "PATH.unreadable-YYYYMMDD-HHMMSS", with "-N" added while that name is taken.
    static QString asidePath(const QString &path);
    // The same with another tag: "PATH.TAG-YYYYMMDD-HHMMSS".
    static QString asidePath(const QString &path, const QString &tag);

    // Another program (a sync client, a second machine) may change the file while we run.
    // A watched store is checked when its folder changes on disk: a change made elsewhere is
    // read back through `reload` when we have nothing unsaved of our own; when we have (our
    // last write failed), the other version is moved aside ("NAME.changed-elsewhere-..."),
    // ours is written, and the user is told where the other one is. A write never replaces
    // a file changed elsewhere since we last read or wrote it: that one is moved aside too.
    void watch(std::function<void()> reload);
    // Looks at every watched store now (the folder watcher calls this, shortly after a
    // change; tests call it directly).
    static void checkWatchedStores();

    // Creates the data folder when missing and replaces the file atomically. On failure the
    // reason is logged, reported and returned in *error; the old file is untouched.
    bool write(const QByteArray &data, QString *error = nullptr);
    // The same write for bytes that are still being made: `produce` is called once the new
    // file is open and answers the whole content, or nothing when it cannot be made (the
    // caller then says why; nothing is written and nothing reported). While it works it may
    // hand `early` the first stretch of that content, once: that stretch goes to the disk
    // while the rest is made.
    using EarlyBytes = std::function<void(QByteArrayView firstBytes)>;
    using Producer = std::function<std::optional<QByteArray>(const EarlyBytes &early)>;
    bool write(const Producer &produce, QString *error = nullptr);

    // True when the file is, by its size and time, the one this object last read or wrote,
    // in the data folder (no copy's folder set), with no failed write of it waiting.
    bool holdsWhatWasLastSeen() const;

    // Where failures go besides the log (the main window shows them in its status bar).
    // The default reporter only logs.
    using Reporter = std::function<void(const QString &message)>;
    static void setFailureReporter(Reporter reporter);
    static void reportFailure(const QString &message);
    // Logs and shows a message that is no failure (nothing was lost).
    static void tellUser(const QString &message);

    // Every failure reported is numbered; failuresSince(n) gives the messages of those after
    // the n-th (the last few dozen are kept). Quitting asks what failed while it saved.
    static quint64 failureCount();
    static QStringList failuresSince(quint64 count);

    // The stores whose last write failed, with the bytes that were to be written: quitting
    // writes them again (retryFailedWrites), to the data folder or to a copy's folder. A new
    // run of the program starts with none (forgetFailedWrites).
    static QStringList failedWrites();
    static bool retryFailedWrites();
    static void forgetFailedWrites();

    // A write's file is synced before it takes the store's name; the folder that holds the new
    // name is synced a moment later on a thread of its own, so that a save does not wait for
    // it. This waits until every folder sync asked for so far has been made (quitting does).
    static void waitForFolderSyncs();

    // While set, the stores are written to (and read from) this folder instead of the data
    // folder: "Save a Copy Elsewhere" at quit. Empty puts the data folder back.
    static void setFolderOverride(const QString &folder);

private:
    // What the file held when we last read or wrote it.
    void remember(const QByteArray &data);
    void rememberMissing();
    // True when the file on disk is no longer what we last read or wrote.
    bool changedElsewhere() const;
    QString keepOtherVersionAside();
    void checkForChange();

    QString m_fileName;
    bool m_known = false; // m_known*: what we last read or wrote
    bool m_knownExists = false;
    qint64 m_knownSize = -1;
    QDateTime m_knownModified;
    QByteArray m_knownHash;
    std::function<void()> m_reload;
    bool m_writeBlocked = false; // an unreadable file that could not be moved aside is here
};
