// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// Where the sync password lives: the desktop's secret service, never the settings file.
// Asynchronous, because the secret service may ask the user to unlock it.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // An entry that does not exist gives an empty secret and no error.
    using ReadDone = std::function<void(const QString &secret, const QString &error)>;
    using WriteDone = std::function<void(const QString &error)>;
    virtual void read(const QString &key, ReadDone done) = 0;
    virtual void write(const QString &key, const QString &secret, WriteDone done) = 0;
};

// The secret service through QtKeychain.
class KeychainSecretStore : public SecretStore
{
public:
    static const QString kService; // "Corvantimble"
    void read(const QString &key, ReadDone done) override;
    void write(const QString &key, const QString &secret, WriteDone done) override;
};
