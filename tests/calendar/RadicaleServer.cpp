// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadicaleServer.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace calendartest {

// Runs a radicale process for a test and creates calendars on it. The constructor asks the system
// for a free port by listening on port 0; its probe closes on return and leaves the port to
// radicale. start() writes the user and config files into the temporary folder and launches the
// program, and stop() kills it. Port and folder belong to the object, so a later start() serves
// the same data at the same url(). makeCalendar() needs the server running.
RadicaleServer::RadicaleServer()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    m_port = probe.serverPort();
}

RadicaleServer::~RadicaleServer()
{
    stop();
}

QUrl RadicaleServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

bool RadicaleServer::start()
{
    const QString radicale = QStandardPaths::findExecutable(QStringLiteral("radicale"));
    if (radicale.isEmpty()) {
        m_error = QStringLiteral("radicale is not installed (scripts/install-deps --test)");
        return false;
    }
    const QString dir = m_dir.path();
    QFile users(dir + QStringLiteral("/users"));
    users.open(QIODevice::WriteOnly);
    // One "user:password" line in clear text, which is what the "plain" setting in the config
    // below expects.
    users.write(QByteArray(kUser) + ':' + kPassword + '\n');
    users.close();
    QFile config(dir + QStringLiteral("/config"));
    config.open(QIODevice::WriteOnly);
    // The first arg() fills %1 with the port, the second fills both places of %2 with the folder.
    // "collections" has to match the path that storageFolder() builds.
    config.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n"
                                "[auth]\ntype = htpasswd\nhtpasswd_filename = %2/users\n"
                                "htpasswd_encryption = plain\n"
                                "[storage]\nfilesystem_folder = %2/collections\n"
                                "[rights]\ntype = owner_only\n[web]\ntype = none\n"
                                "[logging]\nlevel = warning\n")
                     .arg(m_port)
                     .arg(dir)
                     .toUtf8());
    config.close();

    m_process = std::make_unique<QProcess>();
    // Merged so that readAll() below also returns what the program wrote to standard error before
    // it stopped.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(radicale, {QStringLiteral("--config"), config.fileName()});
    // This only tells that the process was launched; whether it serves requests is found out by
    // the loop below.
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("radicale did not start: ") + m_process->errorString();
        return false;
    }
    // Ready once it accepts a connection.
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Checked in each round, so that a program that exits early is reported with its own
        // output and does not use up all the attempts.
        if (m_process->state() != QProcess::Running) {
            m_error =
                QStringLiteral("radicale stopped: ") + QString::fromLocal8Bit(m_process->readAll());
            return false;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(100))
            return true;
        // 200 pauses of 50 ms, plus up to 100 ms for each connection attempt, give up after
        // roughly 10 to 30 seconds.
        QThread::msleep(50);
    }
    m_error = QStringLiteral("radicale did not listen on port %1").arg(m_port);
    return false;
}

void RadicaleServer::stop()
{
    // There is no process before the first start() or after an earlier stop(), so the destructor
    // may follow an explicit stop().
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    m_process.reset();
}

QString RadicaleServer::storageFolder(const QString &collectionPath) const
{
    // The path has to begin with a slash, as makeCalendar() returns it: "/scientist/x/" ends up as
    // "collections/collection-root/scientist/x/" in the temporary folder.
    return m_dir.path() + QStringLiteral("/collections/collection-root") + collectionPath;
}

QString RadicaleServer::makeCalendar(const QString &name, const QString &components)
{
    const QString path = QStringLiteral("/%1/%2/").arg(QLatin1String(kUser), name);
    QNetworkAccessManager network;
    QNetworkRequest request(url().resolved(QUrl(path)));
    request.setRawHeader("Authorization",
                         "Basic " + (QByteArray(kUser) + ':' + kPassword).toBase64());
    QByteArray comps;
    // "VEVENT,VTODO" becomes two comp elements. The parts are not trimmed, so the list must have
    // no spaces.
    for (const QString &c : components.split(QLatin1Char(',')))
        comps += "<C:comp name=\"" + c.toLatin1() + "\"/>";
    const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:mkcalendar xmlns:D=\"DAV:\" "
        "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:set><D:prop><D:displayname>" +
        name.toUtf8() + "</D:displayname><C:supported-calendar-component-set>" + comps +
        "</C:supported-calendar-component-set></D:prop></D:set></C:mkcalendar>";
    QNetworkReply *reply = network.sendCustomRequest(request, "MKCALENDAR", body);
    // Blocks until the reply is finished. The signal comes through the event loop, so connecting
    // after the request was sent misses nothing.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP answer the attribute is empty and gives 0, so a failed connection returns an
    // empty path just as a refusal does.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status == 201 ? path : QString();
}

} // namespace calendartest
