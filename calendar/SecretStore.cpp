// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/SecretStore.h"

#include <QCoreApplication>
#include <qt6keychain/keychain.h>

// Reads and writes passwords through QtKeychain, under one service name so that both find the same
// entries. Each call starts a job and returns; the outcome arrives later through `done`.
const QString KeychainSecretStore::kService = QStringLiteral("Corvantimble");

void KeychainSecretStore::read(const QString &key, ReadDone done)
{
    auto *job = new QKeychain::ReadPasswordJob(kService);
    // The job deletes itself after finishing, so no pointer to it is kept.
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job *finished) {
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
        if (read->error() == QKeychain::NoError)
            done(read->textData(), {});
        else if (read->error() == QKeychain::EntryNotFound)
            done({}, {});
        else
            done({}, QCoreApplication::translate(
                         "SecretStore", "The password could not be read from the secret store: %1")
                         .arg(read->errorString()));
    });
    job->start();
}

void KeychainSecretStore::write(const QString &key, const QString &secret, WriteDone done)
{
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(secret);
    // `done` is captured by value because it runs after write() has returned; an empty message
    // means success.
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job *finished) {
        if (finished->error() == QKeychain::NoError)
            done({});
        else
            done(QCoreApplication::translate(
                     "SecretStore", "The password could not be kept in the secret store: %1")
                     .arg(finished->errorString()));
    });
    job->start();
}
