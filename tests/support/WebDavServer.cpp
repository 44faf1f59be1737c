// SPDX-License-Identifier: GPL-3.0-or-later
#include "WebDavServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// Runs a real apache2 out of a temporary folder so that tests can speak WebDAV to it. The
// constructor picks the port, start() writes the password file and httpd.conf and launches the
// server through runHttpd(), and stop() ends it by way of the same httpd.conf. Port and folder
// last as long as the object, so a server stopped and started again answers at the same url() with
// the files it had.
const char *const kModules[] = {"mpm_event",  "authz_core", "authz_user", "authn_core",
                                "authn_file", "auth_basic", "dav",        "dav_fs"};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Runs one "httpd -k" action to its end and returns its exit code, with stdout and stderr merged
// in *output for the error text. A run that does not finish within 20 seconds is killed and gives
// -1.
int runHttpd(const QString &httpd, const QString &config, const QString &action, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(httpd, {QStringLiteral("-f"), config, QStringLiteral("-k"), action});
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        *output = QStringLiteral("httpd -k %1 did not finish").arg(action);
        return -1;
    }
    *output = QString::fromLocal8Bit(process.readAll());
    return process.exitCode();
}

} // namespace

WebDavServer::WebDavServer()
{
    QTcpServer probe;
    // Port 0 lets the system pick an unused port. The probe closes when the constructor returns,
    // which leaves the number for httpd to bind.
    probe.listen(QHostAddress::LocalHost, 0);
    m_port = probe.serverPort();
}

WebDavServer::~WebDavServer()
{
    stop();
}

QUrl WebDavServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/library/").arg(m_port));
}

QString WebDavServer::folder() const
{
    return m_dir.path() + QStringLiteral("/www/library");
}

void WebDavServer::settle() const
{
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-5);
    QDirIterator it(folder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // ReadWrite opens the file without emptying it, as WriteOnly alone would; setFileTime()
        // needs the file open.
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(earlier, QFileDevice::FileModificationTime);
    }
}

bool WebDavServer::start()
{
    QString httpd = QStandardPaths::findExecutable(QStringLiteral("apache2"));
    if (httpd.isEmpty())
        httpd = QStandardPaths::findExecutable(QStringLiteral("apache2"),
                                               {QStringLiteral("/usr/sbin")});
    if (httpd.isEmpty()) {
        m_error = QStringLiteral("apache2 is not installed (scripts/install-deps --test)");
        return false;
    }
    const QString dir = m_dir.path();
    // folder() lies below www, so this makes the document root too. mkpath() accepts folders that
    // exist, so a restart keeps the served files.
    QDir().mkpath(folder());
    QDir().mkpath(dir + QStringLiteral("/lock"));
    QDir().mkpath(dir + QStringLiteral("/run"));
    // Apache's {SHA} form is the Base64 of the raw digest, not of its hex text.
    const QByteArray sha1 =
        QCryptographicHash::hash(kPassword, QCryptographicHash::Sha1).toBase64();
    writeFile(dir + QStringLiteral("/users"), QByteArray(kUser) + ":{SHA}" + sha1 + '\n');

    QByteArray config;
    config += "ServerRoot " + dir.toUtf8() + "\nServerName 127.0.0.1\n";
    config += "PidFile " + dir.toUtf8() + "/run/httpd.pid\n";
    config += "Mutex file:" + dir.toUtf8() + "/run default\n";
    config += "Listen 127.0.0.1:" + QByteArray::number(m_port) + "\n";
    for (const char *module : kModules)
        config += QByteArray("LoadModule ") + module + "_module /usr/lib/apache2/modules/mod_" +
                  module + ".so\n";
    if (geteuid() == 0) {
        // httpd never serves as root: it drops to nobody, who must own what it writes.
        config += "User nobody\nGroup nogroup\n";
        if (const passwd *nobody = getpwnam("nobody")) {
            const group *nogroup = getgrnam("nogroup");
            const gid_t gid = nogroup ? nogroup->gr_gid : nobody->pw_gid;
            // QTemporaryDir opens its folder to its owner alone, so dir itself must change hands
            // too, or nobody could not pass through it to www and lock.
            for (const QString &path : {folder(), dir + QStringLiteral("/lock"), dir})
                if (chown(QFile::encodeName(path).constData(), nobody->pw_uid, gid) != 0)
                    qWarning("cannot hand %s to nobody", qPrintable(path));
        }
    }
    config += "ErrorLog " + dir.toUtf8() + "/error.log\nLogLevel warn\n";
    config += "DavLockDB " + dir.toUtf8() + "/lock/davlock\n";
    config += "DocumentRoot " + dir.toUtf8() + "/www\n";
    config += "<Directory " + dir.toUtf8() +
              "/www>\n  Dav On\n  AuthType Basic\n"
              "  AuthName library\n  AuthUserFile " +
              dir.toUtf8() +
              "/users\n"
              "  Require valid-user\n</Directory>\n";
    const QString configPath = dir + QStringLiteral("/httpd.conf");
    writeFile(configPath, config);

    QString output;
    if (runHttpd(httpd, configPath, QStringLiteral("start"), &output) != 0) {
        m_error = QStringLiteral("httpd did not start: ") + output;
        return false;
    }
    // Set before the port answers, so that stop() also ends a server that launched but never
    // listened.
    m_running = true;
    // The launch command can return before the port accepts connections. The pauses alone allow
    // 200 x 50 ms = 10 seconds.
    for (int attempt = 0; attempt < 200; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    QFile log(dir + QStringLiteral("/error.log"));
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("httpd did not listen on port %1: ").arg(m_port) +
              QString::fromLocal8Bit(log.readAll());
    return false;
}

void WebDavServer::stop()
{
    if (!m_running)
        return;
    m_running = false;
    QString httpd = QStandardPaths::findExecutable(QStringLiteral("apache2"));
    if (httpd.isEmpty())
        httpd = QStandardPaths::findExecutable(QStringLiteral("apache2"),
                                               {QStringLiteral("/usr/sbin")});
    QString output;
    const QString pidPath = m_dir.path() + QStringLiteral("/run/httpd.pid");
    // httpd learns from the PidFile line of this config which process to stop, so the temporary
    // folder must still exist; the destructor calls stop() before m_dir goes. The wait below
    // pauses for at most 100 x 50 ms = 5 seconds.
    runHttpd(httpd, m_dir.path() + QStringLiteral("/httpd.conf"), QStringLiteral("stop"), &output);
    // -k stop returns before the server has gone; wait for its pid file to go with it.
    for (int attempt = 0; attempt < 100 && QFile::exists(pidPath); ++attempt)
        QThread::msleep(50);
}
