// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/StoreFile.h"
#include "protocols/Protocol.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

class CalDavClient;

// Where the lab's shared protocols live: a WebDAV folder (a Nextcloud share, any WebDAV
// server) and the user name. The password is in the secret store under secretKey().
struct LabLibrarySettings
{
    QUrl folder;
    QString user;

    bool isComplete() const
    {
        return folder.isValid() && !folder.host().isEmpty() && !user.isEmpty();
    }
    QString secretKey() const;
    static LabLibrarySettings load();
    void save() const;
};

// One protocol of the library: a JSON protocol file in the folder, with the library's own
// keys beside the protocol's ("revision", "publishedBy", "publishedAt"; other readers
// ignore them).
struct LabProtocol
{
    QString href; // the file on the server
    QString etag; // its version there
    Protocol protocol;
    int revision = 1;
    QString publishedBy;
    QString publishedAt; // ISO 8601, UTC

    static QByteArray toJson(const Protocol &protocol, int revision, const QString &publishedBy,
                             const QString &publishedAt);
    // False when the bytes are no protocol file.
    static bool fromJson(const QByteArray &bytes, LabProtocol *into, QString *error = nullptr);
};

// The lab's protocol library: its protocols as last read, cached on disk ("Protocol
// Library.json" in the data folder) so that they are there without network. A refresh asks
// the folder for its listing with the ETags (one PROPFIND) and fetches only the files that
// changed; publishing writes with If-Match (a new version of what we read) or If-None-Match
// (a new protocol), so a version someone else published meanwhile is never overwritten.
class LabLibrary : public QObject
{
    Q_OBJECT

public:
    static const QString kCacheFileName; // "Protocol Library.json"

    explicit LabLibrary(QObject *parent = nullptr);
    ~LabLibrary() override;

    // The folder and the account to use; an empty folder turns the library off (the cache of
    // another folder is not shown).
    void setAccount(const QUrl &folder, const QString &user, const QString &password);
    QUrl folder() const { return m_folder; }
    void setTimeout(int milliseconds);

    // What the library holds, by name; the cached copy until a refresh has answered.
    const QList<LabProtocol> &protocols() const { return m_protocols; }
    const LabProtocol *find(const QString &href) const;
    // True when the last refresh did not reach the folder: what is shown is the cached copy.
    bool isOffline() const { return m_offline; }
    bool isRefreshing() const { return m_pendingGets > 0 || m_listing; }
    // The requests made since the library was set up (for the figures and the tests).
    int requestCount() const { return m_requests; }

    void refresh();
    // Publishes `protocol` as a new protocol (basedOn empty) or as the next version of the
    // library protocol at `basedOn`, as the user `publisher`.
    void publish(const Protocol &protocol, const QString &basedOn, const QString &publisher);

signals:
    void protocolsChanged();
    // A refresh ended; empty error: the folder answered.
    void refreshed(const QString &error);
    void published(const QString &name, int revision);
    // Someone else published `theirs` since we read it (or a protocol of that file name
    // exists): nothing was written; the user decides.
    void publishConflict(const QString &name, const LabProtocol &theirs);
    void publishFailed(const QString &name, const QString &error);

private:
    void loadCache();
    void saveCache();
    void finishRefresh(bool reached, const QString &error);
    QString hrefFor(const QString &name) const;

    CalDavClient *m_client;
    QUrl m_folder;
    QList<LabProtocol> m_protocols;
    StoreFile m_cache;
    bool m_offline = false;
    bool m_listing = false;
    int m_pendingGets = 0;
    int m_requests = 0;
    quint64 m_generation = 0;
    QString m_refreshError;
    QList<LabProtocol> m_incoming;
};
Q_DECLARE_METATYPE(LabProtocol)
