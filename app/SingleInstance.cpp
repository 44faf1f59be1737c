// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <signal.h>

namespace {

// Both sides write one line of compact JSON and the server closes after its answer.
QByteArray encodeRequest(const QStringList &arguments, const QString &workingDirectory)
{
    // Compact JSON escapes line breaks inside strings, so the newline added at the end is the only
    // one and marks the end of the request.
    QJsonObject o;
    o.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(arguments));
    o.insert(QStringLiteral("workingDirectory"), workingDirectory);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray encodeReply(const CommandReply &reply)
{
    QJsonObject o;
    o.insert(QStringLiteral("exitCode"), reply.exitCode);
    o.insert(QStringLiteral("out"), reply.out);
    o.insert(QStringLiteral("err"), reply.err);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// The first 16 hex digits of the SHA-256 keep the name short however long the path is. cleanPath
// makes "/a/b/" and "/a//b" give the same name. Every start must compute it alike, or it would
// miss the running program.
QString baseName(const QString &dataFolder)
{
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(dataFolder).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QStringLiteral("corvantimble-") + QString::fromLatin1(hash);
}

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return folder;
}

// The -1 sets "nobody there" apart from the exit codes of commands.
CommandReply notRunning()
{
    return {-1, {}, QStringLiteral("Corvantimble is not running.\n")};
}

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_dataFolder(dataFolder)
{
}

SingleInstance::~SingleInstance()
{
    // Runs before m_lock is destroyed and lets go of the lock, so the next holder does not meet
    // this server still listening.
    if (m_server)
        m_server->close();
}

QString SingleInstance::lockPath(const QString &dataFolder)
{
    return runtimeFolder() + QLatin1Char('/') + baseName(dataFolder) + QStringLiteral(".lock");
}

QString SingleInstance::socketPath(const QString &dataFolder)
{
    return runtimeFolder() + QLatin1Char('/') + baseName(dataFolder) + QStringLiteral(".socket");
}

// Takes the lock, clears the path, listens, and only then stores both in the members. Until then
// the lock is a local, so each failing return releases it. Calling it again once primary does
// nothing.
bool SingleInstance::becomePrimary(QString *error)
{
    if (m_server)
        return true;
    auto lock = std::make_unique<QLockFile>(lockPath(m_dataFolder));
    // Never stale by age: a program may run for months. A lock whose process is gone is
    // removed by QLockFile itself.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // LockFailedError means that someone holds the lock; other errors, such as a folder
        // without write permission, mean that it could not be created.
        m_heldElsewhere = lock->error() == QLockFile::LockFailedError;
        if (error)
            *error = lock->error() == QLockFile::LockFailedError
                         ? QStringLiteral("Corvantimble is already running for this data folder.")
                         : QStringLiteral("Cannot create the lock file \"%1\".")
                               .arg(lockPath(m_dataFolder));
        return false;
    }
    // Holding the lock, any socket left at the path is a crashed program's.
    const QString socket = socketPath(m_dataFolder);
    // Only allowed with the lock held: without it this could remove the socket of a live program.
    // A leftover file would make listen fail.
    QLocalServer::removeServer(socket);
    auto *server = new QLocalServer(this);
    // Has to be set before listen, which creates the socket with these access rights.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socket)) {
        if (error)
            *error =
                QStringLiteral("Cannot listen on \"%1\": %2").arg(socket, server->errorString());
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    m_lock = std::move(lock);
    m_server = server;
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
        // Data that came in before readyRead was connected may raise no further signal, so it is
        // served right away.
        if (socket->bytesAvailable() > 0)
            serve(socket);
    }
}

// Can run several times for one connection, as a request may arrive in pieces; it returns until a
// whole line is there.
void SingleInstance::serve(QLocalSocket *socket)
{
    if (socket->property("served").toBool())
        return;
    if (!socket->canReadLine()) {
        // Without a newline after more than 1,048,576 bytes the connection is dropped, so the
        // buffer does not grow on.
        if (socket->bytesAvailable() > kMaxRequestBytes)
            socket->abort();
        return;
    }
    // Marked before the handler runs, so that a readyRead delivered meanwhile does not run the
    // request twice.
    socket->setProperty("served", true);
    // Text that is not valid JSON gives an empty object, thus no arguments, and is answered as
    // malformed below.
    const QJsonObject request =
        QJsonDocument::fromJson(socket->readLine(kMaxRequestBytes)).object();
    QStringList arguments;
    for (const QJsonValue &v : request.value(QStringLiteral("arguments")).toArray())
        arguments << v.toString();
    const QString workingDirectory = request.value(QStringLiteral("workingDirectory")).toString();

    // With no handler set, this default reply is what the caller receives.
    CommandReply reply;
    if (arguments.isEmpty())
        reply = CommandReply::badArguments(QStringLiteral("Malformed request."));
    else if (m_handler)
        reply = m_handler(arguments, workingDirectory);
    socket->write(encodeReply(reply));
    socket->flush();
    // Closes only after the pending bytes are written.
    socket->disconnectFromServer();
}

CommandReply SingleInstance::send(const QString &dataFolder, const QStringList &arguments,
                                  const QString &workingDirectory, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(dataFolder));
    if (!socket.waitForConnected(2000))
        return notRunning();
    socket.write(encodeRequest(arguments, workingDirectory));
    if (!socket.waitForBytesWritten(timeoutMs))
        return notRunning();
    // Starts after the request is written, so connecting and writing are not counted in this wait.
    QElapsedTimer waited;
    waited.start();
    QByteArray answer;
    while (!answer.endsWith('\n') && waited.elapsed() < timeoutMs) {
        // At least 1 ms, because a negative timeout would wait forever. The loop gives up early
        // only when the connection is gone and nothing is left to read; an answer that arrives
        // together with the close is still collected.
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - waited.elapsed()))) &&
            socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        answer += socket.readAll();
    }
    const QJsonObject o = QJsonDocument::fromJson(answer).object();
    if (o.isEmpty())
        return {1, {}, QStringLiteral("Corvantimble did not answer.\n")};
    // An answer without a numeric exit code counts as a failure, with status 1.
    return {o.value(QStringLiteral("exitCode")).toInt(1), o.value(QStringLiteral("out")).toString(),
            o.value(QStringLiteral("err")).toString()};
}

// Connects without sending anything, so no command runs in the other program.
bool SingleInstance::isRunning(const QString &dataFolder)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(dataFolder));
    return socket.waitForConnected(1000);
}

qint64 SingleInstance::lockHolder(const QString &dataFolder)
{
    QLockFile lock(lockPath(dataFolder));
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app))
        return 0;
    return pid;
}

qint64 SingleInstance::liveLockHolder(const QString &dataFolder)
{
    QLockFile lock(lockPath(dataFolder));
    qint64 pid = 0;
    QString host, app;
    // A pid of 0 or below would make kill address process groups instead of one process. A lock
    // from another host is reported as held, since its pid cannot be looked up here.
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0)
        return 0;
    // As QLockFile judges it: a lock of this machine whose process is gone is stale.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return pid;
    // Signal 0 sends nothing and only tests whether the process exists; EPERM means that it does,
    // but belongs to someone else.
    if (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
        return pid;
    return 0;
}
