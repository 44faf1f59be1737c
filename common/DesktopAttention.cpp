// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DesktopAttention.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>

namespace {

// Draws the user's attention by alerting the application window and by showing a desktop
// notification over D-Bus. Sending takes two asynchronous steps: ask the server for its
// capabilities, then send Notify with the body and actions adapted to them. DesktopAttention sends
// and forgets, while ActionNotification keeps the server's id so that it can match signals to
// itself and close the notification again. Its owner may withdraw or delete it between any two
// steps, so each reply checks for that first.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// A notification server answers at once; one that does not is not worth waiting for.
constexpr int callTimeoutMs = 5000;

QDBusMessage methodCall(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

// Runs done(reply) when the call has ended, on the main loop; the watcher cleans up after it.
template <typename Done> void whenFinished(const QDBusPendingCall &call, Done done)
{
    // Owned by the application and not by the caller, so the reply is handled even after the
    // caller is gone. The handler must therefore hold copies or guarded pointers.
    auto *watcher = new QDBusPendingCallWatcher(call, QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done](QDBusPendingCallWatcher *w) {
                         done(*w);
                         w->deleteLater();
                     });
}

QDBusMessage notifyMessage(const QString &title, const QString &body, bool markup,
                           const QStringList &actions)
{
    QDBusMessage message = methodCall(QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("corvantimble"));
    // Critical: an alarm stays on screen until the user has seen it.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
    // The D-Bus signature follows from the C++ types, so the order and the explicit uint and int
    // matter, as does the byte used for the urgency hint.
    message << QStringLiteral("Corvantimble") // application name
            << uint(0)                        // replaces no earlier notification
            << QStringLiteral("corvantimble") // icon name
            << title << DesktopAttention::bodyText(body, markup) << actions << hints
            << int(-1); // the server's default expiry
    return message;
}

void sendNotify(QDBusConnection bus, const QString &title, const QString &body, bool markup)
{
    const QDBusMessage message = notifyMessage(title, body, markup, {});
    whenFinished(bus.asyncCall(message, callTimeoutMs), [](const QDBusPendingCall &reply) {
        if (reply.isError())
            qInfo("Desktop notification not shown: %s", qPrintable(reply.error().message()));
    });
}

void closeNotification(QDBusConnection bus, uint id)
{
    QDBusMessage close = methodCall(QStringLiteral("CloseNotification"));
    close << id;
    // The reply is ignored: an error can simply mean that the notification has already
    // disappeared.
    whenFinished(bus.asyncCall(close, callTimeoutMs), [](const QDBusPendingCall &) {});
}

std::unique_ptr<QDBusConnection> &chosenBus()
{
    // Empty until setBus() is called; bus() then falls back to the session bus.
    static std::unique_ptr<QDBusConnection> bus;
    return bus;
}

} // namespace

QDBusConnection DesktopAttention::bus()
{
    return chosenBus() ? *chosenBus() : QDBusConnection::sessionBus();
}

void DesktopAttention::setBus(const QDBusConnection &bus)
{
    chosenBus() = std::make_unique<QDBusConnection>(bus);
}

void DesktopAttention::clearBus()
{
    chosenBus().reset();
}

QString DesktopAttention::bodyText(const QString &body, bool markup)
{
    if (!markup)
        return body;
    QString escaped;
    escaped.reserve(body.size());
    // One pass over the characters keeps the ampersand of an inserted entity from being escaped a
    // second time.
    for (const QChar c : body) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

void DesktopAttention::notify(QWidget *window, const QString &title, const QString &body)
{
    notify(window, title, body, bus());
}

void DesktopAttention::notify(QWidget *window, const QString &title, const QString &body,
                              const QDBusConnection &bus)
{
    // Comes before the bus check, so the window still asks for attention when no notification can
    // be shown.
    if (window)
        QApplication::alert(window);

    if (!bus.isConnected()) {
        qInfo("Desktop notification not shown: no session bus");
        return;
    }
    // Servers that read markup in the body say so; the others show it literally, so the
    // body is escaped only for the former. Asking first also finds a missing server without
    // sending anything else.
    QDBusConnection connection = bus;
    // This function has returned by the time the reply arrives, so the handler captures copies of
    // the connection and texts.
    whenFinished(connection.asyncCall(methodCall(QStringLiteral("GetCapabilities")), callTimeoutMs),
                 [connection, title, body](const QDBusPendingCall &call) {
                     QDBusPendingReply<QStringList> reply = call;
                     if (reply.isError()) {
                         qInfo("Desktop notification not shown: %s",
                               qPrintable(reply.error().message()));
                         return;
                     }
                     sendNotify(connection, title, body,
                                reply.value().contains(QStringLiteral("body-markup")));
                 });
}

ActionNotification::ActionNotification(QWidget *window, const QString &title, const QString &body,
                                       const QList<Action> &actions, Answer answer, QObject *parent)
    : ActionNotification(window, title, body, actions, std::move(answer), DesktopAttention::bus(),
                         parent)
{
}

ActionNotification::ActionNotification(QWidget *window, const QString &title, const QString &body,
                                       const QList<Action> &actions, Answer answer,
                                       const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(std::make_unique<QDBusConnection>(bus)), m_title(title), m_body(body),
      m_actions(actions), m_answer(std::move(answer))
{
    if (window)
        QApplication::alert(window);
    // The object stays usable without a bus: its id remains 0, and withdraw() then has nothing to
    // close.
    if (!m_bus->isConnected()) {
        qInfo("Desktop notification not shown: no session bus");
        return;
    }
    // QtDBus connects bus signals by signature only.
    m_bus->connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                   SLOT(onActionInvoked(uint, QString)));
    m_bus->connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                   SLOT(onClosed(uint, uint)));
    // Turns null if the object is deleted while the server is still being asked.
    QPointer<ActionNotification> self(this);
    whenFinished(m_bus->asyncCall(methodCall(QStringLiteral("GetCapabilities")), callTimeoutMs),
                 [self](const QDBusPendingCall &call) {
                     QDBusPendingReply<QStringList> reply = call;
                     if (!self)
                         return;
                     if (reply.isError()) {
                         qInfo("Desktop notification not shown: %s",
                               qPrintable(reply.error().message()));
                         return;
                     }
                     const QStringList caps = reply.value();
                     self->send(caps.contains(QStringLiteral("body-markup")),
                                caps.contains(QStringLiteral("actions")));
                 });
}

ActionNotification::~ActionNotification()
{
    // Closes a notification that its owner did not withdraw; after an earlier withdrawal this
    // returns at once.
    withdraw();
    if (m_bus && m_bus->isConnected()) {
        m_bus->disconnect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                          SLOT(onActionInvoked(uint, QString)));
        m_bus->disconnect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                          SLOT(onClosed(uint, uint)));
    }
}

void ActionNotification::send(bool markup, bool actions)
{
    // Withdrawn while the capabilities were being fetched: nothing has been shown yet, so nothing
    // is sent.
    if (m_withdrawn)
        return;
    // The protocol wants a flat list of key, label, key, label: two actions make four strings. It
    // stays empty for servers without action support, which then show the text alone.
    QStringList list;
    if (actions)
        for (const Action &a : std::as_const(m_actions))
            list << a.first << a.second;
    QPointer<ActionNotification> self(this);
    // Copied separately from the guarded pointer, because a notification shown after this object's
    // end must still be closed, and m_bus is gone by then.
    const QDBusConnection bus = *m_bus;
    whenFinished(m_bus->asyncCall(notifyMessage(m_title, m_body, markup, list), callTimeoutMs),
                 [self, bus](const QDBusPendingCall &call) {
                     QDBusPendingReply<uint> reply = call;
                     if (reply.isError()) {
                         qInfo("Desktop notification not shown: %s",
                               qPrintable(reply.error().message()));
                         return;
                     }
                     // Answered in the window (or gone) while the server was showing it.
                     if (!self || self->m_withdrawn) {
                         closeNotification(bus, reply.value());
                         return;
                     }
                     self->m_id = reply.value();
                 });
}

void ActionNotification::withdraw()
{
    if (m_withdrawn)
        return;
    m_withdrawn = true;
    // From here on no click can reach the caller any more.
    m_answer = nullptr;
    // An id of 0 means not shown yet or already closed. If Notify is still under way, its reply
    // handler sees m_withdrawn and closes the notification.
    if (m_id == 0 || !m_bus || !m_bus->isConnected())
        return;
    closeNotification(*m_bus, m_id);
    m_id = 0;
}

void ActionNotification::onActionInvoked(uint id, const QString &actionKey)
{
    // The signals arrive for notifications of every application on the desktop, so the id decides
    // whether this one is meant.
    if (id == 0 || id != m_id || !m_answer)
        return;
    // Servers may report keys that were not offered, such as "default" for a click on the body;
    // these are ignored.
    bool known = false;
    for (const Action &a : std::as_const(m_actions))
        known = known || a.first == actionKey;
    if (!known)
        return;
    // Once: the answer may end the sheet and with it this object.
    Answer answer = std::move(m_answer);
    // A moved-from function has no defined content, so it is emptied explicitly.
    m_answer = nullptr;
    withdraw();
    // Called last and from a local variable: the callback may destroy this object, so no member
    // may be touched after it.
    answer(actionKey);
}

void ActionNotification::onClosed(uint id, uint)
{
    // Closed on the desktop: the sheet in the window still waits for its answer.
    if (id != 0 && id == m_id)
        m_id = 0;
}

ActionNotification *ItemNotifications::find(const CalendarDate &key) const
{
    // Keyed by the instant in seconds, so the same moment in another time zone finds the same
    // entry.
    const auto it = m_items.find(key.timeIntervalSinceReferenceDate());
    return it == m_items.end() ? nullptr : it->second.get();
}

void ItemNotifications::add(const CalendarDate &key,
                            std::unique_ptr<ActionNotification> notification)
{
    // emplace() does not replace an existing entry, so the earlier notification has to go first.
    // The new one must not be null, since drop() dereferences it.
    drop(key);
    m_items.emplace(key.timeIntervalSinceReferenceDate(), std::move(notification));
}

void ItemNotifications::drop(const CalendarDate &key)
{
    const auto it = m_items.find(key.timeIntervalSinceReferenceDate());
    if (it == m_items.end())
        return;
    // Withdrawing closes the notification and releases its callback right away. Deletion waits for
    // the event loop because this may be called from that very callback, while onActionInvoked()
    // is still running on the object.
    it->second->withdraw();
    it->second.release()->deleteLater();
    m_items.erase(it);
}
