#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// One file in the data folder ($HOME/Documents/Corvantimble Data). Writes are atomic: the old
// file stays whole until the new one is complete and synced. A file that exists but cannot be
// read or decoded is moved aside under a name that says so, never overwritten. Failures are
// logged with their reason and handed to the failure reporter, which the main window shows.
class StoreFile
{
public:
    explicit StoreFile(const QString &fileName);

    static QString dataFolder();
    QString path() const;
    QString fileName() const { return m_fileName; }

    enum class ReadStatus { Missing, Read, Unreadable };
    struct ReadResult {
        ReadStatus status = ReadStatus::Missing;
        QByteArray data;
        QString error; // why the file could not be read
    };
    // Reads the whole file. A file that exists but cannot be opened, or is larger than
    // kMaxSize, is moved aside; nothing is allocated for a file that is too large.
    ReadResult read();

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

    // Creates the data folder when missing and replaces the file atomically. On failure the
    // reason is logged, reported and returned in *error; the old file is untouched.
    bool write(const QByteArray &data, QString *error = nullptr);

    // Where failures go besides the log (the main window shows them in its status bar).
    // The default reporter only logs.
    using Reporter = std::function<void(const QString &message)>;
    static void setFailureReporter(Reporter reporter);
    static void reportFailure(const QString &message);

private:
    QString m_fileName;
    bool m_writeBlocked = false; // an unreadable file that could not be moved aside is here
};
