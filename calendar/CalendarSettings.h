// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

// The sync settings kept in the settings file. The password is not among them: it lives in
// the secret store under secretKey().
struct CalendarSettings
{
    QUrl server;
    QString user;
    QString reminderCollection; // path on the server, e.g. "/scientist/reminders/"
    QString toDoCollection;

    bool isComplete() const
    {
        return server.isValid() && !server.host().isEmpty() && !user.isEmpty() &&
               (!reminderCollection.isEmpty() || !toDoCollection.isEmpty());
    }
    QString secretKey() const;

    static CalendarSettings load();
    void save() const;
};
