// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarFixture.h"
#include "calendar/CalDavClient.h"
#include "calendar/CalendarLinks.h"
#include "calendar/CalendarSync.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace calendartest;

namespace {

// Answers every request with one canned answer, or with a body that never ends, or not at all.
class HostileServer : public QTcpServer
{
public:
    // Canned stops after m_answer. Endless and Chunked follow it with filler, either raw or framed
    // as HTTP chunks. Silent reads the request and leaves the connection open without writing a
    // byte.
    enum class Mode { Canned, Endless, Chunked, Silent };

    HostileServer(Mode mode, QByteArray answer) : m_mode(mode), m_answer(std::move(answer))
    {
        // Port 0 lets the system pick a free port, so url() has a usable port once the constructor
        // has run.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())); }
    qint64 sent = 0;

private:
    void serve(QTcpSocket *socket)
    {
        // The socket is also the context object of the connections below, so deleting it ends them
        // and their lambdas cannot run on a dead socket.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request may arrive in pieces, so they are collected until the blank line that ends
            // the headers. A request body is not waited for.
            m_request += socket->readAll();
            if (!m_request.contains("\r\n\r\n") || m_mode == Mode::Silent)
                return;
            // Start afresh, so that a further request on a kept connection is recognised by its
            // own headers.
            m_request.clear();
            socket->write(m_answer);
            if (m_mode == Mode::Canned)
                return;
            // 50 MB of XML-looking text, written as fast as the client takes it.
            auto more = [this, socket] {
                // About 1 MiB waits in the socket at a time; the rest follows as bytesWritten
                // reports progress. 50 << 20 is 52428800, the length the announced case promises,
                // reached after 800 chunks of 64 KiB.
                while (socket->bytesToWrite() < 1 << 20 && sent < 50LL << 20) {
                    const QByteArray chunk(64 * 1024, 'x');
                    // A chunk is its size in hex, the data and a line end: 65536 bytes go out as
                    // "10000" followed by the data. The closing zero-size chunk is never sent, so
                    // this answer has no proper end.
                    if (m_mode == Mode::Chunked)
                        socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk +
                                      "\r\n");
                    else
                        socket->write(chunk);
                    sent += chunk.size();
                }
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        });
    }

    Mode m_mode;
    QByteArray m_answer;
    QByteArray m_request;
};

// The head comes without its final line end. The length tells the client where the body stops
// although the server keeps the connection open: "oops" gives Content-Length: 4.
QByteArray answer(const QByteArray &head, const QByteArray &body)
{
    return head + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

class HostileServerTest : public testsupport::AppTest
{
};

TEST_F(HostileServerTest, BadAnswersAreRefusedCleanly)
{
    const QByteArray xml = "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml";
    const struct
    {
        const char *name;
        HostileServer::Mode mode;
        QByteArray answer;
        const char *error;
    } cases[] = {
        {"malformed XML", HostileServer::Mode::Canned,
         answer(xml, "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a</d:href>"
                     "<d:propstat><d:prop><d:resourcetype>"),
         "not well-formed XML"},
        {"not a multistatus", HostileServer::Mode::Canned, answer(xml, "<html><body/></html>"),
         "not a WebDAV multistatus"},
        {"entity declarations", HostileServer::Mode::Canned,
         answer(xml, "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaa\">"
                     "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                     "<d:multistatus xmlns:d=\"DAV:\">&b;</d:multistatus>"),
         "document type declaration"},
        {"50 MB announced", HostileServer::Mode::Endless,
         xml + "\r\nContent-Length: 52428800\r\n\r\n<d:multistatus xmlns:d=\"DAV:\">", "too large"},
        {"50 MB unannounced", HostileServer::Mode::Endless,
         xml + "\r\nConnection: close\r\n\r\n<d:multistatus xmlns:d=\"DAV:\">", "too large"},
        {"50 MB in chunks", HostileServer::Mode::Chunked,
         xml + "\r\nTransfer-Encoding: chunked\r\n\r\n", "too large"},
        {"redirect to another host", HostileServer::Mode::Canned,
         answer("HTTP/1.1 301 Moved Permanently\r\nLocation: http://elsewhere.invalid/dav/", ""),
         "redirected to another host (elsewhere.invalid)"},
        {"no answer", HostileServer::Mode::Silent, QByteArray(), "did not answer in time"},
        {"server error", HostileServer::Mode::Canned,
         answer("HTTP/1.1 500 Internal Server Error", "oops"), "error 500"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HostileServer server(c.mode, c.answer);
        CalDavClient client;
        client.setAccount({server.url(), QStringLiteral("u"), QStringLiteral("p")});
        // The short timeout is what ends the Silent case. The 4 MiB limit below is far under the
        // 50 MB on offer, so the big answers must fail on size.
        client.setTimeout(500);
        client.setMaxAnswerBytes(4 << 20);
        bool done = false;
        QString error;
        QList<CalDavClient::Collection> found;
        // The callback writes to locals of this round by reference, so done has to be waited for
        // before error is read and before the round ends.
        client.discover([&](const QList<CalDavClient::Collection> &f, const QString &e) {
            found = f;
            error = e;
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_TRUE(found.isEmpty());
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
    }
}

TEST_F(HostileServerTest, ARefusedAnswerLeavesTheStoresAlone)
{
    FileCalendarStores stores;
    stores.addToDo(makeToDo(QStringLiteral("Keep"), 2));
    stores.save();
    // Described from memory after saving. The last check reads fresh stores from disk, so a change
    // written by the failed sync would show as a difference.
    const QStringList before = describeStores(stores);
    HostileServer server(HostileServer::Mode::Canned,
                         answer("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml",
                                "<d:multistatus xmlns:d=\"DAV:\"><d:response>"));
    CalDavClient client;
    client.setAccount({server.url(), QStringLiteral("u"), QStringLiteral("p")});
    CalendarLinks links;
    CalendarSync sync(stores, links, client);
    sync.setCollections(QStringLiteral("/u/r/"), QStringLiteral("/u/t/"));
    // ok starts as true, so the check below proves that finished really reported a failure.
    bool done = false, ok = true;
    QObject::connect(&sync, &CalendarSync::finished, [&](bool result, const QString &) {
        ok = result;
        done = true;
    });
    sync.syncNow();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(sync.lastError().contains(QLatin1String("not well-formed")));
    EXPECT_EQ(describeStores(FileCalendarStores()), before);
}

} // namespace
