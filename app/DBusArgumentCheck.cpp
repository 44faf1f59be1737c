// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DBusArgumentCheck.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMetaMethod>
#include <QRegularExpression>

// Stands in front of a D-Bus object and lets through only the method calls whose argument types
// match one of its scriptable slots. The constructor builds a table from slot name to accepted
// signatures, and handleMessage looks each call up there, then refuses it with an error or repeats
// it on the target's path and relays the answer. Introspection text is fetched once from the
// target and handed out from the stored copy, so takeIntrospection has to run after the target is
// registered on its path and before introspect is asked.
DBusArgumentCheck::DBusArgumentCheck(const QObject *target, const QString &interface,
                                     const QString &targetPath, const QString &invalidArgs,
                                     QObject *parent)
    : QDBusVirtualObject(parent), m_interface(interface), m_targetPath(targetPath),
      m_invalidArgs(invalidArgs)
{
    const QMetaObject *meta = target->metaObject();
    // Starting at methodOffset() leaves out inherited slots: only those declared in the target's
    // own class are listed.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Slot ||
            !(method.attributes() & QMetaMethod::Scriptable))
            continue;
        QString signature;
        for (int p = 0; p < method.parameterCount(); ++p)
            signature += QLatin1String(QDBusMetaType::typeToSignature(method.parameterMetaType(p)));
        // One name can hold several signatures: overloads, and slots with default arguments, which
        // the meta-object lists once per accepted length. A slot (QString, int = 0) gives "si" and
        // "s".
        m_signatures[QString::fromLatin1(method.name())] << signature;
    }
}

void DBusArgumentCheck::takeIntrospection(const QDBusConnection &bus)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(
        bus.baseService(), m_targetPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect"));
    const QDBusMessage reply = bus.call(ask);
    const QString xml = reply.arguments().value(0).toString();
    // The interface's own element; the standard ones are added by Qt for this path.
    const QRegularExpression element(QStringLiteral("<interface name=\"%1\">.*?</interface>")
                                         .arg(QRegularExpression::escape(m_interface)),
                                     QRegularExpression::DotMatchesEverythingOption);
    // The lazy match ends at the first closing tag. A reply without the element leaves the text
    // empty.
    m_introspection = element.match(xml).captured(0);
}

QString DBusArgumentCheck::introspect(const QString &) const
{
    return m_introspection;
}

bool DBusArgumentCheck::handleMessage(const QDBusMessage &message,
                                      const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    if (!message.interface().isEmpty() && message.interface() != m_interface)
        return false;
    const auto found = m_signatures.constFind(message.member());
    if (found == m_signatures.constEnd()) {
        // Callers may omit the interface, so an unknown name may belong to another one; returning
        // false leaves the call to Qt.
        if (message.interface().isEmpty())
            return false;
        connection.send(message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("No method \"%1\" in %2.").arg(message.member(), m_interface)));
        return true;
    }
    // The whole signature must be equal; nothing is converted, so "u" does not pass for "i".
    if (!found->contains(message.signature())) {
        connection.send(message.createErrorReply(
            m_invalidArgs, QStringLiteral("%1 takes the arguments (%2), not (%3).")
                               .arg(message.member(), found->join(QStringLiteral(") or (")),
                                    message.signature())));
        return true;
    }
    // Within this program: Qt calls the interface object directly and hands back its answer.
    QDBusMessage call = QDBusMessage::createMethodCall(connection.baseService(), m_targetPath,
                                                       m_interface, message.member());
    call.setArguments(message.arguments());
    const QDBusMessage answer = QDBusConnection(connection).call(call);
    // The slot has already run by now; only the answer is dropped.
    if (!message.isReplyRequired())
        return true;
    if (answer.type() == QDBusMessage::ErrorMessage)
        connection.send(message.createErrorReply(answer.errorName(), answer.errorMessage()));
    else
        connection.send(message.createReply(answer.arguments()));
    return true;
}
