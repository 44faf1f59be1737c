// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;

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

// The secret service through QtKeychain. Before every request it looks on the session bus for
// a secret store (the Secret Service of GNOME Keyring and others, or KWallet), running or
// startable: one started later is found then, without a restart. Without one the request
// fails at once with a message that says so; the password is never kept anywhere else.
class KeychainSecretStore : public SecretStore
{
public:
    static const QString kService; // "Corvantimble"
    explicit KeychainSecretStore(const QDBusConnection &bus = QDBusConnection::sessionBus());
    void read(const QString &key, ReadDone done) override;
    void write(const QString &key, const QString &secret, WriteDone done) override;

    // Empty when the bus offers a secret store; else what to tell the user.
    static QString missingStore(const QDBusConnection &bus);

private:
    QDBusConnection m_bus;
};

// A settings dialog's password field, filled from the secret store once it answers (unless
// the user typed one meanwhile); an error of the store goes to `status`.
void showStoredPassword(SecretStore &secrets, const QString &key, QLineEdit *password,
                        QLabel *status);
