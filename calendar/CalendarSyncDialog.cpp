// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarSyncDialog.h"

#include "calendar/SecretStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a form for one calendar account and turns what is entered into saved settings plus a
// stored password. The constructor fills the fields from the saved settings; after that the
// widgets themselves hold the state, and settings() reads them afresh on each call. Find Calendars
// asks the server through m_client with the values in the form, and fillChoices() puts the answer
// into the three boxes. Save writes the password first, and only when that has worked stores the
// settings, emits saved() and closes. Errors and progress share the one status label.
CalendarSyncDialog::CalendarSyncDialog(SecretStore &secrets, QWidget *parent)
    : QDialog(parent), m_secrets(secrets), m_client(this), m_server(new QLineEdit(this)),
      m_user(new QLineEdit(this)), m_password(new QLineEdit(this)),
      m_find(new QPushButton(CalendarSyncDialog::tr("Find Calendars"), this)),
      m_reminders(new QComboBox(this)), m_toDos(new QComboBox(this)),
      m_experiments(new QComboBox(this)),
      m_keepFinished(
          new QCheckBox(CalendarSyncDialog::tr("Keep finished experiments as past events"), this)),
      m_status(new QLabel(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(CalendarSyncDialog::tr("Calendar Sync"));
    setMinimumWidth(fontMetrics().averageCharWidth() * 76);
    setObjectName(QStringLiteral("calendarSyncDialog"));
    m_server->setObjectName(QStringLiteral("calendarServer"));
    m_server->setPlaceholderText(QStringLiteral("https://calendar.example.org/dav/"));
    m_user->setObjectName(QStringLiteral("calendarUser"));
    m_password->setObjectName(QStringLiteral("calendarPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_find->setObjectName(QStringLiteral("findCalendars"));
    m_reminders->setObjectName(QStringLiteral("reminderCalendar"));
    m_toDos->setObjectName(QStringLiteral("toDoCalendar"));
    m_experiments->setObjectName(QStringLiteral("experimentCalendar"));
    m_keepFinished->setObjectName(QStringLiteral("keepFinishedExperiments"));
    m_status->setObjectName(QStringLiteral("calendarSyncStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);

    // An address without encryption sends the password as it is typed.
    auto *warning = new QLabel(
        CalendarSyncDialog::tr("This address is not encrypted (http://): the password travels "
                               "over the network in plain text. Use https:// if the server "
                               "offers it."),
        this);
    warning->setObjectName(QStringLiteral("calendarServerWarning"));
    warning->setTextFormat(Qt::PlainText);
    warning->setWordWrap(true);
    auto showWarning = [this, warning] {
        warning->setVisible(
            m_server->text().trimmed().startsWith(QLatin1String("http://"), Qt::CaseInsensitive));
    };
    connect(m_server, &QLineEdit::textChanged, this, showWarning);

    auto *form = new QFormLayout;
    form->addRow(CalendarSyncDialog::tr("Server:"), m_server);
    form->addRow(QString(), warning);
    form->addRow(CalendarSyncDialog::tr("User name:"), m_user);
    form->addRow(CalendarSyncDialog::tr("Password:"), m_password);
    form->addRow(QString(), m_find);
    form->addRow(CalendarSyncDialog::tr("Reminders:"), m_reminders);
    form->addRow(CalendarSyncDialog::tr("To-dos:"), m_toDos);
    form->addRow(CalendarSyncDialog::tr("Experiments:"), m_experiments);
    form->addRow(QString(), m_keepFinished);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(m_buttons);

    const CalendarSettings current = CalendarSettings::load();
    m_server->setText(current.server.toString());
    // setText() emits textChanged only when the text differs. With no server saved the field stays
    // empty and sends nothing, so without this call the warning would show beside an empty
    // address.
    showWarning();
    m_user->setText(current.user);
    // This entry has to come first: choose() falls back to index 0, and fillChoices() reads index
    // 0 as nothing chosen.
    for (QComboBox *box : {m_reminders, m_toDos, m_experiments})
        box->addItem(CalendarSyncDialog::tr("(not synced)"), QString());
    // Display names are known only after a discovery, so a saved calendar is listed under its
    // href. Without the entry, choose() would fall back to "(not synced)", and saving would drop
    // the calendar.
    if (!current.reminderCollection.isEmpty())
        m_reminders->addItem(current.reminderCollection, current.reminderCollection);
    if (!current.toDoCollection.isEmpty())
        m_toDos->addItem(current.toDoCollection, current.toDoCollection);
    choose(m_reminders, current.reminderCollection);
    choose(m_toDos, current.toDoCollection);
    if (!current.experimentCollection.isEmpty())
        m_experiments->addItem(current.experimentCollection, current.experimentCollection);
    choose(m_experiments, current.experimentCollection);
    m_keepFinished->setChecked(current.keepFinishedExperiments);
    // A password is looked up only for complete settings, the same condition save() sets before it
    // writes one under secretKey().
    if (current.isComplete())
        showStoredPassword(m_secrets, current.secretKey(), m_password, m_status);

    connect(m_find, &QPushButton::clicked, this, &CalendarSyncDialog::findCalendars);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CalendarSyncDialog::save);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Uses the same label as the dialog's own messages, so a later search or a failed save replaces
// this text.
void CalendarSyncDialog::setSyncStatus(const QString &status)
{
    m_status->setText(status);
}

// Reads the widgets and leaves the stored settings alone. The password is not part of the result:
// callers take it from its field untrimmed, since a blank may belong to it.
CalendarSettings CalendarSyncDialog::settings() const
{
    CalendarSettings s;
    // Accepts a host typed without a scheme. Empty input gives an invalid URL, which
    // findCalendars() tests for.
    s.server = QUrl::fromUserInput(m_server->text().trimmed());
    s.user = m_user->text().trimmed();
    s.reminderCollection = m_reminders->currentData().toString();
    s.toDoCollection = m_toDos->currentData().toString();
    s.experimentCollection = m_experiments->currentData().toString();
    s.keepFinishedExperiments = m_keepFinished->isChecked();
    return s;
}

// findData() gives -1 for an href that is not in the box, which selects entry 0. With the entries
// "", "/a/" and "/b/", "/b/" selects index 2 and "/c/" index 0.
void CalendarSyncDialog::choose(QComboBox *box, const QString &href)
{
    const int index = box->findData(href);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

void CalendarSyncDialog::findCalendars()
{
    const CalendarSettings s = settings();
    if (!s.server.isValid() || s.server.host().isEmpty()) {
        m_status->setText(CalendarSyncDialog::tr("Please enter the server's address."));
        return;
    }
    // Earlier requests end before the account changes, so a search begun with other details does
    // not run on beside the new one.
    m_client.abortAll();
    m_client.setAccount({s.server, s.user, m_password->text()});
    m_find->setEnabled(false);
    m_status->setText(CalendarSyncDialog::tr("Asking %1 for calendars...").arg(s.server.host()));
    m_client.discover([this](const QList<CalDavClient::Collection> &found, const QString &error) {
        // Enabled again before the error is looked at, so that the user can retry after either
        // outcome. An error leaves the boxes as they were.
        m_find->setEnabled(true);
        if (!error.isEmpty()) {
            m_status->setText(error);
            return;
        }
        fillChoices(found);
        m_status->setText(
            found.isEmpty() ? CalendarSyncDialog::tr("The server offers no calendars to this user.")
                            : CalendarSyncDialog::tr("Found %1 calendars.").arg(found.size()));
    });
}

void CalendarSyncDialog::fillChoices(const QList<CalDavClient::Collection> &found)
{
    // The choices are read before clear(), which removes the entries that hold them.
    const QString reminders = m_reminders->currentData().toString();
    const QString toDos = m_toDos->currentData().toString();
    const QString experiments = m_experiments->currentData().toString();
    for (QComboBox *box : {m_reminders, m_toDos, m_experiments}) {
        box->clear();
        box->addItem(CalendarSyncDialog::tr("(not synced)"), QString());
    }
    for (const auto &c : found) {
        const QString title = c.displayName.isEmpty() ? c.href : c.displayName;
        // A collection that takes both events and to-dos is offered in all three boxes.
        if (c.events) {
            m_reminders->addItem(title, c.href);
            m_experiments->addItem(title, c.href);
        }
        if (c.toDos)
            m_toDos->addItem(title, c.href);
    }
    // Keep what was chosen; otherwise take the first that fits.
    choose(m_reminders, reminders);
    // Index 0 means that nothing was chosen or that the earlier choice is no longer offered. With
    // two event calendars found, the box then moves to index 1, the first of them.
    if (m_reminders->currentIndex() == 0 && m_reminders->count() > 1)
        m_reminders->setCurrentIndex(1);
    choose(m_toDos, toDos);
    if (m_toDos->currentIndex() == 0 && m_toDos->count() > 1)
        m_toDos->setCurrentIndex(1);
    // Experiments go to a calendar only when the user picks one.
    choose(m_experiments, experiments);
}

void CalendarSyncDialog::save()
{
    const CalendarSettings s = settings();
    if (!s.isComplete()) {
        m_status->setText(QStringLiteral(
            "Please enter the server and user name, and choose at least one calendar."));
        return;
    }
    // Covers Save and Cancel, so a second click cannot start another write while the first is
    // pending.
    m_buttons->setEnabled(false);
    // The answer may come after the dialog is deleted; the pointer is null by then and the
    // callback returns.
    QPointer<CalendarSyncDialog> self(this);
    // The settings are captured by value: what is typed while the write is pending does not alter
    // what gets saved.
    m_secrets.write(s.secretKey(), m_password->text(), [self, s](const QString &error) {
        if (!self)
            return;
        self->m_buttons->setEnabled(true);
        if (!error.isEmpty()) {
            self->m_status->setText(error);
            return;
        }
        // Stored before the signal, so a receiver that loads the settings finds the new ones.
        s.save();
        emit self->saved(s);
        self->accept();
    });
}
