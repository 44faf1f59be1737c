#include "common/DesktopAttention.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

namespace {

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
    auto *watcher = new QDBusPendingCallWatcher(call, QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done](QDBusPendingCallWatcher *w) {
                         done(*w);
                         w->deleteLater();
                     });
}

void sendNotify(QDBusConnection bus, const QString &title, const QString &body, bool markup)
{
    QDBusMessage message = methodCall(QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("corvantimble"));
    // Critical: an alarm stays on screen until the user has seen it.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
    message << QStringLiteral("Corvantimble") // application name
            << uint(0)                        // replaces no earlier notification
            << QStringLiteral("corvantimble") // icon name
            << title << DesktopAttention::bodyText(body, markup) << QStringList() << hints
            << int(-1); // the server's default expiry
    whenFinished(bus.asyncCall(message, callTimeoutMs), [](const QDBusPendingCall &reply) {
        if (reply.isError())
            qInfo("Desktop notification not shown: %s", qPrintable(reply.error().message()));
    });
}

} // namespace

QString DesktopAttention::bodyText(const QString &body, bool markup)
{
    if (!markup)
        return body;
    QString escaped;
    escaped.reserve(body.size());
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
    notify(window, title, body, QDBusConnection::sessionBus());
}

void DesktopAttention::notify(QWidget *window, const QString &title, const QString &body,
                              const QDBusConnection &bus)
{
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
