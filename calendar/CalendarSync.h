// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalDavClient.h"
#include "calendar/CalendarLinks.h"
#include "calendar/ICalendar.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

class CalendarStores;

// Two-way sync of the to-do list and the reminders with one CalDAV collection each. The
// program's stores are the source of truth: a record changed on both sides keeps the
// program's values and the server's become a new record titled as a conflict copy. A run
// that fails half-way (no network, refused password, time-out) keeps every step that was
// done; the rest is done by the next run.
//
// A run lists the ETags of each collection (only the changes since the last run where the
// server keeps sync tokens), fetches what changed in small batches, and then uploads and
// deletes one resource at a time, each only in the version it was seen in (If-Match). An item
// is deleted here only when the server says it is gone, or when a complete listing of the
// same collection no longer has it; a resource that cannot be read is left alone on both sides.
class CalendarSync : public QObject
{
    Q_OBJECT

public:
    CalendarSync(CalendarStores &stores, CalendarLinks &links, CalDavClient &client,
                 QObject *parent = nullptr);

    void setCollections(const QString &reminders, const QString &toDos);
    bool isRunning() const { return m_running; }
    const QString &lastError() const { return m_lastError; }

    static QString conflictTitle(const QString &name);
    // Members fetched in one calendar-multiget.
    static constexpr int kBatch = 200;
    // Uploads and deletions in flight at once.
    static constexpr int kParallel = 4;
    // Runs in a row that one run starts for the next (conflict copies, changes meanwhile).
    static constexpr int kMaxReruns = 3;

public slots:
    // Starts a run now; a request while one runs starts another after it.
    void syncNow();
    // A run a few seconds from now, pushed back by every further call (after edits).
    void syncSoon();

signals:
    void started();
    // ok false: `message` says what failed; nothing was lost and a later run retries.
    void finished(bool ok, const QString &message);
    // The stores were changed by the run (the pages reload).
    void storesChanged();

private:
    using Kind = CalendarLinks::Kind;
    struct Remote
    {
        QString href;
        QString etag;
        QByteArray data;
        bool isToDo = false;
        ical::ImportedToDo toDo;
        ical::ImportedReminder reminder;
    };
    // One collection of this run, as listed and fetched.
    struct Place
    {
        QString href;
        QString path;
        CalendarLinks::Collection state;
        CalDavClient::Listing listing;
        QHash<QString, QString> present;       // path -> ETag, as listed
        QSet<QString> gone;                    // paths the server says are gone
        QSet<QString> unreadable;              // paths fetched and not readable
        QSet<QString> doubtful;                // paths whose state is unknown this run
        QHash<QString, Remote> fetched;        // path -> readable resource
        QSet<QString> linked;                  // paths a link points to
        QHash<QString, QString> unlinkedByUid; // uid -> path, of fetched resources not linked
        QStringList toFetch;
        bool deletesByAbsence = false; // a complete listing of the collection synced before
        bool fetchedAll = true;        // every member asked for was answered
    };
    using Step = std::function<void(std::function<void(bool goOn)>)>;
    // What the server says of a linked member this run.
    enum class ServerState { Fetched, Unchanged, Gone, Unreadable, Doubtful, MadeAnew };
    ServerState stateOf(const Place &place, const QString &path) const;
    std::optional<Remote> takeUnlinked(Place &place, const QString &uid, bool toDo);

    void rerun();
    Place *placeOf(const QString &collection);
    void listNext(int index);
    void chooseFetches();
    void fetchNext(int index, int from);
    void plan();
    void planToDos(Place &place);
    void planReminders(Place &place);
    void ignoreTheRest(Place &place);
    void runSteps();
    void finish(bool ok, const QString &message);
    QString summary() const;
    void put(Kind kind, const CalendarDate &key, const QByteArray &data, const QString &href,
             const QString &etag, const QString &digest);
    // PUTs a record done here as completed; once the server has it, its link goes.
    void putFinished(Kind kind, const CalendarDate &key, const QByteArray &data,
                     const QString &href, const QString &etag);
    void remove(Kind kind, const CalendarDate &key, const QString &href, const QString &etag);
    void written(int status, const QString &error, std::function<void(bool)> done,
                 const std::function<void()> &onSuccess);
    QString newHref(const QString &collection, const QString &uid) const;
    bool linkedIn(const CalendarLinks::Link *link, const Place &place) const;

    CalendarStores &m_stores;
    CalendarLinks &m_links;
    CalDavClient &m_client;
    QString m_reminderCollection;
    QString m_toDoCollection;
    QTimer m_soon;
    bool m_running = false;
    bool m_again = false;
    bool m_rerun = false; // the run was started by the one before it
    int m_reruns = 0;     // runs in a row started so
    bool m_changedStores = false;
    int m_conflicts = 0;
    int m_refused = 0;
    int m_changedMeanwhile = 0;
    int m_moved = 0;
    int m_reuploaded = 0;
    int m_pastArrivals = 0;   // one-off events over before they arrived: left out
    int m_exceptionsLost = 0; // arrived repeating with exceptions the repeat cannot keep
    int m_inFlight = 0;
    QStringList m_unreadableNames; // reported by this run
    QStringList m_doubts;          // why something was not deleted
    QString m_lastError;
    std::vector<Place> m_places;
    std::deque<Step> m_steps;
};
