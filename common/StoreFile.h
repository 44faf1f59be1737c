#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// One file in the data folder ($HOME/Documents/Corvantimble Data). Writes are atomic: the old
// file stays whole until the new one is complete and synced. A file that exists but cannot be
// read or decoded is moved aside under a name that says so, never overwritten. Failures are
// logged with their reason and handed to the failure reporter, which the main window shows.
class StoreFile
{
public:
    explicit StoreFile(const QString &fileName);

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
    // Reads the whole file. A file that exists but cannot be opened is moved aside.
    ReadResult read();

    // Moves a file whose content could not be decoded aside ("NAME.unreadable-YYYYMMDD-HHMMSS"),
    // logs it and tells the user. Returns the new path, or an empty string when the file could
    // not be moved: writes to this store are then refused so that it is never overwritten.
    QString moveAside(const QString &reason);

    // A free name beside `path` for a file that could not be read:
    // "PATH.unreadable-YYYYMMDD-HHMMSS", with "-N" added while that name is taken.
    static QString asidePath(const QString &path);

    // Creates the data folder when missing and replaces the file atomically. On failure the
    // reason is logged, reported and returned in *error; the old file is untouched.
    bool write(const QByteArray &data, QString *error = nullptr);

    // Where failures go besides the log (the main window shows them in its status bar).
    // The default reporter only logs.
    using Reporter = std::function<void(const QString &message)>;
    static void setFailureReporter(Reporter reporter);
    static void reportFailure(const QString &message);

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

    // While set, the stores are written to (and read from) this folder instead of the data
    // folder: "Save a Copy Elsewhere" at quit. Empty puts the data folder back.
    static void setFolderOverride(const QString &folder);

private:
    QString m_fileName;
    bool m_writeBlocked = false; // an unreadable file that could not be moved aside is here
};
