// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiments/ExperimentController.h"

#include "common/DesktopAttention.h"
#include "common/Drawer.h"
#include "common/ItemTableModel.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/PageHost.h"
#include "common/ProjectPopUp.h"
#include "common/Sheets.h"
#include "common/SheetsQueue.h"
#include "common/Sound.h"
#include "common/TableNavigation.h"
#include "common/TextFields.h"
#include "common/TextNumbers.h"
#include "common/WindowActivation.h"
#include "experiments/ExperimentsLog.h"
#include "formats/Clock.h"
#include "journal/Journal.h"
#include "projects/ProjectList.h"
#include "ui_ExperimentEditor.h"
#include "ui_ExperimentFinishedPanel.h"
#include "ui_ExperimentsPage.h"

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
#include <QVariantMap>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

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
      m_session({tr("New Experiment:"), tr("Start"), tr("Edit Experiment:"), tr("Update")})
{
    if (m_store.load(&Experiment::sortExperiments) == ItemStore<Experiment>::LoadResult::Restored)
        qCInfo(lcExperiments, "Restoring experiments");
    // Changed on disk by another program: shown as it is there now.
    m_store.watch(&Experiment::sortExperiments, [this] {
        if (m_experimentTableView)
            ItemTableModel::clearSelection(m_experimentTableView);
        reloadTable();
    });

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
    if (m_experimentTableView) {
        m_model = ItemTableModel::attach(m_experimentTableView);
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
        connect(m_experimentTableView, &QTableView::doubleClicked, this,
                &ExperimentController::tableViewDoubleClicked);
    }
    if (m_timeDisplayPopUp)
        connect(m_timeDisplayPopUp, &QComboBox::activated, this,
                &ExperimentController::setTimeDisplay);

    // The editor: the five number fields report the user's typing, the steppers their clicks.
    for (QLineEdit *field :
         {m_experimentDayDuration, m_experimentHourDuration, m_experimentMinuteDuration,
          m_experimentEndTimeHour, m_experimentEndTimeMinute}) {
        connect(field, &QLineEdit::textEdited, this,
                [this, field] { controlTextDidChange(field); });
    }
    if (m_experimentStepperDays)
        connect(m_experimentStepperDays, &QSpinBox::valueChanged, this,
                &ExperimentController::stepperDays);
    if (m_experimentStepperHours)
        connect(m_experimentStepperHours, &QSpinBox::valueChanged, this,
                &ExperimentController::stepperHours);
    if (m_experimentStepperMinutes)
        connect(m_experimentStepperMinutes, &QSpinBox::valueChanged, this,
                &ExperimentController::stepperMinutes);
    if (m_experimentStartButton)
        connect(m_experimentStartButton, &QPushButton::clicked, this,
                &ExperimentController::newExperiment);
    if (m_experimentCancelButton)
        connect(m_experimentCancelButton, &QPushButton::clicked, this,
                &ExperimentController::cancelNew);
    installMoreTimeCommands();
    if (m_finishedCloseButton)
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
    m_nc->addObserver(this, Notifications::kWillTerminate, [this](const QVariant &) {
        // Everything was saved as it changed; a store that nothing changed
        // since is left as it is.
        m_store.storeIfChanged();
    });
    m_nc->addObserver(this, kStartForProtocol, [this](const QVariant &request) {
        startRequestedExperiment(request.toMap());
    });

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
    for (QLineEdit *length :
         {m_experimentDayDuration, m_experimentHourDuration, m_experimentMinuteDuration})
        TextFields::fitWidthToDigits(length, 4);
    for (QLineEdit *endTime : {m_experimentEndTimeHour, m_experimentEndTimeMinute})
        TextFields::fitWidthToDigits(endTime, 2);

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
    Sheets::instance().beginAlert(m_mainWindow, tr("Warning!"), tr("Delete"), tr("Don't Delete"),
                                  QString(),
                                  tr("Are you sure you want to delete the selected experiment?"),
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

QStringList ExperimentController::lengthFieldTexts() const
{
    QStringList texts;
    for (const QLineEdit *field :
         {m_experimentDayDuration, m_experimentHourDuration, m_experimentMinuteDuration})
        texts << (field ? field->text() : QString());
    return texts;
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
    m_lengthShownForEdit = lengthFieldTexts();
    setIntValue(m_experimentEndTimeHour, record.stopdate().hourOfDay());
    setIntValue(m_experimentEndTimeMinute, record.stopdate().minuteOfHour());
    if (m_experimentLogSwitch)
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
            showStatus(tr("The experiment you were editing is no longer running; "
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
    const double run = record->startdate().timeIntervalSinceNow(); // minus the time run
    if (m_experimentName)
        record->setName(m_experimentName->text());
    if (m_experimentDescription)
        record->setDescription(m_experimentDescription->text());
    record->setProject(ProjectPopUp::selectedTitle(m_experimentProject));
    // The length fields show the time left cut to whole minutes: unless the user changed
    // them, the stop stays where it was instead of moving up to a minute earlier.
    if (lengthFieldTexts() != m_lengthShownForEdit) {
        const double total = ExperimentLength::updatedTotal(typedLength(), -run);
        record->setTime(total);
        record->setDuration(dayHourMinuteText(total));
    }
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
    if (m_nextToFinishTitle)
        m_nextToFinishTitle->setText(title);
    if (m_nextToFinishExperiment)
        m_nextToFinishExperiment->setText(record.name());
    if (m_descriptionField)
        m_descriptionField->setText(record.description());
    // With seconds shown, the clock times carry them too (a stop on another day keeps its date).
    const auto withSeconds = [](const QString &text, const CalendarDate &date) {
        if (!Experiment::showSeconds() || date.isNull() || text != Experiment::clockText(date))
            return text;
        return text + QString::asprintf(":%02d", date.secondOfMinute());
    };
    if (m_nextToFinishStartTime)
        m_nextToFinishStartTime->setText(withSeconds(record.starttime(), record.startdate()));
    if (m_nextToFinishStopTime)
        m_nextToFinishStopTime->setText(withSeconds(record.stoptime(), record.stopdate()));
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
    m_tickNow = now.timeIntervalSinceReferenceDate();
    struct TickEnd
    {
        double &now;
        ~TickEnd() { now = std::numeric_limits<double>::quiet_NaN(); }
    } tickEnd{m_tickNow};
    const int row = selectedRow();

    if (m_store.isEmpty()) {
        if (m_nextToFinishTitle)
            m_nextToFinishTitle->setText(tr("Next to finish:"));
        // A plain empty state: no start, and no stop time that looks like one.
        if (m_nextToFinishExperiment)
            m_nextToFinishExperiment->setText(tr("No experiment running"));
        if (m_descriptionField)
            m_descriptionField->setText(QString());
        if (m_nextToFinishStartTime)
            m_nextToFinishStartTime->setText(QString());
        if (m_nextToFinishStopTime)
            m_nextToFinishStopTime->setText(QString());
        if (m_nextToFinishProgressBar)
            m_nextToFinishProgressBar->setValue(0);
        if (m_nc)
            m_nc->post(Notifications::kDockItemsExperiments,
                       QVariantMap{{Notifications::kDockName, QStringLiteral("-")},
                                   {Notifications::kDockRemaining, tr("None")}});
        reloadTable();
        return;
    }

    // Every record that has finished rings once, at once, whatever sheet is up; the sheets
    // follow one at a time, in stop order.
    // The pass names every finished record; the sheets of the others leave the queue.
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
        if (m_dueSheets->stillDue(m_store.keyAt(i)))
            continue;
        const bool wasActive = isApplicationActive && isApplicationActive();
        if (!rang && activateApplication)
            activateApplication();
        // A window manager may refuse to raise a window the user did not click. The
        // notification offers the sheet's answers.
        if (!wasActive && m_mainWindow && !finishedNotification(m_store.keyAt(i))) {
            const CalendarDate key = m_store.keyAt(i);
            QString body = record->name();
            if (!record->project().isEmpty())
                body += QLatin1Char('\n') + tr("Project: %1").arg(record->project());
            m_finishedNotices.add(key,
                                  std::make_unique<ActionNotification>(
                                      m_mainWindow, tr("Experiment finished"), body,
                                      QList<ActionNotification::Action>{
                                          {QStringLiteral("log"), tr("Log to Journal")},
                                          {QStringLiteral("finish"), tr("Finish Without Logging")}},
                                      [this, key](const QString &action) {
                                          answerFinished(key, action == QLatin1String("log"));
                                      }));
        }
        if (!rang && soundAlarm)
            soundAlarm();
        rang = true;
        m_dueSheets->add(m_store.keyAt(i));
    }
    m_dueSheets->sweep();
    m_dueSheets->schedule();

    const Experiment *first = m_store.recordAt(0);
    if (m_nc)
        m_nc->post(Notifications::kDockItemsExperiments,
                   QVariantMap{{Notifications::kDockName, QString(first->name())},
                               {Notifications::kDockRemaining, QString(first->remaining())}});

    const NextToFinish::Choice shown = m_nextToFinish.tick(row, m_session.isEditing());
    if (Experiment *record = m_store.recordAt(shown.panelRow)) {
        if (shown.running)
            record->setElapsedRemainingProgress(m_tickNow);
        setPanel(shown.running ? tr("Running:") : tr("Next to finish:"), *record);
    }
    if (shown.selectFirst)
        selectRow(0);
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
    cancel = new QPushButton(ExperimentController::tr("Cancel"), ok ? ok->parentWidget() : panel);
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
    if (m_finishedLogging)
        m_finishedLogging->setChecked(record->logging());
    if (m_finishedExpName)
        m_finishedExpName->setText(record->name());
    if (m_finishedDuration)
        m_finishedDuration->setText(tr("Total duration: ") + dayHourMinuteText(elapsed));
    if (m_finishedStoptime)
        m_finishedStoptime->setText(tr("Finished at: ") + Experiment::clockText(now));
    if (m_experimentFinishedPanel)
        cancelButton(m_experimentFinishedPanel)->setVisible(byHand);
    m_openSheetKey = key;
    const int result = Sheets::instance().runModal(m_experimentFinishedPanel);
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
    seconds = std::clamp<qint64>(seconds, 1, ExperimentLength::kMaxSeconds);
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
        if (m_finishedLogging)
            m_finishedLogging->setChecked(log);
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
    return m_finishedNotices.find(key);
}

void ExperimentController::dropFinishedNotification(const CalendarDate &key)
{
    m_finishedNotices.drop(key);
}

// --- More time -----------------------------------------------------------------------------

void ExperimentController::installMoreTimeCommands()
{
    // On the finished sheet, left of OK.
    if (m_experimentFinishedPanel && m_finishedCloseButton) {
        auto *row = m_experimentFinishedPanel->findChild<QHBoxLayout *>(
            QStringLiteral("finishedButtonLayout"));
        const struct
        {
            const char *name;
            const char *title;
            void (ExperimentController::*command)(const CalendarDate &);
        } buttons[] = {
            {"finishedAddFiveButton", QT_TR_NOOP("Add 5 Minutes"),
             &ExperimentController::addFiveMinutes},
            {"finishedRestartButton", QT_TR_NOOP("Restart"),
             &ExperimentController::restartExperiment},
        };
        for (const auto &b : buttons) {
            auto *button = new QPushButton(tr(b.title), m_experimentFinishedPanel);
            button->setObjectName(QLatin1StringView(b.name));
            button->setAutoDefault(false);
            const auto command = b.command;
            connect(button, &QPushButton::clicked, this, [this, command] {
                if (!m_openSheetKey.isNull())
                    (this->*command)(m_openSheetKey);
            });
            if (row)
                row->insertWidget(row->indexOf(m_finishedCloseButton), button);
        }
    }

    // The page's commands, for the selected experiment: in the Item menu when there is one,
    // and always as actions of the window (the table's context menu shows them too).
    m_addFiveMinutesAction = new QAction(tr("Add 5 Minutes"), this);
    m_addFiveMinutesAction->setObjectName(QStringLiteral("actionAddFiveMinutes"));
    m_addFiveMinutesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal));
    connect(m_addFiveMinutesAction, &QAction::triggered, this, [this] {
        if (const CalendarDate key = selectedKey(); !key.isNull())
            addFiveMinutes(key);
    });
    m_restartAction = new QAction(tr("Restart"), this);
    m_restartAction->setObjectName(QStringLiteral("actionRestartExperiment"));
    m_restartAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(m_restartAction, &QAction::triggered, this, [this] {
        if (const CalendarDate key = selectedKey(); !key.isNull())
            restartExperiment(key);
    });
    if (m_experimentTableView) {
        // Shortcuts while the Experiments page is shown.
        for (QAction *a : {m_addFiveMinutesAction, m_restartAction})
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (QWidget *page = m_experimentTableView->parentWidget())
            page->addActions({m_addFiveMinutesAction, m_restartAction});
    }
    if (m_mainWindow) {
        if (auto *menu = m_mainWindow->findChild<QMenu *>(QStringLiteral("menuItem"))) {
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
    replaceRecord(key, key, std::min(std::ceil(length), double(ExperimentLength::kMaxSeconds)));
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
