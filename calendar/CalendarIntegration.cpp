// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/CalendarIntegration.h"

#include "calendar/CalendarStores.h"
#include "calendar/CalendarSync.h"
#include "calendar/CalendarSyncDialog.h"
#include "calendar/CalendarTransfer.h"
#include "calendar/ExperimentSync.h"
#include "calendar/ICalendar.h"
#include "calendar/SecretStore.h"
#include "common/NotificationCenter.h"
#include "common/StoreFile.h"
#include "formats/Clock.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>

// Connects the main window to calendar export, import and sync. The timer, the menu, new settings
// and a new experiment source lead to syncNow, which reads the password, hands it to the clients
// and then starts the sync; edits made here go through localChange, which asks for a delayed sync
// instead. Finished records arrive as notifications and are kept in m_links, which is saved before
// a sync is asked for. Nothing is synced until m_settings is complete, and messages reach the
// status bar through show.
const QString CalendarIntegration::kToDoFinished = QStringLiteral("toDoFinished");
const QString CalendarIntegration::kReminderFinished = QStringLiteral("reminderFinished");

namespace {

// Rebuilds the entry date that identifies a record from the posted seconds. A missing "key" reads
// as 0, which is the reference date itself.
CalendarDate keyOf(const QVariantMap &fields)
{
    return CalendarDate(fields.value(QStringLiteral("key")).toDouble(),
                        Clock::current().systemTimeZone());
}

} // namespace

// The stores are dereferenced here, so they must not be null. Connections are made before the
// settings are loaded, so that the first sync already finds its listeners.
CalendarIntegration::CalendarIntegration(QMainWindow *window, CalendarStores *stores,
                                         SecretStore *secrets)
    : QObject(window), m_window(window), m_stores(stores), m_secrets(secrets), m_client(this)
{
    // m_ownSecrets stays empty when the caller passes a store; the rest of the class uses
    // m_secrets in both cases.
    if (!m_secrets) {
        m_ownSecrets = std::make_unique<KeychainSecretStore>();
        m_secrets = m_ownSecrets.get();
    }
    m_sync = std::make_unique<CalendarSync>(*m_stores, m_links, m_client);
    connect(m_sync.get(), &CalendarSync::started, this,
            [this] { show(CalendarIntegration::tr("Syncing the calendar...")); });
    connect(m_sync.get(), &CalendarSync::finished, this, [this](bool ok, const QString &message) {
        show(ok ? message
                : CalendarIntegration::tr("Calendar sync failed: %1 It will be tried again later.")
                      .arg(message));
        // The dialog deletes itself on closing, which clears the QPointer, so a sync that ends
        // afterwards skips it.
        if (m_dialog)
            m_dialog->setSyncStatus(ok ? message : m_sync->lastError());
    });
    connect(m_sync.get(), &CalendarSync::storesChanged, this, &CalendarIntegration::storesChanged);
    m_periodic.setInterval(kPeriodMs);
    connect(&m_periodic, &QTimer::timeout, this, &CalendarIntegration::syncNow);
    // Must come after m_sync is created, because applySettings hands it the collections at once.
    applySettings(CalendarSettings::load());

    NotificationCenter &nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, kToDoFinished,
                   [this](const QVariant &object) { toDoFinished(object.toMap()); });
    nc.addObserver(this, kReminderFinished,
                   [this](const QVariant &object) { reminderFinished(object.toMap()); });
}

CalendarIntegration::~CalendarIntegration()
{
    // The observers registered in the constructor capture this, so they have to go before the
    // object does.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Requests still in flight end now, unanswered: the window and the pages' stores may
    // already be gone.
    m_experimentSync.reset();
    m_experimentClient.shutDown();
    m_client.shutDown();
}

void CalendarIntegration::setExperimentSource(ExperimentCalendarSource *source)
{
    // The old sync is dropped before a new one is built on the same client. With a null source
    // this is all that happens, and experiments are no longer synced.
    m_experimentSync.reset();
    if (!source)
        return;
    m_experimentSync = std::make_unique<ExperimentSync>(*source, m_experimentClient);
    connect(m_experimentSync.get(), &ExperimentSync::statusChanged, this,
            [this](int waiting, const QString &error) {
                // An empty error or a count of zero shows nothing, so ordinary progress does not
                // replace the message in the status bar.
                if (waiting == 1 && !error.isEmpty())
                    show(CalendarIntegration::tr(
                             "1 experiment change waits for the calendar server: %1")
                             .arg(error));
                else if (waiting > 1 && !error.isEmpty())
                    show(CalendarIntegration::tr(
                             "%1 experiment changes wait for the calendar server: %2")
                             .arg(waiting)
                             .arg(error));
            });
    // Queued, so the sync starts from the event loop once the caller has finished its own setup.
    if (m_settings.isComplete())
        QMetaObject::invokeMethod(this, &CalendarIntegration::syncNow, Qt::QueuedConnection);
}

// Called at construction and whenever the dialog saves. Complete settings start or restart the
// timer; incomplete ones stop it, so syncNow is not called every period just to report that sync
// is not set up.
void CalendarIntegration::applySettings(const CalendarSettings &settings)
{
    m_settings = settings;
    m_sync->setCollections(settings.reminderCollection, settings.toDoCollection);
    if (settings.isComplete()) {
        m_periodic.start();
        // The timer first fires a whole period (5 minutes) after its start, so the first sync is
        // asked for separately.
        QMetaObject::invokeMethod(this, &CalendarIntegration::syncNow, Qt::QueuedConnection);
    } else {
        m_periodic.stop();
    }
}

void CalendarIntegration::addActions(QMenu *menu, QAction *before)
{
    // Returns the action so that each call below can give it an object name. A null `before` makes
    // insertAction append, which keeps the four commands in the order written here.
    auto add = [&](const QString &title, auto slot) {
        auto *action = new QAction(title, menu);
        connect(action, &QAction::triggered, this, slot);
        menu->insertAction(before, action);
        return action;
    };
    add(CalendarIntegration::tr("Export Calendar..."), [this] {
        const QString path =
            QFileDialog::getSaveFileName(m_window, CalendarIntegration::tr("Export Calendar"),
                                         QDir::homePath() + QStringLiteral("/Corvantimble.ics"),
                                         CalendarIntegration::tr("iCalendar files (*.ics)"));
        if (!path.isEmpty())
            exportTo(path);
    })->setObjectName(QStringLiteral("actionExportCalendar"));
    add(CalendarIntegration::tr("Import Calendar..."), [this] {
        const QString path = QFileDialog::getOpenFileName(
            m_window, CalendarIntegration::tr("Import Calendar"), QDir::homePath(),
            CalendarIntegration::tr("iCalendar files (*.ics *.ical *.ifb);;All files (*)"));
        if (!path.isEmpty())
            importFrom(path);
    })->setObjectName(QStringLiteral("actionImportCalendar"));
    add(CalendarIntegration::tr("Calendar Sync..."), [this] {
        openSettings();
    })->setObjectName(QStringLiteral("actionCalendarSync"));
    add(CalendarIntegration::tr("Sync Calendar Now"), [this] {
        syncNow();
    })->setObjectName(QStringLiteral("actionSyncCalendarNow"));
    menu->insertSeparator(before);
}

void CalendarIntegration::show(const QString &message)
{
    // Kept even when there is no window or status bar, so lastMessage() still answers.
    m_lastMessage = message;
    if (m_window && m_window->statusBar())
        m_window->statusBar()->showMessage(message);
}

TransferResult CalendarIntegration::exportTo(const QString &path)
{
    const TransferResult result = exportCalendar(*m_stores, m_links, path);
    show(result.shown);
    return result;
}

// On success the pages are told to reload and a sync is asked for; on failure neither happens, and
// a message box is shown besides the status bar.
TransferResult CalendarIntegration::importFrom(const QString &path)
{
    const TransferResult result = importCalendar(*m_stores, m_links, path);
    show(result.shown);
    if (result.exitCode != 0) {
        auto *box =
            new QMessageBox(QMessageBox::Warning, CalendarIntegration::tr("Import Calendar"),
                            result.shown, QMessageBox::Ok, m_window);
        box->setObjectName(QStringLiteral("calendarImportFailed"));
        // Shows the text literally, even if it contains something that looks like markup.
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        // open() returns at once, so the result goes back to the caller while the box is still
        // showing; the box deletes itself when closed.
        box->open();
        return result;
    }
    emit storesChanged();
    localChange();
    return result;
}

CalendarSyncDialog *CalendarIntegration::openSettings()
{
    // One dialog at a time: a second call raises the open one. After closing, the QPointer is null
    // again and a new dialog is built.
    if (!m_dialog) {
        m_dialog = new CalendarSyncDialog(*m_secrets, m_window);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_dialog, &CalendarSyncDialog::saved, this, &CalendarIntegration::applySettings);
        m_dialog->setSyncStatus(m_sync->lastError());
    }
    m_dialog->show();
    m_dialog->raise();
    return m_dialog;
}

// Keeps a finished to-do as completed. The record is copied out of the stores by its entry date,
// because it is about to leave its list.
void CalendarIntegration::toDoFinished(const QVariantMap &fields)
{
    const CalendarDate key = keyOf(fields);
    // The page still holds the record when it posts; the fields stand in should it not.
    ToDo toDo;
    bool found = false;
    for (const ToDo *t : m_stores->toDos())
        if (t->entrydate().compare(key) == 0) {
            toDo = *t;
            found = true;
            break;
        }
    if (!found) {
        toDo.setName(fields.value(QStringLiteral("name")).toString());
        toDo.setDescription(fields.value(QStringLiteral("description")).toString());
        toDo.setProject(fields.value(QStringLiteral("project")).toString());
        // An absent priority index counts as 2; the title is derived from the same number so that
        // the two agree.
        const int priority = fields.value(QStringLiteral("priorityIndex"), 2).toInt();
        toDo.setPriorityIndex(priority);
        toDo.setPriority(ical::priorityTitle(priority));
        toDo.setEntrydate(key);
    }
    recordFinished(m_links, toDo, Clock::nowDate());
    // Saved before the sync is asked for, so the finished record is on disk even if the program
    // ends first.
    m_links.save();
    localChange();
}

// Unlike for a to-do, there is no fallback to the posted fields: without a matching reminder
// nothing is recorded. A repeating one (repeatIndex above 0) is passed over, since it is not
// finished for good.
void CalendarIntegration::reminderFinished(const QVariantMap &fields)
{
    const CalendarDate key = keyOf(fields);
    for (const Reminder *r : m_stores->reminders()) {
        if (r->entrydate().compare(key) == 0 && r->repeatIndex() <= 0) {
            recordFinished(m_links, *r, Clock::nowDate());
            m_links.save();
            localChange();
            return;
        }
    }
}

void CalendarIntegration::localChange()
{
    if (m_settings.isComplete())
        m_sync->syncSoon();
}

void CalendarIntegration::syncNow()
{
    if (!m_settings.isComplete()) {
        show(CalendarIntegration::tr("Calendar sync is not set up (File > Calendar Sync...)."));
        return;
    }
    // Several requests can come close together, for example from the settings and from
    // setExperimentSource at start. While one password read is pending, the others are dropped.
    if (m_reading)
        return;
    // The password is read fresh each time: the user may have changed it meanwhile.
    m_reading = true;
    // The answer may come after this object is gone, hence the QPointer. The settings are copied
    // so that the server and user used below belong to the password read, even if new settings are
    // applied in between.
    QPointer<CalendarIntegration> self(this);
    const CalendarSettings settings = m_settings;
    m_secrets->read(
        settings.secretKey(), [self, settings](const QString &secret, const QString &error) {
            if (!self)
                return;
            // Cleared before the error is looked at; otherwise one failed read would block every
            // later sync.
            self->m_reading = false;
            if (!error.isEmpty()) {
                self->show(CalendarIntegration::tr("Calendar sync failed: %1").arg(error));
                return;
            }
            self->m_client.setAccount({settings.server, settings.user, secret});
            self->m_sync->syncNow();
            // Present only while an experiment source is set. The account and the calendar are set
            // before pull(), which needs both.
            if (ExperimentSync *experiments = self->m_experimentSync.get()) {
                self->m_experimentClient.setAccount({settings.server, settings.user, secret});
                experiments->setCalendar(settings.experimentCollection,
                                         settings.keepFinishedExperiments);
                experiments->pull();
            }
        });
}

void CalendarIntegration::takeStores(std::unique_ptr<CalendarStores> stores)
{
    // Only ownership moves here: m_stores and m_sync already point at this object, so it must be
    // the one given to the constructor. m_ownStores is declared before m_sync and therefore
    // outlives it.
    m_ownStores = std::move(stores);
    watchDataFolder();
}

void CalendarIntegration::watchDataFolder()
{
    // Stores are replaced atomically (a new file renamed over the old), which shows as a
    // change of the folder.
    const QString folder = StoreFile::dataFolder();
    // QFileSystemWatcher cannot watch a path that does not exist, so the folder is created first.
    QDir().mkpath(folder);
    m_watcher = new QFileSystemWatcher({folder}, this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &CalendarIntegration::localChange);
}

CalendarIntegration *installCalendar(QMainWindow *window, QMenu *fileMenu, QAction *before,
                                     std::unique_ptr<CalendarStores> stores)
{
    // The raw pointer is taken before the move empties the unique_ptr. The integration is built on
    // it and then takes ownership.
    CalendarStores *raw = stores.get();
    auto *integration = new CalendarIntegration(window, raw);
    integration->takeStores(std::move(stores));
    integration->addActions(fileMenu, before);
    return integration;
}
