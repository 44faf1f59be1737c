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
    // Running experiments as events, so that other devices ring when they finish.
    QString experimentCollection;
    // A finished experiment stays in that calendar as a past event (else it is removed).
    bool keepFinishedExperiments = true;

    bool isComplete() const
    {
        return server.isValid() && !server.host().isEmpty() && !user.isEmpty() &&
               (!reminderCollection.isEmpty() || !toDoCollection.isEmpty() ||
                !experimentCollection.isEmpty());
    }
    QString secretKey() const;

    static CalendarSettings load();
    void save() const;
};
