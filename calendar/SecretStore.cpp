// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/SecretStore.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <qt6keychain/keychain.h>

// Reads and writes passwords in the desktop's secret store through QtKeychain jobs and reports
// each result through a callback. Both requests first ask the session bus whether a store is
// running or can be started, and end there with a message if not. Otherwise a job is set up,
// started and left to delete itself after its finished handler has called back. Entries are filed
// under this service name plus the caller's key, so changing it would leave existing entries
// unfound.
const QString KeychainSecretStore::kService = QStringLiteral("Corvantimble");

namespace {

QString noStoreMessage()
{
    return QCoreApplication::translate(
        "SecretStore",
        "No secret store is running, so the password cannot be kept (it is never written to a "
        "file). Start the desktop's secret store, GNOME Keyring (package gnome-keyring) or "
        "KWallet (package kwalletmanager), or log in to a desktop that runs one, and try again.");
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QDBusConnection &bus) : m_bus(bus) {}

QString KeychainSecretStore::missingStore(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return noStoreMessage();
    // One of these names is enough. They cover the common Secret Service interface and the KWallet
    // daemons of several generations.
    const QStringList names{
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
        QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd")};
    // Names the bus can start on demand. If this query fails, only stores already running count.
    const QDBusReply<QStringList> startable = bus.interface()->activatableServiceNames();
    for (const QString &name : names) {
        // A failed query yields false here, so it is treated as not running.
        if (bus.interface()->isServiceRegistered(name).value())
            return {};
        if (startable.isValid() && startable.value().contains(name))
            return {};
    }
    return noStoreMessage();
}

void KeychainSecretStore::read(const QString &key, ReadDone done)
{
    // Here the callback runs before read() returns, whereas otherwise it runs once the job has
    // finished. Callers must cope with both.
    if (const QString missing = missingStore(m_bus); !missing.isEmpty())
        return done({}, missing);
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(key);
    // No receiver object is given, so the callback runs even if whoever asked has gone; it must
    // guard what it touches, as showStoredPassword() does. A missing entry is reported with both
    // strings empty, which lets a first-time user see an empty field and no error.
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job *finished) {
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
        if (read->error() == QKeychain::NoError)
            done(read->textData(), {});
        else if (read->error() == QKeychain::EntryNotFound)
            done({}, {});
        else if (read->error() == QKeychain::NoBackendAvailable)
            done({}, noStoreMessage());
        else
            done({}, QCoreApplication::translate(
                         "SecretStore", "The password could not be read from the secret store: %1")
                         .arg(read->errorString()));
    });
    job->start();
}

void KeychainSecretStore::write(const QString &key, const QString &secret, WriteDone done)
{
    // As in read(), a missing store is reported before this method returns, and no job is created.
    if (const QString missing = missingStore(m_bus); !missing.isEmpty())
        return done(missing);
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(secret);
    // An empty error string is the sign of success, so each failure branch passes a text.
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job *finished) {
        if (finished->error() == QKeychain::NoError)
            done({});
        else if (finished->error() == QKeychain::NoBackendAvailable)
            done(noStoreMessage());
        else
            done(QCoreApplication::translate(
                     "SecretStore", "The password could not be kept in the secret store: %1")
                     .arg(finished->errorString()));
    });
    job->start();
}

void showStoredPassword(SecretStore &secrets, const QString &key, QLineEdit *password,
                        QLabel *status)
{
    // The dialog may be closed while the store waits for the user to unlock it; these pointers
    // then turn null and the answer is dropped.
    QPointer<QLineEdit> field(password);
    QPointer<QLabel> label(status);
    secrets.read(key, [field, label](const QString &secret, const QString &error) {
        if (field && field->text().isEmpty())
            field->setText(secret);
        if (label && !error.isEmpty())
            label->setText(error);
    });
}
