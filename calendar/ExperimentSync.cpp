// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/ExperimentSync.h"

#include "calendar/CalDavClient.h"
#include "formats/CalendarDate.h"
#include "formats/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

using experimentevents::Event;

// Keeps calendar events in step with the running experiments, in both directions. Signals of the
// source become writes or removals in a queue, which goes out one request at a time from its head;
// pull() reads the calendar and passes differences back to the source. Links by UID remember the
// path, the ETag and the last event, and a second table finds the UID for a key. While server
// changes are applied, m_applying keeps the resulting signals from being queued again. Stored
// state is loaded at construction, but nothing is sent until setCalendar() names the calendar.
const QString ExperimentSync::kFileName = QStringLiteral("Experiment Events.json");

namespace {

double now()
{
    return Clock::nowDate().timeIntervalSinceReferenceDate();
}

QString normalHref(const QString &href)
{
    return QUrl(href).path(QUrl::FullyDecoded);
}

} // namespace

ExperimentSync::ExperimentSync(ExperimentCalendarSource &source, CalDavClient &client,
                               QObject *parent)
    : QObject(parent), m_source(source), m_client(client), m_file(kFileName),
      m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ExperimentSync::push);
    // Asks the source for the record behind each stored key, so the source must already hold its
    // records when the sync is constructed.
    load();

    connect(&source, &ExperimentCalendarSource::added, this, [this](const QString &key) {
        // A restart tells of the new key after the re-filing: the experiment has its UID.
        if (m_applying || m_calendar.isEmpty() || m_uidByKey.contains(key))
            return;
        if (const auto event = m_source.event(key)) {
            const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                QStringLiteral("@corvantimble");
            // The link has to exist before queueWrite(), because sendNext() takes the path from it
            // and drops a change without one. The ETag is empty and everSent false until a write
            // succeeds.
            m_links.insert(uid, {key, m_calendar + uid + QStringLiteral(".ics"), {}, *event});
            m_uidByKey.insert(key, uid);
            queueWrite(uid, *event);
        }
    });
    connect(&source, &ExperimentCalendarSource::changed, this, [this](const QString &key) {
        if (m_applying || m_calendar.isEmpty())
            return;
        // A record that has no UID yet, such as one whose event was never made, is treated as
        // newly added: the source's own signal is emitted again and the handler above makes the
        // link.
        const QString uid = m_uidByKey.value(key);
        if (uid.isEmpty())
            return emit m_source.added(key);
        if (const auto event = m_source.event(key))
            queueWrite(uid, *event);
    });
    connect(&source, &ExperimentCalendarSource::refiled, this,
            [this](const QString &key, const QString &newKey) {
                const QString uid = m_uidByKey.take(key);
                if (uid.isEmpty())
                    return;
                // The same experiment under its new key, also when the change came from the
                // calendar (a restart on another computer). The list may have told of the new
                // key first: that is no experiment of its own.
                const QString fresh = m_uidByKey.value(newKey);
                // When the new key was announced first, it got a UID of its own. That link and its
                // waiting writes are dropped, so the calendar does not end up with two events for
                // one experiment.
                if (!fresh.isEmpty() && fresh != uid) {
                    m_links.remove(fresh);
                    // With a request under way, index 0 belongs to it and its callback will take
                    // it off the queue, so the walk stops at 1. Going backwards keeps the
                    // remaining indexes right after a removal.
                    for (int i = int(m_queue.size()) - 1; i >= (m_sending ? 1 : 0); --i)
                        if (m_queue[i].uid == fresh)
                            m_queue.removeAt(i);
                }
                m_links[uid].key = newKey;
                m_uidByKey.insert(newKey, uid);
                if (m_applying || m_calendar.isEmpty())
                    return save();
                if (const auto event = m_source.event(newKey))
                    queueWrite(uid, *event);
            });
    // Shared by the finished and deleted signals. Taking the UID out of the table makes a second
    // signal for the same key do nothing.
    auto ended = [this](const QString &key, bool finished) {
        const QString uid = m_uidByKey.take(key);
        if (uid.isEmpty())
            return;
        Link &link = m_links[uid];
        // The link outlives the record with an empty key: the queued change still needs its path
        // and ETag, and pull() can recognise the event instead of adding it as a new experiment.
        link.key.clear();
        if (m_applying || m_calendar.isEmpty())
            return save();
        if (finished && m_keepFinished) {
            // Built from the last known event, not from the source, which need not hold the record
            // any more.
            Event done = link.last;
            done.finishedAt = now();
            queueWrite(uid, done);
        } else {
            queueRemove(uid);
        }
    };
    connect(&source, &ExperimentCalendarSource::finished, this,
            [ended](const QString &key) { ended(key, true); });
    connect(&source, &ExperimentCalendarSource::deleted, this,
            [ended](const QString &key) { ended(key, false); });
}

ExperimentSync::~ExperimentSync() = default;

void ExperimentSync::setDelays(int pushMs, int retryMs)
{
    m_pushMs = pushMs;
    m_retryMs = retryMs;
}

void ExperimentSync::setCalendar(const QString &collectionHref, bool keepFinished)
{
    m_keepFinished = keepFinished;
    // Event paths are made by appending to this text, so it must end in a slash: "/cal/lab"
    // becomes "/cal/lab/", and an event lands at "/cal/lab/x.ics".
    QString calendar = collectionHref;
    if (!calendar.isEmpty() && !calendar.endsWith(QLatin1Char('/')))
        calendar += QLatin1Char('/');
    if (!m_loadedCalendar.isEmpty() && calendar == m_loadedCalendar) {
        // The calendar of the last session: what waited goes out now.
        m_calendar = calendar;
        m_loadedCalendar.clear();
        if (!m_queue.isEmpty())
            schedulePush(0);
        return;
    }
    m_loadedCalendar.clear();
    if (calendar == m_calendar)
        return;
    m_calendar = calendar;
    // Another calendar: the events of the old one are not this one's. What runs here goes to
    // the new calendar; the old one keeps its events.
    const QHash<QString, Link> old = m_links;
    m_links.clear();
    // Has to be empty before the keys are announced below, since the added handler passes over a
    // key that already has a UID.
    m_uidByKey.clear();
    m_queue.clear();
    save();
    if (m_calendar.isEmpty())
        return;
    for (const QString &key : m_source.keys())
        emit m_source.added(key);
}

void ExperimentSync::load()
{
    const StoreFile::ReadResult read = m_file.read();
    if (read.status != StoreFile::ReadStatus::Read)
        return;
    const QJsonObject root = QJsonDocument::fromJson(read.data).object();
    m_calendar = root.value(QLatin1String("calendar")).toString();
    m_keepFinished = root.value(QLatin1String("keepFinished")).toBool(true);
    for (const QJsonValue &v : root.value(QLatin1String("events")).toArray()) {
        const QJsonObject o = v.toObject();
        Link link;
        link.key = o.value(QLatin1String("key")).toString();
        link.href = o.value(QLatin1String("href")).toString();
        link.etag = o.value(QLatin1String("etag")).toString();
        const QString uid = o.value(QLatin1String("uid")).toString();
        if (const auto last = experimentevents::fromICalendar(
                o.value(QLatin1String("event")).toString().toUtf8()))
            link.last = *last;
        // Without a UID or a path the event cannot be matched or written, so the entry is left
        // out, and its waiting changes with it.
        if (uid.isEmpty() || link.href.isEmpty())
            continue;
        // A record that is gone (ended while the program was not running) is no longer here.
        if (!link.key.isEmpty() && !m_source.event(link.key))
            link.key.clear();
        m_links.insert(uid, link);
        if (!link.key.isEmpty())
            m_uidByKey.insert(link.key, uid);
    }
    for (const QJsonValue &v : root.value(QLatin1String("waiting")).toArray()) {
        const QJsonObject o = v.toObject();
        Change change;
        change.uid = o.value(QLatin1String("uid")).toString();
        change.remove = o.value(QLatin1String("remove")).toBool();
        change.data = o.value(QLatin1String("event")).toString().toUtf8();
        if (m_links.contains(change.uid))
            m_queue.append(change);
    }
    // What waits goes out once the calendar is set (the account is known then).
    m_loadedCalendar = m_calendar;
    // An empty calendar holds back sendNext() and pull() until setCalendar() has been called.
    m_calendar.clear();
}

// Rewrites the whole state, links and queue together, so that a waiting change is stored beside
// the link it depends on.
void ExperimentSync::save()
{
    QJsonArray events;
    for (auto it = m_links.cbegin(); it != m_links.cend(); ++it) {
        QJsonObject o;
        o.insert(QLatin1String("uid"), it.key());
        o.insert(QLatin1String("key"), it->key);
        o.insert(QLatin1String("href"), it->href);
        o.insert(QLatin1String("etag"), it->etag);
        Event last = it->last;
        last.uid = it.key();
        o.insert(QLatin1String("event"), QString::fromUtf8(experimentevents::toICalendar(last)));
        events.append(o);
    }
    QJsonArray waiting;
    for (const Change &change : m_queue) {
        QJsonObject o;
        o.insert(QLatin1String("uid"), change.uid);
        o.insert(QLatin1String("remove"), change.remove);
        o.insert(QLatin1String("event"), QString::fromUtf8(change.data));
        waiting.append(o);
    }
    QJsonObject root;
    root.insert(QLatin1String("calendar"), m_calendar);
    root.insert(QLatin1String("keepFinished"), m_keepFinished);
    root.insert(QLatin1String("events"), events);
    root.insert(QLatin1String("waiting"), waiting);
    m_file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// Records the event as the link's last one when it is queued, not when it arrives, so that an end
// reported in the meantime is built on the newest values.
void ExperimentSync::queueWrite(const QString &uid, const Event &event)
{
    Event withUid = event;
    withUid.uid = uid;
    m_links[uid].last = withUid;
    queue({uid, false, experimentevents::toICalendar(withUid)});
}

void ExperimentSync::queueRemove(const QString &uid)
{
    queue({uid, true, {}});
}

// Keeps at most one unsent change for each UID. With A under way and B, C waiting, a new change of
// B takes B's place, but a new change of A goes to the end, because the A at the head has already
// left.
void ExperimentSync::queue(Change change)
{
    // A change that has not gone out yet is replaced by the newer one, in its place.
    for (int i = m_sending ? 1 : 0; i < m_queue.size(); ++i) {
        if (m_queue[i].uid == change.uid) {
            m_queue[i] = std::move(change);
            save();
            return schedulePush(m_pushMs);
        }
    }
    m_queue.append(std::move(change));
    save();
    emit statusChanged(waiting(), {});
    schedulePush(m_pushMs);
}

void ExperimentSync::schedulePush(int ms)
{
    // A running timer is only ever brought forward: with 30000 ms left, a request for 1000
    // restarts it, while with 500 left it stays. During a request no timer is needed, as its
    // callback goes on with the queue.
    if (!m_sending && (!m_timer->isActive() || m_timer->remainingTime() > ms))
        m_timer->start(ms);
}

void ExperimentSync::push()
{
    m_timer->stop();
    sendNext();
}

void ExperimentSync::sendNext()
{
    if (m_sending || m_queue.isEmpty() || m_calendar.isEmpty())
        return;
    // Copied, since the queue can grow while the request is under way. The entry itself stays at
    // the head until the server has answered, so a failure loses nothing.
    const Change change = m_queue.first();
    auto it = m_links.find(change.uid);
    if (it == m_links.end()) {
        m_queue.removeFirst();
        return sendNext();
    }
    m_sending = true;
    const QString uid = change.uid;
    const QString href = it->href;
    if (change.remove) {
        // Both signs are asked because everSent is not stored: after a restart, a stored ETag is
        // what tells that the server had the event.
        if (it->etag.isEmpty() && !m_links.value(uid).everSent) {
            // Never reached the server: nothing to remove there.
            m_links.remove(uid);
            m_queue.removeFirst();
            m_sending = false;
            save();
            return sendNext();
        }
        m_client.remove(href, it->etag,
                        [this, uid](int status, const QString &, const QString &error) {
                            // HTTP 412 means the ETag no longer matches, so the event was changed
                            // elsewhere. A removal still goes through, with the ETag fetched anew.
                            if (status == 412)
                                return refetchEtagAndRetry(uid);
                            if (!error.isEmpty())
                                return sent(error, true);
                            m_links.remove(uid);
                            m_queue.removeFirst();
                            sent({}, false);
                        });
        return;
    }
    m_client.put(href, change.data, it->etag,
                 [this, uid, change](int status, const QString &etag, const QString &error) {
                     if (status == 412) {
                         // Ending an experiment ends it everywhere; any other change made
                         // on another computer meanwhile is theirs to keep.
                         const auto ours = experimentevents::fromICalendar(change.data);
                         if (ours && ours->finishedAt)
                             return refetchEtagAndRetry(uid);
                         // Our change must leave the queue before pull(), which passes over events
                         // that still have one waiting and so would not take the other version.
                         m_queue.removeFirst();
                         m_sending = false;
                         save();
                         return pull();
                     }
                     if (!error.isEmpty())
                         return sent(error, true);
                     Link &link = m_links[uid];
                     link.etag = etag;
                     link.everSent = true;
                     m_queue.removeFirst();
                     sent({}, false);
                 });
}

void ExperimentSync::refetchEtagAndRetry(const QString &uid)
{
    const QString href = m_links.value(uid).href;
    m_client.getFile(href,
                     [this, uid](const QByteArray &, const QString &etag, const QString &error) {
                         if (!error.isEmpty() && !m_links.contains(uid))
                             return sent(error, true);
                         // Gone from the server (error) or there in another version: write over
                         // that one.
                         m_links[uid].etag = error.isEmpty() ? etag : QString();
                         // After an error both fields say that the server has nothing. A removal
                         // then ends in sendNext() without a further request, and a write goes out
                         // with no ETag.
                         m_links[uid].everSent = error.isEmpty();
                         // The change is still at the head, so clearing the flag lets sendNext()
                         // send it again with the new ETag.
                         m_sending = false;
                         save();
                         sendNext();
                     });
}

// Closes a request. On failure the head stays queued and the timer tries again after the retry
// delay; on success the next change follows at once.
void ExperimentSync::sent(const QString &error, bool retry)
{
    m_sending = false;
    m_offline = retry;
    save();
    emit statusChanged(waiting(), error);
    if (retry)
        return schedulePush(m_retryMs);
    sendNext();
}

void ExperimentSync::pull()
{
    if (m_calendar.isEmpty() || m_pulling)
        return;
    m_pulling = true;
    const QString calendar = m_calendar;
    m_client.fetchAll(calendar, [this, calendar](const QList<CalDavClient::Resource> &found,
                                                 const QString &error) {
        m_pulling = false;
        // The calendar was switched while the answer was on its way; applying it would mix the old
        // calendar's events into the new one's links.
        if (calendar != m_calendar)
            return;
        if (!error.isEmpty()) {
            m_offline = true;
            emit statusChanged(waiting(), error);
            return emit pulled(error);
        }
        m_offline = false;
        QSet<QString> listed;
        QSet<QString> waitingUids;
        for (const Change &change : m_queue)
            waitingUids.insert(change.uid);
        for (const CalDavClient::Resource &resource : found) {
            const auto event = experimentevents::fromICalendar(resource.data);
            if (!event)
                continue;
            listed.insert(event->uid);
            auto it = m_links.find(event->uid);
            if (it == m_links.end()) {
                Link link{{}, resource.href, resource.etag, *event};
                link.everSent = true;
                // An unfinished event is taken over until a day after its planned end: start 1000
                // and length 3600 end at 4600, so it is added while now is below 91000. Older ones
                // are only linked.
                if (!event->finishedAt && event->start + event->seconds > now() - 24 * 3600) {
                    m_applying = true;
                    link.key = m_source.add(*event);
                    m_applying = false;
                    if (!link.key.isEmpty())
                        m_uidByKey.insert(link.key, event->uid);
                }
                // Linked even without a record here, so that the next pull knows the UID and does
                // not try to add it again.
                m_links.insert(event->uid, link);
                continue;
            }
            if (normalHref(it->href) != normalHref(resource.href))
                it->href = resource.href;
            // With a change of ours waiting, the old ETag is kept on purpose: the conditional
            // write then notices the other version and settles which one stands.
            if (it->etag == resource.etag || waitingUids.contains(event->uid))
                continue;
            it->etag = resource.etag;
            it->everSent = true;
            it->last = *event;
            if (it->key.isEmpty())
                continue;
            apply(event->uid, *event);
        }
        // Gone from the calendar: ended or deleted on another computer.
        for (auto it = m_links.begin(); it != m_links.end();) {
            // An event that has not reached the server yet is missing from the list too, and must
            // not be taken for one that was ended elsewhere.
            if (listed.contains(it.key()) || waitingUids.contains(it.key()) || !it->everSent) {
                ++it;
                continue;
            }
            if (!it->key.isEmpty()) {
                m_applying = true;
                m_source.finishElsewhere(it->key);
                m_applying = false;
                m_uidByKey.remove(it->key);
            }
            it = m_links.erase(it);
        }
        save();
        emit statusChanged(waiting(), {});
        emit pulled({});
    });
}

// Passes one changed server event to its record. An end clears the key but keeps the link; an
// update may re-file the record, in which case the refiled handler puts the new key into this
// link.
void ExperimentSync::apply(const QString &uid, const Event &event)
{
    Link &link = m_links[uid];
    m_applying = true;
    if (event.finishedAt) {
        m_source.finishElsewhere(link.key);
        m_uidByKey.remove(link.key);
        link.key.clear();
    } else {
        m_source.update(link.key, event);
    }
    m_applying = false;
}
