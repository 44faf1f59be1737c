// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalDavClient.h"
#include "calendar/CalendarSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SecretStore;

// The sync settings: server, user name and password, and the two calendars, chosen from
// what the server's discovery offers. Saving keeps the password in the secret store.
class CalendarSyncDialog : public QDialog
{
    Q_OBJECT

public:
    CalendarSyncDialog(SecretStore &secrets, QWidget *parent = nullptr);

    // What the last sync said (an error stays until a sync succeeds).
    void setSyncStatus(const QString &status);
    CalendarSettings settings() const;

signals:
    void saved(const CalendarSettings &settings);

private:
    void findCalendars();
    void save();
    void fillChoices(const QList<CalDavClient::Collection> &found);
    static void choose(QComboBox *box, const QString &href);

    SecretStore &m_secrets;
    CalDavClient m_client;
    QLineEdit *m_server;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_find;
    QComboBox *m_reminders;
    QComboBox *m_toDos;
    QComboBox *m_experiments;
    QCheckBox *m_keepFinished;
    QLabel *m_status;
    QDialogButtonBox *m_buttons;
};
