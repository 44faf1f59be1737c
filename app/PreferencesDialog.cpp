// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PreferencesDialog.h"

#include "app/VersionCheck.h"
#include "common/AccessibleWindow.h"
#include "common/ScreenFit.h"
#include "common/SettingsWrite.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

PreferencesDialog::PreferencesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("preferencesDialog"));
    setWindowTitle(tr("Preferences"));

    m_useHost = new QCheckBox(tr("&Use the maker's web site"), this);
    m_useHost->setObjectName(QStringLiteral("useUpdateHost"));
    m_useHost->setAccessibleDescription(
        tr("Checks for a new version once at start and opens the web pages of the Help menu"));

    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("updateHost"));
    m_host->setPlaceholderText(QStringLiteral("example.org"));
    m_host->setAccessibleName(tr("Update host"));
    m_host->setAccessibleDescription(
        tr("The host name of the maker's web site, optionally followed by a colon and a port"));
    m_host->setClearButtonEnabled(true);
    nameClearButton(m_host);

    m_hostProblem = new QLabel(this);
    m_hostProblem->setObjectName(QStringLiteral("updateHostProblem"));
    m_hostProblem->setTextFormat(Qt::PlainText);
    m_hostProblem->setWordWrap(true);
    m_hostProblem->setAccessibleName(tr("Update host problem"));

    auto *hostLabel = new QLabel(tr("Update &host:"), this);
    hostLabel->setBuddy(m_host);
    auto *note = new QLabel(
        tr("The version check runs once at start; a new host is used by the web links at "
           "once and by the version check at the next start."),
        this);
    note->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(m_useHost);
    form->addRow(hostLabel, m_host);
    form->addRow(QString(), m_hostProblem);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("preferencesButtons"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(m_buttons);

    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    connect(m_useHost, &QCheckBox::toggled, this, &PreferencesDialog::updateState);
    connect(m_host, &QLineEdit::textChanged, this, &PreferencesDialog::updateState);
    load();
}

void PreferencesDialog::load()
{
    QSettings settings;
    // The host goes in before the switch, because the switch is derived from the field: a stored
    // "on" with an empty host shows as off.
    m_host->setText(VersionCheck::storedHost(settings));
    // A first start has no host: the switch starts off rather than asking for one.
    m_useHost->setChecked(settings.value(VersionCheck::enabledSettingsKey(), true).toBool() &&
                          !m_host->text().isEmpty());
    // Needed despite the connected signals: with no stored host both fields keep their initial
    // values, no signal fires, and the host field would stay enabled beside an unchecked switch.
    updateState();
}

bool PreferencesDialog::isAcceptable() const
{
    // Off keeps whatever was typed: it is not used until the switch is on again.
    const QString host = m_host->text().trimmed();
    return !m_useHost->isChecked() || VersionCheck::isValidHost(host);
}

void PreferencesDialog::updateState()
{
    const QString host = m_host->text().trimmed();
    m_host->setEnabled(m_useHost->isChecked());
    QString problem;
    if (m_useHost->isChecked()) {
        if (host.isEmpty())
            problem = tr("Enter the host name of the web site, or switch its use off.");
        else if (!VersionCheck::isValidHost(host))
            problem = tr("Only a host name and a port can be entered here, such as "
                         "\"example.org\" or \"example.org:8080\".");
    }
    m_hostProblem->setText(problem);
    m_hostProblem->setVisible(!problem.isEmpty());
    growToFit();
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

void PreferencesDialog::growToFit()
{
    // A hint that appears, or grows, makes the dialog taller, never cut; within the screen.
    if (!layout())
        return;
    layout()->activate();
    const int needed = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    if (needed > height())
        resize(width(), needed);
    if (isVisible())
        ScreenFit::fitWindow(this);
}

void PreferencesDialog::accept()
{
    if (!isAcceptable())
        return;
    QSettings settings;
    settings.setValue(VersionCheck::hostSettingsKey(), m_host->text().trimmed());
    settings.setValue(VersionCheck::enabledSettingsKey(), m_useHost->isChecked());
    if (!SettingsWrite::sync(settings)) {
        m_hostProblem->setText(
            tr("The settings could not be saved in %1.").arg(settings.fileName()));
        m_hostProblem->show();
        growToFit();
        return;
    }
    QDialog::accept();
}
