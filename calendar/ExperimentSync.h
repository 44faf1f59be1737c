// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/ExperimentEvents.h"
#include "common/StoreFile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class CalDavClient;
class QTimer;

// What the experiment sync needs of the running experiments; an adapter over the experiment
// list gives it. Records are named by a key text that stays while the record does (a restart
// re-files it under a new one).
class ExperimentCalendarSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual QStringList keys() const = 0;
    // The experiment under `key` as an event (no UID); nothing when there is none.
    virtual std::optional<experimentevents::Event> event(const QString &key) const = 0;
    // A running experiment from another computer, with its own start and length; answers its
    // key, empty when it could not be added.
    virtual QString add(const experimentevents::Event &event) = 0;
    virtual bool update(const QString &key, const experimentevents::Event &event) = 0;
    // Ended on another computer: removed here without a journal entry (it was logged where it
    // was answered), its finished sheet closed.
    virtual bool finishElsewhere(const QString &key) = 0;

signals:
    void added(const QString &key);
    void changed(const QString &key);
    void finished(const QString &key);
    void deleted(const QString &key);
    void refiled(const QString &key, const QString &newKey);
};

// Running experiments in a calendar of the sync server, one event each (ExperimentEvents),
// so that every device that syncs that calendar shows them and rings when they finish.
//
// Each change here goes out on its own within seconds (a write for that one event, not a
// whole sync); the writes wait in a queue kept on disk ("Experiment Events.json", with each
// event's UID, place and ETag) and go out in order when the server is reachable again. Every
// write is conditional on the ETag we know, so a change made on another computer meanwhile
// is never overwritten: the other computer's version is taken instead. pull() reads the
// calendar and brings the experiments here up to it: new ones are added, changed ones
// follow, ended ones end here without a journal entry.
class ExperimentSync : public QObject
{
    Q_OBJECT

public:
    static const QString kFileName; // "Experiment Events.json"

    ExperimentSync(ExperimentCalendarSource &source, CalDavClient &client,
                   QObject *parent = nullptr);
    ~ExperimentSync() override;

    // The calendar's path on the server; empty turns the sync off (the queue is kept for
    // that calendar). A finished experiment's event stays as a past event when
    // `keepFinished` is set, else it is removed.
    void setCalendar(const QString &collectionHref, bool keepFinished);
    QString calendar() const { return m_calendar; }
    // How long a change waits before it goes out (a burst of changes goes out as one write
    // for each event), and how long after a failed write the queue is tried again.
    void setDelays(int pushMs, int retryMs);

    // Changes not yet on the server.
    int waiting() const { return int(m_queue.size()); }
    bool isOffline() const { return m_offline; }
    // Sends what waits now.
    void push();
    void pull();
    bool isBusy() const { return m_sending || m_pulling; }

signals:
    // After each write or read: how many changes wait, and the last error (empty when the
    // server answered).
    void statusChanged(int waiting, const QString &error);
    void pulled(const QString &error);

private:
    struct Link
    {
        QString key; // empty once the experiment ended here
        QString href;
        QString etag;
        experimentevents::Event last; // what was last written or read
        bool everSent = false;        // the server has (or had) it
    };
    struct Change
    {
        QString uid;
        bool remove = false;
        QByteArray data; // the event to write
    };

    void load();
    void save();
    QString uidFor(const QString &key) const;
    void queueWrite(const QString &uid, const experimentevents::Event &event);
    void queueRemove(const QString &uid);
    void queue(Change change);
    void schedulePush(int ms);
    void sendNext();
    void sent(const QString &error, bool retry);
    void apply(const QString &uid, const experimentevents::Event &event);
    void refetchEtagAndRetry(const QString &uid);

    ExperimentCalendarSource &m_source;
    CalDavClient &m_client;
    StoreFile m_file;
    QString m_calendar;
    QString m_loadedCalendar; // the last session's calendar, until setCalendar() confirms it
    bool m_keepFinished = true;
    QHash<QString, Link> m_links;       // by UID
    QHash<QString, QString> m_uidByKey; // the UID of each experiment here
    QList<Change> m_queue;
    QTimer *m_timer;
    int m_pushMs = 1000;
    int m_retryMs = 30000;
    bool m_sending = false;
    bool m_pulling = false;
    bool m_offline = false;
    bool m_applying = false; // changes that come from the server are not sent back
};
