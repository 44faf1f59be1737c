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

using ExperimentLength::Length;

} // namespace

ExperimentController::ExperimentController(const PageHost &host, ProjectList *projects,
                                           Journal *journal, QObject *parent)
    : QObject(parent), m_mainWindow(host.window), m_itemDrawer(host.drawer),
      m_statusBar(host.statusBar), m_pageUi(std::make_unique<Ui::ExperimentsPage>()),
      m_editorUi(std::make_unique<Ui::ExperimentEditor>()),
      m_panelUi(std::make_unique<Ui::ExperimentFinishedPanel>()), m_journal(journal),
      m_store(kStoreFileName),
      m_session({QStringLiteral("New Experiment:"), QStringLiteral("Start"),
                 QStringLiteral("Edit Experiment:"), QStringLiteral("Update")})
{
    if (m_store.load(&Experiment::sortExperiments) == ItemStore<Experiment>::LoadResult::Restored)
        qCInfo(lcExperiments, "Restoring experiments");

    isApplicationActive = [this] { return WindowActivation::isActive(m_mainWindow); };
    activateApplication = [this] { WindowActivation::activate(m_mainWindow); };
    soundAlarm = [this] {
        if (m_alertSound)
            m_alertSound->play();
    };

    buildInterface();
    ProjectPopUp::bind(m_experimentProject, projects);

    m_session.drawer = m_itemDrawer;
    m_session.editorView = m_drawerExperiment;
    m_session.title = m_drawerTitle;
    m_session.startButton = m_experimentStartButton;
    m_session.nameField = m_experimentName;
    m_session.clearFields = [this] { clearFields(); };
    m_session.forgetItem = [this] {
        m_objectBeingEdited = nullptr;
        m_objectBeingEditedKey = CalendarDate();
    };

    // The table.
    m_model = ItemTableModel::attach(m_experimentTableView);
    m_model->setDataSource([this] { return m_store.count(); },
                           [this](int row, const QString &identifier) {
                               const Experiment *e = m_store.recordAt(row);
                               return e ? e->valueForKey(identifier) : QVariant();
                           });
    connect(m_experimentTableView, &QTableView::doubleClicked, this,
            &ExperimentController::tableViewDoubleClicked);
    connect(m_timeDisplayPopUp, &QComboBox::activated, this, &ExperimentController::setTimeDisplay);

    // The editor: the five number fields report the user's typing, the steppers their clicks.
    for (QLineEdit *field :
         {m_experimentDayDuration, m_experimentHourDuration, m_experimentMinuteDuration,
          m_experimentEndTimeHour, m_experimentEndTimeMinute}) {
        connect(field, &QLineEdit::textEdited, this,
                [this, field] { controlTextDidChange(field); });
    }
    connect(m_experimentStepperDays, &QSpinBox::valueChanged, this,
            &ExperimentController::stepperDays);
    connect(m_experimentStepperHours, &QSpinBox::valueChanged, this,
            &ExperimentController::stepperHours);
    connect(m_experimentStepperMinutes, &QSpinBox::valueChanged, this,
            &ExperimentController::stepperMinutes);
    connect(m_experimentStartButton, &QPushButton::clicked, this,
            &ExperimentController::newExperiment);
    connect(m_experimentCancelButton, &QPushButton::clicked, this,
            &ExperimentController::cancelNew);
    connect(m_finishedCloseButton, &QPushButton::clicked, this,
            &ExperimentController::closeFinishedSheet);

    m_alertSound = std::make_unique<Sound>(QStringLiteral("Temple.aiff"));

    m_nc = &NotificationCenter::defaultCenter();
    m_nc->addObserver(this, kNewItem, [this](const QVariant &) { prepareNew(); });
    m_nc->addObserver(this, kEditItem, [this](const QVariant &) { prepareEdit(); });
    m_nc->addObserver(this, kDeleteItem, [this](const QVariant &) { deleteExperiment(); });
    m_nc->addObserver(this, kFinishItem, [this](const QVariant &) { finishExperiment(); });
    m_nc->addObserver(this, kNextItem, [this](const QVariant &) { nextExperiment(); });
    m_nc->addObserver(this, kPreviousItem, [this](const QVariant &) { previousExperiment(); });
    m_nc->addObserver(this, Notifications::kWillTerminate,
                      [this](const QVariant &) { storeExperiments(); });
    m_nc->addObserver(this, kStartForProtocol, [this](const QVariant &request) {
        startRequestedExperiment(request.toMap());
    });

    m_sheetTimer = new LoopTimer(this);
    m_ticker = new LoopTimer(this);
    m_ticker->start(kTickMsec, [this] { updateExperiments(); });
}

ExperimentController::~ExperimentController()
{
    if (m_nc)
        m_nc->removeObserver(this);
    delete m_page;
    delete m_drawerExperiment;
    delete m_experimentFinishedPanel;
}

void ExperimentController::buildInterface()
{
    m_page = new QWidget;
    m_pageUi->setupUi(m_page);
    m_experimentTableView = m_pageUi->experimentTableView;
    m_timeDisplayPopUp = m_pageUi->timeDisplayPopUp;
    m_nextToFinishTitle = m_pageUi->nextToFinishTitle;
    m_nextToFinishExperiment = m_pageUi->nextToFinishExperiment;
    m_descriptionField = m_pageUi->descriptionField;
    m_nextToFinishStartTime = m_pageUi->nextToFinishStartTime;
    m_nextToFinishStopTime = m_pageUi->nextToFinishStopTime;
    m_nextToFinishProgressBar = m_pageUi->nextToFinishProgressBar;

    m_drawerExperiment = new QWidget;
    m_editorUi->setupUi(m_drawerExperiment);
    m_drawerTitle = m_editorUi->drawerTitle;
    m_experimentName = m_editorUi->experimentName;
    m_experimentDescription = m_editorUi->experimentDescription;
    m_experimentProject = m_editorUi->experimentProject;
    m_experimentDayDuration = m_editorUi->experimentDayDuration;
    m_experimentHourDuration = m_editorUi->experimentHourDuration;
    m_experimentMinuteDuration = m_editorUi->experimentMinuteDuration;
    m_experimentStepperDays = m_editorUi->experimentStepperDays;
    m_experimentStepperHours = m_editorUi->experimentStepperHours;
    m_experimentStepperMinutes = m_editorUi->experimentStepperMinutes;
    m_experimentEndTimeHour = m_editorUi->experimentEndTimeHour;
    m_experimentEndTimeMinute = m_editorUi->experimentEndTimeMinute;
    m_experimentLogSwitch = m_editorUi->experimentLogSwitch;
    m_experimentStartButton = m_editorUi->experimentStartButton;
    m_experimentCancelButton = m_editorUi->experimentCancelButton;

    // The finished sheet is a window-modal panel over the main window.
    m_experimentFinishedPanel = new QDialog(m_mainWindow);
    m_panelUi->setupUi(m_experimentFinishedPanel);
    m_finishedExpName = m_panelUi->finishedExpName;
    m_finishedStoptime = m_panelUi->finishedStoptime;
    m_finishedDuration = m_panelUi->finishedDuration;
    m_finishedLogging = m_panelUi->finishedLogging;
    m_finishedCloseButton = m_panelUi->finishedCloseButton;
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
    return m_experimentTableView ? ItemTableModel::selectedRow(m_experimentTableView) : -1;
}

void ExperimentController::selectRow(int row)
{
    ItemTableModel::selectRow(m_experimentTableView, row);
}

void ExperimentController::showStatus(const QString &message)
{
    if (m_statusBar)
        m_statusBar->showMessage(message);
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
    TableNavigation::selectNext(m_experimentTableView);
}

void ExperimentController::previousExperiment()
{
    TableNavigation::selectPrevious(m_experimentTableView);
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
        m_mainWindow, QStringLiteral("Warning!"), QStringLiteral("Delete"),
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
    if (m_nc)
        m_nc->post(kExperimentDeleted,
                   QVariantMap{{QStringLiteral("key"), key.timeIntervalSinceReferenceDate()}});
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
    m_experimentName->setText(QString());
    m_experimentDescription->setText(QString());
    ProjectPopUp::selectFirst(m_experimentProject);
    setIntValue(m_experimentEndTimeHour, now.hourOfDay());
    setIntValue(m_experimentEndTimeMinute, now.minuteOfHour());
    setLengthFields(0, 0, 0);
    m_experimentLogSwitch->setChecked(true);
    selectText(m_experimentName);
    checkStartButton();
}

void ExperimentController::setLengthFields(qint64 days, qint64 hours, qint64 minutes)
{
    setIntValue(m_experimentDayDuration, days);
    setIntValue(m_experimentHourDuration, hours);
    setIntValue(m_experimentMinuteDuration, minutes);
    setStepper(m_experimentStepperDays, days);
    setStepper(m_experimentStepperHours, hours);
    setStepper(m_experimentStepperMinutes, minutes);
}

void ExperimentController::populateFields(const Experiment &record)
{
    // In edit mode the length fields show the time still to run.
    const Length left = ExperimentLength::split(record.stopdate().timeIntervalSinceNow());
    m_experimentName->setText(record.name());
    m_experimentDescription->setText(record.description());
    ProjectPopUp::selectTitle(m_experimentProject, record.project());
    setLengthFields(left.days, left.hours, left.minutes);
    setIntValue(m_experimentEndTimeHour, record.stopdate().hourOfDay());
    setIntValue(m_experimentEndTimeMinute, record.stopdate().minuteOfHour());
    m_experimentLogSwitch->setChecked(record.logging());
    selectText(m_experimentName);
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
    return {intValue(m_experimentDayDuration), intValue(m_experimentHourDuration),
            intValue(m_experimentMinuteDuration)};
}

void ExperimentController::extractFields(Experiment &record, const CalendarDate &startDate)
{
    record.setName(m_experimentName->text());
    record.setDescription(m_experimentDescription->text());
    record.setProject(ProjectPopUp::selectedTitle(m_experimentProject));
    record.setStartdate(startDate);
    const Length length = typedLength();
    record.setTime(
        double(std::min(ExperimentLength::totalSeconds(length), ExperimentLength::kMaxSeconds)));
    record.setDuration(QString::asprintf("%dd %02dh %02dm", int(length.days), int(length.hours),
                                         int(length.minutes)));
    record.setElapsedRemainingProgress();
    record.setLogging(m_experimentLogSwitch->isChecked());
    storeExperiments();
}

void ExperimentController::extractUpdatedFields()
{
    const int row = m_store.rowOfKey(m_objectBeingEditedKey);
    Experiment *record = m_store.recordAt(row);
    if (!record)
        return;
    const double run = -record->startdate().timeIntervalSinceNow();
    record->setName(m_experimentName->text());
    record->setDescription(m_experimentDescription->text());
    record->setProject(ProjectPopUp::selectedTitle(m_experimentProject));
    const double total = ExperimentLength::updatedTotal(typedLength(), run);
    record->setTime(total);
    record->setDuration(dayHourMinuteText(total));
    record->setElapsedRemainingProgress();
    record->setLogging(m_experimentLogSwitch->isChecked());
    sortKeys();
    reloadTable();
    selectRow(m_store.rowOfKey(m_objectBeingEditedKey));
    storeExperiments();
}

void ExperimentController::checkStartButton()
{
    m_experimentStartButton->setEnabled(ExperimentLength::isStartable(typedLength()));
}

void ExperimentController::controlTextDidChange(QLineEdit *field)
{
    if (!field)
        return;
    if (field == m_experimentDayDuration || field == m_experimentHourDuration ||
        field == m_experimentMinuteDuration) {
        updateTimeFields(ChangedFields::Length);
    } else if (field == m_experimentEndTimeHour || field == m_experimentEndTimeMinute) {
        updateTimeFields(ChangedFields::EndTime);
    } else {
        return;
    }
    checkStartButton();
}

void ExperimentController::stepperDays()
{
    setIntValue(m_experimentDayDuration, m_experimentStepperDays->value());
    updateTimeFields(ChangedFields::Length);
    checkStartButton();
}

void ExperimentController::stepperHours()
{
    setIntValue(m_experimentHourDuration, m_experimentStepperHours->value());
    updateTimeFields(ChangedFields::Length);
    checkStartButton();
}

void ExperimentController::stepperMinutes()
{
    setIntValue(m_experimentMinuteDuration, m_experimentStepperMinutes->value());
    updateTimeFields(ChangedFields::Length);
    checkStartButton();
}

void ExperimentController::updateTimeFields(ChangedFields changed)
{
    const CalendarDate now = Clock::nowDate();
    if (changed == ChangedFields::Length) {
        const Length length = ExperimentLength::normalized(typedLength());
        const ExperimentLength::TimeOfDay end = ExperimentLength::endOf(now, length);
        setIntValue(m_experimentEndTimeHour, end.hour);
        setIntValue(m_experimentEndTimeMinute, end.minute);
        setLengthFields(length.days, length.hours, length.minutes);
        return;
    }
    const ExperimentLength::TimeOfDay end = ExperimentLength::wrapped(
        intValue(m_experimentEndTimeHour), intValue(m_experimentEndTimeMinute));
    setIntValue(m_experimentEndTimeHour, end.hour);
    setIntValue(m_experimentEndTimeMinute, end.minute);
    const Length length = ExperimentLength::untilEnd(now, end, intValue(m_experimentDayDuration));
    setIntValue(m_experimentHourDuration, length.hours);
    setIntValue(m_experimentMinuteDuration, length.minutes);
    setStepper(m_experimentStepperHours, length.hours);
    setStepper(m_experimentStepperMinutes, length.minutes);
    // Days already at the limit: the length stops at the longest one instead.
    if (ExperimentLength::totalSeconds(length) > ExperimentLength::kMaxSeconds)
        updateTimeFields(ChangedFields::Length);
}

// --- Ticker and finished sheet -------------------------------------------------------------

void ExperimentController::setPanel(const QString &title, const Experiment &record)
{
    m_nextToFinishTitle->setText(title);
    m_nextToFinishExperiment->setText(record.name());
    m_descriptionField->setText(record.description());
    m_nextToFinishStartTime->setText(record.starttime());
    m_nextToFinishStopTime->setText(record.stoptime());
    if (m_nextToFinishProgressBar) {
        // Past its stop an experiment is over 100 percent; the bar shows it full.
        const float progress = record.progress();
        const int value = progress > 0 ? int(std::min(progress, 100.0f)) : 0;
        m_nextToFinishProgressBar->setValue(std::clamp(value, m_nextToFinishProgressBar->minimum(),
                                                       m_nextToFinishProgressBar->maximum()));
    }
}

void ExperimentController::updateExperiments()
{
    const CalendarDate now = Clock::nowDate();
    const int row = selectedRow();

    if (m_store.isEmpty()) {
        m_nextToFinishTitle->setText(QStringLiteral("Next to finish:"));
        m_nextToFinishExperiment->setText(QStringLiteral("-"));
        m_descriptionField->setText(QStringLiteral("-"));
        m_nextToFinishStartTime->setText(QString());
        m_nextToFinishStopTime->setText(Experiment::clockText(now));
        m_nextToFinishProgressBar->setValue(0);
        if (m_nc)
            m_nc->post(Notifications::kDockItemsExperiments,
                       QVariantMap{{Notifications::kDockName, QStringLiteral("-")},
                                   {Notifications::kDockRemaining, QStringLiteral("None")}});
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
        if (!wasActive && m_mainWindow)
            DesktopAttention::notify(m_mainWindow, QStringLiteral("Experiment finished"),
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
    if (m_nc)
        m_nc->post(Notifications::kDockItemsExperiments,
                   QVariantMap{{Notifications::kDockName, QString(first->name())},
                               {Notifications::kDockRemaining, QString(first->remaining())}});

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
    m_finishedLogging->setChecked(record->logging());
    m_finishedExpName->setText(record->name());
    if (m_finishedDuration)
        m_finishedDuration->setText(QStringLiteral("Total duration: ") +
                                    dayHourMinuteText(elapsed));
    m_finishedStoptime->setText(QStringLiteral("Finished at: ") + Experiment::clockText(now));
    if (Sheets::instance().runModal(m_experimentFinishedPanel) == Sheets::RefusedReturn)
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
    if (m_finishedLogging && m_finishedLogging->isChecked())
        registerInLabjournal(*record);
    m_store.removeAt(row);
    reloadTable();
    storeExperiments();
    // After the removal: an observer may start the next experiment right away.
    if (m_nc)
        m_nc->post(kFinishedSheetClosed,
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
                                              0, ExperimentLength::kMaxSeconds);
    record->setTime(double(seconds));
    record->setDuration(QString::asprintf("%dd %02dh %02dm", int(seconds / 86400),
                                          int(seconds % 86400 / 3600), int(seconds % 3600 / 60)));
    record->setElapsedRemainingProgress();
    sortKeys();
    reloadTable();
    storeExperiments();
    if (m_nc)
        m_nc->post(
            kStartedForProtocol,
            QVariantMap{{QStringLiteral("request"), request.value(QStringLiteral("request"))},
                        {QStringLiteral("key"), key.timeIntervalSinceReferenceDate()}});
}

void ExperimentController::registerInLabjournal(const Experiment &record)
{
    if (!m_journal)
        return;
    m_journal->append(record.journalEntry(Clock::nowDate()));
    if (m_nc)
        m_nc->post(Notifications::kSaveLabjournal);
}
