// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/LabLibrary.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class SecretStore;

// File > Protocol Library...: the lab's WebDAV folder and the user name; the password goes
// to the secret store, never the settings file.
class LabLibraryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LabLibraryDialog(SecretStore &secrets, QWidget *parent = nullptr);

    void setStatus(const QString &status);

signals:
    void saved(const LabLibrarySettings &settings, const QString &password);

private:
    void save();
    void showAddressHint();

    SecretStore &m_secrets;
    QLineEdit *m_folder;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLabel *m_hint;
    QLabel *m_status;
    QDialogButtonBox *m_buttons;
};
