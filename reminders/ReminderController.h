#pragma once

#include "common/CalendarDate.h"
#include "common/EditorSession.h"
#include "common/ItemStore.h"
#include "reminders/Reminder.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class ActionNotification;
class Drawer;
class ItemTableModel;
class LoopTimer;
class SheetsQueue;
class NotificationCenter;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class QWidget;
class Sound;

namespace Ui {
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

    // Loads the store, in due-date order.
    explicit ReminderController(QObject *parent = nullptr);
    ~ReminderController() override;

    // Outlets of the main window, set by MainWindow before installInterface().
    QWidget *mainWindow = nullptr;
    Drawer *itemDrawer = nullptr;
    QWidget *drawerReminder = nullptr; // the drawer's placeholder for the editor
    QLabel *descriptionField = nullptr;
    QTableView *reminderTableView = nullptr;
    QComboBox *tableViewSortButton = nullptr;
    QTextEdit *labjournalTextView = nullptr;

    // Outlets of the editor and of the due sheet, set by installInterface().
    QLabel *drawerTitle = nullptr;
    QLineEdit *reminderName = nullptr;
    QLineEdit *reminderDescription = nullptr;
    QLineEdit *reminderDueTimeYear = nullptr;
    QLineEdit *reminderDueTimeMonth = nullptr;
    QLineEdit *reminderDueTimeDay = nullptr;
    QLabel *reminderDueTimeWeekday = nullptr;
    QLineEdit *reminderDueTimeHour = nullptr;
    QLineEdit *reminderDueTimeMinute = nullptr;
    QComboBox *reminderRepeat = nullptr;
    QComboBox *reminderProject = nullptr;
    QCheckBox *reminderLogSwitch = nullptr;
    QPushButton *reminderStartButton = nullptr;
    QPushButton *reminderCancelButton = nullptr;

    QDialog *reminderFinishedPanel = nullptr;
    QLabel *finishedTitle = nullptr;
    QLabel *finishedReminderName = nullptr;
    QLabel *finishedDuetime = nullptr;
    QLabel *finishedRepeat = nullptr;
    QCheckBox *finishedLogging = nullptr;
    QPushButton *finishedCloseButton = nullptr;
    // "Snooze" beside OK, with its lengths in a menu (built in code, after the panel).
    QPushButton *finishedSnoozeButton = nullptr;

    // Bringing the application forward, the alarm, and whether the main window is the
    // active one. They default to the window system and the "Temple.aiff" sound; tests
    // replace them to watch.
    std::function<void()> activateApplication;
    std::function<void()> playAlarm;
    std::function<bool()> isWindowActive;

    // Builds the editor into drawerReminder and the due sheet over mainWindow, and sets their
    // outlets. Called once, after the main window's outlets and before awakeFromNib().
    void installInterface();
    // Once every outlet is set: the table, the observers, the alarm and the ticker.
    void awakeFromNib();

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

    // The reminder's next due date after its repeat interval (repeatIndex 1 to 11), added
    // as calendar units in the due date's own zone; the same date for any other index.
    static CalendarDate nextDueDate(const CalendarDate &due, int repeatIndex);
    // The Dock text of a due date: day-month-year hour:minute, "5-3-2007 9:05".
    static QString dockDateText(const CalendarDate &due);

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
    int updateTimeFields(int mode);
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
    void setFieldsToDate(const CalendarDate &date);
    void postDockItems(const QString &name, const QString &date);
    void drawAttention(const Reminder *reminder);

    ItemStore<Reminder> m_store;
    NotificationCenter *nc = nullptr;
    Sound *alertSound = nullptr;
    ItemTableModel *m_model = nullptr;
    LoopTimer *m_ticker = nullptr;
    LoopTimer *m_sheetTimer = nullptr;
    // The due reminders that have rung, by key, whose sheets come one after the other.
    std::unique_ptr<SheetsQueue> m_dueSheets;
    std::unique_ptr<Ui::ReminderEditor> m_editorUi;
    std::unique_ptr<Ui::ReminderDuePanel> m_panelUi;
    QWidget *m_editorView = nullptr;

    // The reminder in the editor, by its key: the editor does not hold the record, and an
    // Update finds out whether it is still in the store.
    CalendarDate objectBeingEdited;
    EditorSession m_session;

    // Snoozed reminders by key (seconds since the reference date), kept while the program
    // runs: after a restart a snoozed reminder is simply due again.
    std::map<double, double> m_snoozedUntil;
    // The reminder whose due sheet is up, null when none is; set while it is closed by a
    // snooze, which is no answer.
    CalendarDate m_openSheetKey;
    bool m_sheetSnoozed = false;
    std::vector<std::pair<CalendarDate, std::unique_ptr<ActionNotification>>> m_dueNotices;
    void dropDueNotification(const CalendarDate &key);
    void installSnoozeButton();
};
