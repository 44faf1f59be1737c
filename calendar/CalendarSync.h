// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalDavClient.h"
#include "calendar/CalendarLinks.h"
#include "calendar/ICalendar.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

class CalendarStores;

// Two-way sync of the to-do list and the reminders with one CalDAV collection each. The
// program's stores are the source of truth: a record changed on both sides keeps the
// program's values and the server's become a new record titled as a conflict copy. A run
// that fails half-way (no network, refused password, time-out) keeps every step that was
// done; the rest is done by the next run.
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
    struct Remote
    {
        QString href;
        QString etag;
        QByteArray data;
        bool isToDo = false;
        ical::ImportedToDo toDo;
        ical::ImportedReminder reminder;
    };
    using Step = std::function<void(std::function<void(bool goOn)>)>;

    void fetch(const QString &href, std::function<void(bool)> next);
    void plan();
    void planToDos();
    void planReminders();
    void runNext();
    void finish(bool ok, const QString &message);
    void put(CalendarLinks::Kind kind, const CalendarDate &key, const QByteArray &data,
             const QString &href, const QString &etag, const QString &digest);
    // PUTs a record done here as completed; once the server has it, its link goes.
    void putFinished(CalendarLinks::Kind kind, const CalendarDate &key, const QByteArray &data,
                     const QString &href, const QString &etag);
    QString newHref(const QString &collection, const QString &uid) const;

    CalendarStores &m_stores;
    CalendarLinks &m_links;
    CalDavClient &m_client;
    QString m_reminderCollection;
    QString m_toDoCollection;
    QTimer m_soon;
    bool m_running = false;
    bool m_again = false;
    bool m_changedStores = false;
    int m_conflicts = 0;
    int m_refused = 0;
    QString m_lastError;
    QHash<QString, Remote> m_remote; // by UID
    std::deque<Step> m_steps;
};
