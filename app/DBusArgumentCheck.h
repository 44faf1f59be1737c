// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusVirtualObject>
#include <QHash>
#include <QString>
#include <QStringList>

// Qt's D-Bus answers a call whose arguments match no slot with UnknownMethod, as if the method
// did not exist. This object stands at the interface's path instead of the interface object:
// a call of one of its methods with other arguments than the method takes is answered with
// `invalidArgs` naming what was expected; a call that fits goes on to the interface object,
// registered at `targetPath`, and its answer comes back as the answer.
class DBusArgumentCheck : public QDBusVirtualObject
{
public:
    DBusArgumentCheck(const QObject *target, const QString &interface, const QString &targetPath,
                      const QString &invalidArgs, QObject *parent = nullptr);

    // The interface object's introspection, for the path of this one (taken once both are
    // registered).
    void takeIntrospection(const QDBusConnection &bus);

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    QString introspect(const QString &path) const override;

private:
    QString m_interface;
    QString m_targetPath;
    QString m_invalidArgs;
    QHash<QString, QStringList> m_signatures; // method -> the argument signatures it takes
    QString m_introspection;
};
