// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/SecretStore.h"

#include <QHash>
#include <QObject>
#include <QString>

// Stands in for the desktop's secret service, which CI machines do not run. Answers come
// later, as the real one's do; `failure` set makes every call fail with it.
class MemorySecretStore : public SecretStore
{
public:
    void read(const QString &key, ReadDone done) override
    {
        QMetaObject::invokeMethod(
            &context, [this, key, done] { done(secrets.value(key), failure); },
            Qt::QueuedConnection);
    }
    void write(const QString &key, const QString &secret, WriteDone done) override
    {
        if (failure.isEmpty())
            secrets.insert(key, secret);
        QMetaObject::invokeMethod(
            &context, [this, done] { done(failure); }, Qt::QueuedConnection);
    }
    QObject context; // answers still queued when the store goes are dropped with it
    QHash<QString, QString> secrets;
    QString failure;
};
