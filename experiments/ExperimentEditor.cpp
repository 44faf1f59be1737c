// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiments/ExperimentEditor.h"

#include "common/ProjectPopUp.h"
#include "common/TextFields.h"
#include "common/TextNumbers.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"
#include "formats/Clock.h"
#include "projects/ProjectList.h"
#include "ui_ExperimentEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <algorithm>

namespace {

using ExperimentLength::Length;
using TextFields::intValue;
using TextFields::setIntValue;

// Sets a stepper without it acting as if the user had clicked it.
void setStepper(QSpinBox *stepper, qint64 value)
{
    // Without the blocker, valueChanged would run stepped(), which writes the field and calls
    // updateTimeFields(), and that sets the steppers again.
    const QSignalBlocker blocker(stepper);
    // The clamp works on 64 bits before the cast: 5000000000 becomes the stepper's maximum, where
    // a bare int cast would give an unrelated number. Only the stepper is limited here; the text
    // field beside it keeps the full value.
    stepper->setValue(int(std::clamp<qint64>(value, stepper->minimum(), stepper->maximum())));
}

// Selects the whole text as well as giving focus, so the first key typed replaces what the field
// holds.
void selectText(QLineEdit *field)
{
    field->selectAll();
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace

ExperimentEditor::ExperimentEditor(ExperimentList *list, ProjectList *projects, Drawer *drawer,
                                   QStatusBar *statusBar, QObject *parent)
    : QObject(parent), m_list(list), m_statusBar(statusBar), m_view(new QWidget),
      m_ui(std::make_unique<Ui::ExperimentEditor>()),
      m_session({ExperimentController::tr("New Experiment:"), ExperimentController::tr("Start"),
                 ExperimentController::tr("Edit Experiment:"), ExperimentController::tr("Update")})
{
    // Creates the widgets inside m_view. All the set-up below uses pointers that are not there
    // until this has run.
    m_ui->setupUi(m_view);
    for (QLineEdit *length : {m_ui->experimentDayDuration, m_ui->experimentHourDuration,
                              m_ui->experimentMinuteDuration})
        TextFields::fitWidthToDigits(length, 4);
    for (QLineEdit *endTime : {m_ui->experimentEndTimeHour, m_ui->experimentEndTimeMinute})
        TextFields::fitWidthToDigits(endTime, 2);
    ProjectPopUp::bind(m_ui->experimentProject, projects);

    m_session.drawer = drawer;
    m_session.editorView = m_view;
    m_session.title = m_ui->drawerTitle;
    m_session.startButton = m_ui->experimentStartButton;
    m_session.nameField = m_ui->experimentName;
    m_session.clearFields = [this] { clearFields(); };
    // A null key means no record is being edited. Only the key is dropped; the texts remembered
    // from the last edit stay until populateFields() overwrites them.
    m_session.forgetItem = [this] { m_editedKey = CalendarDate(); };

    // The five number fields report the user's typing, the steppers their clicks.
    for (QLineEdit *field :
         {m_ui->experimentDayDuration, m_ui->experimentHourDuration, m_ui->experimentMinuteDuration,
          m_ui->experimentEndTimeHour, m_ui->experimentEndTimeMinute})
        connect(field, &QLineEdit::textEdited, this,
                [this, field] { controlTextDidChange(field); });
    const std::pair<QSpinBox *, QLineEdit *> steppers[] = {
        {m_ui->experimentStepperDays, m_ui->experimentDayDuration},
        {m_ui->experimentStepperHours, m_ui->experimentHourDuration},
        {m_ui->experimentStepperMinutes, m_ui->experimentMinuteDuration}};
    // Each lambda copies its two pointers, because the array they come from is gone when the
    // constructor returns while the connections live on.
    for (const auto &[stepper, field] : steppers)
        connect(stepper, &QSpinBox::valueChanged, this,
                [this, stepper = stepper, field = field] { stepped(stepper, field); });
    connect(m_ui->experimentStartButton, &QPushButton::clicked, this,
            &ExperimentEditor::newExperiment);
    connect(m_ui->experimentCancelButton, &QPushButton::clicked, this,
            &ExperimentEditor::cancelNew);
}

ExperimentEditor::~ExperimentEditor()
{
    // The view is created without a parent, so it is deleted here. If a widget that adopted it was
    // destroyed first, the QPointer is already null and the delete does nothing.
    delete m_view;
}

void ExperimentEditor::showStatus(const QString &message)
{
    if (m_statusBar)
        m_statusBar->showMessage(message);
}

void ExperimentEditor::prepareNew()
{
    m_session.prepareNew();
}

void ExperimentEditor::prepareEdit(const CalendarDate &key)
{
    const Experiment *record = m_list->find(key);
    // The callback dereferences the record, so it may run only when the first argument is true,
    // and while the list still holds that record. Afterwards the editor keeps just the key and
    // looks the record up again on Update.
    m_session.prepareEdit(record != nullptr, [this, record, key] {
        m_editedKey = key;
        populateFields(*record);
    });
}

void ExperimentEditor::doubleClicked(const CalendarDate &key)
{
    m_session.doubleClicked([this, key] { prepareEdit(key); });
}

// Also the normal way out: newExperiment() ends here after a successful Start or Update, and when
// the edited record has gone.
void ExperimentEditor::cancelNew()
{
    m_session.cancel();
}

void ExperimentEditor::clearFields()
{
    const CalendarDate now = Clock::nowDate();
    m_ui->experimentName->setText(QString());
    m_ui->experimentDescription->setText(QString());
    ProjectPopUp::selectFirst(m_ui->experimentProject);
    // With a length of zero the end is the present moment, so both sides agree before the user
    // types.
    setIntValue(m_ui->experimentEndTimeHour, now.hourOfDay());
    setIntValue(m_ui->experimentEndTimeMinute, now.minuteOfHour());
    setLengthFields(0, 0, 0);
    m_ui->experimentLogSwitch->setChecked(true);
    selectText(m_ui->experimentName);
    // Filling the fields from code emits no textEdited, so the button has to be brought up to date
    // by hand.
    checkStartButton();
}

QStringList ExperimentEditor::lengthFieldTexts() const
{
    // Kept as texts, in the fixed order days, hours, minutes, so that a later reading can be
    // compared with the one stored by populateFields().
    return {m_ui->experimentDayDuration->text(), m_ui->experimentHourDuration->text(),
            m_ui->experimentMinuteDuration->text()};
}

// Writes fields and steppers together so that they never show different lengths. Neither write
// comes back as user input: textEdited is for typing only, and setStepper() blocks its signal.
void ExperimentEditor::setLengthFields(qint64 days, qint64 hours, qint64 minutes)
{
    setIntValue(m_ui->experimentDayDuration, days);
    setIntValue(m_ui->experimentHourDuration, hours);
    setIntValue(m_ui->experimentMinuteDuration, minutes);
    setStepper(m_ui->experimentStepperDays, days);
    setStepper(m_ui->experimentStepperHours, hours);
    setStepper(m_ui->experimentStepperMinutes, minutes);
}

void ExperimentEditor::populateFields(const Experiment &record)
{
    // In edit mode the length fields show the time still to run.
    const Length left = ExperimentLength::split(record.stopdate().timeIntervalSinceNow());
    m_ui->experimentName->setText(record.name());
    m_ui->experimentDescription->setText(record.description());
    ProjectPopUp::selectTitle(m_ui->experimentProject, record.project());
    setLengthFields(left.days, left.hours, left.minutes);
    // Has to follow setLengthFields(), since it records what the fields now show. newExperiment()
    // compares against it to tell whether the user touched the length.
    m_lengthShownForEdit = lengthFieldTexts();
    // Taken from the stop itself, not worked out from the length shown, which has lost its
    // seconds.
    setIntValue(m_ui->experimentEndTimeHour, record.stopdate().hourOfDay());
    setIntValue(m_ui->experimentEndTimeMinute, record.stopdate().minuteOfHour());
    m_ui->experimentLogSwitch->setChecked(record.logging());
    // Read back from the widgets instead of copied from the record: if a widget shows a value
    // differently, that difference does not count as a change by the user.
    m_shownForEdit = shownFields();
    selectText(m_ui->experimentName);
}

ExperimentEditor::Shown ExperimentEditor::shownFields() const
{
    return {m_ui->experimentName->text(), m_ui->experimentDescription->text(),
            ProjectPopUp::selectedTitle(m_ui->experimentProject),
            m_ui->experimentLogSwitch->isChecked()};
}

Length ExperimentEditor::typedLength() const
{
    return {intValue(m_ui->experimentDayDuration), intValue(m_ui->experimentHourDuration),
            intValue(m_ui->experimentMinuteDuration)};
}

void ExperimentEditor::newExperiment()
{
    CalendarDate shown;
    if (m_session.isEditing()) {
        // Looked up afresh by key, as the list may have changed since the editor was filled.
        const Experiment *record = m_list->find(m_editedKey);
        if (!record) {
            // It finished or was deleted while the editor was open: leave everything alone.
            cancelNew();
            showStatus(ExperimentController::tr("The experiment you were editing is no longer "
                                                "running; nothing was changed."));
            return;
        }
        // Only what the user changed: a change made elsewhere meanwhile (a command, the file
        // changed on disk) keeps its other fields.
        ExperimentList::Changes changes;
        // Compares the end result, not the keystrokes: a name altered and then typed back as it
        // was is not written.
        const Shown now = shownFields();
        if (now.name != m_shownForEdit.name)
            changes.name = now.name;
        if (now.description != m_shownForEdit.description)
            changes.description = now.description;
        if (now.project != m_shownForEdit.project)
            changes.project = now.project;
        if (now.logging != m_shownForEdit.logging)
            changes.logging = now.logging;
        // The length fields show the time left cut to whole minutes: unless the user changed
        // them, the stop stays where it was instead of moving up to a minute earlier.
        if (lengthFieldTexts() != m_lengthShownForEdit) {
            // The start lies in the past, so the interval is negative and the minus sign turns it
            // into seconds already run: 1200 for an experiment started 20 minutes ago.
            const double run = -record->startdate().timeIntervalSinceNow();
            // The fields hold the time still to run, while the record wants its total length, so
            // the time already run goes into the sum as well.
            const double total = ExperimentLength::updatedTotal(typedLength(), run);
            changes.seconds = total;
            changes.duration = dayHourMinuteText(total);
        }
        // A copy, because closing the session can null m_editedKey through forgetItem, and the
        // signal below still needs the key.
        shown = m_editedKey;
        m_list->update(m_editedKey, changes);
    } else {
        const Length length = typedLength();
        ExperimentList::NewExperiment experiment;
        experiment.name = m_ui->experimentName->text();
        experiment.description = m_ui->experimentDescription->text();
        experiment.project = ProjectPopUp::selectedTitle(m_ui->experimentProject);
        // The cap is applied while both values are whole seconds, before the conversion to double.
        experiment.seconds =
            double(std::min(ExperimentLength::totalSeconds(length), ExperimentLength::kMaxSeconds));
        // Hours and minutes are padded to two digits, days are not: 1 day, 2 hours and 5 minutes
        // give "1d 02h 05m".
        experiment.duration = QString::asprintf("%dd %02dh %02dm", int(length.days),
                                                int(length.hours), int(length.minutes));
        experiment.logging = m_ui->experimentLogSwitch->isChecked();
        shown = m_list->add(experiment).key;
    }
    // Emitted before the editor closes, so directly connected slots run while the session is still
    // open.
    emit started(shown);
    cancelNew();
}

void ExperimentEditor::checkStartButton()
{
    m_ui->experimentStartButton->setEnabled(ExperimentLength::isStartable(typedLength()));
}

void ExperimentEditor::controlTextDidChange(QLineEdit *field)
{
    if (field == m_ui->experimentDayDuration || field == m_ui->experimentHourDuration ||
        field == m_ui->experimentMinuteDuration)
        updateTimeFields(ChangedFields::Length);
    else if (field == m_ui->experimentEndTimeHour || field == m_ui->experimentEndTimeMinute)
        updateTimeFields(ChangedFields::EndTime);
    else
        return;
    checkStartButton();
}

void ExperimentEditor::stepped(QSpinBox *stepper, QLineEdit *field)
{
    // The field is written first because updateTimeFields() reads the length from the fields, not
    // from the steppers.
    setIntValue(field, stepper->value());
    updateTimeFields(ChangedFields::Length);
    checkStartButton();
}

void ExperimentEditor::updateTimeFields(ChangedFields changed)
{
    // Read once, so that the whole calculation uses the same moment even if the minute turns
    // meanwhile.
    const CalendarDate now = Clock::nowDate();
    if (changed == ChangedFields::Length) {
        // The length is the source here: it is read before anything is written, then put back in
        // normalized form along with the end time that follows from it.
        const Length length = ExperimentLength::normalized(typedLength());
        const ExperimentLength::TimeOfDay end = ExperimentLength::endOf(now, length);
        setIntValue(m_ui->experimentEndTimeHour, end.hour);
        setIntValue(m_ui->experimentEndTimeMinute, end.minute);
        setLengthFields(length.days, length.hours, length.minutes);
        return;
    }
    // From here the end time is the source, and it is wrapped and written back before the length
    // is derived from it.
    const ExperimentLength::TimeOfDay end = ExperimentLength::wrapped(
        intValue(m_ui->experimentEndTimeHour), intValue(m_ui->experimentEndTimeMinute));
    setIntValue(m_ui->experimentEndTimeHour, end.hour);
    setIntValue(m_ui->experimentEndTimeMinute, end.minute);
    // Hour and minute alone cannot tell today's 14:00 from tomorrow's, so the days come from their
    // own field.
    const Length length =
        ExperimentLength::untilEnd(now, end, intValue(m_ui->experimentDayDuration));
    setIntValue(m_ui->experimentHourDuration, length.hours);
    setIntValue(m_ui->experimentMinuteDuration, length.minutes);
    setStepper(m_ui->experimentStepperHours, length.hours);
    // The days field and its stepper are left as the user set them. If the total is too long, the
    // call below takes the Length branch, which returns before reaching this check, so it nests
    // only once.
    setStepper(m_ui->experimentStepperMinutes, length.minutes);
    // Days already at the limit: the length stops at the longest one instead.
    if (ExperimentLength::totalSeconds(length) > ExperimentLength::kMaxSeconds)
        updateTimeFields(ChangedFields::Length);
}
