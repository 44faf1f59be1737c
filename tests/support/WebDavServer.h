// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// An Apache httpd with mod_dav of its own for one test: a free port on 127.0.0.1, one folder
// served as WebDAV under basic authentication, stopped when the object goes. The folder is
// writable by the server's user also when the tests run as root (httpd then drops to nobody).
class WebDavServer
{
public:
    static constexpr const char *kUser = "librarian";
    static constexpr const char *kPassword = "bench-7";

    WebDavServer();
    ~WebDavServer();

    // Starts the server (again, on the same port and folder); false with the reason in
    // error() when it does not come up.
    bool start();
    void stop();
    const QString &error() const { return m_error; }
    // The served folder ("http://127.0.0.1:PORT/library/").
    QUrl url() const;
    // The folder on disk that the server serves.
    QString folder() const;
    // httpd gives a file changed within the last second a weak ETag, which a conditional
    // write never matches; moving every file's time back makes their ETags strong.
    void settle() const;

private:
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    bool m_running = false;
    QString m_error;
};
