// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/EditorSession.h"
#include "formats/CalendarDate.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderDateFields.h"
#include "reminders/ReminderTimes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class ChangedElsewhereNotice;
class Drawer;
class ProjectList;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDate;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class ReminderList;

namespace Ui {
class ReminderEditor;
} // namespace Ui

// The reminder editor in the drawer: a new reminder, or the one under a key, with its five
// date fields checked as one date and a calendar pop-up beside them. The editor keeps the
// values it showed; Update writes only the fields the user changed since, so a change made
// elsewhere meanwhile keeps the fields the user left alone, and the drawer says that it
// happened. When the reminder has gone, Update offers to set it again.
class ReminderEditor : public QObject
{
    Q_OBJECT

public:
    ReminderEditor(ReminderList *list, ProjectList *projects, Drawer *drawer, QWidget *window,
                   QObject *parent = nullptr);
    ~ReminderEditor() override;

    QWidget *view() const { return m_drawerReminder; }
    bool isEditing() const { return m_session.isEditing(); }
    const CalendarDate &editedKey() const { return m_objectBeingEdited; }

    void prepareNew();
    void prepareEdit(const CalendarDate &key);
    void doubleClicked(const CalendarDate &key);
    void cancelNew();
    // The Set or Update button.
    void newReminder();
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

signals:
    // A reminder was set or updated from the editor: the page selects it.
    void stored(const CalendarDate &key);

private:
    Reminder fieldValues() const;
    WallClock chosenTime() const;
    CalendarDate dateFromFields() const;
    QList<QLineEdit *> dateFields() const;
    ReminderDateFields::Texts dateTexts() const;
    QLineEdit *dateField(ReminderDateFields::Field field) const;
    void markDateProblem(const std::optional<ReminderDateFields::Problem> &problem);
    void buildCalendarPopUp();
    void setFieldsToDate(const CalendarDate &date);

    ReminderList *m_list;
    QWidget *m_window;
    std::unique_ptr<Ui::ReminderEditor> m_editorUi;
    EditorSession m_session;
    QPointer<QWidget> m_drawerReminder;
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
    ChangedElsewhereNotice *m_notice = nullptr;
    CalendarDate m_objectBeingEdited; // the reminder in the editor, by its key
    Reminder m_shown;                 // the values the fields were filled with
};
