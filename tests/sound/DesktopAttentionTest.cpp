// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DesktopAttention.h"

#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A notification server of our own on a private bus, recording what it is sent.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // What this server claims to support. A test sets it before serve, as the body it then
    // receives depends on it.
    QStringList capabilities;
    // Also the source of the ids that Notify returns: the first notification gets 1. The
    // specification does not allow 0 as an id.
    int notifyCount = 0;
    QString appName, icon, summary, body;
    QVariantMap hints;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // Qt derives the D-Bus signature from the parameter types, here susssasa{sv}i with a u in
    // return. Changing the order or a type would make it a different method for the caller. The
    // unnamed parameters are the id to replace, the actions and the timeout, which no test checks.
    uint Notify(const QString &app, uint, const QString &appIcon, const QString &title,
                const QString &text, const QStringList &, const QVariantMap &h, int)
    {
        ++notifyCount;
        appName = app;
        icon = appIcon;
        summary = title;
        body = text;
        hints = h;
        return uint(notifyCount);
    }
};

// A dbus-daemon of the test's own, gone with the fixture.
class DesktopAttentionOnBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testsupport::PrivateBus::daemon().isEmpty())
            GTEST_SKIP() << "dbus-daemon not installed (scripts/install-deps --test)";
        ASSERT_TRUE(m_bus.start());
        const QString address = m_bus.address();
        // Client and server get connections of their own, so a notification really travels through
        // the daemon although both ends live in this process.
        m_client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("attention-client")));
        m_server = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("attention-server")));
        ASSERT_TRUE(m_client->isConnected());
        ASSERT_TRUE(m_server->isConnected());
    }

    void TearDown() override
    {
        // TearDown runs after a skipped SetUp as well, and then no connection was made.
        if (m_server) {
            m_server->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            m_server->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        }
        // The handles must be dropped before disconnectFromBus, which closes a connection only
        // when nothing refers to it any more.
        m_client.reset();
        m_server.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("attention-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("attention-server"));
        m_bus.stop();
    }

    // Puts the fake on the bus, the object before the name, so whoever sees the name also finds
    // the object. The fake stays the caller's and has to outlive its registration. A failed
    // assertion in here ends this helper but not the calling test.
    void serve(FakeNotifications &fake)
    {
        ASSERT_TRUE(m_server->registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                             &fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_server->registerService(QStringLiteral("org.freedesktop.Notifications")));
    }

    testsupport::PrivateBus m_bus;
    std::unique_ptr<QDBusConnection> m_client;
    std::unique_ptr<QDBusConnection> m_server;
};

TEST(DesktopAttention, WithoutBusNothingFails)
{
    QWidget window;
    window.show();
    const QDBusConnection noBus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("attention-nobus"));
    ASSERT_FALSE(noBus.isConnected());
    // Called with and without a window, since both have to work without a connection. The test
    // passes by getting through the calls and the event loop run after them.
    DesktopAttention::notify(&window, QStringLiteral("Finished"), QStringLiteral("PCR"), noBus);
    DesktopAttention::notify(nullptr, QStringLiteral("Finished"), QStringLiteral("PCR"), noBus);
    QCoreApplication::processEvents();
    QDBusConnection::disconnectFromBus(QStringLiteral("attention-nobus"));
}

TEST_F(DesktopAttentionOnBus, WithoutNotificationServiceNothingFails)
{
    // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture anything
    // and the list has to be static. It is cleared because a static keeps its content when the
    // test is repeated.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
    QWidget window;
    DesktopAttention::notify(&window, QStringLiteral("Finished"), QStringLiteral("PCR"), *m_client);
    // The bus answers "no such service"; the call ends there with a log line.
    const bool logged = QTest::qWaitFor(
        [] { return messages.join(u'\n').contains(QStringLiteral("not shown")); }, 5000);
    // The old handler is put back before the result is checked, so a failure message is not
    // affected by the capture.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(logged) << messages.join(u'\n').toStdString();
}

// Runs the same notification against a server that understands markup in the body and one that
// does not, and expects the user to see the same text on both.
TEST_F(DesktopAttentionOnBus, NotificationReachesServerAsPlainText)
{
    struct Case
    {
        QStringList capabilities;
        QString expectedBody;
    };
    const QString text = QStringLiteral("Gel <1%> & \"buffer\"\nrun 2");
    // With body-markup, "<1%> &" has to arrive as "&lt;1%&gt; &amp;", or the server would read
    // <1%> as a tag. Quotes and the newline stay as they are. Without that capability the text
    // must come unescaped, or the user would see the entities.
    const Case cases[] = {
        {{QStringLiteral("body"), QStringLiteral("body-markup")},
         QStringLiteral("Gel &lt;1%&gt; &amp; \"buffer\"\nrun 2")},
        {{QStringLiteral("body")}, text},
    };
    for (const Case &c : cases) {
        // A fresh fake for each round, so notifyCount starts at 0 and the wait below cannot be
        // satisfied by the round before.
        FakeNotifications fake;
        fake.capabilities = c.capabilities;
        serve(fake);
        QWidget window;
        window.show();
        DesktopAttention::notify(&window, QStringLiteral("Experiment <finished>"), text, *m_client);
        // The fake's slots run on this thread's event loop, so the loop has to run for the
        // notification to arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake.notifyCount > 0; }, 5000));
        EXPECT_EQ(fake.notifyCount, 1);
        EXPECT_EQ(fake.appName, QStringLiteral("Corvantimble"));
        // The summary keeps its angle brackets in both rounds; only the body is escaped.
        EXPECT_EQ(fake.summary, QStringLiteral("Experiment <finished>"));
        EXPECT_EQ(fake.body, c.expectedBody);
        EXPECT_EQ(fake.hints.value(QStringLiteral("desktop-entry")).toString(),
                  QStringLiteral("corvantimble"));
        // Freed before the fake is destroyed, and so that the next round can register the same
        // path and name again.
        m_server->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        m_server->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }
}

} // namespace

#include "DesktopAttentionTest.moc"
