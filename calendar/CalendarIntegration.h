// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/CalDavClient.h"
#include "calendar/CalendarLinks.h"
#include "calendar/CalendarSettings.h"
#include "calendar/CalendarTransfer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <memory>

class CalendarStores;
class CalendarSync;
class CalendarSyncDialog;
class QFileSystemWatcher;
class QAction;
class QMainWindow;
class QMenu;
class ExperimentCalendarSource;
class ExperimentSync;
class SecretStore;

// The calendar commands of the main window: File > Export Calendar..., Import Calendar...,
// Calendar Sync... and Sync Calendar Now, the sync on start, after changes and every few
// minutes, and its messages in the status bar.
class CalendarIntegration : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPeriodMs = 5 * 60 * 1000;

    // Posted by the pages through the shell's NotificationCenter just before a record they
    // finished leaves its list (a to-do; a reminder only when it does not repeat). The object
    // is a QVariantMap with "key" (the entry date, seconds since the reference date) and
    // the record's fields: "name", "description", "project" and, for a to-do,
    // "priorityIndex". The calendar keeps the record as completed.
    static const QString kToDoFinished;     // "toDoFinished"
    static const QString kReminderFinished; // "reminderFinished"

    // `stores` and `secrets` must outlive this object; secrets nullptr: the desktop's secret
    // service.
    CalendarIntegration(QMainWindow *window, CalendarStores *stores,
                        SecretStore *secrets = nullptr);
    ~CalendarIntegration() override;

    // Adds the commands before `before` in `menu` (at the end when nullptr).
    void addActions(QMenu *menu, QAction *before = nullptr);

    // Also what `--export-calendar` / `--import-calendar` do when this instance runs.
    TransferResult exportTo(const QString &path);
    TransferResult importFrom(const QString &path);
    QString lastMessage() const { return m_lastMessage; }
    CalendarSync &sync() { return *m_sync; }
    CalDavClient &client() { return m_client; }
    CalendarSyncDialog *openSettings();
    // The running experiments, put into the calendar chosen for them (when one is); not
    // owned, must outlive this object.
    void setExperimentSource(ExperimentCalendarSource *source);
    ExperimentSync *experimentSync() { return m_experimentSync.get(); }
    // Keeps the stores alive as long as this object; a change of the store files (the pages
    // write them after every edit) then starts a sync a few seconds later.
    void takeStores(std::unique_ptr<CalendarStores> stores);

public slots:
    // The to-do list or the reminders changed here: sync a few seconds later.
    void localChange();
    void syncNow();

signals:
    // Import or sync changed the stores: the pages reload them.
    void storesChanged();

private:
    void show(const QString &message);
    void watchDataFolder();
    void applySettings(const CalendarSettings &settings);
    void toDoFinished(const QVariantMap &fields);
    void reminderFinished(const QVariantMap &fields);

    QMainWindow *m_window;
    std::unique_ptr<CalendarStores> m_ownStores;
    CalendarStores *m_stores;
    QFileSystemWatcher *m_watcher = nullptr;
    std::unique_ptr<SecretStore> m_ownSecrets;
    SecretStore *m_secrets;
    CalendarLinks m_links;
    CalDavClient m_client;
    std::unique_ptr<CalendarSync> m_sync;
    // Experiments go out on their own client, so that a sync's end does not cut them off.
    CalDavClient m_experimentClient;
    std::unique_ptr<ExperimentSync> m_experimentSync;
    CalendarSettings m_settings;
    QTimer m_periodic;
    QPointer<CalendarSyncDialog> m_dialog;
    QString m_lastMessage;
    bool m_reading = false;
};

// The one call the main window makes: adds the calendar commands to its File menu (before
// `before`) and starts sync when it is set up. The object belongs to the window.
CalendarIntegration *installCalendar(QMainWindow *window, QMenu *fileMenu, QAction *before,
                                     std::unique_ptr<CalendarStores> stores);
