// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VersionCheck.h"

#include <QHash>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// These tests pin down how VersionCheck judges a version text, words its report, accepts a host
// and fetches two text files. The rule tests call it directly with tables of inputs. The network
// tests run it against FakeSite, a small local HTTP server living in the same thread, so requests
// are answered only while the event loop runs, usually inside QSignalSpy::wait. The fixture's
// start() replaces the one-shot timer with a recorder, so a test reads the requested delay and
// fires the report itself.
TEST(VersionCheckRules, ComparisonAndTitle)
{
    struct Case
    {
        const char *text;
        bool newer;
        const char *title; // only when newer
    };
    // The expected results fit a 32-bit value being compared with a 64-bit 1.11: 1.10 is below it,
    // while 1.11 read as a float is about 1.1100000143 and so counts as newer. Titles carry one
    // decimal, so 1.12 shows as 1.1. Leading blanks and text after the number are tolerated; a
    // text that does not start with a number is not newer.
    const Case cases[] = {
        {"1.2", true, "New Version: Corvantimble 1.2"},
        {"1.1", false, nullptr},
        {"1.10", false, nullptr},
        {"1.05", false, nullptr},
        // As a float 1.11 lies just above the 64-bit 1.11, and prints as 1.1.
        {"1.11", true, "New Version: Corvantimble 1.1"},
        {"1.12", true, "New Version: Corvantimble 1.1"},
        {" 1.3", true, "New Version: Corvantimble 1.3"},
        {"2.0\nA faster timer\n", true, "New Version: Corvantimble 2.0"},
        {"1.25", true, "New Version: Corvantimble 1.2"}, // an exact tie rounds to even
        {"version 2", false, nullptr},
        {"", false, nullptr},
        {"-3", false, nullptr},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(VersionCheck::isNewer(text), c.newer) << c.text;
        // Rows that are not newer hold a null title, so what reportTitle returns for them is left
        // unchecked.
        if (c.title) {
            EXPECT_EQ(VersionCheck::reportTitle(text), QString::fromUtf8(c.title)) << c.text;
        }
    }
}

TEST(VersionCheckRules, MessageKeepsWhatsNewLiterally)
{
    const QString lead = QStringLiteral(
        "A new version of Corvantimble is available! Would you like to visit our web site?\r");
    // No what's-new text at all gives the lead alone, which differs from an empty text below,
    // where the second sentence still appears.
    EXPECT_EQ(VersionCheck::reportMessage(std::nullopt), lead);
    // The sample mixes HTML tags, an ampersand and printf-like sequences to show that the text is
    // inserted as it stands, neither escaped nor treated as a format.
    EXPECT_EQ(VersionCheck::reportMessage(QStringLiteral("Faster <b>timers</b> & 100%@ %d")),
              lead + QStringLiteral("New in this version: Faster <b>timers</b> & 100%@ %d \r"));
    // A fetched but empty file is still a fetched text.
    EXPECT_EQ(VersionCheck::reportMessage(QString()),
              lead + QStringLiteral("New in this version:  \r"));
}

TEST(VersionCheckRules, AddressesOnTheHost)
{
    VersionCheck check(QStringLiteral("lab.example.org"));
    EXPECT_EQ(check.productPageUrl().toString(),
              QStringLiteral("https://lab.example.org/corvantimble"));
    EXPECT_EQ(check.feedbackPageUrl().toString(),
              QStringLiteral("https://lab.example.org/corvantimble/feedback"));
    EXPECT_EQ(check.homePageUrl().toString(), QStringLiteral("https://lab.example.org"));
    EXPECT_EQ(check.versionTextUrl().toString(),
              QStringLiteral("https://lab.example.org/versionCorvantimble.txt"));
    EXPECT_EQ(check.whatsNewTextUrl().toString(),
              QStringLiteral("https://lab.example.org/whatsnewCorvantimble.txt"));

    // Plain HTTP only when asked for.
    VersionCheck withPort(QStringLiteral("127.0.0.1:8080"));
    withPort.setPlainHttp(true);
    EXPECT_EQ(withPort.productPageUrl().toString(),
              QStringLiteral("http://127.0.0.1:8080/corvantimble"));

    // A null host, a blank one and one with nothing before the slash must all act as no host:
    // invalid addresses, and a check that refuses to start.
    for (const QString &host : {QString(), QStringLiteral("  "), QStringLiteral("/nohost")}) {
        VersionCheck none(host);
        EXPECT_FALSE(none.productPageUrl().isValid()) << host.toStdString();
        EXPECT_FALSE(none.homePageUrl().isValid()) << host.toStdString();
        QSignalSpy finished(&none, &VersionCheck::checkFinished);
        EXPECT_FALSE(none.checkForUpdatesAtStartup());
        EXPECT_FALSE(none.isFetching());
        // A refused start returns false and emits nothing on the spot, so a caller must go by the
        // return value rather than wait for checkFinished.
        EXPECT_EQ(finished.count(), 0);
    }
    VersionCheck::openUrl(QUrl()); // no address: nothing happens
}

TEST(VersionCheckRules, HostSettingIsEmptyUntilSet)
{
    // Declared before the settings so that it is destroyed after them: QSettings may still write
    // its file on destruction, and the directory has to exist then.
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    EXPECT_EQ(VersionCheck::configuredHost(settings), QString());
    // The blanks around the name are there to show that the host comes back trimmed. The enabled
    // key has not been written yet, so a missing key counts as switched on.
    settings.setValue(VersionCheck::hostSettingsKey(), QStringLiteral(" lab.example.org "));
    EXPECT_EQ(VersionCheck::configuredHost(settings), QStringLiteral("lab.example.org"));

    // Switched off, the host is kept for the dialog but nothing uses it.
    settings.setValue(VersionCheck::enabledSettingsKey(), false);
    EXPECT_EQ(VersionCheck::configuredHost(settings), QString());
    EXPECT_EQ(VersionCheck::storedHost(settings), QStringLiteral("lab.example.org"));
    settings.setValue(VersionCheck::enabledSettingsKey(), true);
    EXPECT_EQ(VersionCheck::configuredHost(settings), QStringLiteral("lab.example.org"));
}

// The host comes from a settings file: only a name (or address) and a port may reach the
// addresses, never a user, a path, a query or a second scheme.
TEST(VersionCheckRules, OnlyAHostAndPortAreAccepted)
{
    // The rows cover both ends of the rule: port 65535 is the highest allowed and 99999 is
    // refused, a colon needs a port after it, and an IPv6 address is taken in brackets.
    const struct
    {
        const char *host;
        bool valid;
    } cases[] = {
        {"example.org", true},
        {"lab-7.example.org:8080", true},
        {"localhost", true},
        {"127.0.0.1:65535", true},
        {"[::1]:8080", true},
        {"", false},
        {"user:secret@example.org", false},
        {"example.org/corvantimble", false},
        {"example.org?page=1", false},
        {"example.org#top", false},
        {"http://example.org", false},
        {"example.org:99999", false},
        {"example.org:", false},
        {"exa mple.org", false},
        {"example..org", false},
        {"-example.org", false},
    };
    for (const auto &c : cases) {
        const QString host = QString::fromLatin1(c.host);
        EXPECT_EQ(VersionCheck::isValidHost(host), c.valid) << c.host;
        // What is refused never becomes an address to open or fetch.
        EXPECT_EQ(VersionCheck(host).productPageUrl().isValid(), c.valid) << c.host;
    }
}

// A tiny web server on 127.0.0.1: answers each path from a table (404 otherwise), or, when
// silent, accepts and never answers.
class FakeSite : public QObject
{
public:
    QHash<QString, QByteArray> files;
    bool silent = false;
    // Paths in order of arrival, including those answered with 404 or left unanswered, so tests
    // can check what was asked for whatever the outcome.
    QStringList requested;

    FakeSite()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // drained until nextPendingConnection returns null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Sockets start out as children of the server; this hands them to the site, which
                // deletes them when it is destroyed.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
        // With no port given the system picks a free one, so test runs do not collide; host()
        // reads the chosen number back.
        m_server.listen(QHostAddress::LocalHost);
    }

    bool listening() const { return m_server.isListening(); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in several pieces, so bytes are gathered per socket until the blank
        // line that ends the headers.
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The request line splits at blanks: "GET /versionCorvantimble.txt HTTP/1.1" gives the
        // path as element 1. A malformed line gives an empty path, which is then looked up like
        // the others.
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        requested << path;
        request.clear();
        if (silent)
            return;
        const auto file = files.constFind(path);
        const QByteArray body = file != files.cend() ? *file : QByteArray("not here");
        // Content-Length counts bytes, not characters: "1.2\n" is sent as 4, and the 404 body "not
        // here" as 8.
        socket->write(
            (file != files.cend() ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
            QByteArray("Content-Type: text/plain; charset=utf-8\r\nContent-Length: ") +
            QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the queued bytes have been written, so the reply is not cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

class VersionCheckNetwork : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that failed to listen.
    void SetUp() override { ASSERT_TRUE(site.listening()); }

    // Starts a check against the fake site; the report's one-shot is recorded, not run.
    std::unique_ptr<VersionCheck> start(int timeoutMs = 3000)
    {
        auto check = std::make_unique<VersionCheck>(site.host());
        check->setPlainHttp(true); // the fake site speaks plain HTTP
        check->setFetchTimeout(timeoutMs);
        // Keeps the delay and the callable instead of starting a timer. The lambda captures the
        // fixture, which outlives the check because tests hold the check in a local variable.
        check->setOneShot([this](int delayMs, std::function<void()> call) {
            scheduledDelays << delayMs;
            scheduled = std::move(call);
        });
        return check;
    }

    FakeSite site;
    QList<int> scheduledDelays;
    // Holds the latest callable only. It is empty until a check schedules a report, and calling an
    // empty std::function throws, so tests look at scheduledDelays first.
    std::function<void()> scheduled;
};

// The order counts, since list comparison is by position: the version text is requested first,
// then the what's-new text.
const QStringList bothPaths = {QStringLiteral("/versionCorvantimble.txt"),
                               QStringLiteral("/whatsnewCorvantimble.txt")};

TEST_F(VersionCheckNetwork, NewerVersionIsReportedAfterTheDelay)
{
    site.files.insert(QStringLiteral("/versionCorvantimble.txt"), "1.2\n");
    site.files.insert(QStringLiteral("/whatsnewCorvantimble.txt"),
                      "Timers that <b>ring</b> & sing, 100% \xc3\xa9t\xc3\xa9");
    auto check = start();
    // Both spies are attached before the check starts, so no emission is missed.
    QSignalSpy finished(check.get(), &VersionCheck::checkFinished);
    QSignalSpy report(check.get(), &VersionCheck::reportReady);
    ASSERT_TRUE(check->checkForUpdatesAtStartup());
    EXPECT_FALSE(check->checkForUpdatesAtStartup()); // once per start
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(site.requested, bothPaths);
    EXPECT_FALSE(check->isFetching());
    ASSERT_EQ(scheduledDelays, QList<int>{3000});
    EXPECT_EQ(report.count(), 0); // not before the delay

    // Stands in for the timer firing; the report comes out synchronously, so the count can be read
    // on the next line.
    scheduled();
    ASSERT_EQ(report.count(), 1);
    EXPECT_EQ(report.at(0).at(0).toString(), QStringLiteral("New Version: Corvantimble 1.2"));
    EXPECT_EQ(report.at(0).at(1).toString(),
              QStringLiteral("A new version of Corvantimble is available! Would you like to "
                             "visit our web site?\rNew in this version: Timers that <b>ring</b> "
                             "& sing, 100% \u00e9t\u00e9 \r"));
    EXPECT_FALSE(check->testVersionString().has_value());
    EXPECT_FALSE(check->whatsnewString().has_value());
    check->reportNewVersion(); // the texts are gone: no second report
    EXPECT_EQ(report.count(), 1);
}

TEST_F(VersionCheckNetwork, ServedVersionsDecideTheReport)
{
    struct Case
    {
        // The null QByteArray row is told apart by isNull(), so it leaves the path out of the
        // table and gets a 404.
        QByteArray served; // empty: no version file (404)
        bool newer;
        const char *title;
    };
    const Case cases[] = {
        {"1.11", true, "New Version: Corvantimble 1.1"},
        {" 1.3", true, "New Version: Corvantimble 1.3"},
        {"1.1", false, nullptr},
        {"1.10", false, nullptr},
        {"1.05", false, nullptr},
        {"version 2", false, nullptr},
        {QByteArray(), false, nullptr},
    };
    // The cases share one fixture, so the site and the recorded delays are cleared each round. The
    // check is made anew because one object starts only once.
    for (const Case &c : cases) {
        site.files.clear();
        site.requested.clear();
        scheduledDelays.clear();
        if (!c.served.isNull())
            site.files.insert(QStringLiteral("/versionCorvantimble.txt"), c.served);
        // No what's-new file either way: the short message.
        auto check = start();
        QSignalSpy finished(check.get(), &VersionCheck::checkFinished);
        QSignalSpy report(check.get(), &VersionCheck::reportReady);
        ASSERT_TRUE(check->checkForUpdatesAtStartup());
        ASSERT_TRUE(finished.wait(5000)) << c.served.constData();
        EXPECT_EQ(finished.at(0).at(0).toBool(), c.newer) << c.served.constData();
        // The what's-new text is asked for even when the version text is missing.
        EXPECT_EQ(site.requested, bothPaths) << c.served.constData();
        // A fetched text that is not newer, such as "version 2", stays stored; only the missing
        // file leaves no value.
        EXPECT_EQ(check->testVersionString().has_value(), !c.served.isNull());
        EXPECT_FALSE(check->whatsnewString().has_value());
        EXPECT_EQ(scheduledDelays.size(), c.newer ? 1 : 0) << c.served.constData();
        if (c.newer) {
            scheduled();
            ASSERT_EQ(report.count(), 1);
            EXPECT_EQ(report.at(0).at(0).toString(), QString::fromUtf8(c.title));
            EXPECT_EQ(report.at(0).at(1).toString(),
                      QStringLiteral("A new version of Corvantimble is available! Would you "
                                     "like to visit our web site?\r"));
        }
    }
}

TEST_F(VersionCheckNetwork, SilentServerTimesOutWithoutBlocking)
{
    site.silent = true;
    auto check = start(300);
    QSignalSpy finished(check.get(), &VersionCheck::checkFinished);
    ASSERT_TRUE(check->checkForUpdatesAtStartup());
    EXPECT_TRUE(check->isFetching()); // returned at once, the fetch goes on in the background

    // The event loop keeps running while the server says nothing.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    ASSERT_TRUE(finished.wait(5000));
    // At 10 ms a tick, a 300 ms timeout leaves room for about 30 ticks; asking for more than 5
    // allows for a slow machine yet still fails if the wait blocks the loop.
    EXPECT_GT(ticks, 5);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    // Running out of time on the version text does not stop the what's-new text from being
    // requested.
    EXPECT_EQ(site.requested, bothPaths);
    EXPECT_FALSE(check->testVersionString().has_value());
    EXPECT_TRUE(scheduledDelays.isEmpty());
}

TEST_F(VersionCheckNetwork, UnreachableHostReportsNothing)
{
    // Listening and then closing yields a port number that was just free, so the connection should
    // be refused rather than answered.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    VersionCheck check(host);
    check.setFetchTimeout(2000);
    QSignalSpy finished(&check, &VersionCheck::checkFinished);
    ASSERT_TRUE(check.checkForUpdatesAtStartup());
    // A failed connection still ends in checkFinished, carrying false, so a listener is not left
    // waiting.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
}

TEST_F(VersionCheckNetwork, DestroyedWhileFetching)
{
    site.silent = true;
    auto check = start(2000);
    ASSERT_TRUE(check->checkForUpdatesAtStartup());
    // Waits until the server has seen a request, so the check is destroyed with a fetch really
    // under way and not before it began.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !site.requested.isEmpty(); }, 2000));
    check.reset();
    // Lets events left over from the aborted fetch be delivered; none of them may reach the
    // destroyed check or schedule a report.
    QCoreApplication::processEvents();
    EXPECT_TRUE(scheduledDelays.isEmpty());
}

} // namespace
