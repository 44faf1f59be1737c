// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayFixture.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTcpSocket>

// Serves canned pages from a loopback server and opens the main window against it. Incoming bytes
// go to serve(), which answers from the files table; openWindow() writes the settings before
// building the window, since the version check starts with it.
FakeSite::FakeSite()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        }
    });
    m_server.listen(QHostAddress::LocalHost);
}

QString FakeSite::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}

void FakeSite::serve(QTcpSocket *socket)
{
    // A request can arrive in pieces, so its bytes gather per socket until the blank line that
    // ends the headers.
    QByteArray &request = m_pending[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n"))
        return;
    requested << QString::fromLatin1(request.split(' ').value(1));
    const QString path = requested.constLast();
    request.clear();
    // The request is already recorded, but the socket stays open and the client keeps waiting.
    if (silent)
        return;
    const auto file = files.constFind(path);
    const bool found = file != files.cend();
    const QByteArray body = found ? *file : QByteArray("not here");
    socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                  QByteArray("Content-Type: text/plain; charset=utf-8\r\nContent-Length: ") +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

void TrayTest::SetUp()
{
    AppTest::SetUp();
    ASSERT_TRUE(site.listening());
    // The application's own settings file, kept inside this test's HOME (AppTest's path).
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

void TrayTest::TearDown()
{
    window.reset();
    QSettings::setDefaultFormat(QSettings::NativeFormat);
    AppTest::TearDown();
}

void TrayTest::openWindow(const QString &host)
{
    QSettings settings;
    // Null removes the key, while an empty string is stored as a host that is set but empty.
    if (host.isNull())
        settings.remove(VersionCheck::hostSettingsKey());
    else
        settings.setValue(VersionCheck::hostSettingsKey(), host);
    // The test's own server speaks plain HTTP.
    settings.setValue(VersionCheck::plainHttpSettingsKey(), true);
    settings.sync();
    // The old window goes first; assignment alone would build the new one while the old still
    // lived.
    window.reset();
    window = std::make_unique<MainWindow>();
    shell().openUrl = [this](const QUrl &url) { opened << url; };
}

bool TrayTest::waitForCheck()
{
    VersionCheck *check = shell().versionCheck();
    if (!check)
        return false;
    // A check that has already ended would leave the spy waiting its full five seconds.
    if (!check->isFetching())
        return true;
    QSignalSpy finished(check, &VersionCheck::checkFinished);
    return finished.wait(5000);
}
