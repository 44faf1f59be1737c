// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/DesktopAttention.h"
#include "common/EditorSession.h"
#include "common/ItemStore.h"
#include "formats/CalendarDate.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderDateFields.h"
#include "reminders/ReminderTimes.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ActionNotification;
class Drawer;
class ItemTableModel;
class Journal;
class ProjectList;
struct PageHost;
class LoopTimer;
class SheetsQueue;
class NotificationCenter;
class QCalendarWidget;
class QCheckBox;
class QDate;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;
class Sound;

namespace Ui {
class RemindersPage;
class ReminderEditor;
class ReminderDuePanel;
} // namespace Ui

// The Reminders page: the reminder store and its table, the editor in the drawer, the
// 5-second ticker that finds due reminders, the due sheet, the repeats and the journal entry.
//
// Questions (delete, log) and the due sheet refer to a reminder by its key, its entry date,
// so that an answer that comes after the reminder has gone finds nothing and does nothing.
class ReminderController : public QObject
{
    Q_OBJECT

public:
    static const QString kStoreFileName; // "Current Reminders.corvantimble"

    // Loads the store, in due-date order, builds the page from its interface files and starts
    // the ticker. The editor's pop-up shows the project list; reminders that come due are
    // logged to the journal.
    ReminderController(const PageHost &host, ProjectList *projects, Journal *journal,
                       QObject *parent = nullptr);
    ~ReminderController() override;

    // The tab page, the editor view for the drawer and the due sheet; the main window puts
    // the first two in place.
    QWidget *page() const { return m_page; }
    QWidget *editorView() const { return m_drawerReminder; }
    QDialog *duePanel() const { return m_reminderFinishedPanel; }

    // Whether the application is the active one, bringing it forward, and the alarm. They
    // default to the main window and the "Temple.aiff" sound; tests replace them to watch.
    std::function<bool()> isApplicationActive;
    std::function<void()> activateApplication;
    std::function<void()> soundAlarm;

    // The store, in table order (row i is the reminder at i).
    int count() const { return m_store.count(); }
    Reminder *reminderAt(int row) const { return m_store.recordAt(row); }
    // Calendar export, import and sync (calendar/) change the store itself.
    ItemStore<Reminder> &calendarStore() { return m_store; }
    bool isEditing() const { return m_session.isEditing(); }

    // Snooze: the due reminder comes due again `seconds` from now. Its due date and repeat
    // stay as they are (so the next regular due date is kept), and it is logged, stepped or
    // removed only when it is finally answered. An open due sheet for it closes unanswered.
    void snoozeReminder(const CalendarDate &key, int seconds);
    // The instant a snoozed reminder comes due again; a null date when it is not snoozed.
    CalendarDate snoozedUntil(const CalendarDate &key) const;
    // The due sheet's answer given from elsewhere (the desktop notification's buttons):
    // the open sheet closes with the logging box set to `log`; a sheet not open yet is
    // answered at once.
    void answerDue(const CalendarDate &key, bool log);
    // True while a due sheet is up, waiting for its answer.
    bool isDueSheetOpen() const { return !m_openSheetKey.isNull(); }
    // The desktop notification waiting for the due reminder's answer, if any.
    ActionNotification *dueNotification(const CalendarDate &key) const;

    // Scripting (command line, D-Bus): sets a reminder that does not repeat, without the
    // editor. The selection stays on its record.
    void addReminder(const QString &name, const QString &description, const QString &project,
                     const CalendarDate &due, bool log);

    // The timers: the repeating ticker and the delayed opening of the due sheet. Tests fire
    // them by hand.
    LoopTimer *ticker() const { return m_ticker; }
    LoopTimer *sheetTimer() const { return m_sheetTimer; }

public slots:
    // Commands (notifications of the shell).
    void prepareNew();
    void prepareEdit();
    void deleteReminder();
    void finishReminder();
    void nextReminder();
    void previousReminder();
    void storeReminders();

    // The editor.
    void newReminder();
    void cancelNew();
    void checkStartButton();
    void controlTextDidChange(QLineEdit *field);
    // The due time in the fields, when it is not in the past; otherwise the fields are set to
    // now (and both times logged) and false is returned.
    bool acceptDueTime();
    // The weekday beside the date fields follows them.
    void showWeekday();
    // Checks the five date fields as one date and marks the wrong one; the problem, if any.
    std::optional<ReminderDateFields::Problem> checkDateFields();
    // The calendar pop-up beside the date fields, and a day picked in it.
    void showCalendar();
    void calendarDayChosen(const QDate &day);
    void clearFields();
    void populateFields(const Reminder *reminder);

    // The table.
    void setTableViewDisplay();
    void tableViewClick();
    void tableViewDoubleClicked();

    // The time side.
    void updateReminders();
    void openFinishedSheet(const CalendarDate &key);
    void closeFinishedSheet();
    void finishSheetDidEnd(int returnCode, const CalendarDate &key);
    void deleteSheetDidEnd(int returnCode, const CalendarDate &key);
    void registerInLabjournal(const Reminder *reminder);

private:
    Reminder *reminderForKey(const CalendarDate &key) const;
    int selectedRow() const;
    void selectRowOfKey(const CalendarDate &key);
    void reloadTable();
    void removeReminder(const CalendarDate &key);
    void extractFields(Reminder *reminder);
    CalendarDate dateFromFields() const;
    QList<QLineEdit *> dateFields() const;
    ReminderDateFields::Texts dateTexts() const;
    QLineEdit *dateField(ReminderDateFields::Field field) const;
    void markDateProblem(const std::optional<ReminderDateFields::Problem> &problem);
    void buildCalendarPopUp();
    void setFieldsToDate(const CalendarDate &date);
    void postDockItems(const QString &name, const QString &date);
    void drawAttention(const Reminder *reminder);

    // The widgets of the interface files.
    QWidget *m_mainWindow = nullptr;
    Drawer *m_itemDrawer = nullptr;
    QPointer<QWidget> m_drawerReminder; // the editor view
    QLabel *m_descriptionField = nullptr;
    QTableView *m_reminderTableView = nullptr;
    QComboBox *m_tableViewSortButton = nullptr;
    QLabel *m_drawerTitle = nullptr;
    QLineEdit *m_reminderName = nullptr;
    QLineEdit *m_reminderDescription = nullptr;
    QLineEdit *m_reminderDueTimeYear = nullptr;
    QLineEdit *m_reminderDueTimeMonth = nullptr;
    QLineEdit *m_reminderDueTimeDay = nullptr;
    QLabel *m_reminderDueTimeWeekday = nullptr;
    QLineEdit *m_reminderDueTimeHour = nullptr;
    QLineEdit *m_reminderDueTimeMinute = nullptr;
    QToolButton *m_reminderCalendarButton = nullptr;
    QWidget *m_reminderCalendarPopUp = nullptr;
    QCalendarWidget *m_reminderCalendar = nullptr;
    QLabel *m_reminderDateProblem = nullptr; // what is wrong with the date, in words
    QComboBox *m_reminderRepeat = nullptr;
    QComboBox *m_reminderProject = nullptr;
    QCheckBox *m_reminderLogSwitch = nullptr;
    QPushButton *m_reminderStartButton = nullptr;
    QPushButton *m_reminderCancelButton = nullptr;

    QPointer<QDialog> m_reminderFinishedPanel;
    QLabel *m_finishedTitle = nullptr;
    QLabel *m_finishedReminderName = nullptr;
    QLabel *m_finishedDuetime = nullptr;
    QLabel *m_finishedRepeat = nullptr;
    QCheckBox *m_finishedLogging = nullptr;
    QPushButton *m_finishedCloseButton = nullptr;
    // "Snooze" beside OK, with its lengths in a menu (built in code, after the panel).
    QPushButton *m_finishedSnoozeButton = nullptr;

    QPointer<QWidget> m_page; // the page owns its widgets
    std::unique_ptr<Ui::RemindersPage> m_pageUi;
    Journal *m_journal = nullptr;

    ItemStore<Reminder> m_store;
    NotificationCenter *m_nc = nullptr;
    Sound *m_alertSound = nullptr;
    ItemTableModel *m_model = nullptr;
    LoopTimer *m_ticker = nullptr;
    LoopTimer *m_sheetTimer = nullptr;
    // The due reminders that have rung, by key, whose sheets come one after the other.
    std::unique_ptr<SheetsQueue> m_dueSheets;
    std::unique_ptr<Ui::ReminderEditor> m_editorUi;
    std::unique_ptr<Ui::ReminderDuePanel> m_panelUi;

    // The reminder in the editor, by its key: the editor does not hold the record, and an
    // Update finds out whether it is still in the store.
    CalendarDate m_objectBeingEdited;
    EditorSession m_session;

    // Snoozed reminders by key (seconds since the reference date), kept while the program
    // runs: after a restart a snoozed reminder is simply due again.
    // Chosen times the due dates are off, and snoozes: kept beside the store.
    ReminderSideTimes m_sideTimes;
    // The reminder whose due sheet is up, null when none is; set while it is closed by a
    // snooze, which is no answer.
    CalendarDate m_openSheetKey;
    bool m_sheetSnoozed = false;
    ItemNotifications m_dueNotices;
    void dropDueNotification(const CalendarDate &key);
    void installSnoozeButton();
};
