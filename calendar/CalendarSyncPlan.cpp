// SPDX-License-Identifier: GPL-3.0-or-later
// What a sync run does with what it listed and fetched: which members to fetch, and then,
// record by record, what to change here and what to upload or delete there.
#include "calendar/CalendarStores.h"
#include "calendar/CalendarSync.h"
#include "calendar/CalendarSyncValues.h"
#include "calendar/CalendarTransfer.h"
#include "calendar/ICalendarMerge.h"
#include "formats/Clock.h"

#include <QUrl>

using namespace syncvalues;

namespace {

// Decides for each synced record which side wins, by comparing three digests: the record here, the
// server's entry, and the link's, which stands for the last synced state. chooseFetches() comes
// first: it notes the linked paths of each place and lists the members whose text is needed.
// plan() then works from what was fetched, and planToDos() and planReminders() take entries out of
// place.fetched as they settle them. What remains there is noted as ignored, and runSteps()
// follows once all places are planned. The order matters, because plan() relies on the linked
// paths to tell known entries from new ones.
QString localKey(CalendarLinks::Kind kind, const CalendarDate &key)
{
    // To-dos and reminders share one hash in chooseFetches(); the prefix keeps two records with
    // the same date key apart.
    return (kind == CalendarLinks::Kind::ToDo ? QLatin1Char('t') : QLatin1Char('r')) +
           CalendarLinks::keyText(key);
}

} // namespace

// The tests run from the firmest evidence to the weakest. The planners take entries out of
// fetched, so they ask for the state before taking; asked again afterwards, the same path could
// get another answer.
CalendarSync::ServerState CalendarSync::stateOf(const Place &place, const QString &path) const
{
    if (place.fetched.contains(path))
        return ServerState::Fetched;
    if (place.unreadable.contains(path))
        return ServerState::Unreadable;
    if (place.gone.contains(path))
        return ServerState::Gone;
    if (place.doubtful.contains(path))
        return ServerState::Doubtful;
    // An incremental listing names only what changed, so a member it does not mention counts as
    // unchanged.
    if (place.present.contains(path) || place.listing.incremental)
        return ServerState::Unchanged;
    // Not in a full listing.
    if (place.deletesByAbsence)
        return ServerState::Gone;
    // The server no longer accepts the old token and absence does not count as deletion: the
    // planners upload the records again instead of removing them here.
    if (place.listing.tokenRefused)
        return ServerState::MadeAnew;
    // Absence proves nothing here, so the planners leave both record and link alone.
    return ServerState::Doubtful;
}

// Works out for each place the smallest set of members whose text plan() needs: those changed on
// either side, new ones, and those that could not be read before.
void CalendarSync::chooseFetches()
{
    if (!m_running)
        return;
    QHash<QString, QString> localDigest;
    for (const ToDo *t : m_stores.toDos())
        localDigest.insert(localKey(Kind::ToDo, t->entrydate()), digest(*t));
    for (const Reminder *r : m_stores.reminders())
        localDigest.insert(localKey(Kind::Reminder, r->entrydate()), digest(*r));

    for (Place &place : m_places) {
        // Keyed by path, so a member wanted for two reasons, such as being listed and unreadable
        // last time, is fetched once.
        QHash<QString, QString> want; // path -> href
        QList<Kind> kinds;
        // Both tests can hold for one place, when to-dos and reminders share a collection.
        if (placeOf(m_toDoCollection) == &place)
            kinds << Kind::ToDo;
        if (placeOf(m_reminderCollection) == &place)
            kinds << Kind::Reminder;
        for (Kind kind : kinds) {
            for (const CalendarDate &key : m_links.keys(kind)) {
                const CalendarLinks::Link *link = m_links.find(kind, key);
                if (!linkedIn(link, place))
                    continue;
                const QString path = m_client.pathOf(link->href);
                // Recorded before any of the skips below: the loop over the listing, plan() and
                // ignoreTheRest() all use this set to tell linked members from new ones.
                place.linked.insert(path);
                auto local = localDigest.constFind(localKey(kind, key));
                // Changed or gone here: the server's text is needed to write it back.
                const bool changedHere = local == localDigest.constEnd() || *local != link->digest;
                auto listed = place.present.constFind(path);
                // There is no text left to fetch; the planners settle this case through stateOf().
                if (place.gone.contains(path))
                    continue;
                if (listed != place.present.constEnd()) {
                    // With the link's ETag "a", a listed "a" and an unchanged record need no
                    // fetch. A listed "b", or a changed or missing record here, does.
                    if (*listed != link->etag || changedHere)
                        want.insert(path, link->href);
                } else if (place.listing.incremental && changedHere) {
                    // The listing is silent about members unchanged on the server, so a local
                    // change alone has to ask for the text.
                    want.insert(path, link->href);
                }
            }
        }
        for (const auto &r : place.listing.present) {
            const QString path = m_client.pathOf(r.href);
            if (place.linked.contains(path))
                continue;
            auto ignored = place.state.ignored.constFind(path);
            // Left alone in an earlier run and still under the same ETag. A new ETag lets the
            // entry through again.
            if (ignored != place.state.ignored.constEnd() && *ignored == r.etag)
                continue;
            want.insert(path, r.href);
        }
        // Entries that could not be read are tried again.
        for (auto it = place.state.unreadable.begin(); it != place.state.unreadable.end();) {
            // Retrying ends when the entry is reported gone, or when a full listing lacks it and
            // absence counts as deletion.
            if (place.gone.contains(it.key()) ||
                (!place.listing.incremental && !place.present.contains(it.key()) &&
                 place.deletesByAbsence)) {
                it = place.state.unreadable.erase(it);
                continue;
            }
            QUrl href;
            // The key is a decoded path and a request needs an encoded one: "/dav/my cal/1.ics"
            // becomes "/dav/my%20cal/1.ics".
            href.setPath(it.key());
            want.insert(it.key(), href.path(QUrl::FullyEncoded));
            ++it;
        }
        // Members left alone that are no more.
        for (auto it = place.state.ignored.begin(); it != place.state.ignored.end();) {
            if (place.gone.contains(it.key()) ||
                (place.deletesByAbsence && !place.present.contains(it.key())))
                it = place.state.ignored.erase(it);
            else
                ++it;
        }
        place.toFetch = want.values();
        // The order of a QHash is not fixed; sorting makes the order of the requests repeatable.
        place.toFetch.sort();
    }
    fetchNext(0, 0);
}

// Finds a fetched entry that carries this UID though no link points to it, and removes it from
// both tables so that the pass for new entries cannot add it a second time. An unknown UID or an
// entry of the other kind gives nullopt and leaves the tables as they are.
std::optional<CalendarSync::Remote> CalendarSync::takeUnlinked(Place &place, const QString &uid,
                                                               bool toDo)
{
    auto byUid = place.unlinkedByUid.find(uid);
    if (byUid == place.unlinkedByUid.end())
        return std::nullopt;
    auto it = place.fetched.find(*byUid);
    if (it == place.fetched.end() || it->isToDo != toDo)
        return std::nullopt;
    // Copied first, because erase() invalidates the iterator.
    Remote remote = *it;
    place.fetched.erase(it);
    place.unlinkedByUid.erase(byUid);
    return remote;
}

void CalendarSync::plan()
{
    if (!m_running)
        return;
    // This index has to be complete before the planners run, since takeUnlinked() searches it.
    // Linked entries stay out: they are found by their path.
    for (Place &place : m_places)
        for (auto it = place.fetched.begin(); it != place.fetched.end(); ++it)
            if (!place.linked.contains(it.key()))
                place.unlinkedByUid.insert(it->isToDo ? it->toDo.uid : it->reminder.uid, it.key());
    if (Place *place = placeOf(m_toDoCollection))
        planToDos(*place);
    if (Place *place = placeOf(m_reminderCollection))
        planReminders(*place);
    for (Place &place : m_places) {
        ignoreTheRest(place);
        // The server's changes are in the stores now: the next run asks for what comes after.
        if (place.fetchedAll && place.listing.doubt.isEmpty())
            place.state.syncToken = place.listing.syncToken;
        // Stored even when the token did not move on, because the lists of ignored and unreadable
        // entries may have changed.
        m_links.setCollection(place.path, place.state);
    }
    runSteps();
}

// Handles what neither planner took, such as a to-do in a collection used only for reminders.
// Noting the ETag keeps chooseFetches() from fetching the entry again until it changes.
void CalendarSync::ignoreTheRest(Place &place)
{
    for (auto it = place.fetched.begin(); it != place.fetched.end(); ++it)
        if (!place.linked.contains(it.key()))
            place.state.ignored.insert(it.key(), it->etag);
    place.fetched.clear();
}

// Runs three passes: records here, links whose record is gone, and fetched entries without a link.
// Each pass takes its entries out of place.fetched, so the last one sees only what is new on the
// server.
void CalendarSync::planToDos(Place &place)
{
    const Kind K = Kind::ToDo;
    QSet<QString> localKeys;
    for (const ToDo *t : m_stores.toDos()) {
        const CalendarDate key = t->entrydate();
        localKeys.insert(CalendarLinks::keyText(key));
        const CalendarLinks::Link *found = m_links.find(K, key);
        const QString local = digest(*t);
        if (linkedIn(found, place)) {
            // A copy, because m_links is changed below while these values are still in use.
            CalendarLinks::Link link = *found;
            switch (stateOf(place, m_client.pathOf(link.href))) {
            case ServerState::Fetched: {
                const Remote remote = place.fetched.take(m_client.pathOf(link.href));
                if (!remote.isToDo)
                    break;
                const QString server = digest(remote.toDo.record);
                // Both sides are measured against the last synced digest. With link A, here A and
                // server B, only the server changed; with here B and server C it is a conflict. If
                // both changed to B there is no conflict, and the record is written back as a
                // local change.
                const bool localChanged = local != link.digest;
                const bool serverChanged = server != link.digest;
                // Our values are merged into the server's own text instead of replacing it with a
                // newly built one.
                const QByteArray ours = ical::merge(remote.data, calendarOf(*t, link.uid));
                // A record changed here is not removed: it goes on to the branches below and is
                // written back.
                if (remote.toDo.completed && !localChanged) {
                    // Done elsewhere.
                    m_stores.removeToDo(key);
                    m_links.remove(K, key);
                    m_changedStores = true;
                } else if (localChanged && serverChanged && local != server) {
                    // Neither version is lost: the record here keeps its key and link and is
                    // uploaded, while the server's version is added as a separate to-do with a
                    // conflict title.
                    ToDo copy = remote.toDo.record;
                    copy.setName(conflictTitle(copy.name()));
                    // The entry date is the key that links are filed under, so the copy needs one
                    // of its own.
                    copy.setEntrydate(Clock::nowDate());
                    m_stores.addToDo(std::make_unique<ToDo>(copy));
                    m_changedStores = true;
                    ++m_conflicts;
                    m_again = true;
                    put(K, key, ours, remote.href, remote.etag, local);
                } else if (localChanged) {
                    put(K, key, ours, remote.href, remote.etag, local);
                } else if (serverChanged) {
                    m_stores.replaceToDo(key, remote.toDo.record);
                    m_changedStores = true;
                    link.etag = remote.etag;
                    // With the server's digest as the new base, the next run sees no change on
                    // either side.
                    link.digest = server;
                    m_links.setLink(K, key, link);
                } else if (link.etag != remote.etag) {
                    // Same content under a new ETag: without this note, chooseFetches() would
                    // fetch the entry in every run.
                    link.etag = remote.etag;
                    m_links.setLink(K, key, link);
                }
                break;
            }
            case ServerState::Gone:
                // The deletion is followed only if the record is unchanged since the last sync. An
                // edited one is uploaded again at its old address.
                if (local == link.digest) {
                    // Synced before and deleted there.
                    m_stores.removeToDo(key);
                    m_links.remove(K, key);
                    m_changedStores = true;
                } else {
                    put(K, key, calendarOf(*t, link.uid), link.href, QString(), local);
                }
                break;
            case ServerState::MadeAnew:
                ++m_reuploaded;
                put(K, key, calendarOf(*t, link.uid), link.href, QString(), local);
                break;
            // Nothing is written without a clear answer from the server. The link keeps its old
            // digest, so a change made here is still recognised in a later run.
            case ServerState::Unchanged:
            case ServerState::Unreadable:
            case ServerState::Doubtful:
                break;
            }
            continue;
        }
        // Not on this calendar yet: never uploaded, or uploaded to another one.
        if (found && !found->href.isEmpty())
            ++m_moved;
        const QString uid = m_links.linkFor(K, key).uid;
        // An entry with this UID is already there, so it is taken over instead of uploading a
        // second one. Equal content needs only a link; otherwise the record here overwrites it,
        // and the server's version is kept as a copy unless it is completed.
        if (std::optional<Remote> remote = takeUnlinked(place, uid, true)) {
            const QString server = digest(remote->toDo.record);
            if (server == local) {
                m_links.setLink(K, key, {uid, remote->href, remote->etag, local});
                continue;
            }
            if (!remote->toDo.completed) {
                ToDo copy = remote->toDo.record;
                copy.setName(conflictTitle(copy.name()));
                copy.setEntrydate(Clock::nowDate());
                m_stores.addToDo(std::make_unique<ToDo>(copy));
                m_changedStores = true;
                ++m_conflicts;
                m_again = true;
            }
            put(K, key, ical::merge(remote->data, calendarOf(*t, uid)), remote->href, remote->etag,
                local);
            continue;
        }
        put(K, key, calendarOf(*t, uid), newHref(place.href, uid), QString(), local);
    }

    // Linked records that left the list.
    for (const CalendarDate &key : m_links.keys(K)) {
        // These were settled in the first pass; what is left are links whose record is no longer
        // here.
        if (localKeys.contains(CalendarLinks::keyText(key)))
            continue;
        const CalendarLinks::Link link = *m_links.find(K, key);
        const CalendarLinks::Finished *done = m_links.findFinished(K, key);
        const std::optional<ToDo> doneValues = done ? finishedToDo(*done) : std::nullopt;
        // A link to another collection is dropped without deleting anything there.
        if (!linkedIn(&link, place)) {
            if (link.href.isEmpty() && doneValues && !done->onServer)
                // Done before it was ever uploaded: the server learns of it as completed.
                putFinished(K, key, calendarOf(*doneValues, link.uid, done->finishedAt),
                            newHref(place.href, link.uid), QString());
            else
                m_links.remove(K, key);
            continue;
        }
        const bool finishedHere = doneValues || m_stores.toDoWasFinished(key);
        // The recorded time of finishing is preferred; today's stands in when only the store knows
        // that the to-do was finished.
        const CalendarDate at = doneValues ? done->finishedAt : Clock::nowDate();
        switch (stateOf(place, m_client.pathOf(link.href))) {
        case ServerState::Fetched: {
            const Remote remote = place.fetched.take(m_client.pathOf(link.href));
            if (!remote.isToDo)
                break;
            if (digest(remote.toDo.record) != link.digest && !remote.toDo.completed) {
                // Changed on the server after it was removed here: keep the server's.
                const CalendarDate newKey =
                    m_stores.addToDo(std::make_unique<ToDo>(remote.toDo.record));
                // The to-do comes back under a new key with the same UID. The old link and the
                // finished mark go first, so that the UID belongs to one record and does not count
                // as done.
                m_links.remove(K, key);
                m_links.removeFinished(K, key);
                m_links.setLink(K, newKey,
                                {link.uid, remote.href, remote.etag, digest(remote.toDo.record)});
                m_changedStores = true;
            } else if (finishedHere) {
                // Done here: completed on the server, not deleted.
                const ToDo values = doneValues ? *doneValues : remote.toDo.record;
                putFinished(K, key, ical::merge(remote.data, calendarOf(values, link.uid, at)),
                            remote.href, remote.etag);
            } else {
                remove(K, key, remote.href, remote.etag);
            }
            break;
        }
        case ServerState::Unchanged:
            // No text was fetched, so there is nothing to merge with: the completed entry is built
            // from the kept values alone.
            if (doneValues)
                putFinished(K, key, calendarOf(*doneValues, link.uid, at), link.href, link.etag);
            else
                remove(K, key, link.href, link.etag);
            break;
        case ServerState::Gone:
        case ServerState::MadeAnew:
            // Gone on both sides, so only the link is left to clear.
            m_links.remove(K, key);
            break;
        // The link stays, so that a later run can still complete or delete the entry.
        case ServerState::Unreadable:
        case ServerState::Doubtful:
            break;
        }
    }

    // New on the server.
    for (auto it = place.fetched.begin(); it != place.fetched.end();) {
        if (!it->isToDo || place.linked.contains(it.key())) {
            ++it;
            continue;
        }
        // A reference into the entry, so it must not be used after the erase() at the end of the
        // loop.
        const QString &uid = it->toDo.uid;
        if (it->toDo.completed || m_links.isFinishedUid(K, uid) || m_links.keyOfUid(K, uid)) {
            // Done, or the same item at another place: left alone until it changes.
            place.state.ignored.insert(it.key(), it->etag);
        } else {
            const CalendarDate key = m_stores.addToDo(std::make_unique<ToDo>(it->toDo.record));
            // Filed under the key the store returns, with the server's digest as the base for
            // later comparisons.
            m_links.setLink(K, key, {uid, it->href, it->etag, digest(it->toDo.record)});
            m_changedStores = true;
        }
        place.unlinkedByUid.remove(uid);
        it = place.fetched.erase(it);
    }
}

// Follows the same three passes as planToDos(). What differs is the treatment of repeating
// reminders, which can move to a later start and are then written back to the server.
void CalendarSync::planReminders(Place &place)
{
    const Kind K = Kind::Reminder;
    QSet<QString> localKeys;
    for (const Reminder *r : m_stores.reminders()) {
        const CalendarDate key = r->entrydate();
        localKeys.insert(CalendarLinks::keyText(key));
        const CalendarLinks::Link *found = m_links.find(K, key);
        const QString local = digest(*r);
        if (linkedIn(found, place)) {
            CalendarLinks::Link link = *found;
            switch (stateOf(place, m_client.pathOf(link.href))) {
            case ServerState::Fetched: {
                const Remote remote = place.fetched.take(m_client.pathOf(link.href));
                if (remote.isToDo)
                    break;
                const QString server = digest(remote.reminder.record);
                const bool localChanged = local != link.digest;
                const bool serverChanged = server != link.digest;
                const QByteArray ours = ical::merge(remote.data, calendarOf(*r, link.uid));
                // A repeating reminder is not removed when the server's entry is completed; it
                // goes through the comparisons below.
                if (remote.reminder.completed && !localChanged && r->repeatIndex() <= 0) {
                    // Done elsewhere.
                    m_stores.removeReminder(key);
                    m_links.remove(K, key);
                    m_changedStores = true;
                } else if (localChanged && serverChanged && local != server) {
                    Reminder copy = remote.reminder.record;
                    copy.setName(conflictTitle(copy.name()));
                    copy.setEntrydate(Clock::nowDate());
                    m_stores.addReminder(std::make_unique<Reminder>(copy));
                    m_changedStores = true;
                    ++m_conflicts;
                    m_again = true;
                    put(K, key, ours, remote.href, remote.etag, local);
                } else if (localChanged) {
                    put(K, key, ours, remote.href, remote.etag, local);
                } else if (serverChanged) {
                    // Another program keeps a series at its first start: it comes in at its
                    // next one, as on arrival.
                    ical::ImportedReminder theirs = remote.reminder;
                    // bringAhead() changes theirs in place and is called only for repeating
                    // records. A weekly series that began on 1 March and is read on 10 March comes
                    // in at 15 March.
                    const bool repeating = theirs.record.repeatIndex() > 0 &&
                                           ical::bringAhead(theirs, Clock::nowDate(), nullptr);
                    m_stores.replaceReminder(key, theirs.record);
                    m_changedStores = true;
                    link.etag = remote.etag;
                    // The base is the digest as the server sent it, not the moved one, so the move
                    // counts as a local change until it has been uploaded.
                    link.digest = server;
                    m_links.setLink(K, key, link);
                    const QString moved = digest(theirs.record);
                    if (repeating && moved != server)
                        put(K, key, ical::merge(remote.data, calendarOf(theirs.record, link.uid)),
                            remote.href, remote.etag, moved);
                } else if (link.etag != remote.etag) {
                    link.etag = remote.etag;
                    m_links.setLink(K, key, link);
                }
                break;
            }
            case ServerState::Gone:
                // As with to-dos, an edit made here outweighs the deletion there.
                if (local == link.digest) {
                    m_stores.removeReminder(key);
                    m_links.remove(K, key);
                    m_changedStores = true;
                } else {
                    put(K, key, calendarOf(*r, link.uid), link.href, QString(), local);
                }
                break;
            case ServerState::MadeAnew:
                ++m_reuploaded;
                put(K, key, calendarOf(*r, link.uid), link.href, QString(), local);
                break;
            case ServerState::Unchanged:
            case ServerState::Unreadable:
            case ServerState::Doubtful:
                break;
            }
            continue;
        }
        if (found && !found->href.isEmpty())
            ++m_moved;
        const QString uid = m_links.linkFor(K, key).uid;
        // The false asks for a reminder; a to-do with the same UID is left for the other planner.
        if (std::optional<Remote> remote = takeUnlinked(place, uid, false)) {
            const QString server = digest(remote->reminder.record);
            if (server == local) {
                m_links.setLink(K, key, {uid, remote->href, remote->etag, local});
                continue;
            }
            if (!remote->reminder.completed) {
                Reminder copy = remote->reminder.record;
                copy.setName(conflictTitle(copy.name()));
                copy.setEntrydate(Clock::nowDate());
                m_stores.addReminder(std::make_unique<Reminder>(copy));
                m_changedStores = true;
                ++m_conflicts;
                m_again = true;
            }
            put(K, key, ical::merge(remote->data, calendarOf(*r, uid)), remote->href, remote->etag,
                local);
            continue;
        }
        put(K, key, calendarOf(*r, uid), newHref(place.href, uid), QString(), local);
    }

    for (const CalendarDate &key : m_links.keys(K)) {
        if (localKeys.contains(CalendarLinks::keyText(key)))
            continue;
        const CalendarLinks::Link link = *m_links.find(K, key);
        const CalendarLinks::Finished *done = m_links.findFinished(K, key);
        const std::optional<Reminder> doneValues = done ? finishedReminder(*done) : std::nullopt;
        // A reminder finished before its first upload is still sent, as finished; other links
        // outside this place are dropped.
        if (!linkedIn(&link, place)) {
            if (link.href.isEmpty() && doneValues && !done->onServer)
                putFinished(K, key, calendarOf(*doneValues, link.uid),
                            newHref(place.href, link.uid), QString());
            else
                m_links.remove(K, key);
            continue;
        }
        switch (stateOf(place, m_client.pathOf(link.href))) {
        case ServerState::Fetched: {
            const Remote remote = place.fetched.take(m_client.pathOf(link.href));
            if (remote.isToDo)
                break;
            // Changed there after it left the list here, and not completed: the server's version
            // returns under a new key.
            if (digest(remote.reminder.record) != link.digest && !remote.reminder.completed) {
                const CalendarDate newKey =
                    m_stores.addReminder(std::make_unique<Reminder>(remote.reminder.record));
                m_links.remove(K, key);
                m_links.removeFinished(K, key);
                m_links.setLink(
                    K, newKey,
                    {link.uid, remote.href, remote.etag, digest(remote.reminder.record)});
                m_changedStores = true;
            } else if (doneValues) {
                putFinished(K, key, ical::merge(remote.data, calendarOf(*doneValues, link.uid)),
                            remote.href, remote.etag);
            } else {
                remove(K, key, remote.href, remote.etag);
            }
            break;
        }
        case ServerState::Unchanged:
            // Kept values alone decide between completing and deleting; reminders have no second
            // check in the store as to-dos do.
            if (doneValues)
                putFinished(K, key, calendarOf(*doneValues, link.uid), link.href, link.etag);
            else
                remove(K, key, link.href, link.etag);
            break;
        case ServerState::Gone:
        case ServerState::MadeAnew:
            m_links.remove(K, key);
            break;
        case ServerState::Unreadable:
        case ServerState::Doubtful:
            break;
        }
    }

    for (auto it = place.fetched.begin(); it != place.fetched.end();) {
        if (it->isToDo || place.linked.contains(it.key())) {
            ++it;
            continue;
        }
        const QString &uid = it->reminder.uid;
        // Taken before bringAhead() below, which may change this record in place. Afterwards the
        // server's own state could no longer be told from the moved one.
        const QString server = digest(it->reminder.record);
        bool lost = false;
        if (it->reminder.completed || m_links.isFinishedUid(K, uid) || m_links.keyOfUid(K, uid)) {
            place.state.ignored.insert(it.key(), it->etag);
        } else if (!ical::bringAhead(it->reminder, Clock::nowDate(), &lost)) {
            // Over before it arrived: it does not ring now, and the server's entry stays as
            // it is; under a new ETag it is looked at again.
            ++m_pastArrivals;
            place.state.ignored.insert(it.key(), it->etag);
        } else {
            const Reminder &record = it->reminder.record;
            const CalendarDate key = m_stores.addReminder(std::make_unique<Reminder>(record));
            // Linked with the digest from before the move: if the upload below fails, the next run
            // finds the record changed and sends it again.
            m_links.setLink(K, key, {uid, it->href, it->etag, server});
            m_changedStores = true;
            m_exceptionsLost += lost ? 1 : 0;
            // Brought to its next start: the server learns of it as it does of any repeat
            // that moved on here.
            const QString local = digest(record);
            // A reminder that came in unmoved has equal digests and causes no upload.
            if (local != server)
                put(K, key, ical::merge(it->data, calendarOf(record, uid)), it->href, it->etag,
                    local);
        }
        // Done before erase(), which would leave uid referring to a destroyed entry.
        place.unlinkedByUid.remove(uid);
        it = place.fetched.erase(it);
    }
}
