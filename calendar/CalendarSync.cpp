// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarSync.h"

#include "calendar/CalendarStores.h"
#include "calendar/CalendarTransfer.h"
#include "formats/Clock.h"

#include <QCryptographicHash>
#include <cmath>

namespace {

QString digestOf(const QStringList &fields)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(fields.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha1)
            .toHex());
}

QString digest(const ToDo &t)
{
    return digestOf({QStringLiteral("todo"), t.name(), t.description(), t.project(),
                     QString::number(t.priorityIndex())});
}

QString digest(const Reminder &r)
{
    const QString due =
        r.duedate().isNull()
            ? QString()
            : QString::number(std::floor(r.duedate().timeIntervalSinceReferenceDate()), 'f', 0);
    return digestOf({QStringLiteral("reminder"), r.name(), r.description(), r.project(), due,
                     QString::number(r.repeatIndex()),
                     r.logging() ? QStringLiteral("1") : QString()});
}

QByteArray calendarOf(const ToDo &t, const QString &uid, const CalendarDate &completed = {})
{
    ical::Writer writer;
    writer.addToDo(t, uid, completed);
    return writer.text();
}

QByteArray calendarOf(const Reminder &r, const QString &uid)
{
    ical::Writer writer;
    writer.addReminder(r, uid);
    return writer.text();
}

} // namespace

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
    m_soon.start();
}

QString CalendarSync::newHref(const QString &collection, const QString &uid) const
{
    QString base = collection;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QString::fromLatin1(QUrl::toPercentEncoding(uid)) + QStringLiteral(".ics");
}

void CalendarSync::syncNow()
{
    if (m_running) {
        m_again = true;
        return;
    }
    if (m_reminderCollection.isEmpty() && m_toDoCollection.isEmpty()) {
        emit finished(false, CalendarSync::tr("No calendar is chosen for sync."));
        return;
    }
    m_running = true;
    m_again = false;
    m_changedStores = false;
    m_conflicts = 0;
    m_refused = 0;
    m_remote.clear();
    m_steps.clear();
    emit started();
    auto afterToDos = [this](bool ok) {
        if (ok)
            plan();
    };
    auto afterReminders = [this, afterToDos](bool ok) {
        if (!ok)
            return;
        if (!m_toDoCollection.isEmpty() && m_toDoCollection != m_reminderCollection)
            fetch(m_toDoCollection, afterToDos);
        else
            afterToDos(true);
    };
    if (!m_reminderCollection.isEmpty())
        fetch(m_reminderCollection, afterReminders);
    else
        afterReminders(true);
}

void CalendarSync::fetch(const QString &href, std::function<void(bool)> next)
{
    m_client.fetchAll(
        href, [this, next](const QList<CalDavClient::Resource> &found, const QString &error) {
            if (!error.isEmpty()) {
                finish(false, error);
                return next(false);
            }
            for (const auto &resource : found) {
                ical::Parsed parsed = ical::parse(resource.data);
                if (!parsed.ok)
                    continue; // another program's damaged entry: leave it alone
                Remote remote;
                remote.href = resource.href;
                remote.etag = resource.etag;
                remote.data = resource.data;
                if (!parsed.toDos.empty()) {
                    remote.isToDo = true;
                    remote.toDo = parsed.toDos.front();
                    m_remote.insert(remote.toDo.uid, remote);
                } else if (!parsed.reminders.empty()) {
                    remote.reminder = parsed.reminders.front();
                    m_remote.insert(remote.reminder.uid, remote);
                }
            }
            next(true);
        });
}

void CalendarSync::put(CalendarLinks::Kind kind, const CalendarDate &key, const QByteArray &data,
                       const QString &href, const QString &etag, const QString &digest)
{
    m_steps.push_back([this, kind, key, data, href, etag, digest](auto done) {
        m_client.put(href, data, etag,
                     [this, kind, key, href, digest, done](int status, const QString &newEtag,
                                                           const QString &error) {
                         if (status == 0) {
                             finish(false, error);
                             return done(false);
                         }
                         if (!error.isEmpty()) {
                             // 412 and the like: the next run looks again.
                             ++m_refused;
                             return done(true);
                         }
                         CalendarLinks::Link link = m_links.linkFor(kind, key);
                         link.href = href;
                         link.etag = newEtag;
                         link.digest = digest;
                         m_links.setLink(kind, key, link);
                         done(true);
                     });
    });
}

void CalendarSync::putFinished(CalendarLinks::Kind kind, const CalendarDate &key,
                               const QByteArray &data, const QString &href, const QString &etag)
{
    m_steps.push_back([this, kind, key, data, href, etag](auto done) {
        m_client.put(href, data, etag,
                     [this, kind, key, done](int status, const QString &, const QString &error) {
                         if (status == 0) {
                             finish(false, error);
                             return done(false);
                         }
                         if (!error.isEmpty()) {
                             ++m_refused;
                             return done(true);
                         }
                         // The server has it as completed: the record no longer syncs.
                         m_links.setFinishedOnServer(kind, key);
                         m_links.remove(kind, key);
                         done(true);
                     });
    });
}

void CalendarSync::plan()
{
    planToDos();
    planReminders();
    runNext();
}

void CalendarSync::planToDos()
{
    if (m_toDoCollection.isEmpty())
        return;
    using K = CalendarLinks::Kind;
    QSet<QString> localKeys;
    for (const ToDo *t : m_stores.toDos()) {
        const CalendarDate key = t->entrydate();
        localKeys.insert(CalendarLinks::keyText(key));
        CalendarLinks::Link link = m_links.linkFor(K::ToDo, key);
        const QString local = digest(*t);
        auto it = m_remote.find(link.uid);
        const bool onServer = it != m_remote.end() && it->isToDo;
        if (link.href.isEmpty() || !onServer) {
            if (!link.href.isEmpty() && local == link.digest) {
                // Synced before and gone from the server: deleted there.
                m_stores.removeToDo(key);
                m_links.remove(K::ToDo, key);
                m_changedStores = true;
                continue;
            }
            const QString href = onServer ? it->href : newHref(m_toDoCollection, link.uid);
            put(K::ToDo, key, calendarOf(*t, link.uid), href, onServer ? it->etag : QString(),
                local);
            if (onServer)
                m_remote.erase(it);
            continue;
        }
        const Remote remote = *it;
        m_remote.erase(it);
        const QString server = digest(remote.toDo.record);
        const bool localChanged = local != link.digest;
        const bool serverChanged = server != link.digest;
        if (remote.toDo.completed && !localChanged) {
            // Done elsewhere.
            m_stores.removeToDo(key);
            m_links.remove(K::ToDo, key);
            m_changedStores = true;
        } else if (localChanged && serverChanged && local != server) {
            ToDo copy = remote.toDo.record;
            copy.setName(conflictTitle(copy.name()));
            copy.setEntrydate(Clock::nowDate());
            m_stores.addToDo(std::make_unique<ToDo>(copy));
            m_changedStores = true;
            ++m_conflicts;
            m_again = true;
            put(K::ToDo, key, calendarOf(*t, link.uid), remote.href, remote.etag, local);
        } else if (localChanged) {
            put(K::ToDo, key, calendarOf(*t, link.uid), remote.href, remote.etag, local);
        } else if (serverChanged) {
            ToDo values = remote.toDo.record;
            m_stores.replaceToDo(key, values);
            m_changedStores = true;
            link.etag = remote.etag;
            link.digest = server;
            m_links.setLink(K::ToDo, key, link);
        } else if (link.etag != remote.etag) {
            link.etag = remote.etag;
            m_links.setLink(K::ToDo, key, link);
        }
    }
    // Linked records that left the list.
    for (const CalendarDate &key : m_links.keys(K::ToDo)) {
        if (localKeys.contains(CalendarLinks::keyText(key)))
            continue;
        const CalendarLinks::Link link = *m_links.find(K::ToDo, key);
        const CalendarLinks::Finished *done = m_links.findFinished(K::ToDo, key);
        const std::optional<ToDo> doneValues = done ? finishedToDo(*done) : std::nullopt;
        auto it = m_remote.find(link.uid);
        if (link.href.isEmpty() && doneValues && !done->onServer) {
            // Done before it was ever uploaded: the server learns of it as completed.
            putFinished(K::ToDo, key, calendarOf(*doneValues, link.uid, done->finishedAt),
                        newHref(m_toDoCollection, link.uid), QString());
            continue;
        }
        if (link.href.isEmpty() || it == m_remote.end() || !it->isToDo) {
            m_links.remove(K::ToDo, key);
            continue;
        }
        const Remote remote = *it;
        m_remote.erase(it);
        if (digest(remote.toDo.record) != link.digest && !remote.toDo.completed) {
            // Changed on the server after it was removed here: keep the server's.
            const CalendarDate newKey =
                m_stores.addToDo(std::make_unique<ToDo>(remote.toDo.record));
            m_links.remove(K::ToDo, key);
            m_links.removeFinished(K::ToDo, key);
            m_links.setLink(K::ToDo, newKey,
                            {link.uid, remote.href, remote.etag, digest(remote.toDo.record)});
            m_changedStores = true;
            continue;
        }
        if (doneValues || m_stores.toDoWasFinished(key)) {
            // Done here: completed on the server, not deleted.
            const CalendarDate at = doneValues ? done->finishedAt : Clock::nowDate();
            putFinished(K::ToDo, key,
                        calendarOf(doneValues ? *doneValues : remote.toDo.record, link.uid, at),
                        remote.href, remote.etag);
            continue;
        }
        m_steps.push_back([this, key, remote](auto done) {
            m_client.remove(remote.href, remote.etag,
                            [this, key, done](int status, const QString &, const QString &error) {
                                if (status == 0) {
                                    finish(false, error);
                                    return done(false);
                                }
                                if (error.isEmpty())
                                    m_links.remove(CalendarLinks::Kind::ToDo, key);
                                else
                                    ++m_refused;
                                done(true);
                            });
        });
    }
    // New on the server.
    for (auto it = m_remote.begin(); it != m_remote.end();) {
        if (!it->isToDo) {
            ++it;
            continue;
        }
        if (!it->toDo.completed) {
            const CalendarDate key = m_stores.addToDo(std::make_unique<ToDo>(it->toDo.record));
            m_links.setLink(K::ToDo, key,
                            {it->toDo.uid, it->href, it->etag, digest(it->toDo.record)});
            m_changedStores = true;
        }
        it = m_remote.erase(it);
    }
}

void CalendarSync::planReminders()
{
    if (m_reminderCollection.isEmpty())
        return;
    using K = CalendarLinks::Kind;
    QSet<QString> localKeys;
    for (const Reminder *r : m_stores.reminders()) {
        const CalendarDate key = r->entrydate();
        localKeys.insert(CalendarLinks::keyText(key));
        CalendarLinks::Link link = m_links.linkFor(K::Reminder, key);
        const QString local = digest(*r);
        auto it = m_remote.find(link.uid);
        const bool onServer = it != m_remote.end() && !it->isToDo;
        if (link.href.isEmpty() || !onServer) {
            if (!link.href.isEmpty() && local == link.digest) {
                m_stores.removeReminder(key);
                m_links.remove(K::Reminder, key);
                m_changedStores = true;
                continue;
            }
            const QString href = onServer ? it->href : newHref(m_reminderCollection, link.uid);
            put(K::Reminder, key, calendarOf(*r, link.uid), href, onServer ? it->etag : QString(),
                local);
            if (onServer)
                m_remote.erase(it);
            continue;
        }
        const Remote remote = *it;
        m_remote.erase(it);
        const QString server = digest(remote.reminder.record);
        const bool localChanged = local != link.digest;
        const bool serverChanged = server != link.digest;
        if (localChanged && serverChanged && local != server) {
            Reminder copy = remote.reminder.record;
            copy.setName(conflictTitle(copy.name()));
            copy.setEntrydate(Clock::nowDate());
            m_stores.addReminder(std::make_unique<Reminder>(copy));
            m_changedStores = true;
            ++m_conflicts;
            m_again = true;
            put(K::Reminder, key, calendarOf(*r, link.uid), remote.href, remote.etag, local);
        } else if (localChanged) {
            put(K::Reminder, key, calendarOf(*r, link.uid), remote.href, remote.etag, local);
        } else if (serverChanged) {
            m_stores.replaceReminder(key, remote.reminder.record);
            m_changedStores = true;
            link.etag = remote.etag;
            link.digest = server;
            m_links.setLink(K::Reminder, key, link);
        } else if (link.etag != remote.etag) {
            link.etag = remote.etag;
            m_links.setLink(K::Reminder, key, link);
        }
    }
    for (const CalendarDate &key : m_links.keys(K::Reminder)) {
        if (localKeys.contains(CalendarLinks::keyText(key)))
            continue;
        const CalendarLinks::Link link = *m_links.find(K::Reminder, key);
        const CalendarLinks::Finished *done = m_links.findFinished(K::Reminder, key);
        const std::optional<Reminder> doneValues = done ? finishedReminder(*done) : std::nullopt;
        auto it = m_remote.find(link.uid);
        if (link.href.isEmpty() && doneValues && !done->onServer) {
            putFinished(K::Reminder, key, calendarOf(*doneValues, link.uid),
                        newHref(m_reminderCollection, link.uid), QString());
            continue;
        }
        if (link.href.isEmpty() || it == m_remote.end() || it->isToDo) {
            m_links.remove(K::Reminder, key);
            continue;
        }
        const Remote remote = *it;
        m_remote.erase(it);
        if (digest(remote.reminder.record) != link.digest && !remote.reminder.completed) {
            const CalendarDate newKey =
                m_stores.addReminder(std::make_unique<Reminder>(remote.reminder.record));
            m_links.remove(K::Reminder, key);
            m_links.removeFinished(K::Reminder, key);
            m_links.setLink(K::Reminder, newKey,
                            {link.uid, remote.href, remote.etag, digest(remote.reminder.record)});
            m_changedStores = true;
            continue;
        }
        if (doneValues) {
            putFinished(K::Reminder, key, calendarOf(*doneValues, link.uid), remote.href,
                        remote.etag);
            continue;
        }
        m_steps.push_back([this, key, remote](auto done) {
            m_client.remove(remote.href, remote.etag,
                            [this, key, done](int status, const QString &, const QString &error) {
                                if (status == 0) {
                                    finish(false, error);
                                    return done(false);
                                }
                                if (error.isEmpty())
                                    m_links.remove(CalendarLinks::Kind::Reminder, key);
                                else
                                    ++m_refused;
                                done(true);
                            });
        });
    }
    for (auto it = m_remote.begin(); it != m_remote.end();) {
        if (it->isToDo) {
            ++it;
            continue;
        }
        if (it->reminder.completed) {
            it = m_remote.erase(it);
            continue;
        }
        const CalendarDate key =
            m_stores.addReminder(std::make_unique<Reminder>(it->reminder.record));
        m_links.setLink(K::Reminder, key,
                        {it->reminder.uid, it->href, it->etag, digest(it->reminder.record)});
        m_changedStores = true;
        it = m_remote.erase(it);
    }
}

void CalendarSync::runNext()
{
    if (!m_running)
        return;
    if (m_steps.empty()) {
        QString message = CalendarSync::tr("Calendar synced.");
        if (m_conflicts)
            message +=
                QLatin1Char(' ') +
                CalendarSync::tr("%1 changed on both sides: the server's version was "
                                 "kept as a conflict copy.")
                    .arg(m_conflicts == 1 ? CalendarSync::tr("1 item was")
                                          : CalendarSync::tr("%1 items were").arg(m_conflicts));
        if (m_refused)
            message += QLatin1Char(' ') +
                       CalendarSync::tr("%1 will be retried.")
                           .arg(m_refused == 1 ? CalendarSync::tr("1 change")
                                               : CalendarSync::tr("%1 changes").arg(m_refused));
        finish(true, message);
        return;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    step([this](bool goOn) {
        if (goOn)
            runNext();
    });
}

void CalendarSync::finish(bool ok, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
    m_steps.clear();
    m_remote.clear();
    // Whatever was done stays done, also after a failure.
    if (m_changedStores)
        m_stores.save();
    m_links.save();
    m_lastError = ok ? QString() : message;
    if (m_changedStores)
        emit storesChanged();
    emit finished(ok, message);
    if (ok && m_again)
        QMetaObject::invokeMethod(this, &CalendarSync::syncNow, Qt::QueuedConnection);
}
