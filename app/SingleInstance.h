// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandLine.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running program per data folder. The first start takes a lock (a QLockFile beside the
// per-user socket, so a lock left by a crashed instance is taken over) and listens on a local
// socket; a later start with the same data folder finds the lock taken, sends its arguments
// and working directory over the socket, prints the answer and exits with its status.
//
// The lock and the socket live in the user's runtime folder under a name made from the data
// folder's path: the data folder itself may be synced to other machines.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // What the running program does with a request from a later start.
    using Handler =
        std::function<CommandReply(const QStringList &arguments, const QString &workingDirectory)>;

    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock when no live program holds it (a stale one is taken over) and listens.
    // False when another program holds it, or when the socket cannot be opened (*error).
    bool becomePrimary(QString *error = nullptr);
    bool isPrimary() const { return m_server != nullptr; }
    // After becomePrimary() failed: true when another program holds the lock (it is running,
    // or starting and about to listen), false when the lock or the socket could not be made.
    bool heldElsewhere() const { return m_heldElsewhere; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // For a later start: sends the request to the running program, waiting up to timeoutMs
    // for it to answer. With no program listening, the reply has exit code -1 and says so.
    static CommandReply send(const QString &dataFolder, const QStringList &arguments,
                             const QString &workingDirectory, int timeoutMs = 30000);
    // True when a program listens for this data folder.
    static bool isRunning(const QString &dataFolder);
    // The process id in the lock, 0 when none is held.
    static qint64 lockHolder(const QString &dataFolder);
    // The same, but 0 also for a lock left by a program that is gone (a crash): the next start
    // takes such a lock over.
    static qint64 liveLockHolder(const QString &dataFolder);

    static QString lockPath(const QString &dataFolder);
    static QString socketPath(const QString &dataFolder);

    // Upper bound of one request, against a stray client filling memory.
    static constexpr qint64 kMaxRequestBytes = 1 << 20;

private:
    void acceptConnections();
    void serve(QLocalSocket *socket);

    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    Handler m_handler;
    bool m_heldElsewhere = false;
};
