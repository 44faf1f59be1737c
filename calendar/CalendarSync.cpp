// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarSync.h"

#include "calendar/CalendarStores.h"
#include "calendar/CalendarSyncValues.h"

#include <QUrl>

// Runs a sync as a chain of asynchronous stages: list each collection, choose and fetch changed
// members in batches, plan, then work through a queue of uploads and deletions. Each reply starts
// the next stage, and m_running tells late replies that their run has ended. The per-collection
// state in m_places lives for one run, while links change only after the server has accepted a
// write. All endings pass through finish(), which saves, reports and may queue another run.
CalendarSync::CalendarSync(CalendarStores &stores, CalendarLinks &links, CalDavClient &client,
                           QObject *parent)
    : QObject(parent), m_stores(stores), m_links(links), m_client(client)
{
    m_soon.setSingleShot(true);
    m_soon.setInterval(5000);
    connect(&m_soon, &QTimer::timeout, this, &CalendarSync::syncNow);
}

QString CalendarSync::conflictTitle(const QString &name)
{
    return QStringLiteral("%1 (conflict copy)").arg(name);
}

void CalendarSync::setCollections(const QString &reminders, const QString &toDos)
{
    m_reminderCollection = reminders;
    m_toDoCollection = toDos;
}

void CalendarSync::syncSoon()
{
    // Starting a running timer restarts it: edits at 0 s and 3 s give one run at 8 s.
    m_soon.start();
}

QString CalendarSync::newHref(const QString &collection, const QString &uid) const
{
    QString base = collection;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QString::fromLatin1(QUrl::toPercentEncoding(uid)) + QStringLiteral(".ics");
}

// Compares normalised paths, so two spellings of one collection find the same place. The pointer
// leads into m_places and must not be kept once that vector grows or is cleared.
CalendarSync::Place *CalendarSync::placeOf(const QString &collection)
{
    if (collection.isEmpty())
        return nullptr;
    const QString path = m_client.pathOf(collection);
    for (Place &p : m_places)
        if (p.path == path)
            return &p;
    return nullptr;
}

// A link without an href was never uploaded, so it belongs to no collection yet.
bool CalendarSync::linkedIn(const CalendarLinks::Link *link, const Place &place) const
{
    return link && !link->href.isEmpty() && m_client.isMember(link->href, place.href);
}

void CalendarSync::syncNow()
{
    // Only a note is taken here; finish() starts the further run once this one has succeeded.
    if (m_running) {
        m_again = true;
        return;
    }
    if (m_reminderCollection.isEmpty() && m_toDoCollection.isEmpty()) {
        emit finished(false, CalendarSync::tr("No calendar is chosen for sync."));
        return;
    }
    m_running = true;
    // A requested run counts as 0 and the runs it leads to as 1, 2 and 3; at 3 finish() queues no
    // more. This stops two sides that keep changing from syncing without end.
    m_reruns = m_rerun ? m_reruns + 1 : 0;
    m_rerun = false;
    m_again = false;
    m_changedStores = false;
    m_conflicts = m_refused = m_changedMeanwhile = m_moved = m_reuploaded = 0;
    m_pastArrivals = m_exceptionsLost = 0;
    m_unreadableNames.clear();
    m_doubts.clear();
    m_places.clear();
    m_steps.clear();
    // Both kinds may share one collection. placeOf() then finds the first entry, and the
    // collection is listed and fetched only once.
    for (const QString &collection : {m_reminderCollection, m_toDoCollection}) {
        if (collection.isEmpty() || placeOf(collection))
            continue;
        Place place;
        place.href = collection;
        place.path = m_client.pathOf(collection);
        place.state = m_links.collection(place.path);
        m_places.push_back(place);
    }
    emit started();
    listNext(0);
}

// Lists one collection, and its reply asks for the next; an index past the end moves on to
// choosing what to fetch.
void CalendarSync::listNext(int index)
{
    if (index >= int(m_places.size()))
        return chooseFetches();
    Place &place = m_places[size_t(index)];
    m_client.list(place.href, place.state.syncToken,
                  [this, index](const CalDavClient::Listing &listing, const QString &error) {
                      // finish() empties m_places, so this check must come before the lookup. For
                      // the same reason the callback captures an index, not the reference from
                      // outside.
                      if (!m_running)
                          return;
                      if (!error.isEmpty())
                          return finish(false, error);
                      Place &place = m_places[size_t(index)];
                      place.listing = listing;
                      // Keys are paths from pathOf(), not hrefs as received, so that listed, gone
                      // and fetched members can be matched with each other.
                      for (const auto &r : listing.present)
                          place.present.insert(m_client.pathOf(r.href), r.etag);
                      for (const QString &href : listing.gone)
                          place.gone.insert(m_client.pathOf(href));
                      // A missing member may count as deleted only if the listing was whole and
                      // the server accepted the sync token. Otherwise absence proves nothing.
                      place.deletesByAbsence = listing.complete && !listing.tokenRefused;
                      if (!listing.doubt.isEmpty())
                          m_doubts << CalendarSync::tr("The server's listing of %1 is not "
                                                       "complete (%2): nothing was deleted here.")
                                          .arg(place.href, listing.doubt);
                      listNext(index + 1);
                  });
}

// Walks through toFetch in steps of kBatch. With 450 members it asks for 200, 200 and 50, from
// offsets 0, 200 and 400; at 600 it goes on to the next collection, and after the last one to
// plan().
void CalendarSync::fetchNext(int index, int from)
{
    if (index >= int(m_places.size()))
        return plan();
    Place &place = m_places[size_t(index)];
    if (from >= place.toFetch.size())
        return fetchNext(index + 1, 0);
    const QStringList batch = place.toFetch.mid(from, kBatch);
    m_client.multiget(
        place.href, batch,
        [this, index, from](const CalDavClient::Fetched &fetched, const QString &error) {
            if (!m_running)
                return;
            if (!error.isEmpty())
                return finish(false, error);
            Place &place = m_places[size_t(index)];
            for (const QString &href : fetched.gone)
                place.gone.insert(m_client.pathOf(href));
            // A member that was asked for but not delivered is of unknown state, which is neither
            // gone nor unchanged.
            for (const QString &href : fetched.failed) {
                place.doubtful.insert(m_client.pathOf(href));
                place.fetchedAll = false;
            }
            for (const auto &resource : fetched.resources) {
                const QString path = m_client.pathOf(resource.href);
                ical::Parsed parsed = ical::parse(resource.data);
                Remote remote;
                remote.href = resource.href;
                remote.etag = resource.etag;
                remote.data = resource.data;
                // Only the first entry of a resource is taken, and a to-do wins over a reminder
                // when both are there.
                if (parsed.ok && !parsed.toDos.empty()) {
                    remote.isToDo = true;
                    remote.toDo = std::move(parsed.toDos.front());
                } else if (parsed.ok && !parsed.reminders.empty()) {
                    remote.reminder = std::move(parsed.reminders.front());
                } else if (parsed.ok) {
                    // Neither an event nor a to-do this program can take: not ours.
                    if (place.linked.contains(path))
                        place.doubtful.insert(path);
                    else
                        place.state.ignored.insert(path, resource.etag);
                    // A linked member without a usable entry becomes doubtful instead of ignored,
                    // because a record here still depends on it. Neither case reaches `fetched`.
                    continue;
                } else {
                    // Another program's entry this one cannot read: left alone on both
                    // sides, said once, tried again at every run.
                    place.unreadable.insert(path);
                    // An item is named once per ETag: the same ETag next time stays quiet, a new
                    // one is reported again. contains() is needed because value() gives a null
                    // string for an unknown path, which equals an empty ETag.
                    if (place.state.unreadable.value(path) != resource.etag ||
                        !place.state.unreadable.contains(path)) {
                        QString name = ical::summaryOf(resource.data);
                        // Without a summary, the decoded last segment of the href serves as the
                        // name.
                        if (name.isEmpty())
                            name = QUrl::fromPercentEncoding(
                                resource.href.section(QLatin1Char('/'), -1).toUtf8());
                        m_unreadableNames << name;
                        place.state.unreadable.insert(path, resource.etag);
                    }
                    continue;
                }
                // Readable again, so the mark goes; should it become unreadable later, it is
                // reported anew.
                place.state.unreadable.remove(path);
                place.fetched.insert(path, remote);
            }
            fetchNext(index, from + kBatch);
        });
}

// Keeps up to kParallel steps in flight. Each step calls its callback when answered, which frees
// the slot and comes back here for more.
void CalendarSync::runSteps()
{
    if (!m_running)
        return;
    if (m_steps.empty()) {
        // An empty queue is not the end yet: answers still under way may add to the counts or fail
        // the run.
        if (m_inFlight == 0)
            finish(true, summary());
        return;
    }
    while (!m_steps.empty() && m_inFlight < kParallel) {
        // The step is moved out and counted before it runs, because it may answer at once and
        // re-enter this function, or end the run and clear the queue.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        ++m_inFlight;
        step([this](bool goOn) {
            // Counted off even when the run is over, since syncNow() does not reset m_inFlight.
            --m_inFlight;
            if (goOn)
                runSteps();
        });
    }
}

// Adds a sentence only for what happened. The inner text is filled in first: three conflicts give
// "3 items were", which then becomes the start of the conflict sentence.
QString CalendarSync::summary() const
{
    QStringList parts{CalendarSync::tr("Calendar synced.")};
    if (m_conflicts)
        parts << CalendarSync::tr("%1 changed on both sides: the server's version was "
                                  "kept as a conflict copy.")
                     .arg(m_conflicts == 1 ? CalendarSync::tr("1 item was")
                                           : CalendarSync::tr("%1 items were").arg(m_conflicts));
    if (m_moved)
        parts << (m_moved == 1 ? CalendarSync::tr("1 item was uploaded to the newly chosen "
                                                  "calendar.")
                               : CalendarSync::tr("%1 items were uploaded to the newly chosen "
                                                  "calendar.")
                                     .arg(m_moved));
    if (m_reuploaded)
        parts << CalendarSync::tr("A calendar on the server was made anew; %1 uploaded to it "
                                  "again, nothing was deleted here.")
                     .arg(m_reuploaded == 1 ? CalendarSync::tr("1 item was")
                                            : CalendarSync::tr("%1 items were").arg(m_reuploaded));
    if (m_pastArrivals)
        parts << (m_pastArrivals == 1
                      ? CalendarSync::tr("1 event from the server was over before it arrived and "
                                         "was not added here.")
                      : CalendarSync::tr("%1 events from the server were over before they "
                                         "arrived and were not added here.")
                            .arg(m_pastArrivals));
    if (m_exceptionsLost)
        parts << (m_exceptionsLost == 1
                      ? CalendarSync::tr("1 repeating event from the server leaves out dates "
                                         "(EXDATE) a reminder cannot skip; it rings on them.")
                      : CalendarSync::tr("%1 repeating events from the server leave out dates "
                                         "(EXDATE) a reminder cannot skip; they ring on them.")
                            .arg(m_exceptionsLost));
    if (m_unreadableNames.size() == 1) {
        parts << CalendarSync::tr("\u201c%1\u201d on the server cannot be read by this program "
                                  "and was left as it is, there and here; it is tried again at "
                                  "every sync.")
                     .arg(m_unreadableNames.first());
    } else if (!m_unreadableNames.isEmpty()) {
        parts << CalendarSync::tr("%1 items on the server cannot be read by this program (%2) "
                                  "and were left as they are, there and here; they are tried "
                                  "again at every sync.")
                     .arg(m_unreadableNames.size())
                     .arg(m_unreadableNames.join(QStringLiteral(", ")));
    }
    parts << m_doubts;
    if (m_changedMeanwhile)
        parts << CalendarSync::tr("%1 changed on the server meanwhile and will be compared again.")
                     .arg(m_changedMeanwhile == 1
                              ? CalendarSync::tr("1 item")
                              : CalendarSync::tr("%1 items").arg(m_changedMeanwhile));
    if (m_refused)
        parts << CalendarSync::tr("%1 will be retried.")
                     .arg(m_refused == 1 ? CalendarSync::tr("1 change")
                                         : CalendarSync::tr("%1 changes").arg(m_refused));
    return parts.join(QLatin1Char(' '));
}

// Sorts the answer to a write into four cases: success, no usable answer (status 0, ends the run),
// changed meanwhile (412), and any other refusal, which is counted while the run goes on. Every
// path calls done() exactly once, or the slot in runSteps() would stay taken.
void CalendarSync::written(int status, const QString &error, std::function<void(bool)> done,
                           const std::function<void()> &onSuccess)
{
    // onSuccess() must come before done(): the latter may finish the run and save the links, which
    // then have to contain this change.
    if (status != 0 && error.isEmpty()) {
        // Kept also when the run failed meanwhile: the server has it.
        onSuccess();
        return done(m_running);
    }
    if (!m_running)
        return done(false);
    // finish() drops the remaining steps, so one lost connection does not make each of them fail
    // in turn.
    if (status == 0) {
        finish(false, error);
        return done(false);
    }
    if (status == 412) {
        // Changed on the server since it was listed: never written over; the next run
        // compares it again (and keeps a conflict copy when both sides changed).
        ++m_changedMeanwhile;
        m_again = true;
        return done(true);
    }
    // Unlike a 412, a refusal does not ask for another run at once.
    ++m_refused;
    done(true);
}

// Only queues the upload; nothing is sent until plan's steps run. The link gets its new href, ETag
// and digest when the server has accepted the data, so a failed upload leaves the old link as it
// was.
void CalendarSync::put(Kind kind, const CalendarDate &key, const QByteArray &data,
                       const QString &href, const QString &etag, const QString &digest)
{
    // The step holds copies of its arguments, as it runs after the caller has returned.
    m_steps.push_back([this, kind, key, data, href, etag, digest](auto done) {
        m_client.put(href, data, etag,
                     [this, kind, key, href, digest, done](int status, const QString &newEtag,
                                                           const QString &error) {
                         // Capturing by reference is fine here: written() calls this function
                         // before it returns and does not store it.
                         written(status, error, done, [&] {
                             CalendarLinks::Link link = m_links.linkFor(kind, key);
                             link.href = href;
                             link.etag = newEtag;
                             link.digest = digest;
                             m_links.setLink(kind, key, link);
                         });
                     });
    });
}

void CalendarSync::putFinished(Kind kind, const CalendarDate &key, const QByteArray &data,
                               const QString &href, const QString &etag)
{
    m_steps.push_back([this, kind, key, data, href, etag](auto done) {
        m_client.put(href, data, etag,
                     [this, kind, key, done](int status, const QString &, const QString &error) {
                         written(status, error, done, [&] {
                             // The server has it as completed: the record no longer syncs.
                             m_links.setFinishedOnServer(kind, key);
                             // Only the link goes. The finished record stays, now marked as on the
                             // server, and the new ETag is not needed without a link.
                             m_links.remove(kind, key);
                         });
                     });
    });
}

// The link outlives a refused deletion, so the href and ETag are still known to a later run.
void CalendarSync::remove(Kind kind, const CalendarDate &key, const QString &href,
                          const QString &etag)
{
    m_steps.push_back([this, kind, key, href, etag](auto done) {
        m_client.remove(href, etag,
                        [this, kind, key, done](int status, const QString &, const QString &error) {
                            written(status, error, done, [&] { m_links.remove(kind, key); });
                        });
    });
}

// Ends a run once. With several writes in flight more than one may fail, and the later calls
// return at the guard.
void CalendarSync::finish(bool ok, const QString &message)
{
    if (!m_running)
        return;
    // Cleared before saving and signalling, so that isRunning() is already false for whoever hears
    // finished().
    m_running = false;
    m_steps.clear();
    m_places.clear();
    // Whatever was done stays done, also after a failure.
    if (m_changedStores)
        m_stores.save();
    m_links.save();
    m_lastError = ok ? QString() : message;
    if (m_changedStores)
        emit storesChanged();
    emit finished(ok, message);
    // Queued, so the next run starts from the event loop, after the callbacks and slots now on the
    // stack have returned. A failed run starts no other by itself.
    if (ok && m_again && m_reruns < kMaxReruns)
        QMetaObject::invokeMethod(this, &CalendarSync::rerun, Qt::QueuedConnection);
}

void CalendarSync::rerun()
{
    m_rerun = true;
    syncNow();
    // syncNow() clears the flag when it starts, but not when it returns early. Without this line
    // the next requested run could be counted as a rerun.
    m_rerun = false;
}
