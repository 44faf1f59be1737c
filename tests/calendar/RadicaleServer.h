// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace calendartest {

// A Radicale server of its own for one test: a free port on 127.0.0.1, storage in a
// temporary folder, one user, stopped when the object goes.
class RadicaleServer
{
public:
    static constexpr const char *kUser = "scientist";
    static constexpr const char *kPassword = "pipette-42";

    RadicaleServer();
    ~RadicaleServer();

    // Starts the server (again, on the same port and storage); false with the reason in
    // error() when it does not come up.
    bool start();
    void stop();
    const QString &error() const { return m_error; }
    QUrl url() const;
    // Creates a calendar collection under the user's home; returns its path ("/scientist/x/").
    QString makeCalendar(const QString &name, const QString &components);
    // The folder in which the server keeps the items of a collection made by makeCalendar():
    // a file written there is an item of the collection, as another client would have put it.
    QString storageFolder(const QString &collectionPath) const;

private:
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
};

} // namespace calendartest
