// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// A small CalDAV (RFC 4791) client: discovery of the user's calendars, fetching a
// collection, and conditional upload and deletion of single resources. Every request is
// asynchronous and has a time-out. Answers that are larger than the cap, that are not
// well-formed XML where XML is due, or that redirect to another host are refused; the
// password is only ever sent to the configured host.
class CalDavClient : public QObject
{
    Q_OBJECT

public:
    struct Account
    {
        QUrl server;
        QString user;
        QString password;
    };
    struct Collection
    {
        QString href;
        QString displayName;
        bool events = true; // may hold VEVENTs
        bool toDos = true;  // may hold VTODOs
    };
    struct Resource
    {
        QString href;
        QString etag;
        QByteArray data;
    };

    // What the server lists of a collection: every member's ETag (a full listing), or only
    // what changed since a sync token (RFC 6578).
    struct Listing
    {
        QList<Resource> present;   // href and ETag, no data
        QStringList gone;          // members the server says are gone (404, 410)
        bool incremental = false;  // only the changes since the token given
        bool complete = false;     // every member was listed and answered
        bool tokenRefused = false; // the token given was refused: the collection is a new one
        QString syncToken;         // to give next time; empty when the server keeps none
        QString doubt;             // why the listing is not complete
    };
    struct Fetched
    {
        QList<Resource> resources; // with data
        QStringList gone;          // asked for, and not there (404, 410)
        QStringList failed;        // asked for, and not answered
    };

    // Called with an empty error on success.
    using ListingDone = std::function<void(const Listing &, const QString &error)>;
    using FetchedDone = std::function<void(const Fetched &, const QString &error)>;
    using CollectionsDone = std::function<void(const QList<Collection> &, const QString &error)>;
    using ResourcesDone = std::function<void(const QList<Resource> &, const QString &error)>;
    // status: the HTTP status (0 when there was no answer); etag: the new ETag when the
    // server gave one.
    using WriteDone = std::function<void(int status, const QString &etag, const QString &error)>;

    explicit CalDavClient(QObject *parent = nullptr);
    ~CalDavClient() override;

    void setAccount(const Account &account) { m_account = account; }
    const Account &account() const { return m_account; }
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    void setMaxAnswerBytes(qint64 bytes) { m_maxBytes = bytes; }

    void discover(CollectionsDone done);
    void fetchAll(const QString &collectionHref, ResourcesDone done);
    // The ETags of a collection: the changes since `syncToken` where the server keeps sync
    // tokens (an empty token: everything), else a full listing.
    void list(const QString &collectionHref, const QString &syncToken, ListingDone done);
    // The data of some members (calendar-multiget); callers keep the batches small.
    void multiget(const QString &collectionHref, const QStringList &hrefs, FetchedDone done);
    // `etag` empty: create only (If-None-Match: *); else replace only that version (If-Match).
    // A 412 answer (changed meanwhile) comes with status 412 and an error.
    void put(const QString &href, const QByteArray &data, const QString &etag, WriteDone done);
    // Deletes only the version `etag`.
    void remove(const QString &href, const QString &etag, WriteDone done);

    // The decoded path of `href` on the server, for comparing hrefs however they are spelt.
    QString pathOf(const QString &href) const;
    // True when `href` is a member of the collection `collectionHref`.
    bool isMember(const QString &href, const QString &collectionHref) const;
    // Plain WebDAV folders (calendar/CalDavFolder.cpp), for files that are not calendars.
    struct FolderEntry
    {
        QString href;
        QString etag;
        bool isFolder = false;
    };
    using FolderDone = std::function<void(const QList<FolderEntry> &, const QString &error)>;
    using FileDone = std::function<void(const QByteArray &data, const QString &etag,
                                        const QString &error)>;
    // The folder's members (the folder itself left out), with their ETags: one PROPFIND.
    void listFolder(const QString &folderHref, FolderDone done);
    void getFile(const QString &href, FileDone done);
    // As put(), for a file of any type.
    void putFile(const QString &href, const QByteArray &data, const QByteArray &contentType,
                 const QString &etag, WriteDone done);

    // Abandons every request in flight; their callbacks still run, with an error.
    void abortAll();
    // Abandons every request in flight without running their callbacks (their owners may
    // be going away); the client takes no further requests.
    void shutDown();

    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr qint64 kDefaultMaxAnswerBytes = 16 * 1024 * 1024;

private:
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QString etag;
        QByteArray contentType;
        QString error; // no usable answer (network, time-out, refused)
    };
    using AnswerDone = std::function<void(const Answer &)>;

    void send(const QByteArray &verb, const QString &href, const QByteArray &body,
              const QList<QPair<QByteArray, QByteArray>> &headers, AnswerDone done);
    void findHome(const QString &principal, CollectionsDone done);
    void listCalendars(const QString &home, CollectionsDone done);
    QUrl resolve(const QString &href) const;
    bool sameOrigin(const QUrl &url) const;
    static QString httpError(const Answer &answer);
    static QString xmlError(const Answer &answer, const QString &parseError);
    void propfindListing(const QString &collectionHref, ListingDone done);
    void syncCollection(const QString &collectionHref, const QString &token, Listing soFar,
                        int round, ListingDone done);

    QNetworkAccessManager *m_network;
    Account m_account;
    int m_timeoutMs = kDefaultTimeoutMs;
    qint64 m_maxBytes = kDefaultMaxAnswerBytes;
    QList<QNetworkReply *> m_inFlight;
    QSet<QString> m_noSyncReport; // collections whose server refused sync-collection
    bool m_shutDown = false;
};
