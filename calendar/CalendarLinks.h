// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/StoreFile.h"
#include "formats/CalendarDate.h"

#include <QHash>
#include <QString>
#include <optional>

// The link of each to-do and reminder to its iCalendar identity: a stable UID (so exporting
// twice gives the same UIDs and an import recognises what it already has) and, once synced,
// where it lives on the server, its ETag there and a digest of the values last synced. Kept
// in a small file beside the stores, written atomically.
class CalendarLinks
{
public:
    static const QString kFileName; // "Calendar Links.json"

    enum class Kind { ToDo, Reminder };
    struct Link
    {
        QString uid;
        QString href;   // path of the resource on the server; empty until uploaded
        QString etag;   // the server's ETag of that resource when last seen
        QString digest; // digest of the record's values when last synced
    };

    // A to-do or a non-repeating reminder that was done here and left its list. It is kept
    // so that an export still lists it, completed, and a sync marks it completed on the
    // server instead of deleting it there. The newest kMaxFinished are kept, whether the
    // server has them or not: enough for any export someone will read, small on disk.
    static constexpr int kMaxFinished = 200;
    struct Finished
    {
        Kind kind = Kind::ToDo;
        QString key; // keyText() of the record's entry date
        QString uid;
        CalendarDate finishedAt;
        QByteArray calendar;   // the record as it was, as iCalendar text
        bool onServer = false; // the server holds it as completed
    };

    // What the sync knows of one collection on the server: its sync token (RFC 6578) and
    // the members it leaves alone (completed ones, those of the other kind) with the ETag they
    // had, so that they are not fetched again until they change.
    struct Collection
    {
        QString syncToken;
        QHash<QString, QString> ignored;    // href -> ETag
        QHash<QString, QString> unreadable; // href -> ETag, already reported
    };

    CalendarLinks();

    // Reads the file; a damaged file is moved aside and the links start empty.
    void load();
    bool save();

    // The link of the record under `key`, made with a fresh UID when it has none yet.
    const Link &linkFor(Kind kind, const CalendarDate &key);
    const Link *find(Kind kind, const CalendarDate &key) const;
    // The key of the record carrying `uid`, if any.
    std::optional<CalendarDate> keyOfUid(Kind kind, const QString &uid) const;
    void setLink(Kind kind, const CalendarDate &key, const Link &link);
    void remove(Kind kind, const CalendarDate &key);

    // Every key with a link, of one kind (the keys are rebuilt in the system zone).
    QList<CalendarDate> keys(Kind kind) const;

    static QString keyText(const CalendarDate &key);

    // The state of a collection, by its path on the server (empty when never synced).
    Collection collection(const QString &path) const { return m_collections.value(path); }
    void setCollection(const QString &path, const Collection &state);

    // Finished records, oldest first. Adding one for a key already there replaces it.
    void addFinished(const Finished &finished);
    const Finished *findFinished(Kind kind, const CalendarDate &key) const;
    bool isFinishedUid(Kind kind, const QString &uid) const;
    QList<Finished> finished(Kind kind) const;
    void setFinishedOnServer(Kind kind, const CalendarDate &key);
    void removeFinished(Kind kind, const CalendarDate &key);

    // What the links hold in memory, to be put back when what used them failed.
    struct Snapshot
    {
        QHash<QString, Link> links;
        QList<Finished> finished;
        QHash<QString, QString> keyOfUid;
        bool dirty = false;
    };
    Snapshot snapshot() const { return {m_links, m_finished, m_keyOfUid, m_dirty}; }
    void restore(const Snapshot &snapshot)
    {
        m_links = snapshot.links;
        m_finished = snapshot.finished;
        m_keyOfUid = snapshot.keyOfUid;
        m_dirty = snapshot.dirty;
    }

private:
    static QString mapKey(Kind kind, const CalendarDate &key);
    StoreFile m_file;
    QHash<QString, Link> m_links;
    QList<Finished> m_finished;
    QHash<QString, Collection> m_collections;
    QHash<QString, QString> m_keyOfUid; // uid -> map key, of both kinds
    bool m_dirty = false;
};
