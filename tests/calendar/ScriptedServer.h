// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>

namespace calendartest {

// A tiny HTTP server on 127.0.0.1 whose every answer comes from a function of the request:
// for playing a CalDAV server that answers in odd ways. It keeps every request it saw.
class ScriptedServer : public QTcpServer
{
public:
    // Cuts the bytes of each connection into HTTP requests, keeps each one in a list and writes
    // back what the handler returns for it. The constructor listens on a port the system picks and
    // passes new sockets to serve(), which gives each a buffer of its own. A request reaches the
    // handler only once its body is complete. This all happens in the event loop, so a test must
    // keep that loop running while it waits.
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    // The whole answer: status line, headers and body (see answer()).
    using Handler = std::function<QByteArray(const Request &)>;

    explicit ScriptedServer(Handler handler) : m_handler(std::move(handler))
    {
        listen(QHostAddress::LocalHost, 0);
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())); }
    QList<Request> requests;

    // The length is that of the body as passed, so compressed bodies get the right one. Each line
    // in extraHeaders must end in "\r\n", since the blank line follows directly.
    static QByteArray answer(int status, const QByteArray &body,
                             const QByteArray &type = "application/xml; charset=utf-8",
                             const QByteArray &extraHeaders = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders +
               "\r\n" + body;
    }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Shared with the lambda below, so that part of a request survives until the next
        // readyRead; it is freed along with the connection.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // One read may hold several requests or only a piece of one. The loop ends when the
            // rest is incomplete and leaves it in the buffer.
            while (true) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Request request;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.path = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                               lines[i].mid(colon + 1).trimmed());
                }
                // A missing header gives 0, which means a request without a body.
                const qsizetype length = request.headers.value("content-length").toLongLong();
                // The 4 is the length of the "\r\n\r\n" that ends the headers.
                if (buffer->size() < end + 4 + length)
                    return;
                request.body = buffer->mid(end + 4, length);
                buffer->remove(0, end + 4 + length);
                // Recorded before the handler is called, so the handler finds the current request
                // at the end of the list.
                requests.append(request);
                socket->write(m_handler(request));
            }
        });
    }

    Handler m_handler;
};

} // namespace calendartest
