// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/DesktopAttention.h"
#include "formats/CalendarDate.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class LoopTimer;
class QCheckBox;
class QLabel;
class QPushButton;
class ReminderList;
class SheetsQueue;
class Sound;

namespace Ui {
class ReminderDuePanel;
} // namespace Ui

// What a reminder that came due brings up: the alarm, the window brought forward, a desktop
// notification with Log, Done and Snooze when the window is not the active one, and the due
// sheet over the main window, one after the other in table order. The answers go to the
// reminder list, whichever way they come.
class ReminderDueSheet : public QObject
{
    Q_OBJECT

public:
    ReminderDueSheet(ReminderList *list, QWidget *window, QObject *parent = nullptr);
    ~ReminderDueSheet() override;

    QDialog *panel() const { return m_reminderFinishedPanel; }
    LoopTimer *sheetTimer() const { return m_sheetTimer; }

    // Whether the application is the active one, bringing it forward, and the alarm. They
    // default to the main window and the "Temple.aiff" sound; tests replace them to watch.
    std::function<bool()> isApplicationActive;
    std::function<void()> activateApplication;
    std::function<void()> soundAlarm;

    void openFinishedSheet(const CalendarDate &key);
    void closeFinishedSheet();
    void finishSheetDidEnd(int returnCode, const CalendarDate &key);
    // Snooze: the due reminder comes due again `seconds` from now; an open due sheet for it
    // closes unanswered.
    void snoozeReminder(const CalendarDate &key, int seconds);
    // The due sheet's answer given from elsewhere (the desktop notification's buttons): the
    // open sheet closes with the logging box set to `log`; a sheet not open yet is answered
    // at once.
    void answerDue(const CalendarDate &key, bool log);
    bool isDueSheetOpen() const { return !m_openSheetKey.isNull(); }
    ActionNotification *dueNotification(const CalendarDate &key) const;

private:
    void cameDue(const QList<CalendarDate> &keys);
    void drawAttention(const CalendarDate &key);
    void installSnoozeButton();

    ReminderList *m_list;
    QWidget *m_mainWindow;
    std::unique_ptr<Ui::ReminderDuePanel> m_panelUi;
    QPointer<QDialog> m_reminderFinishedPanel;
    QCheckBox *m_finishedLogging = nullptr;
    QPushButton *m_finishedCloseButton = nullptr;
    // "Snooze" beside OK, with its lengths in a menu (built in code, after the panel).
    QPushButton *m_finishedSnoozeButton = nullptr;
    Sound *m_alertSound = nullptr;
    LoopTimer *m_sheetTimer = nullptr;
    // The due reminders that have rung, by key, whose sheets come one after the other.
    std::unique_ptr<SheetsQueue> m_dueSheets;
    ItemNotifications m_dueNotices;
    // The reminder whose due sheet is up, null when none is.
    CalendarDate m_openSheetKey;
    // Set while the open sheet is closed by a snooze, which is no answer.
    bool m_sheetSnoozed = false;
};
