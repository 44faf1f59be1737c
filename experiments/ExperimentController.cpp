#include "experiments/ExperimentController.h"

#include "common/Clock.h"
#include "common/DesktopAttention.h"
#include "common/Drawer.h"
#include "common/ItemTableModel.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/PageHost.h"
#include "common/ProjectPopUp.h"
#include "common/Sheets.h"
#include "common/Sound.h"
#include "common/TableNavigation.h"
#include "common/TextFields.h"
#include "common/TextNumbers.h"
#include "common/WindowActivation.h"
#include "experiments/ExperimentsLog.h"
#include "journal/Journal.h"
#include "projects/ProjectList.h"
#include "ui_ExperimentEditor.h"
#include "ui_ExperimentFinishedPanel.h"
#include "ui_ExperimentsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QVariantMap>
#include <QtGlobal>
#include <algorithm>
#include <array>

const QString ExperimentController::kStoreFileName =
    QStringLiteral("Current Experiments.corvantimble");

namespace {

const QString kNewItem = QStringLiteral("newItemExperiment");
const QString kEditItem = QStringLiteral("editItemExperiment");
const QString kDeleteItem = QStringLiteral("deleteItemExperiment");
const QString kFinishItem = QStringLiteral("finishItemExperiment");
const QString kNextItem = QStringLiteral("nextItemExperiment");
const QString kPreviousItem = QStringLiteral("previousItemExperiment");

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

using ExperimentLength::Length;

} // namespace

ExperimentController::ExperimentController(const PageHost &host, ProjectList *projects,
                                           Journal *journal, QObject *parent)
    : QObject(parent), mainWindow(host.window), itemDrawer(host.drawer), statusBar(host.statusBar),
      m_pageUi(std::make_unique<Ui::ExperimentsPage>()),
      m_editorUi(std::make_unique<Ui::ExperimentEditor>()),
      m_panelUi(std::make_unique<Ui::ExperimentFinishedPanel>()), m_journal(journal),
      m_store(kStoreFileName),
      m_session({QStringLiteral("New Experiment:"), QStringLiteral("Start"),
                 QStringLiteral("Edit Experiment:"), QStringLiteral("Update")})
{
    if (m_store.load(&Experiment::sortExperiments) == ItemStore<Experiment>::LoadResult::Restored)
        qCInfo(lcExperiments, "Restoring experiments");

    isApplicationActive = [this] { return WindowActivation::isActive(mainWindow); };
    activateApplication = [this] { WindowActivation::activate(mainWindow); };
    soundAlarm = [this] {
        if (m_alertSound)
            m_alertSound->play();
    };

    buildInterface();
    ProjectPopUp::bind(experimentProject, projects);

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
    m_model = ItemTableModel::attach(experimentTableView);
    m_model->setDataSource([this] { return m_store.count(); },
                           [this](int row, const QString &identifier) {
                               const Experiment *e = m_store.recordAt(row);
                               return e ? e->valueForKey(identifier) : QVariant();
                           });
    connect(experimentTableView, &QTableView::doubleClicked, this,
            &ExperimentController::tableViewDoubleClicked);
    connect(timeDisplayPopUp, &QComboBox::activated, this, &ExperimentController::setTimeDisplay);

    // The editor: the five number fields report the user's typing, the steppers their clicks.
    for (QLineEdit *field :
         {experimentDayDuration, experimentHourDuration, experimentMinuteDuration,
          experimentEndTimeHour, experimentEndTimeMinute}) {
        connect(field, &QLineEdit::textEdited, this,
                [this, field] { controlTextDidChange(field); });
    }
    connect(experimentStepperDays, &QSpinBox::valueChanged, this,
            &ExperimentController::stepperDays);
    connect(experimentStepperHours, &QSpinBox::valueChanged, this,
            &ExperimentController::stepperHours);
    connect(experimentStepperMinutes, &QSpinBox::valueChanged, this,
            &ExperimentController::stepperMinutes);
    connect(experimentStartButton, &QPushButton::clicked, this,
            &ExperimentController::newExperiment);
    connect(experimentCancelButton, &QPushButton::clicked, this, &ExperimentController::cancelNew);
    connect(finishedCloseButton, &QPushButton::clicked, this,
            &ExperimentController::closeFinishedSheet);

    m_alertSound = std::make_unique<Sound>(QStringLiteral("Temple.aiff"));

    nc = &NotificationCenter::defaultCenter();
    nc->addObserver(this, kNewItem, [this](const QVariant &) { prepareNew(); });
    nc->addObserver(this, kEditItem, [this](const QVariant &) { prepareEdit(); });
    nc->addObserver(this, kDeleteItem, [this](const QVariant &) { deleteExperiment(); });
    nc->addObserver(this, kFinishItem, [this](const QVariant &) { finishExperiment(); });
    nc->addObserver(this, kNextItem, [this](const QVariant &) { nextExperiment(); });
    nc->addObserver(this, kPreviousItem, [this](const QVariant &) { previousExperiment(); });
    nc->addObserver(this, Notifications::kWillTerminate,
                    [this](const QVariant &) { storeExperiments(); });

    m_sheetTimer = new LoopTimer(this);
    m_ticker = new LoopTimer(this);
    m_ticker->start(kTickMsec, [this] { updateExperiments(); });
}

ExperimentController::~ExperimentController()
{
    if (nc)
        nc->removeObserver(this);
    delete m_page;
    delete drawerExperiment;
    delete experimentFinishedPanel;
}

void ExperimentController::buildInterface()
{
    m_page = new QWidget;
    m_pageUi->setupUi(m_page);
    experimentTableView = m_pageUi->experimentTableView;
    timeDisplayPopUp = m_pageUi->timeDisplayPopUp;
    nextToFinishTitle = m_pageUi->nextToFinishTitle;
    nextToFinishExperiment = m_pageUi->nextToFinishExperiment;
    descriptionField = m_pageUi->descriptionField;
    nextToFinishStartTime = m_pageUi->nextToFinishStartTime;
    nextToFinishStopTime = m_pageUi->nextToFinishStopTime;
    nextToFinishProgressBar = m_pageUi->nextToFinishProgressBar;

    drawerExperiment = new QWidget;
    m_editorUi->setupUi(drawerExperiment);
    drawerTitle = m_editorUi->drawerTitle;
    experimentName = m_editorUi->experimentName;
    experimentDescription = m_editorUi->experimentDescription;
    experimentProject = m_editorUi->experimentProject;
    experimentDayDuration = m_editorUi->experimentDayDuration;
    experimentHourDuration = m_editorUi->experimentHourDuration;
    experimentMinuteDuration = m_editorUi->experimentMinuteDuration;
    experimentStepperDays = m_editorUi->experimentStepperDays;
    experimentStepperHours = m_editorUi->experimentStepperHours;
    experimentStepperMinutes = m_editorUi->experimentStepperMinutes;
    experimentEndTimeHour = m_editorUi->experimentEndTimeHour;
    experimentEndTimeMinute = m_editorUi->experimentEndTimeMinute;
    experimentLogSwitch = m_editorUi->experimentLogSwitch;
    experimentStartButton = m_editorUi->experimentStartButton;
    experimentCancelButton = m_editorUi->experimentCancelButton;

    // The finished sheet is a window-modal panel over the main window.
    experimentFinishedPanel = new QDialog(mainWindow);
    m_panelUi->setupUi(experimentFinishedPanel);
    finishedExpName = m_panelUi->finishedExpName;
    finishedStoptime = m_panelUi->finishedStoptime;
    finishedDuration = m_panelUi->finishedDuration;
    finishedLogging = m_panelUi->finishedLogging;
    finishedCloseButton = m_panelUi->finishedCloseButton;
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
    m_store.removeAt(row);
    reloadTable();
    storeExperiments();
}

void ExperimentController::finishExperiment()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (const Experiment *record = m_store.recordAt(row))
        openFinishedSheet(record);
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
    const Length left = ExperimentLength::split(record.stopdate().timeIntervalSinceNow());
    experimentName->setText(record.name());
    experimentDescription->setText(record.description());
    ProjectPopUp::selectTitle(experimentProject, record.project());
    setLengthFields(left.days, left.hours, left.minutes);
    setIntValue(experimentEndTimeHour, record.stopdate().hourOfDay());
    setIntValue(experimentEndTimeMinute, record.stopdate().minuteOfHour());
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
    m_nextToFinish.restart();
    cancelNew();
    reloadTable();
}

Length ExperimentController::typedLength() const
{
    return {intValue(experimentDayDuration), intValue(experimentHourDuration),
            intValue(experimentMinuteDuration)};
}

void ExperimentController::extractFields(Experiment &record, const CalendarDate &startDate)
{
    record.setName(experimentName->text());
    record.setDescription(experimentDescription->text());
    record.setProject(ProjectPopUp::selectedTitle(experimentProject));
    record.setStartdate(startDate);
    const Length length = typedLength();
    record.setTime(
        double(std::min(ExperimentLength::totalSeconds(length), ExperimentLength::kMaxSeconds)));
    record.setDuration(QString::asprintf("%dd %02dh %02dm", int(length.days), int(length.hours),
                                         int(length.minutes)));
    record.setElapsedRemainingProgress();
    record.setLogging(experimentLogSwitch->isChecked());
    storeExperiments();
}

void ExperimentController::extractUpdatedFields()
{
    const int row = m_store.rowOfKey(m_objectBeingEditedKey);
    Experiment *record = m_store.recordAt(row);
    if (!record)
        return;
    const double run = -record->startdate().timeIntervalSinceNow();
    record->setName(experimentName->text());
    record->setDescription(experimentDescription->text());
    record->setProject(ProjectPopUp::selectedTitle(experimentProject));
    const double total = ExperimentLength::updatedTotal(typedLength(), run);
    record->setTime(total);
    record->setDuration(dayHourMinuteText(total));
    record->setElapsedRemainingProgress();
    record->setLogging(experimentLogSwitch->isChecked());
    sortKeys();
    reloadTable();
    selectRow(m_store.rowOfKey(m_objectBeingEditedKey));
    storeExperiments();
}

void ExperimentController::checkStartButton()
{
    experimentStartButton->setEnabled(ExperimentLength::isStartable(typedLength()));
}

void ExperimentController::controlTextDidChange(QLineEdit *field)
{
    if (!field)
        return;
    if (field == experimentDayDuration || field == experimentHourDuration ||
        field == experimentMinuteDuration) {
        updateTimeFields(ChangedFields::Length);
    } else if (field == experimentEndTimeHour || field == experimentEndTimeMinute) {
        updateTimeFields(ChangedFields::EndTime);
    } else {
        return;
    }
    checkStartButton();
}

void ExperimentController::stepperDays()
{
    setIntValue(experimentDayDuration, experimentStepperDays->value());
    updateTimeFields(ChangedFields::Length);
    checkStartButton();
}

void ExperimentController::stepperHours()
{
    setIntValue(experimentHourDuration, experimentStepperHours->value());
    updateTimeFields(ChangedFields::Length);
    checkStartButton();
}

void ExperimentController::stepperMinutes()
{
    setIntValue(experimentMinuteDuration, experimentStepperMinutes->value());
    updateTimeFields(ChangedFields::Length);
    checkStartButton();
}

void ExperimentController::updateTimeFields(ChangedFields changed)
{
    const CalendarDate now = Clock::nowDate();
    if (changed == ChangedFields::Length) {
        const Length length = ExperimentLength::normalized(typedLength());
        const ExperimentLength::TimeOfDay end = ExperimentLength::endOf(now, length);
        setIntValue(experimentEndTimeHour, end.hour);
        setIntValue(experimentEndTimeMinute, end.minute);
        setLengthFields(length.days, length.hours, length.minutes);
        return;
    }
    const ExperimentLength::TimeOfDay end = ExperimentLength::wrapped(
        intValue(experimentEndTimeHour), intValue(experimentEndTimeMinute));
    setIntValue(experimentEndTimeHour, end.hour);
    setIntValue(experimentEndTimeMinute, end.minute);
    const Length length = ExperimentLength::untilEnd(now, end, intValue(experimentDayDuration));
    setIntValue(experimentHourDuration, length.hours);
    setIntValue(experimentMinuteDuration, length.minutes);
    setStepper(experimentStepperHours, length.hours);
    setStepper(experimentStepperMinutes, length.minutes);
    // Days already at the limit: the length stops at the longest one instead.
    if (ExperimentLength::totalSeconds(length) > ExperimentLength::kMaxSeconds)
        updateTimeFields(ChangedFields::Length);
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
    if (nextToFinishStartTime)
        nextToFinishStartTime->setText(record.starttime());
    if (nextToFinishStopTime)
        nextToFinishStopTime->setText(record.stoptime());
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
    const int row = selectedRow();

    if (m_store.isEmpty()) {
        if (nextToFinishTitle)
            nextToFinishTitle->setText(QStringLiteral("Next to finish:"));
        if (nextToFinishExperiment)
            nextToFinishExperiment->setText(QStringLiteral("-"));
        if (descriptionField)
            descriptionField->setText(QStringLiteral("-"));
        if (nextToFinishStartTime)
            nextToFinishStartTime->setText(QString());
        if (nextToFinishStopTime)
            nextToFinishStopTime->setText(Experiment::clockText(now));
        if (nextToFinishProgressBar)
            nextToFinishProgressBar->setValue(0);
        if (nc)
            nc->post(Notifications::kDockItemsExperiments,
                     QVariantMap{{QStringLiteral("name"), QStringLiteral("-")},
                                 {QStringLiteral("remaining"), QStringLiteral("None")}});
        reloadTable();
        return;
    }

    // In stop order, so the first finished record met is the one that stopped first.
    for (int i = 0; i < m_store.count(); ++i) {
        Experiment *record = m_store.recordAt(i);
        record->setElapsedRemainingProgress();
        if (!record->finished())
            continue;
        // Its sheet is already on the way: one alarm per sheet.
        if (m_sheetTimer && m_sheetTimer->isActive())
            return;
        const bool wasActive = isApplicationActive && isApplicationActive();
        if (activateApplication)
            activateApplication();
        // A window manager may refuse to raise a window the user did not click.
        if (!wasActive && mainWindow)
            DesktopAttention::notify(mainWindow, QStringLiteral("Experiment finished"),
                                     record->name());
        if (soundAlarm)
            soundAlarm();
        m_pendingSheetKey = m_store.keyAt(i);
        if (m_sheetTimer) {
            m_sheetTimer->singleShot(kSheetDelayMsec, [this] {
                const int pending = m_store.rowOfKey(m_pendingSheetKey);
                if (const Experiment *r = m_store.recordAt(pending))
                    openFinishedSheet(r);
            });
        }
        return;
    }

    const Experiment *first = m_store.recordAt(0);
    if (nc)
        nc->post(Notifications::kDockItemsExperiments,
                 QVariantMap{{QStringLiteral("name"), QString(first->name())},
                             {QStringLiteral("remaining"), QString(first->remaining())}});

    const NextToFinish::Choice shown = m_nextToFinish.tick(row, m_session.isEditing());
    if (const Experiment *record = m_store.recordAt(shown.panelRow)) {
        setPanel(shown.running ? QStringLiteral("Running:") : QStringLiteral("Next to finish:"),
                 *record);
    }
    if (shown.selectFirst)
        selectRow(0);
    reloadTable();
}

void ExperimentController::openFinishedSheet(const Experiment *record)
{
    // One sheet at a time: while one runs, nothing else opens (or is removed).
    if (Sheets::isModalRunning())
        return;
    // A finish by hand drops the automatic opening; the ticker rings anew for anything else.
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
    if (Sheets::instance().runModal(experimentFinishedPanel) == Sheets::RefusedReturn)
        return;
    finishSheetDidEnd(key);
}

void ExperimentController::closeFinishedSheet()
{
    Sheets::instance().stopModal();
}

void ExperimentController::finishSheetDidEnd(const CalendarDate &key)
{
    // Logged or not, a finished experiment leaves the store.
    const int row = m_store.rowOfKey(key);
    const Experiment *record = m_store.recordAt(row);
    if (!record)
        return;
    if (finishedLogging && finishedLogging->isChecked())
        registerInLabjournal(*record);
    m_store.removeAt(row);
    reloadTable();
    storeExperiments();
}

void ExperimentController::registerInLabjournal(const Experiment &record)
{
    if (!m_journal)
        return;
    m_journal->append(record.journalEntry(Clock::nowDate()));
    if (nc)
        nc->post(Notifications::kSaveLabjournal);
}
