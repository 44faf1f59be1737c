// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ReminderEditor.h"

#include "common/Drawer.h"
#include "common/ItemPage.h"
#include "common/ProjectPopUp.h"
#include "common/ScreenFit.h"
#include "common/Sheets.h"
#include "common/Sound.h"
#include "common/TextFields.h"
#include "formats/Clock.h"
#include "projects/ProjectList.h"
#include "reminders/ReminderList.h"
#include "reminders/ReminderRepeats.h"
#include "reminders/RemindersLog.h"
#include "ui_ReminderEditor.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {
using TextFields::setIntValue;
} // namespace

// Runs one form in the drawer for both new and existing reminders. The session opens and closes
// the form and calls back here to clear it, while clearFields and populateFields fill it and then
// keep a snapshot of the values in m_shown. Typing only refreshes the weekday or the button; the
// date is judged as a whole when a date field is left, a day is picked or the button is pressed.
// Pressing the button leads through newReminder, which tests that an edited reminder still exists,
// that the date is well formed and that it is acceptable, before the list is touched. A stored
// reminder closes the editor first and is then announced by its key.
ReminderEditor::ReminderEditor(ReminderList *list, ProjectList *projects, Drawer *drawer,
                               QWidget *window, QObject *parent)
    : QObject(parent), m_list(list), m_window(window),
      m_editorUi(std::make_unique<Ui::ReminderEditor>()),
      m_session({tr("New Reminder:"), tr("Set"), tr("Edit Reminder:"), tr("Update")})
{
    // The form has to be set up before the pointers below are copied out of it, as the rest of the
    // class works through those pointers.
    m_drawerReminder = new QWidget;
    m_editorUi->setupUi(m_drawerReminder);
    m_drawerTitle = m_editorUi->drawerReminderTitle;
    m_reminderName = m_editorUi->reminderName;
    m_reminderDescription = m_editorUi->reminderDescription;
    m_reminderDueTimeYear = m_editorUi->reminderDueTimeYear;
    m_reminderDueTimeMonth = m_editorUi->reminderDueTimeMonth;
    m_reminderDueTimeDay = m_editorUi->reminderDueTimeDay;
    m_reminderDueTimeWeekday = m_editorUi->reminderDueTimeWeekday;
    m_reminderDueTimeHour = m_editorUi->reminderDueTimeHour;
    m_reminderDueTimeMinute = m_editorUi->reminderDueTimeMinute;
    m_reminderRepeat = m_editorUi->reminderRepeat;
    m_reminderProject = m_editorUi->reminderProject;
    m_reminderLogSwitch = m_editorUi->reminderLogSwitch;
    m_reminderStartButton = m_editorUi->reminderStartButton;
    m_reminderCancelButton = m_editorUi->reminderCancelButton;
    for (QLineEdit *field : {m_reminderDueTimeDay, m_reminderDueTimeMonth, m_reminderDueTimeHour,
                             m_reminderDueTimeMinute})
        TextFields::fitWidthToDigits(field, 2);
    TextFields::fitWidthToDigits(m_reminderDueTimeYear, 4);
    ProjectPopUp::bind(m_reminderProject, projects);

    // The notice is given a function and not a key, because the key under edit changes with each
    // prepareEdit and is reset by forgetItem.
    m_notice = new ChangedElsewhereNotice(
        qobject_cast<QBoxLayout *>(m_drawerReminder->layout()),
        QStringLiteral("reminderChangedElsewhere"), m_list, [this] { return m_objectBeingEdited; },
        tr("This reminder was changed elsewhere. Update stores only the fields you changed "
           "here."),
        tr("This reminder was deleted or finished elsewhere. Update offers to set it again."),
        this);

    // The session knows nothing of reminders: it gets the widgets it handles and two callbacks for
    // the parts that only this class can reset.
    m_session.drawer = drawer;
    m_session.editorView = m_drawerReminder;
    m_session.title = m_drawerTitle;
    m_session.startButton = m_reminderStartButton;
    m_session.nameField = m_reminderName;
    m_session.clearFields = [this] { clearFields(); };
    // A default CalendarDate stands for no reminder under edit. The notice is hidden along with
    // it, since it speaks of the reminder just forgotten.
    m_session.forgetItem = [this] {
        m_objectBeingEdited = CalendarDate();
        m_notice->hide();
    };

    // textEdited is sent for the user's typing and not for setText. Code that fills fields
    // therefore has to refresh the weekday, the marks and the button itself, as setFieldsToDate,
    // calendarDayChosen and clearFields do.
    for (QLineEdit *field :
         {m_reminderName, m_reminderDescription, m_reminderDueTimeYear, m_reminderDueTimeMonth,
          m_reminderDueTimeDay, m_reminderDueTimeHour, m_reminderDueTimeMinute}) {
        connect(field, &QLineEdit::textEdited, this,
                [this, field] { controlTextDidChange(field); });
    }
    // editingFinished comes with Return or when the field loses focus, so a month of 12 is not
    // judged while only its 1 has been typed.
    for (QLineEdit *field : dateFields()) {
        connect(field, &QLineEdit::editingFinished, this, [this] { checkDateFields(); });
    }
    buildCalendarPopUp();
    connect(m_reminderStartButton, &QPushButton::clicked, this, &ReminderEditor::newReminder);
    connect(m_reminderCancelButton, &QPushButton::clicked, this, &ReminderEditor::cancelNew);
    // This comes last because it needs the finished form: it fills in the defaults, takes the
    // first snapshot and sets the button's state.
    clearFields();
}

ReminderEditor::~ReminderEditor()
{
    // The view is created without a parent, so it is deleted here. m_drawerReminder is a QPointer:
    // if a parent widget has already deleted the view, the pointer is null and the delete does
    // nothing.
    delete m_drawerReminder;
}

void ReminderEditor::prepareNew()
{
    m_session.prepareNew();
}

void ReminderEditor::prepareEdit(const CalendarDate &key)
{
    // The session is told whether the key was found, and gets the filling as a callback. The
    // callback reads the record through r, so the record must stay in the list until it has run;
    // the key is captured as a copy.
    const Reminder *r = m_list->find(key);
    m_session.prepareEdit(r != nullptr, [this, r, key] {
        m_objectBeingEdited = key;
        populateFields(r);
    });
}

void ReminderEditor::doubleClicked(const CalendarDate &key)
{
    m_session.doubleClicked([this, key] { prepareEdit(key); });
}

void ReminderEditor::cancelNew()
{
    m_session.cancel();
}

// Fills all five fields and the weekday from one date, so they cannot disagree: 7 March 2025,
// 14:05 gives 2025, 3, 7, 14 and 5, with the short name for Friday beside them.
void ReminderEditor::setFieldsToDate(const CalendarDate &date)
{
    setIntValue(m_reminderDueTimeYear, date.yearOfCommonEra());
    setIntValue(m_reminderDueTimeMonth, date.monthOfYear());
    setIntValue(m_reminderDueTimeDay, date.dayOfMonth());
    setIntValue(m_reminderDueTimeHour, date.hourOfDay());
    setIntValue(m_reminderDueTimeMinute, date.minuteOfHour());
    m_reminderDueTimeWeekday->setText(date.formatShown(QStringLiteral("%a")));
    // A CalendarDate names a day that exists, so an earlier mark is taken away without checking
    // the texts again.
    markDateProblem(std::nullopt);
}

void ReminderEditor::clearFields()
{
    const CalendarDate now = Clock::nowDate();
    m_reminderName->clear();
    m_reminderDescription->clear();
    m_reminderRepeat->setCurrentIndex(0);
    ProjectPopUp::selectFirst(m_reminderProject);
    setFieldsToDate(ReminderDateFields::newReminderDue(now));
    m_reminderLogSwitch->setChecked(true);
    m_reminderName->selectAll();
    // The snapshot is taken after the last field is set, so it holds the complete defaults.
    m_shown = fieldValues();
    checkStartButton();
}

// The reminder must not be null. The name is left selected so that typing replaces it.
void ReminderEditor::populateFields(const Reminder *reminder)
{
    m_reminderName->setText(reminder->name());
    m_reminderDescription->setText(reminder->description());
    m_reminderRepeat->setCurrentIndex(reminder->repeatIndex());
    ProjectPopUp::selectTitle(m_reminderProject, reminder->project());
    setFieldsToDate(reminder->duedate());
    m_reminderLogSwitch->setChecked(reminder->logging());
    m_reminderName->selectAll();
    // The snapshot is read back from the fields and not copied from the reminder. The fields have
    // no seconds, so a due date of 14:05:30 shows as 14:05; newReminder reads it the same way, and
    // an untouched date does not pass for a change.
    m_shown = fieldValues();
}

// The name alone decides whether the button can be pressed. The date fields are left to
// newReminder, which can say what is wrong with them.
void ReminderEditor::checkStartButton()
{
    m_reminderStartButton->setEnabled(!m_reminderName->text().isEmpty());
}

// Runs at each keystroke. A date field refreshes the weekday only, the name may switch the button,
// and the description needs nothing.
void ReminderEditor::controlTextDidChange(QLineEdit *field)
{
    // A date field is left as typed; the whole date is checked when the user has finished.
    if (dateFields().contains(field)) {
        showWeekday();
        return;
    }
    if (field == m_reminderName)
        checkStartButton();
}

// This list decides which fields controlTextDidChange treats as parts of the date and which ones
// markDateProblem goes through. A date field missing here would never be marked.
QList<QLineEdit *> ReminderEditor::dateFields() const
{
    return {m_reminderDueTimeDay, m_reminderDueTimeMonth, m_reminderDueTimeYear,
            m_reminderDueTimeHour, m_reminderDueTimeMinute};
}

// The texts are passed by position, from year down to minute. That is not the order of dateFields,
// which starts with the day, so the two lists cannot stand in for each other.
ReminderDateFields::Texts ReminderEditor::dateTexts() const
{
    return {m_reminderDueTimeYear->text(), m_reminderDueTimeMonth->text(),
            m_reminderDueTimeDay->text(), m_reminderDueTimeHour->text(),
            m_reminderDueTimeMinute->text()};
}

QLineEdit *ReminderEditor::dateField(ReminderDateFields::Field field) const
{
    using ReminderDateFields::Field;
    // There is no default case, so a compiler can warn when a new Field value is not handled here.
    switch (field) {
    case Field::Year:
        return m_reminderDueTimeYear;
    case Field::Month:
        return m_reminderDueTimeMonth;
    case Field::Day:
        return m_reminderDueTimeDay;
    case Field::Hour:
        return m_reminderDueTimeHour;
    case Field::Minute:
        return m_reminderDueTimeMinute;
    }
    // Reached only for a value outside the cases above; newReminder tests for null before it moves
    // the focus.
    return nullptr;
}

// Marks and reports in one step: without a problem the same call removes the old mark, and
// newReminder uses the returned problem for its alert.
std::optional<ReminderDateFields::Problem> ReminderEditor::checkDateFields()
{
    const std::optional<ReminderDateFields::Problem> problem =
        ReminderDateFields::check(dateTexts());
    markDateProblem(problem);
    return problem;
}

void ReminderEditor::markDateProblem(const std::optional<ReminderDateFields::Problem> &problem)
{
    // The wrong field is framed and its problem spelled out under the fields, so the mark does
    // not rest on colour alone.
    for (QLineEdit *field : dateFields()) {
        // Without a problem no field counts as wrong, so the loop takes the mark off whichever
        // field had it. With one, a single field is marked, the one the problem names.
        const bool wrong = problem && field == dateField(problem->field);
        // A property that was never set reads as false, so a field that was right and still is
        // keeps its style untouched.
        if (field->property("dateProblem").toBool() == wrong)
            continue;
        field->setProperty("dateProblem", wrong);
        // A dark red on a light field, a light one on a dark field (a dark theme), so that the
        // frame stands out either way.
        const QColor frame = field->palette().color(QPalette::Base).lightness() < 128
                                 ? QColor(0xff, 0x6b, 0x6b)
                                 : QColor(0xc0, 0x00, 0x00);
        // lightness() runs from 0 to 255: a white field has 255 and gets #c00000, while one of
        // #202020 has 32 and gets #ff6b6b. The empty style sheet gives the field its ordinary look
        // back.
        field->setStyleSheet(
            wrong ? QStringLiteral("QLineEdit { border: 2px solid %1; }").arg(frame.name())
                  : QString());
        field->setToolTip(wrong ? problem->message : QString());
        field->setAccessibleDescription(wrong ? problem->message : QString());
    }
    // The label is null until buildCalendarPopUp has run. It is hidden when there is nothing to
    // say, so that it takes no room in the layout.
    if (m_reminderDateProblem) {
        m_reminderDateProblem->setText(problem ? QStringLiteral("\u26A0 ") + problem->message
                                               : QString());
        m_reminderDateProblem->setVisible(problem.has_value());
    }
}

// Called once, from the constructor. It adds the button and the problem label to the generated
// form, then makes the pop-up; all of them are children of the view and are deleted with it.
void ReminderEditor::buildCalendarPopUp()
{
    QHBoxLayout *row = m_editorUi->reminderDueTimeLayout;
    m_reminderCalendarButton = new QToolButton(m_drawerReminder);
    m_reminderCalendarButton->setObjectName(QStringLiteral("reminderCalendarButton"));
    // A small drop-down arrow, as date pop-ups have, so the row keeps its width.
    m_reminderCalendarButton->setArrowType(Qt::DownArrow);
    m_reminderCalendarButton->setText(tr("Calendar..."));
    m_reminderCalendarButton->setToolTip(tr("Pick the day from a calendar"));
    // The button shows just an arrow, so a screen reader needs its purpose in words.
    m_reminderCalendarButton->setAccessibleName(tr("Pick the day from a calendar"));

    m_reminderDateProblem = new QLabel(m_drawerReminder);
    m_reminderDateProblem->setObjectName(QStringLiteral("reminderDateProblem"));
    // Plain text keeps the label from reading a message as markup.
    m_reminderDateProblem->setTextFormat(Qt::PlainText);
    m_reminderDateProblem->setWordWrap(true);
    m_reminderDateProblem->hide();
    // count() - 1 is the index of the last item: in a row of eight the button goes in at 7 and the
    // spacer moves on to 8.
    if (row) {
        // Before the spacer that ends the row, and after the minute field in the Tab order.
        row->insertWidget(row->count() - 1, m_reminderCalendarButton);
        if (m_editorUi->reminderDueTimeMinute)
            QWidget::setTabOrder(m_editorUi->reminderDueTimeMinute, m_reminderCalendarButton);
        if (QGridLayout *grid = m_editorUi->reminderEditorLayout) {
            int index = grid->indexOf(row);
            int r = 0, c = 0, rs = 0, cs = 0;
            // The index is negative when the row is not itself an item of the grid. The cell has
            // to be read before the row is removed, because the index means nothing afterwards.
            if (index >= 0) {
                grid->getItemPosition(index, &r, &c, &rs, &cs);
                // Under the fields, in the row below them.
                auto *box = new QVBoxLayout;
                box->setContentsMargins(0, 0, 0, 0);
                // removeItem takes the row out without deleting it. Its parent is cleared because
                // addLayout refuses a layout that still has one; the box then owns the row, and
                // the grid owns the box in the same cell.
                grid->removeItem(row);
                row->setParent(nullptr);
                box->addLayout(row);
                box->addWidget(m_reminderDateProblem);
                grid->addLayout(box, r, c, rs, cs);
            }
        }
    }

    // A Qt::Popup window closes by itself on a click outside it, so there is no button for leaving
    // it without a choice.
    m_reminderCalendarPopUp = new QWidget(m_drawerReminder, Qt::Popup);
    m_reminderCalendarPopUp->setObjectName(QStringLiteral("reminderCalendarPopUp"));
    auto *layout = new QVBoxLayout(m_reminderCalendarPopUp);
    layout->setContentsMargins(0, 0, 0, 0);
    m_reminderCalendar = new QCalendarWidget(m_reminderCalendarPopUp);
    m_reminderCalendar->setObjectName(QStringLiteral("reminderCalendar"));
    m_reminderCalendar->setGridVisible(true);
    layout->addWidget(m_reminderCalendar);
    m_reminderCalendarPopUp->hide();

    connect(m_reminderCalendarButton, &QToolButton::clicked, this, &ReminderEditor::showCalendar);
    connect(m_reminderCalendar, &QCalendarWidget::clicked, this,
            &ReminderEditor::calendarDayChosen);
    // clicked covers a single mouse click, activated covers Return and a double click. When both
    // arrive for one day, the second call only sets the same values again.
    connect(m_reminderCalendar, &QCalendarWidget::activated, this,
            &ReminderEditor::calendarDayChosen);
}

// check returns a problem, so a true result means the fields do not name a date. showWeekday
// relies on the same sense.
void ReminderEditor::showCalendar()
{
    // The day in the fields when they name one, else today.
    const CalendarDate day =
        ReminderDateFields::check(dateTexts()) ? Clock::nowDate() : dateFromFields();
    m_reminderCalendar->setSelectedDate(
        QDate(day.yearOfCommonEra(), day.monthOfYear(), day.dayOfMonth()));
    // Below the button, or above it when the screen ends below.
    ScreenFit::placePopUp(m_reminderCalendarPopUp, m_reminderCalendarButton);
    m_reminderCalendarPopUp->show();
    // The focus goes to the calendar so that a day can be chosen with the keyboard at once.
    m_reminderCalendar->setFocus();
}

// Only the day, month and year are replaced; the hour and minute stay as typed. The check
// afterwards covers them too, so picking a day does not hide a problem in the time.
void ReminderEditor::calendarDayChosen(const QDate &day)
{
    m_reminderCalendarPopUp->hide();
    setIntValue(m_reminderDueTimeYear, day.year());
    setIntValue(m_reminderDueTimeMonth, day.month());
    setIntValue(m_reminderDueTimeDay, day.day());
    showWeekday();
    checkDateFields();
    m_reminderDueTimeDay->setFocus();
}

// The fields carry no time zone: they are read as wall-clock time in the zone the system has at
// the moment of the call.
CalendarDate ReminderEditor::dateFromFields() const
{
    return ReminderDateFields::dateOf(dateTexts(), Clock::current().systemTimeZone());
}

// newReminder calls this only after checkDateFields has found no problem, and for an update as
// well as for a new reminder, whichever field was changed.
bool ReminderEditor::acceptDueTime()
{
    const CalendarDate due = dateFromFields();
    const CalendarDate now = Clock::nowDate();
    if (ReminderDateFields::isAcceptableDue(due, now)) {
        showWeekday();
        return true;
    }
    qCInfo(lcReminders).noquote() << now.description();
    qCInfo(lcReminders).noquote() << due.description();
    setFieldsToDate(now);
    return false;
}

void ReminderEditor::showWeekday()
{
    // Only a date that exists has a weekday.
    m_reminderDueTimeWeekday->setText(ReminderDateFields::check(dateTexts())
                                          ? QString()
                                          : dateFromFields().formatShown(QStringLiteral("%a")));
}

// Gathers the form into a Reminder that belongs to no list. The entry date is not set here,
// because ReminderList::add supplies it and an update keeps the one it has.
Reminder ReminderEditor::fieldValues() const
{
    Reminder values;
    values.setName(m_reminderName->text());
    values.setDescription(m_reminderDescription->text());
    values.setProject(ProjectPopUp::selectedTitle(m_reminderProject));
    values.setRepeats(ReminderRepeats::stored(m_reminderRepeat));
    values.setRepeatIndex(m_reminderRepeat->currentIndex());
    values.setDuedate(dateFromFields());
    values.setLogging(m_reminderLogSwitch->isChecked());
    return values;
}

// If 02:30 is typed on a day when the clocks go from 02:00 to 03:00, this still gives 2, 30, 0,
// although no moment of that day has that time.
WallClock ReminderEditor::chosenTime() const
{
    // The time as typed: on the day of a change to summer time it may not exist.
    return {m_reminderDueTimeHour->text().trimmed().toInt(),
            m_reminderDueTimeMinute->text().trimmed().toInt(), 0};
}

// Each test that fails beeps, shows an alert and returns before the list is changed. The date
// check precedes acceptDueTime, which builds a date from the texts and needs them to name one.
void ReminderEditor::newReminder()
{
    if (m_session.isEditing() && !m_list->find(m_objectBeingEdited)) {
        // Deleted, or finished without repeat, while the editor was open: it is not brought
        // back unless the user wants it, as a new reminder with what the editor holds.
        const Reminder typed = fieldValues();
        // Both values are copied before cancelNew, since closing the session can clear the fields
        // they come from.
        const WallClock chosen = chosenTime();
        cancelNew();
        Sound::beep();
        Sheets::instance().beginAlert(
            m_window, QString(), tr("Set Again"), tr("Discard"), QString(),
            tr("This reminder no longer exists; the changes were not stored. Set it again "
               "with your changes?"),
            [this, typed, chosen](int returnCode) {
                // The due date is compared with the clock at the time of the answer, as it may
                // have passed while the alert was open.
                if (returnCode == Sheets::DefaultReturn &&
                    ReminderDateFields::isAcceptableDue(typed.duedate(), Clock::nowDate()))
                    emit stored(m_list->add(typed, chosen).key);
            });
        return;
    }
    if (const std::optional<ReminderDateFields::Problem> problem = checkDateFields()) {
        Sound::beep();
        Sheets::instance().beginAlert(m_window, QString(), QStringLiteral("OK"), QString(),
                                      QString(), problem->message, {});
        // The text is selected so that the next keystroke replaces it.
        if (QLineEdit *wrong = dateField(problem->field)) {
            wrong->setFocus();
            wrong->selectAll();
        }
        return;
    }
    if (!acceptDueTime()) {
        Sound::beep();
        Sheets::instance().beginAlert(m_window, QString(), QStringLiteral("OK"), QString(),
                                      QString(), tr("Please select a due time in the future..."),
                                      {});
        return;
    }
    const Reminder typed = fieldValues();
    CalendarDate key;
    if (m_session.isEditing()) {
        // The key is copied because cancelNew below can reset m_objectBeingEdited, and the signal
        // still needs it.
        key = m_objectBeingEdited;
        // Only what the user changed since the fields were filled.
        ReminderList::Changes changes;
        // A field that matches the snapshot leaves its optional empty, and applyTo skips it.
        if (typed.name() != m_shown.name())
            changes.name = typed.name();
        if (typed.description() != m_shown.description())
            changes.description = typed.description();
        if (typed.project() != m_shown.project())
            changes.project = typed.project();
        // A difference in either the title or the index sends both, as the record must not mix an
        // old one with a new one.
        if (typed.repeatIndex() != m_shown.repeatIndex() || typed.repeats() != m_shown.repeats())
            changes.repeat = std::make_pair(typed.repeats(), typed.repeatIndex());
        // The chosen time travels only with a new due date; ReminderList::update does not look at
        // it otherwise.
        if (typed.duedate().compare(m_shown.duedate()) != 0) {
            changes.duedate = typed.duedate();
            changes.chosenTime = chosenTime();
        }
        if (typed.logging() != m_shown.logging())
            changes.logging = typed.logging();
        m_list->update(key, changes);
    } else {
        key = m_list->add(typed, chosenTime()).key;
    }
    // The editor is closed before the signal, so whoever selects the reminder finds it no longer
    // under edit.
    cancelNew();
    emit stored(key);
}
