#include "experiments/ExperimentController.h"

#include "common/Clock.h"
#include "common/DesktopAttention.h"
#include "common/Drawer.h"
#include "common/ItemTableModel.h"
#include "common/JournalAppend.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "common/ProjectPopUp.h"
#include "common/Sheets.h"
#include "common/SheetsQueue.h"
#include "common/Sound.h"
#include "common/TableNavigation.h"
#include "common/TextFields.h"
#include "common/TextNumbers.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QVariantMap>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

const QString ExperimentController::storeFileName =
    QStringLiteral("Current Experiments.corvantimble");

namespace {

const QString kNewItem = QStringLiteral("newItemExperiment");
const QString kEditItem = QStringLiteral("editItemExperiment");
const QString kDeleteItem = QStringLiteral("deleteItemExperiment");
const QString kFinishItem = QStringLiteral("finishItemExperiment");
const QString kNextItem = QStringLiteral("nextItemExperiment");
const QString kPreviousItem = QStringLiteral("previousItemExperiment");
const QString kWillTerminate = QStringLiteral("NSApplicationWillTerminateNotification");
const QString kDockItems = QStringLiteral("updateDockItemsExperiments");
const QString kSaveLabjournal = QStringLiteral("saveLabjournal");
// Protocol runs: a step asks for an experiment, hears its key back and later hears when the
// experiment's finished sheet was closed (or the experiment was deleted). Keys travel as
// seconds since the reference date.
const QString kStartForProtocol = QStringLiteral("startExperimentForProtocol");
const QString kStartedForProtocol = QStringLiteral("experimentStartedForProtocol");
const QString kFinishedSheetClosed = QStringLiteral("experimentFinishedSheetClosed");
const QString kExperimentDeleted = QStringLiteral("experimentDeleted");

constexpr int kTimeColumn = 3;
constexpr int kTickMsec = 1000;
constexpr int kSheetDelayMsec = 300;

using TextFields::intValue;
using TextFields::setIntValue;

// Sets a stepper without it acting as if the user had clicked it.
void setStepper(QSpinBox *stepper, qint64 value)
{
    if (!stepper)
        return;
    const QSignalBlocker blocker(stepper);
    stepper->setValue(int(std::clamp<qint64>(value, stepper->minimum(), stepper->maximum())));
}

void selectText(QLineEdit *field)
{
    if (!field)
        return;
    field->selectAll();
    field->setFocus(Qt::OtherFocusReason);
}

// A length in whole days, hours and minutes, each truncated toward zero.
struct Split
{
    qint64 days, hours, minutes;
};

Split splitSeconds(double seconds)
{
    const auto days = qint64(seconds / 86400.0);
    const auto hours = qint64((seconds - double(days) * 86400.0) / 3600.0);
    const auto minutes = qint64((seconds - double(days) * 86400.0 - double(hours) * 3600.0) / 60.0);
    return {days, hours, minutes};
}

qint64 totalSeconds(qint64 days, qint64 hours, qint64 minutes)
{
    return days * 86400 + hours * 3600 + minutes * 60;
}

} // namespace

ExperimentController::ExperimentController(QObject *parent)
    : QObject(parent), m_store(storeFileName),
      m_session({QStringLiteral("New Experiment:"), QStringLiteral("Start"),
                 QStringLiteral("Edit Experiment:"), QStringLiteral("Update")})
{
    if (m_store.load(&Experiment::sortExperiments) == ItemStore<Experiment>::LoadResult::Restored)
        qInfo("Restoring experiments");
    // Changed on disk by another program: shown as it is there now.
    m_store.watch(&Experiment::sortExperiments, [this] {
        if (experimentTableView)
            ItemTableModel::clearSelection(experimentTableView);
        reloadTable();
    });

    isApplicationActive = [this] { return mainWindow && mainWindow->isActiveWindow(); };
    activateApplication = [this] {
        if (!mainWindow)
            return;
        if (mainWindow->isMinimized())
            mainWindow->showNormal();
        mainWindow->raise();
        mainWindow->activateWindow();
    };
    soundAlarm = [this] {
        if (m_alertSound)
            m_alertSound->play();
    };
}

ExperimentController::~ExperimentController()
{
    if (nc)
        nc->removeObserver(this);
}

void ExperimentController::awakeFromNib()
{
    m_session.drawer = itemDrawer;
    m_session.editorView = drawerExperiment;
    m_session.title = drawerTitle;
    m_session.startButton = experimentStartButton;
    m_session.nameField = experimentName;
    m_session.clearFields = [this] { clearFields(); };
    m_session.forgetItem = [this] {
        m_objectBeingEdited = nullptr;
        m_objectBeingEditedKey = CalendarDate();
    };

    // The table.
    if (experimentTableView) {
        m_model = ItemTableModel::attach(experimentTableView);
        m_model->setDataSource([this] { return m_store.count(); },
                               [this](int row, const QString &identifier) {
                                   Experiment *e = m_store.recordAt(row);
                                   if (!e)
                                       return QVariant();
                                   // A tick refreshes only the records that may have
                                   // finished; the others' times are worked out when shown.
                                   if (identifier == QLatin1String("remaining") ||
                                       identifier == QLatin1String("elapsed") ||
                                       identifier == QLatin1String("progress"))
                                       e->setElapsedRemainingProgress(std::isnan(m_tickNow)
                                                                          ? Clock::current().now()
                                                                          : m_tickNow);
                                   return e->valueForKey(identifier);
                               });
        connect(experimentTableView, &QTableView::doubleClicked, this,
                &ExperimentController::tableViewDoubleClicked);
    }
    if (timeDisplayPopUp)
        connect(timeDisplayPopUp, &QComboBox::activated, this,
                &ExperimentController::setTimeDisplay);

    // The editor: the five number fields report the user's typing, the steppers their clicks.
    for (QLineEdit *field :
         {experimentDayDuration, experimentHourDuration, experimentMinuteDuration,
          experimentEndTimeHour, experimentEndTimeMinute}) {
        if (field)
            connect(field, &QLineEdit::textEdited, this,
                    [this, field] { controlTextDidChange(field); });
    }
    if (experimentStepperDays)
        connect(experimentStepperDays, &QSpinBox::valueChanged, this,
                &ExperimentController::stepperDays);
    if (experimentStepperHours)
        connect(experimentStepperHours, &QSpinBox::valueChanged, this,
                &ExperimentController::stepperHours);
    if (experimentStepperMinutes)
        connect(experimentStepperMinutes, &QSpinBox::valueChanged, this,
                &ExperimentController::stepperMinutes);
    if (experimentStartButton)
        connect(experimentStartButton, &QPushButton::clicked, this,
                &ExperimentController::newExperiment);
    if (experimentCancelButton)
        connect(experimentCancelButton, &QPushButton::clicked, this,
                &ExperimentController::cancelNew);
    installMoreTimeCommands();
    if (finishedCloseButton)
        connect(finishedCloseButton, &QPushButton::clicked, this,
                &ExperimentController::closeFinishedSheet);

    m_counter = 0;

    m_alertSound = std::make_unique<Sound>(QStringLiteral("Temple.aiff"));

    nc = &NotificationCenter::defaultCenter();
    nc->addObserver(this, kNewItem, [this](const QVariant &) { prepareNew(); });
    nc->addObserver(this, kEditItem, [this](const QVariant &) { prepareEdit(); });
    nc->addObserver(this, kDeleteItem, [this](const QVariant &) { deleteExperiment(); });
    nc->addObserver(this, kFinishItem, [this](const QVariant &) { finishExperiment(); });
    nc->addObserver(this, kNextItem, [this](const QVariant &) { nextExperiment(); });
    nc->addObserver(this, kPreviousItem, [this](const QVariant &) { previousExperiment(); });
    nc->addObserver(this, kWillTerminate, [this](const QVariant &) { storeExperiments(); });
    nc->addObserver(this, kStartForProtocol,
                    [this](const QVariant &request) { startRequestedExperiment(request.toMap()); });

    m_sheetTimer = new LoopTimer(this);
    m_dueSheets = std::make_unique<SheetsQueue>(
        m_sheetTimer, kSheetDelayMsec, [this](const CalendarDate &key) {
            const Experiment *r = m_store.recordAt(m_store.rowOfKey(key));
            if (!r)
                return false;
            openFinishedSheet(r);
            return true;
        });
    m_ticker = new LoopTimer(this);
    m_ticker->start(kTickMsec, [this] { updateExperiments(); });
}

// --- Store and table -----------------------------------------------------------------------

void ExperimentController::storeExperiments()
{
    m_store.store();
}

void ExperimentController::sortKeys()
{
    m_store.sortKeys(&Experiment::sortExperiments);
}

void ExperimentController::reloadTable()
{
    if (m_model)
        m_model->reloadData();
}

int ExperimentController::selectedRow() const
{
    return experimentTableView ? ItemTableModel::selectedRow(experimentTableView) : -1;
}

void ExperimentController::selectRow(int row)
{
    if (experimentTableView)
        ItemTableModel::selectRow(experimentTableView, row);
}

void ExperimentController::showStatus(const QString &message)
{
    if (statusBar)
        statusBar->showMessage(message);
}

void ExperimentController::setTimeDisplay(int index)
{
    static const std::array<QString, 4> identifiers = {
        QStringLiteral("remaining"), QStringLiteral("elapsed"), QStringLiteral("starttime"),
        QStringLiteral("stoptime")};
    if (m_model && index >= 0 && index < int(identifiers.size()))
        m_model->setColumnIdentifier(kTimeColumn, identifiers[size_t(index)]);
    reloadTable();
}

void ExperimentController::nextExperiment()
{
    TableNavigation::selectNext(experimentTableView);
}

void ExperimentController::previousExperiment()
{
    TableNavigation::selectPrevious(experimentTableView);
}

void ExperimentController::tableViewDoubleClicked()
{
    m_session.doubleClicked([this] { prepareEdit(); });
}

void ExperimentController::deleteExperiment()
{
    const int row = selectedRow();
    if (row < 0 || !m_store.recordAt(row))
        return;
    // The record rides along by its key: it may finish and leave the store while the
    // question is up.
    const CalendarDate key = m_store.keyAt(row);
    Sound::beep();
    QPointer<ExperimentController> self(this);
    Sheets::instance().beginAlert(
        mainWindow, QStringLiteral("Warning!"), QStringLiteral("Delete"),
        QStringLiteral("Don't Delete"), QString(),
        QStringLiteral("Are you sure you want to delete the selected experiment?"),
        [self, key](int returnCode) {
            if (self)
                self->deleteSheetDidEnd(returnCode, key);
        });
}

void ExperimentController::deleteSheetDidEnd(int returnCode, const CalendarDate &key)
{
    if (returnCode != Sheets::DefaultReturn)
        return;
    const int row = m_store.rowOfKey(key);
    if (row < 0)
        return;
    dropFinishedNotification(key); // no longer asked for on the desktop
    m_store.removeAt(row);
    reloadTable();
    storeExperiments();
    if (nc)
        nc->post(kExperimentDeleted,
                 QVariantMap{{QStringLiteral("key"), key.timeIntervalSinceReferenceDate()}});
}

void ExperimentController::finishExperiment()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (const Experiment *record = m_store.recordAt(row))
        openFinishedSheet(record, true);
}

// --- Editor --------------------------------------------------------------------------------

void ExperimentController::prepareNew()
{
    m_session.prepareNew();
}

void ExperimentController::prepareEdit()
{
    const int row = selectedRow();
    const Experiment *record = m_store.recordAt(row);
    m_session.prepareEdit(record != nullptr, [this, record, row] {
        m_objectBeingEdited = record;
        m_objectBeingEditedKey = m_store.keyAt(row);
        populateFields(*record);
    });
}

void ExperimentController::cancelNew()
{
    m_session.cancel();
}

void ExperimentController::clearFields()
{
    const CalendarDate now = Clock::nowDate();
    if (experimentName)
        experimentName->setText(QString());
    if (experimentDescription)
        experimentDescription->setText(QString());
    ProjectPopUp::selectFirst(experimentProject);
    setIntValue(experimentEndTimeHour, now.hourOfDay());
    setIntValue(experimentEndTimeMinute, now.minuteOfHour());
    setLengthFields(0, 0, 0);
    if (experimentLogSwitch)
        experimentLogSwitch->setChecked(true);
    selectText(experimentName);
    checkStartButton();
}

QStringList ExperimentController::lengthFieldTexts() const
{
    QStringList texts;
    for (const QLineEdit *field :
         {experimentDayDuration, experimentHourDuration, experimentMinuteDuration})
        texts << (field ? field->text() : QString());
    return texts;
}

void ExperimentController::setLengthFields(qint64 days, qint64 hours, qint64 minutes)
{
    setIntValue(experimentDayDuration, days);
    setIntValue(experimentHourDuration, hours);
    setIntValue(experimentMinuteDuration, minutes);
    setStepper(experimentStepperDays, days);
    setStepper(experimentStepperHours, hours);
    setStepper(experimentStepperMinutes, minutes);
}

void ExperimentController::populateFields(const Experiment &record)
{
    // In edit mode the length fields show the time still to run.
    const Split left = splitSeconds(record.stopdate().timeIntervalSinceNow());
    if (experimentName)
        experimentName->setText(record.name());
    if (experimentDescription)
        experimentDescription->setText(record.description());
    ProjectPopUp::selectTitle(experimentProject, record.project());
    setLengthFields(left.days, left.hours, left.minutes);
    m_lengthShownForEdit = lengthFieldTexts();
    setIntValue(experimentEndTimeHour, record.stopdate().hourOfDay());
    setIntValue(experimentEndTimeMinute, record.stopdate().minuteOfHour());
    if (experimentLogSwitch)
        experimentLogSwitch->setChecked(record.logging());
    selectText(experimentName);
}

void ExperimentController::newExperiment()
{
    const CalendarDate now = Clock::nowDate();
    if (m_session.isEditing()) {
        if (m_store.rowOfKey(m_objectBeingEditedKey) < 0 ||
            m_store.recordAt(m_store.rowOfKey(m_objectBeingEditedKey)) != m_objectBeingEdited) {
            // It finished or was deleted while the editor was open: leave everything alone.
            cancelNew();
            showStatus(QStringLiteral("The experiment you were editing is no longer running; "
                                      "nothing was changed."));
            reloadTable();
            return;
        }
        extractUpdatedFields();
    } else {
        const CalendarDate key = m_store.freshKey(now);
        Experiment *record = m_store.insert(key, std::make_unique<Experiment>());
        extractFields(*record, key);
        sortKeys();
        reloadTable();
        selectRow(m_store.rowOfKey(key));
    }
    m_counter = 0;
    cancelNew();
    reloadTable();
}

void ExperimentController::extractFields(Experiment &record, const CalendarDate &startDate)
{
    if (experimentName)
        record.setName(experimentName->text());
    if (experimentDescription)
        record.setDescription(experimentDescription->text());
    record.setProject(ProjectPopUp::selectedTitle(experimentProject));
    record.setStartdate(startDate);
    const int days = intValue(experimentDayDuration);
    const int hours = intValue(experimentHourDuration);
    const int minutes = intValue(experimentMinuteDuration);
    record.setTime(double(std::min(totalSeconds(days, hours, minutes), kMaxLengthSeconds)));
    record.setDuration(QString::asprintf("%dd %02dh %02dm", days, hours, minutes));
    record.setElapsedRemainingProgress();
    record.setLogging(experimentLogSwitch && experimentLogSwitch->isChecked());
    storeExperiments();
}

void ExperimentController::extractUpdatedFields()
{
    const int row = m_store.rowOfKey(m_objectBeingEditedKey);
    Experiment *record = m_store.recordAt(row);
    if (!record)
        return;
    const double run = record->startdate().timeIntervalSinceNow(); // minus the time run
    if (experimentName)
        record->setName(experimentName->text());
    if (experimentDescription)
        record->setDescription(experimentDescription->text());
    record->setProject(ProjectPopUp::selectedTitle(experimentProject));
    // The length fields show the time left cut to whole minutes: unless the user changed
    // them, the stop stays where it was instead of moving up to a minute earlier.
    if (lengthFieldTexts() != m_lengthShownForEdit) {
        const qint64 entered =
            std::min(totalSeconds(intValue(experimentDayDuration), intValue(experimentHourDuration),
                                  intValue(experimentMinuteDuration)),
                     kMaxLengthSeconds);
        const double total = double(entered) - run;
        record->setTime(total);
        record->setDuration(dayHourMinuteText(total));
    }
    record->setElapsedRemainingProgress();
    record->setLogging(experimentLogSwitch && experimentLogSwitch->isChecked());
    sortKeys();
    reloadTable();
    selectRow(m_store.rowOfKey(m_objectBeingEditedKey));
    storeExperiments();
}

void ExperimentController::checkStartButton()
{
    if (!experimentStartButton)
        return;
    const qint64 days = intValue(experimentDayDuration);
    const qint64 hours = intValue(experimentHourDuration);
    const qint64 minutes = intValue(experimentMinuteDuration);
    const bool positive = days > 0 || hours > 0 || minutes > 0;
    experimentStartButton->setEnabled(positive &&
                                      totalSeconds(days, hours, minutes) <= kMaxLengthSeconds);
}

void ExperimentController::controlTextDidChange(QLineEdit *field)
{
    if (!field)
        return;
    if (field == experimentDayDuration || field == experimentHourDuration ||
        field == experimentMinuteDuration) {
        updateTimeFields(1);
    } else if (field == experimentEndTimeHour || field == experimentEndTimeMinute) {
        updateTimeFields(2);
    } else {
        return;
    }
    checkStartButton();
}

void ExperimentController::stepperDays()
{
    if (experimentStepperDays)
        setIntValue(experimentDayDuration, experimentStepperDays->value());
    updateTimeFields(1);
    checkStartButton();
}

void ExperimentController::stepperHours()
{
    if (experimentStepperHours)
        setIntValue(experimentHourDuration, experimentStepperHours->value());
    updateTimeFields(1);
    checkStartButton();
}

void ExperimentController::stepperMinutes()
{
    if (experimentStepperMinutes)
        setIntValue(experimentMinuteDuration, experimentStepperMinutes->value());
    updateTimeFields(1);
    checkStartButton();
}

void ExperimentController::updateTimeFields(int mode)
{
    const CalendarDate now = Clock::nowDate();
    if (mode == 1) {
        qint64 days = intValue(experimentDayDuration);
        qint64 hours = intValue(experimentHourDuration);
        qint64 minutes = intValue(experimentMinuteDuration);
        if (minutes > 59) {
            hours += minutes / 60;
            minutes %= 60;
        }
        if (hours > 23) {
            days += hours / 24;
            hours %= 24;
        }
        // Beyond the longest length the fields stop at it, so the count of seconds always
        // fits.
        if (totalSeconds(days, hours, minutes) > kMaxLengthSeconds) {
            const Split max = splitSeconds(double(kMaxLengthSeconds));
            days = max.days;
            hours = max.hours;
            minutes = max.minutes;
        }
        const CalendarDate end = now.dateByAdding(0, 0, int(days), int(hours), int(minutes), 0);
        setIntValue(experimentEndTimeHour, end.hourOfDay());
        setIntValue(experimentEndTimeMinute, end.minuteOfHour());
        setLengthFields(days, hours, minutes);
    } else if (mode == 2) {
        int hour = intValue(experimentEndTimeHour);
        int minute = intValue(experimentEndTimeMinute);
        if (minute > 59)
            minute %= 60;
        if (hour > 23)
            hour %= 24;
        setIntValue(experimentEndTimeHour, hour);
        setIntValue(experimentEndTimeMinute, minute);
        const int end = hour * 60 + minute;
        const int present = now.hourOfDay() * 60 + now.minuteOfHour();
        const int diff = end > present ? end - present : 1440 - present + end;
        setIntValue(experimentHourDuration, diff / 60);
        setIntValue(experimentMinuteDuration, diff % 60);
        setStepper(experimentStepperHours, diff / 60);
        setStepper(experimentStepperMinutes, diff % 60);
        // Days already at the limit: the length stops at the longest one instead.
        if (totalSeconds(intValue(experimentDayDuration), diff / 60, diff % 60) > kMaxLengthSeconds)
            updateTimeFields(1);
    }
}

// --- Ticker and finished sheet -------------------------------------------------------------

void ExperimentController::setPanel(const QString &title, const Experiment &record)
{
    if (nextToFinishTitle)
        nextToFinishTitle->setText(title);
    if (nextToFinishExperiment)
        nextToFinishExperiment->setText(record.name());
    if (descriptionField)
        descriptionField->setText(record.description());
    // With seconds shown, the clock times carry them too (a stop on another day keeps its date).
    const auto withSeconds = [](const QString &text, const CalendarDate &date) {
        if (!Experiment::showSeconds() || date.isNull() || text != Experiment::clockText(date))
            return text;
        return text + QString::asprintf(":%02d", date.secondOfMinute());
    };
    if (nextToFinishStartTime)
        nextToFinishStartTime->setText(withSeconds(record.starttime(), record.startdate()));
    if (nextToFinishStopTime)
        nextToFinishStopTime->setText(withSeconds(record.stoptime(), record.stopdate()));
    if (nextToFinishProgressBar) {
        // Past its stop an experiment is over 100 percent; the bar shows it full.
        const float progress = record.progress();
        const int value = progress > 0 ? int(std::min(progress, 100.0f)) : 0;
        nextToFinishProgressBar->setValue(std::clamp(value, nextToFinishProgressBar->minimum(),
                                                     nextToFinishProgressBar->maximum()));
    }
}

void ExperimentController::updateExperiments()
{
    const CalendarDate now = Clock::nowDate();
    m_tickNow = now.timeIntervalSinceReferenceDate();
    struct TickEnd
    {
        double &now;
        ~TickEnd() { now = std::numeric_limits<double>::quiet_NaN(); }
    } tickEnd{m_tickNow};
    const int row = selectedRow();

    if (m_store.isEmpty()) {
        if (nextToFinishTitle)
            nextToFinishTitle->setText(QStringLiteral("Next to finish:"));
        // A plain empty state: no start, and no stop time that looks like one.
        if (nextToFinishExperiment)
            nextToFinishExperiment->setText(QStringLiteral("No experiment running"));
        if (descriptionField)
            descriptionField->setText(QString());
        if (nextToFinishStartTime)
            nextToFinishStartTime->setText(QString());
        if (nextToFinishStopTime)
            nextToFinishStopTime->setText(QString());
        if (nextToFinishProgressBar)
            nextToFinishProgressBar->setValue(0);
        if (nc)
            nc->post(kDockItems,
                     QVariantMap{{QStringLiteral("name"), QStringLiteral("-")},
                                 {QStringLiteral("remaining"), QStringLiteral("None")}});
        reloadTable();
        return;
    }

    // Every record that has finished rings once, at once, whatever sheet is up; the sheets
    // follow one at a time, in stop order.
    m_dueSheets->retain([this](const CalendarDate &key) {
        const Experiment *r = m_store.recordAt(m_store.rowOfKey(key));
        return r && r->finished();
    });
    bool rang = false;
    for (int i = 0; i < m_store.count(); ++i) {
        Experiment *record = m_store.recordAt(i);
        record->setElapsedRemainingProgress(m_tickNow);
        if (!record->finished()) {
            // The store is in stop order: nothing after a running one has finished.
            if (!record->startdate().isNull())
                break;
            continue;
        }
        if (m_dueSheets->contains(m_store.keyAt(i)))
            continue;
        const bool wasActive = isApplicationActive && isApplicationActive();
        if (!rang && activateApplication)
            activateApplication();
        // A window manager may refuse to raise a window the user did not click. The
        // notification offers the sheet's answers.
        if (!wasActive && mainWindow && !finishedNotification(m_store.keyAt(i))) {
            const CalendarDate key = m_store.keyAt(i);
            QString body = record->name();
            if (!record->project().isEmpty())
                body += QStringLiteral("\nProject: ") + record->project();
            m_finishedNotices.emplace_back(
                key, std::make_unique<ActionNotification>(
                         mainWindow, QStringLiteral("Experiment finished"), body,
                         QList<ActionNotification::Action>{
                             {QStringLiteral("log"), QStringLiteral("Log to Journal")},
                             {QStringLiteral("finish"), QStringLiteral("Finish Without Logging")}},
                         [this, key](const QString &action) {
                             answerFinished(key, action == QLatin1String("log"));
                         }));
        }
        if (!rang && soundAlarm)
            soundAlarm();
        rang = true;
        m_dueSheets->add(m_store.keyAt(i));
    }
    m_dueSheets->schedule();

    const Experiment *first = m_store.recordAt(0);
    if (nc)
        nc->post(kDockItems,
                 QVariantMap{{QStringLiteral("name"), QString(first->name())},
                             {QStringLiteral("remaining"), QString(first->remaining())}});

    if (row > 0) {
        if (Experiment *shown = m_store.recordAt(row)) {
            shown->setElapsedRemainingProgress(m_tickNow);
            setPanel(QStringLiteral("Running:"), *shown);
        }
        if (m_counter > 19) {
            m_counter = 0;
            selectRow(0);
        } else if (!m_session.isEditing()) {
            ++m_counter;
        }
    } else {
        // Nothing or the first row selected (also at the first tick after a start): the
        // panel shows the next experiment to finish.
        setPanel(QStringLiteral("Next to finish:"), *first);
    }
    reloadTable();
}

namespace {
// The finished sheet's Cancel, shown when the sheet was opened by the Finish command: it sits
// beside the sheet's OK button and closes the sheet as Escape does.
QPushButton *cancelButton(QWidget *panel)
{
    auto *cancel = panel->findChild<QPushButton *>(QStringLiteral("finishedCancelButton"));
    if (cancel)
        return cancel;
    auto *ok = panel->findChild<QPushButton *>(QStringLiteral("finishedCloseButton"));
    cancel = new QPushButton(QStringLiteral("Cancel"), ok ? ok->parentWidget() : panel);
    cancel->setObjectName(QStringLiteral("finishedCancelButton"));
    cancel->setAutoDefault(false);
    // Into the OK button's row, before it.
    const std::function<bool(QLayout *)> insert = [&](QLayout *layout) {
        for (int i = 0; layout && i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (ok && item->widget() == ok) {
                if (auto *box = qobject_cast<QBoxLayout *>(layout))
                    box->insertWidget(i, cancel);
                else
                    layout->addWidget(cancel);
                return true;
            }
            if (insert(item->layout()))
                return true;
        }
        return false;
    };
    if (!insert(panel->layout()) && panel->layout())
        panel->layout()->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, panel, [panel] {
        if (auto *dialog = qobject_cast<QDialog *>(panel))
            dialog->reject();
        else
            panel->close();
    });
    return cancel;
}
} // namespace

void ExperimentController::openFinishedSheet(const Experiment *record, bool byHand)
{
    // One sheet at a time: while one runs, nothing else opens (or is removed).
    if (Sheets::isModalRunning())
        return;
    // A finish by hand comes first; the sheets of the due ones follow it.
    if (m_sheetTimer)
        m_sheetTimer->stop();
    const int row = m_store.rowOf(record);
    if (row < 0)
        return;
    const CalendarDate key = m_store.keyAt(row);
    const CalendarDate now = Clock::nowDate();
    const double elapsed = -record->startdate().timeIntervalSinceNow();
    if (finishedLogging)
        finishedLogging->setChecked(record->logging());
    if (finishedExpName)
        finishedExpName->setText(record->name());
    if (finishedDuration)
        finishedDuration->setText(QStringLiteral("Total duration: ") + dayHourMinuteText(elapsed));
    if (finishedStoptime)
        finishedStoptime->setText(QStringLiteral("Finished at: ") + Experiment::clockText(now));
    if (experimentFinishedPanel)
        cancelButton(experimentFinishedPanel)->setVisible(byHand);
    m_openSheetKey = key;
    const int result = Sheets::instance().runModal(experimentFinishedPanel);
    m_openSheetKey = CalendarDate();
    if (result == Sheets::RefusedReturn)
        return;
    // Add 5 Minutes or Restart closed it: the record runs on, the next due sheet follows.
    if (auto runsOn = std::exchange(m_sheetContinues, nullptr)) {
        dropFinishedNotification(key);
        m_dueSheets->remove(key);
        runsOn();
        m_dueSheets->schedule();
        return;
    }
    // Cancelled early finish: the experiment runs on. A sheet of one that ran out answers
    // Escape and the close box like OK, with the box as it stands.
    if (result == Sheets::ClosedReturn && byHand) {
        m_dueSheets->schedule();
        return;
    }
    finishSheetDidEnd(key);
}

void ExperimentController::closeFinishedSheet()
{
    Sheets::instance().stopModal();
}

void ExperimentController::finishSheetDidEnd(const CalendarDate &key)
{
    // Answered: the desktop no longer asks.
    dropFinishedNotification(key);
    // Logged or not, a finished experiment leaves the store; the next due sheet follows.
    m_dueSheets->remove(key);
    m_dueSheets->schedule();
    const int row = m_store.rowOfKey(key);
    const Experiment *record = m_store.recordAt(row);
    if (!record)
        return;
    if (finishedLogging && finishedLogging->isChecked())
        registerInLabjournal(*record);
    m_store.removeAt(row);
    reloadTable();
    storeExperiments();
    // After the removal: an observer may start the next experiment right away.
    if (nc)
        nc->post(kFinishedSheetClosed,
                 QVariantMap{{QStringLiteral("key"), key.timeIntervalSinceReferenceDate()}});
}

void ExperimentController::startRequestedExperiment(const QVariantMap &request)
{
    const CalendarDate key = m_store.freshKey(Clock::nowDate());
    Experiment *record = m_store.insert(key, std::make_unique<Experiment>());
    record->setName(request.value(QStringLiteral("name")).toString());
    record->setDescription(request.value(QStringLiteral("description")).toString());
    record->setProject(request.value(QStringLiteral("project")).toString());
    record->setStartdate(key);
    const qint64 seconds = std::clamp<qint64>(request.value(QStringLiteral("seconds")).toLongLong(),
                                              0, kMaxLengthSeconds);
    record->setTime(double(seconds));
    record->setDuration(QString::asprintf("%dd %02dh %02dm", int(seconds / 86400),
                                          int(seconds % 86400 / 3600), int(seconds % 3600 / 60)));
    record->setElapsedRemainingProgress();
    sortKeys();
    reloadTable();
    storeExperiments();
    if (nc)
        nc->post(kStartedForProtocol,
                 QVariantMap{{QStringLiteral("request"), request.value(QStringLiteral("request"))},
                             {QStringLiteral("key"), key.timeIntervalSinceReferenceDate()}});
}

void ExperimentController::registerInLabjournal(const Experiment &record)
{
    if (!labjournalTextView)
        return;
    const double elapsed = -record.startdate().timeIntervalSinceNow();
    const QString run = dayHourMinuteText(elapsed);
    const QString stamp = Clock::nowDate().format(QStringLiteral("%a %d %B %Y %H:%M"));
    const QString end = QStringLiteral(" \r");
    appendJournalEntry(
        labjournalTextView,
        {QStringLiteral("\r\r") + stamp + QStringLiteral(" \t") + record.name() + end,
         QStringLiteral("Project:\t\t ") + record.project() + end,
         QStringLiteral("Started at:\t\t ") + record.starttime() + end,
         QStringLiteral("Duration:\t\t ") + run + end,
         QStringLiteral("Description:\t ") + record.description() + end});
    if (nc)
        nc->post(kSaveLabjournal);
}

// --- Scripting -----------------------------------------------------------------------------

namespace {

// The Duration column's text of a length: whole days, hours and minutes.
QString durationText(qint64 seconds)
{
    const qint64 minutes = seconds / 60;
    return QString::asprintf("%lldd %02lldh %02lldm", minutes / 1440, minutes / 60 % 24,
                             minutes % 60);
}

// The record with a new start and length, as new: not finished.
std::unique_ptr<Experiment> rebuilt(const Experiment &record, const CalendarDate &start,
                                    double seconds)
{
    auto fresh = std::make_unique<Experiment>();
    fresh->setName(record.name());
    fresh->setDescription(record.description());
    fresh->setProject(record.project());
    fresh->setStartdate(start);
    fresh->setTime(seconds);
    fresh->setDuration(durationText(qint64(seconds)));
    fresh->setLogging(record.logging());
    fresh->setElapsedRemainingProgress();
    return fresh;
}

} // namespace

void ExperimentController::startExperiment(const QString &name, const QString &description,
                                           const QString &project, qint64 seconds, bool log)
{
    const Experiment *selected = m_store.recordAt(selectedRow());
    const CalendarDate key = m_store.freshKey(Clock::nowDate());
    Experiment *record = m_store.insert(key, std::make_unique<Experiment>());
    record->setName(name);
    record->setDescription(description);
    record->setProject(project);
    record->setStartdate(key);
    seconds = std::clamp<qint64>(seconds, 1, kMaxLengthSeconds);
    record->setTime(double(seconds));
    record->setDuration(durationText(seconds));
    record->setElapsedRemainingProgress();
    record->setLogging(log);
    storeExperiments();
    sortKeys();
    reloadTable();
    if (selected)
        selectRow(m_store.rowOf(selected));
}

bool ExperimentController::finishExperimentNamed(const QString &name)
{
    for (int row = 0; row < m_store.count(); ++row) {
        const Experiment *record = m_store.recordAt(row);
        if (record->name() != name)
            continue;
        const Experiment *selected = m_store.recordAt(selectedRow());
        dropFinishedNotification(m_store.keyAt(row));
        if (record->logging())
            registerInLabjournal(*record);
        m_store.removeAt(row);
        reloadTable();
        if (selected && selected != record)
            selectRow(m_store.rowOf(selected));
        storeExperiments();
        return true;
    }
    return false;
}

void ExperimentController::answerFinished(const CalendarDate &key, bool log)
{
    const int row = m_store.rowOfKey(key);
    const Experiment *record = m_store.recordAt(row);
    if (!record)
        return;
    if (!m_openSheetKey.isNull() && m_openSheetKey.isEqualToDate(key)) {
        if (finishedLogging)
            finishedLogging->setChecked(log);
        closeFinishedSheet();
        return;
    }
    // Its sheet has not opened yet (or waits behind another one): answered here, it need
    // not open any more.
    m_dueSheets->remove(key);
    m_dueSheets->schedule();
    dropFinishedNotification(key);
    if (log)
        registerInLabjournal(*record);
    m_store.removeAt(row);
    reloadTable();
    storeExperiments();
}

ActionNotification *ExperimentController::finishedNotification(const CalendarDate &key) const
{
    for (const auto &[k, notice] : m_finishedNotices)
        if (k.isEqualToDate(key))
            return notice.get();
    return nullptr;
}

void ExperimentController::dropFinishedNotification(const CalendarDate &key)
{
    for (auto it = m_finishedNotices.begin(); it != m_finishedNotices.end(); ++it) {
        if (it->first.isEqualToDate(key)) {
            // Withdrawn now, deleted later: its own answer may be what brought us here.
            it->second->withdraw();
            it->second.release()->deleteLater();
            m_finishedNotices.erase(it);
            return;
        }
    }
}

// --- More time -----------------------------------------------------------------------------

void ExperimentController::installMoreTimeCommands()
{
    // On the finished sheet, left of OK.
    if (experimentFinishedPanel && finishedCloseButton) {
        auto *row = experimentFinishedPanel->findChild<QHBoxLayout *>(
            QStringLiteral("finishedButtonLayout"));
        const struct
        {
            const char *name;
            const char *title;
            void (ExperimentController::*command)(const CalendarDate &);
        } buttons[] = {
            {"finishedAddFiveButton", "Add 5 Minutes", &ExperimentController::addFiveMinutes},
            {"finishedRestartButton", "Restart", &ExperimentController::restartExperiment},
        };
        for (const auto &b : buttons) {
            auto *button = new QPushButton(QLatin1StringView(b.title), experimentFinishedPanel);
            button->setObjectName(QLatin1StringView(b.name));
            button->setAutoDefault(false);
            const auto command = b.command;
            connect(button, &QPushButton::clicked, this, [this, command] {
                if (!m_openSheetKey.isNull())
                    (this->*command)(m_openSheetKey);
            });
            if (row)
                row->insertWidget(row->indexOf(finishedCloseButton), button);
        }
    }

    // The page's commands, for the selected experiment: in the Item menu when there is one,
    // and always as actions of the window (the table's context menu shows them too).
    m_addFiveMinutesAction = new QAction(QStringLiteral("Add 5 Minutes"), this);
    m_addFiveMinutesAction->setObjectName(QStringLiteral("actionAddFiveMinutes"));
    m_addFiveMinutesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal));
    connect(m_addFiveMinutesAction, &QAction::triggered, this, [this] {
        if (const CalendarDate key = selectedKey(); !key.isNull())
            addFiveMinutes(key);
    });
    m_restartAction = new QAction(QStringLiteral("Restart"), this);
    m_restartAction->setObjectName(QStringLiteral("actionRestartExperiment"));
    m_restartAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(m_restartAction, &QAction::triggered, this, [this] {
        if (const CalendarDate key = selectedKey(); !key.isNull())
            restartExperiment(key);
    });
    if (experimentTableView) {
        // Shortcuts while the Experiments page is shown.
        for (QAction *a : {m_addFiveMinutesAction, m_restartAction})
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (QWidget *page = experimentTableView->parentWidget())
            page->addActions({m_addFiveMinutesAction, m_restartAction});
    }
    if (mainWindow) {
        if (auto *menu = mainWindow->findChild<QMenu *>(QStringLiteral("menuItem"))) {
            QAction *before = nullptr;
            for (QAction *a : menu->actions())
                if (a->objectName() == QLatin1String("actionFinishItem"))
                    before = a;
            const QList<QAction *> actions = menu->actions();
            const int at = actions.indexOf(before);
            QAction *next = at >= 0 && at + 1 < actions.size() ? actions.at(at + 1) : nullptr;
            menu->insertActions(next, {m_addFiveMinutesAction, m_restartAction});
        }
    }
}

CalendarDate ExperimentController::selectedKey() const
{
    const int row = selectedRow();
    return m_store.recordAt(row) ? m_store.keyAt(row) : CalendarDate();
}

void ExperimentController::addFiveMinutes(const CalendarDate &key)
{
    const int row = m_store.rowOfKey(key);
    const Experiment *record = m_store.recordAt(row);
    if (!record)
        return;
    const double run = -record->startdate().timeIntervalSinceNow();
    // A finished one runs 5 minutes from now; a running one 5 minutes longer.
    const double length = record->finished() || run >= record->time()
                              ? run + double(kAddSeconds)
                              : record->time() + double(kAddSeconds);
    replaceRecord(key, key, std::min(std::ceil(length), double(kMaxLengthSeconds)));
}

void ExperimentController::restartExperiment(const CalendarDate &key)
{
    const Experiment *record = m_store.recordAt(m_store.rowOfKey(key));
    if (!record)
        return;
    // The store is keyed by the start date: a restarted record is filed anew.
    replaceRecord(key, m_store.freshKey(Clock::nowDate()), record->time());
}

void ExperimentController::replaceRecord(const CalendarDate &key, const CalendarDate &start,
                                         double seconds)
{
    const int row = m_store.rowOfKey(key);
    const Experiment *record = m_store.recordAt(row);
    if (!record)
        return;
    if (!m_openSheetKey.isNull() && m_openSheetKey.isEqualToDate(key)) {
        // The sheet closes first; the record runs on once it has.
        m_sheetContinues = [this, key, start, seconds] { replaceRecord(key, start, seconds); };
        closeFinishedSheet();
        return;
    }
    const bool wasSelected = selectedRow() == row;
    const Experiment *selected = m_store.recordAt(selectedRow());
    m_dueSheets->remove(key);
    m_dueSheets->schedule();
    dropFinishedNotification(key);
    if (m_session.isEditing() && m_objectBeingEditedKey.isEqualToDate(key))
        cancelNew(); // the record being edited is replaced
    std::unique_ptr<Experiment> fresh = rebuilt(*record, start, seconds);
    m_store.removeAt(row);
    const Experiment *inserted = m_store.insert(start, std::move(fresh));
    sortKeys();
    reloadTable();
    if (wasSelected)
        selectRow(m_store.rowOf(inserted));
    else if (selected)
        selectRow(m_store.rowOf(selected));
    storeExperiments();
}
