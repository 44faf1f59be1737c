#pragma once

#include "common/CalendarDate.h"
#include "common/StoreFile.h"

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

    CalendarLinks();

    // Reads the file; a damaged file is moved aside and the links start empty.
    void load();
    bool save();

    // The link of the record under `key`, made with a fresh UID when it has none yet.
    Link &linkFor(Kind kind, const CalendarDate &key);
    const Link *find(Kind kind, const CalendarDate &key) const;
    // The key of the record carrying `uid`, if any.
    std::optional<CalendarDate> keyOfUid(Kind kind, const QString &uid) const;
    void setLink(Kind kind, const CalendarDate &key, const Link &link);
    void remove(Kind kind, const CalendarDate &key);

    // Every key with a link, of one kind (the keys are rebuilt in the system zone).
    QList<CalendarDate> keys(Kind kind) const;

    static QString keyText(const CalendarDate &key);

private:
    static QString mapKey(Kind kind, const CalendarDate &key);
    StoreFile m_file;
    QHash<QString, Link> m_links;
    bool m_dirty = false;
};
