// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/LabLibraryDialog.h"

#include "calendar/SecretStore.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Edits the library's folder, user name and password, and reports them through saved() once they
// are stored. The constructor fills the fields from the settings and the secret store before it
// connects the signals. save() checks the input, writes the password and only then the settings,
// because the secret store answers through a callback and can fail. If it fails, the dialog stays
// open with the reason in m_status, the label that setStatus() also writes to.
LabLibraryDialog::LabLibraryDialog(SecretStore &secrets, QWidget *parent)
    : QDialog(parent), m_secrets(secrets), m_folder(new QLineEdit(this)),
      m_user(new QLineEdit(this)), m_password(new QLineEdit(this)), m_hint(new QLabel(this)),
      m_status(new QLabel(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(LabLibraryDialog::tr("Protocol Library"));
    setObjectName(QStringLiteral("labLibraryDialog"));
    setMinimumWidth(fontMetrics().averageCharWidth() * 76);
    m_folder->setObjectName(QStringLiteral("libraryFolder"));
    m_folder->setPlaceholderText(
        QStringLiteral("https://cloud.example.org/remote.php/dav/files/lab/Protocols/"));
    m_user->setObjectName(QStringLiteral("libraryUser"));
    m_password->setObjectName(QStringLiteral("libraryPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    // These labels show texts that may come from a server or the secret store. Plain text keeps a
    // QLabel from rendering anything in them that looks like markup.
    for (QLabel *label : {m_hint, m_status}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_hint->setObjectName(QStringLiteral("libraryAddressHint"));
    m_status->setObjectName(QStringLiteral("libraryStatus"));
    m_folder->setAccessibleName(LabLibraryDialog::tr("Folder"));
    m_user->setAccessibleName(LabLibraryDialog::tr("User name"));
    m_password->setAccessibleName(LabLibraryDialog::tr("Password"));

    auto *explain = new QLabel(
        LabLibraryDialog::tr("The lab's shared protocols: a WebDAV folder of protocol files, "
                             "such as a Nextcloud share. They are shown on the Protocols page "
                             "beside your own, also without network."),
        this);
    explain->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(LabLibraryDialog::tr("Folder:"), m_folder);
    form->addRow(QString(), m_hint);
    form->addRow(LabLibraryDialog::tr("User name:"), m_user);
    form->addRow(LabLibraryDialog::tr("Password:"), m_password);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(explain);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(m_buttons);

    const LabLibrarySettings current = LabLibrarySettings::load();
    m_folder->setText(current.folder.toString());
    m_user->setText(current.user);
    // The secret's key is made of user and host, so there is nothing to look up until both are
    // set.
    if (current.isComplete())
        showStoredPassword(m_secrets, current.secretKey(), m_password, m_status);
    // The text was set before the connection below exists, so the hint for the loaded address
    // needs this direct call.
    showAddressHint();
    connect(m_folder, &QLineEdit::textChanged, this, &LabLibraryDialog::showAddressHint);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &LabLibraryDialog::save);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void LabLibraryDialog::setStatus(const QString &status)
{
    m_status->setText(status);
}

void LabLibraryDialog::showAddressHint()
{
    // fromUserInput() completes an address typed without a scheme with http, so a bare host name
    // also brings up the hint.
    const QUrl url = QUrl::fromUserInput(m_folder->text().trimmed());
    QString hint;
    if (!m_folder->text().trimmed().isEmpty() && url.scheme() == QLatin1String("http"))
        hint = LabLibraryDialog::tr("This address is not encrypted (http): the password travels "
                                    "readable by anyone on the network. Use https if the "
                                    "server offers it.");
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

void LabLibraryDialog::save()
{
    LabLibrarySettings settings;
    const QString text = m_folder->text().trimmed();
    settings.folder = text.isEmpty() ? QUrl() : QUrl::fromUserInput(text);
    settings.user = m_user->text().trimmed();
    if (!text.isEmpty() &&
        (!settings.isComplete() || (settings.folder.scheme() != QLatin1String("https") &&
                                    settings.folder.scheme() != QLatin1String("http")))) {
        m_status->setText(LabLibraryDialog::tr(
            "Give the folder's address (https://...) and your user name, or leave the folder "
            "empty to turn the library off."));
        return;
    }
    const QString password = m_password->text();
    // This disables Save and Cancel while the write is pending, so a second Save cannot overlap
    // it. Escape can still close the dialog, which is why `finish` holds a QPointer and stops if
    // the dialog is gone.
    m_buttons->setEnabled(false);
    QPointer<LabLibraryDialog> self(this);
    auto finish = [self, settings, password](const QString &error) {
        if (!self)
            return;
        self->m_buttons->setEnabled(true);
        if (!error.isEmpty()) {
            self->m_status->setText(
                LabLibraryDialog::tr("The password could not be kept: %1").arg(error));
            return;
        }
        // Reached only when the store reported no error, so a failed password write leaves the old
        // settings in place. They are saved before the signal, so a receiver that loads them sees
        // the new values.
        settings.save();
        emit self->saved(settings, password);
        self->accept();
    };
    // Without a folder there is no password to keep, so the store is skipped and the settings are
    // saved at once.
    if (settings.folder.isEmpty())
        return finish({});
    m_secrets.write(settings.secretKey(), password, finish);
}
