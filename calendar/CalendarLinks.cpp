// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarLinks.h"

#include "formats/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>

// Remembers, in one JSON file, which calendar object each local record belongs to, which records
// were finished and what state the server's collections were in. Records are identified by kind
// and entry date, written as text. The constructor loads the file; later changes stay in memory
// and set m_dirty until save() writes everything out. m_keyOfUid is an index from kind and uid
// back to the link's name; it is not stored but rebuilt by load(), and each method that changes
// m_links has to keep it in step.
const QString CalendarLinks::kFileName = QStringLiteral("Calendar Links.json");

// The finished records live under this name beside the links; a link's name always starts
// with its kind ("todo ", "reminder "), so the two never meet.
static const QLatin1String kFinishedName("finished");
// The state of the server's collections, likewise.
static const QLatin1String kCollectionsName("collections");

namespace {

// The trailing space belongs to the prefix: keys() and keyOfUid() cut off its full length to get
// at the number.
QString kindPrefix(CalendarLinks::Kind kind)
{
    return kind == CalendarLinks::Kind::ToDo ? QStringLiteral("todo ")
                                             : QStringLiteral("reminder ");
}

} // namespace

CalendarLinks::CalendarLinks() : m_file(kFileName)
{
    load();
}

QString CalendarLinks::keyText(const CalendarDate &key)
{
    // 17 significant digits bring any double back unchanged, which matters because this text is
    // the record's identity. 700000000.25 stays "700000000.25", while 0.1 becomes
    // "0.10000000000000001".
    return QString::number(key.timeIntervalSinceReferenceDate(), 'g', 17);
}

QString CalendarLinks::mapKey(Kind kind, const CalendarDate &key)
{
    return kindPrefix(kind) + keyText(key);
}

void CalendarLinks::load()
{
    // Cleared first, so a missing or unreadable file leaves everything empty and not half old.
    m_links.clear();
    m_finished.clear();
    m_collections.clear();
    m_keyOfUid.clear();
    StoreFile::ReadResult read = m_file.read();
    if (read.status != StoreFile::ReadStatus::Read)
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(read.data, &error);
    // Content that is not a JSON object is moved aside, and the links start empty.
    if (!doc.isObject()) {
        m_file.moveAside(error.errorString());
        return;
    }
    const QJsonObject root = doc.object();
    for (const QJsonValue &v : root.value(kFinishedName).toArray()) {
        const QJsonObject o = v.toObject();
        Finished f;
        // Anything other than "reminder" counts as a to-do, including a missing kind.
        f.kind = o.value(QLatin1String("kind")).toString() == QLatin1String("reminder")
                     ? Kind::Reminder
                     : Kind::ToDo;
        f.key = o.value(QLatin1String("key")).toString();
        f.uid = o.value(QLatin1String("uid")).toString();
        f.finishedAt = CalendarDate(o.value(QLatin1String("finishedAt")).toDouble(),
                                    Clock::current().systemTimeZone());
        f.calendar = o.value(QLatin1String("calendar")).toString().toUtf8();
        f.onServer = o.value(QLatin1String("onServer")).toBool();
        // An entry without uid, key or calendar text is dropped.
        if (!f.uid.isEmpty() && !f.key.isEmpty() && !f.calendar.isEmpty())
            m_finished.append(f);
    }
    const QJsonObject collections = root.value(kCollectionsName).toObject();
    for (auto it = collections.begin(); it != collections.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        Collection c;
        c.syncToken = o.value(QLatin1String("syncToken")).toString();
        for (const char *name : {"ignored", "unreadable"}) {
            const QJsonObject members = o.value(QLatin1String(name)).toObject();
            // Both maps have the same shape in the file, so one loop fills them.
            auto &into = qstrcmp(name, "ignored") == 0 ? c.ignored : c.unreadable;
            for (auto m = members.begin(); m != members.end(); ++m)
                into.insert(m.key(), m.value().toString());
        }
        m_collections.insert(it.key(), c);
    }
    // Every name left after the two reserved ones is taken as a link.
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() == kFinishedName || it.key() == kCollectionsName)
            continue;
        const QJsonObject o = it.value().toObject();
        Link link{
            o.value(QLatin1String("uid")).toString(), o.value(QLatin1String("href")).toString(),
            o.value(QLatin1String("etag")).toString(), o.value(QLatin1String("digest")).toString()};
        if (!link.uid.isEmpty()) {
            m_links.insert(it.key(), link);
            m_keyOfUid.insert(
                it.key().section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + link.uid, it.key());
        }
    }
}

// Returns true without touching the file when nothing has changed.
bool CalendarLinks::save()
{
    if (!m_dirty)
        return true;
    QJsonObject root;
    // Inserted in key order, each goes at the end: in the hash's order every insert would
    // move half the object.
    std::vector<QHash<QString, Link>::const_iterator> ordered;
    ordered.reserve(size_t(m_links.size()));
    for (auto it = m_links.cbegin(); it != m_links.cend(); ++it)
        ordered.push_back(it);
    std::sort(ordered.begin(), ordered.end(),
              [](const auto &a, const auto &b) { return a.key() < b.key(); });
    for (const auto &it : ordered) {
        QJsonObject o;
        o.insert(QLatin1String("uid"), it->uid);
        // Empty fields are left out; load() reads a missing one as empty, so nothing is lost.
        if (!it->href.isEmpty())
            o.insert(QLatin1String("href"), it->href);
        if (!it->etag.isEmpty())
            o.insert(QLatin1String("etag"), it->etag);
        if (!it->digest.isEmpty())
            o.insert(QLatin1String("digest"), it->digest);
        root.insert(it.key(), o);
    }
    QJsonArray finished;
    for (const Finished &f : m_finished) {
        QJsonObject o;
        o.insert(QLatin1String("kind"),
                 f.kind == Kind::Reminder ? QLatin1String("reminder") : QLatin1String("todo"));
        o.insert(QLatin1String("key"), f.key);
        o.insert(QLatin1String("uid"), f.uid);
        o.insert(QLatin1String("finishedAt"), f.finishedAt.timeIntervalSinceReferenceDate());
        o.insert(QLatin1String("calendar"), QString::fromUtf8(f.calendar));
        if (f.onServer)
            o.insert(QLatin1String("onServer"), true);
        finished.append(o);
    }
    if (!finished.isEmpty())
        root.insert(kFinishedName, finished);
    QJsonObject collections;
    for (auto it = m_collections.begin(); it != m_collections.end(); ++it) {
        QJsonObject o;
        if (!it->syncToken.isEmpty())
            o.insert(QLatin1String("syncToken"), it->syncToken);
        for (const auto &[name, members] :
             {std::pair{"ignored", &it->ignored}, std::pair{"unreadable", &it->unreadable}}) {
            QJsonObject m;
            for (auto e = members->begin(); e != members->end(); ++e)
                m.insert(e.key(), e.value());
            if (!m.isEmpty())
                o.insert(QLatin1String(name), m);
        }
        collections.insert(it.key(), o);
    }
    if (!collections.isEmpty())
        root.insert(kCollectionsName, collections);
    // On failure m_dirty stays set, so the next save() tries again.
    if (!m_file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)))
        return false;
    m_dirty = false;
    return true;
}

// Makes a link with a new uid on first use and returns the same one afterwards, so a record keeps
// its uid. The new link reaches the file only with save(). The reference points into the hash, so
// it must not be held across a later insertion or removal.
const CalendarLinks::Link &CalendarLinks::linkFor(Kind kind, const CalendarDate &key)
{
    const QString k = mapKey(kind, key);
    auto it = m_links.find(k);
    if (it == m_links.end()) {
        Link link;
        link.uid =
            QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@corvantimble");
        it = m_links.insert(k, link);
        m_keyOfUid.insert(kindPrefix(kind) + link.uid, k);
        m_dirty = true;
    }
    return *it;
}

// Unlike linkFor, this creates nothing and gives nullptr for an unknown record. The pointer is
// good only until m_links changes.
const CalendarLinks::Link *CalendarLinks::find(Kind kind, const CalendarDate &key) const
{
    auto it = m_links.constFind(mapKey(kind, key));
    return it == m_links.constEnd() ? nullptr : &*it;
}

std::optional<CalendarDate> CalendarLinks::keyOfUid(Kind kind, const QString &uid) const
{
    const QString prefix = kindPrefix(kind);
    auto indexed = m_keyOfUid.constFind(prefix + uid);
    if (indexed == m_keyOfUid.constEnd())
        return std::nullopt;
    // The index entry is checked against the link itself, so one that no longer fits gives nullopt
    // and not a wrong record.
    auto it = m_links.constFind(*indexed);
    if (it == m_links.constEnd() || it->uid != uid)
        return std::nullopt;
    return CalendarDate(indexed->mid(prefix.size()).toDouble(), Clock::current().systemTimeZone());
}

void CalendarLinks::setLink(Kind kind, const CalendarDate &key, const Link &link)
{
    const QString k = mapKey(kind, key);
    auto old = m_links.constFind(k);
    // When the record gets another uid, the old one must leave the index, or it would still lead
    // to this name.
    if (old != m_links.constEnd() && old->uid != link.uid)
        m_keyOfUid.remove(kindPrefix(kind) + old->uid);
    m_links.insert(k, link);
    m_keyOfUid.insert(kindPrefix(kind) + link.uid, k);
    m_dirty = true;
}

// An unchanged state does not set m_dirty, which spares rewriting the file after a sync that
// brought nothing new.
void CalendarLinks::setCollection(const QString &path, const Collection &state)
{
    auto it = m_collections.find(path);
    if (it != m_collections.end() && it->syncToken == state.syncToken &&
        it->ignored == state.ignored && it->unreadable == state.unreadable)
        return;
    m_collections.insert(path, state);
    m_dirty = true;
}

void CalendarLinks::remove(Kind kind, const CalendarDate &key)
{
    const QString k = mapKey(kind, key);
    auto it = m_links.find(k);
    if (it == m_links.end())
        return;
    // The index entry goes only if it still leads here. If setLink has since given the same uid to
    // a second record, the entry names that one, and removing the first must leave it alone.
    auto indexed = m_keyOfUid.find(kindPrefix(kind) + it->uid);
    if (indexed != m_keyOfUid.end() && *indexed == k)
        m_keyOfUid.erase(indexed);
    m_links.erase(it);
    m_dirty = true;
}

// The dates come in the hash's order, which is arbitrary; a caller that needs them sorted must do
// so.
QList<CalendarDate> CalendarLinks::keys(Kind kind) const
{
    const QString prefix = kindPrefix(kind);
    QList<CalendarDate> out;
    for (auto it = m_links.begin(); it != m_links.end(); ++it)
        if (it.key().startsWith(prefix))
            out.append(CalendarDate(it.key().mid(prefix.size()).toDouble(),
                                    Clock::current().systemTimeZone()));
    return out;
}

// A record finished again replaces its earlier entry and moves to the end. The list thus runs from
// oldest to newest, and beyond kMaxFinished the oldest go first.
void CalendarLinks::addFinished(const Finished &finished)
{
    m_finished.removeIf(
        [&](const Finished &f) { return f.kind == finished.kind && f.key == finished.key; });
    m_finished.append(finished);
    while (m_finished.size() > kMaxFinished)
        m_finished.removeFirst();
    m_dirty = true;
}

// The pointer leads into m_finished and is good only until that list changes.
const CalendarLinks::Finished *CalendarLinks::findFinished(Kind kind, const CalendarDate &key) const
{
    const QString text = keyText(key);
    for (const Finished &f : m_finished)
        if (f.kind == kind && f.key == text)
            return &f;
    return nullptr;
}

bool CalendarLinks::isFinishedUid(Kind kind, const QString &uid) const
{
    return std::any_of(m_finished.begin(), m_finished.end(),
                       [&](const Finished &f) { return f.kind == kind && f.uid == uid; });
}

// Returns copies, oldest first, so the caller may change the finished list while going through
// them.
QList<CalendarLinks::Finished> CalendarLinks::finished(Kind kind) const
{
    QList<Finished> out;
    for (const Finished &f : m_finished)
        if (f.kind == kind)
            out.append(f);
    return out;
}

// Entries already marked are skipped, so repeating the call does not cause another write.
void CalendarLinks::setFinishedOnServer(Kind kind, const CalendarDate &key)
{
    const QString text = keyText(key);
    for (Finished &f : m_finished)
        if (f.kind == kind && f.key == text && !f.onServer) {
            f.onServer = true;
            m_dirty = true;
        }
}

void CalendarLinks::removeFinished(Kind kind, const CalendarDate &key)
{
    const QString text = keyText(key);
    // removeIf returns how many entries it removed; with none, the file need not be written.
    if (m_finished.removeIf([&](const Finished &f) { return f.kind == kind && f.key == text; }))
        m_dirty = true;
}
