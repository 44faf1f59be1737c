// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/SecretStore.h"

#include "PrivateBus.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

// Checks how KeychainSecretStore reports a missing secret store and notices one that starts later.
// The fixture starts a private D-Bus daemon with two connections: the store under test uses one,
// and the other plays the desktop by registering service names. A keyring in the user's own
// session is not on that bus and cannot change the result.
class SecretStoreTest : public testsupport::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (testsupport::PrivateBus::daemon().isEmpty())
            GTEST_SKIP() << "dbus-daemon not installed (scripts/install-deps --test)";
        ASSERT_TRUE(m_bus.start());
        // Qt keeps connections by name and hands out the existing one for a name in use, so the
        // client and the desktop need different names.
        m_client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("secrets-client")));
        m_desktop = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("secrets-desktop")));
        ASSERT_TRUE(m_client->isConnected() && m_desktop->isConnected());
    }
    void TearDown() override
    {
        // These objects hold references to the connections, so they go before the names are given
        // up. The bus stops last, when no connection of the test is using it.
        m_client.reset();
        m_desktop.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("secrets-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("secrets-desktop"));
        m_bus.stop();
        AppTest::TearDown();
    }
    testsupport::PrivateBus m_bus;
    std::unique_ptr<QDBusConnection> m_client;
    std::unique_ptr<QDBusConnection> m_desktop;
};

TEST_F(SecretStoreTest, WithoutASecretStoreItSaysWhichOneToStartAndFindsItLater)
{
    KeychainSecretStore store(*m_client);
    QString writeError, readError;
    bool wrote = false, read = false;
    // The callback sets a flag besides the text, because an empty error would look the same as a
    // callback that never ran.
    store.write(QStringLiteral("caldav:u@h"), QStringLiteral("pipette-42"), [&](const QString &e) {
        writeError = e;
        wrote = true;
    });
    store.read(QStringLiteral("caldav:u@h"), [&](const QString &secret, const QString &e) {
        EXPECT_TRUE(secret.isEmpty());
        readError = e;
        read = true;
    });
    // No event loop runs between the calls and this line, so both callbacks must have been called
    // before write() and read() returned.
    ASSERT_TRUE(wrote && read);
    for (const QString &e : {writeError, readError}) {
        EXPECT_TRUE(e.startsWith(QLatin1String("No secret store is running"))) << e.toStdString();
        EXPECT_TRUE(e.contains(QLatin1String("GNOME Keyring")) &&
                    e.contains(QLatin1String("KWallet")))
            << e.toStdString();
    }
    // The desktop's store starts later: it is found, without a new start of the program.
    ASSERT_TRUE(m_desktop->registerService(QStringLiteral("org.freedesktop.secrets")));
    // An empty text means that a store was found. The question is put again on the same
    // connection, so the earlier miss must not be remembered.
    EXPECT_TRUE(KeychainSecretStore::missingStore(*m_client).isEmpty());
    // The first name is taken away so that the KWallet name alone has to be enough.
    ASSERT_TRUE(m_desktop->unregisterService(QStringLiteral("org.freedesktop.secrets")));
    ASSERT_TRUE(m_desktop->registerService(QStringLiteral("org.kde.kwalletd5")));
    EXPECT_TRUE(KeychainSecretStore::missingStore(*m_client).isEmpty());
    // No bus at all is the same as no store.
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("secrets-none"));
    // Connecting to a path that does not exist gives a connection object that is not connected,
    // and the check has to cope with that.
    EXPECT_FALSE(KeychainSecretStore::missingStore(none).isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("secrets-none"));
}

} // namespace
