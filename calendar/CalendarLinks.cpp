#include "calendar/CalendarLinks.h"

#include "common/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

const QString CalendarLinks::kFileName = QStringLiteral("Calendar Links.json");

namespace {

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
    return QString::number(key.timeIntervalSinceReferenceDate(), 'g', 17);
}

QString CalendarLinks::mapKey(Kind kind, const CalendarDate &key)
{
    return kindPrefix(kind) + keyText(key);
}

void CalendarLinks::load()
{
    m_links.clear();
    StoreFile::ReadResult read = m_file.read();
    if (read.status != StoreFile::ReadStatus::Read)
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(read.data, &error);
    if (!doc.isObject()) {
        m_file.moveAside(error.errorString());
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        Link link{
            o.value(QLatin1String("uid")).toString(), o.value(QLatin1String("href")).toString(),
            o.value(QLatin1String("etag")).toString(), o.value(QLatin1String("digest")).toString()};
        if (!link.uid.isEmpty())
            m_links.insert(it.key(), link);
    }
}

bool CalendarLinks::save()
{
    if (!m_dirty)
        return true;
    QJsonObject root;
    for (auto it = m_links.begin(); it != m_links.end(); ++it) {
        QJsonObject o;
        o.insert(QLatin1String("uid"), it->uid);
        if (!it->href.isEmpty())
            o.insert(QLatin1String("href"), it->href);
        if (!it->etag.isEmpty())
            o.insert(QLatin1String("etag"), it->etag);
        if (!it->digest.isEmpty())
            o.insert(QLatin1String("digest"), it->digest);
        root.insert(it.key(), o);
    }
    if (!m_file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)))
        return false;
    m_dirty = false;
    return true;
}

CalendarLinks::Link &CalendarLinks::linkFor(Kind kind, const CalendarDate &key)
{
    const QString k = mapKey(kind, key);
    auto it = m_links.find(k);
    if (it == m_links.end()) {
        Link link;
        link.uid =
            QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@corvantimble");
        it = m_links.insert(k, link);
        m_dirty = true;
    }
    return *it;
}

const CalendarLinks::Link *CalendarLinks::find(Kind kind, const CalendarDate &key) const
{
    auto it = m_links.constFind(mapKey(kind, key));
    return it == m_links.constEnd() ? nullptr : &*it;
}

std::optional<CalendarDate> CalendarLinks::keyOfUid(Kind kind, const QString &uid) const
{
    const QString prefix = kindPrefix(kind);
    for (auto it = m_links.begin(); it != m_links.end(); ++it) {
        if (it->uid == uid && it.key().startsWith(prefix))
            return CalendarDate(it.key().mid(prefix.size()).toDouble(),
                                Clock::current().systemTimeZone());
    }
    return std::nullopt;
}

void CalendarLinks::setLink(Kind kind, const CalendarDate &key, const Link &link)
{
    m_links.insert(mapKey(kind, key), link);
    m_dirty = true;
}

void CalendarLinks::remove(Kind kind, const CalendarDate &key)
{
    if (m_links.remove(mapKey(kind, key)))
        m_dirty = true;
}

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
