// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiments/ExperimentController.h"

#include "common/ItemPage.h"
#include "common/ItemTableModel.h"
#include "common/NotificationCenter.h"
#include "common/PageHost.h"
#include "common/Sheets.h"
#include "common/Sound.h"
#include "common/TextNumbers.h"
#include "common/WindowActivation.h"
#include "experiments/ExperimentEditor.h"
#include "experiments/ExperimentFinishedSheet.h"
#include "ui_ExperimentsPage.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <array>

namespace {

// The constructor registers an observer under each of these names, so whoever posts must use the
// same text. The posted value is ignored: each command acts on the selection or the editor.
const QString kNewItem = QStringLiteral("newItemExperiment");
const QString kEditItem = QStringLiteral("editItemExperiment");
const QString kDeleteItem = QStringLiteral("deleteItemExperiment");
const QString kFinishItem = QStringLiteral("finishItemExperiment");
const QString kNextItem = QStringLiteral("nextItemExperiment");
const QString kPreviousItem = QStringLiteral("previousItemExperiment");

// Index of the one column whose identifier setTimeDisplay() swaps; it has to match the column's
// place in the page's table.
constexpr int kTimeColumn = 3;

} // namespace

ExperimentController::ExperimentController(const PageHost &host, ProjectList *projects,
                                           ExperimentList *list, QObject *parent)
    : QObject(parent), m_list(list), m_ui(std::make_unique<Ui::ExperimentsPage>()),
      m_mainWindow(host.window)
{
    // Created without a parent; the destructor deletes it.
    m_page = new QWidget;
    m_ui->setupUi(m_page);
    // Editor and sheet have to exist before the connections below, which take their pointers or
    // call them from a lambda.
    m_editor = std::make_unique<ExperimentEditor>(list, projects, host.drawer, host.statusBar);
    m_sheet = std::make_unique<ExperimentFinishedSheet>(list, host.window);

    // ring() tests these three hooks before calling them, so an empty one is skipped and the
    // others still run.
    isApplicationActive = [this] { return WindowActivation::isActive(m_mainWindow); };
    activateApplication = [this] { WindowActivation::activate(m_mainWindow); };
    soundAlarm = [this] {
        // The sound is created further down in this constructor, so the hook looks the pointer up
        // when called instead of capturing it.
        if (m_alertSound)
            m_alertSound->play();
    };

    // The table: a row is its record's key, so the selection stays on its record through
    // every change of the list.
    QTableView *table = m_ui->experimentTableView;
    // The callbacks ask the list each time, so the table holds no copy of the records that could
    // go stale.
    ItemPage::Source source;
    source.count = [this] { return m_list->count(); };
    source.keyAt = [this](int row) { return m_list->keyAt(row); };
    source.cell = [this](int row, const QString &identifier) {
        // A tick refreshes only the records that may have finished; the others' times are
        // worked out when shown.
        const Experiment *e = identifier == QLatin1String("remaining") ||
                                      identifier == QLatin1String("elapsed") ||
                                      identifier == QLatin1String("progress")
                                  ? m_list->shownAt(row)
                                  : m_list->at(row);
        // A row without a record gives an empty cell.
        return e ? e->valueForKey(identifier) : QVariant();
    };
    source.description = [](int) { return QString(); };
    m_items = new ItemPage(table, nullptr, nullptr, std::move(source), this);
    m_model = m_items->model();
    // Changes the displayed text alone; the record keeps its duration as it was entered.
    m_model->setColumnShown(QStringLiteral("duration"), [](const QVariant &stored) {
        return QVariant(shownDayHourMinute(stored.toString()));
    });
    // Setting another model on a view gives it a new selection model, so this connection has to
    // come after ItemPage has set up the table. The key is remembered so that the removed handler
    // can tell whether the record that left was the selected one.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_selectedKey = m_list->keyAt(selectedRow()); });
    connect(table, &QTableView::doubleClicked, this, &ExperimentController::tableViewDoubleClicked);
    connect(m_ui->timeDisplayPopUp, &QComboBox::activated, this,
            &ExperimentController::setTimeDisplay);

    // Whatever door changed the list, the table shows it.
    connect(list, &ExperimentList::added, this, [this] { reloadTable(); });
    connect(list, &ExperimentList::changed, this, [this] { reloadTable(); });
    // A record filed under a new key arrives here as a removal with Why::Refiled and its new key.
    // The selection then moves to that key, while any other removal just reloads.
    connect(list, &ExperimentList::removed, this,
            [this](const CalendarDate &key, ExperimentList::Why why, const CalendarDate &newKey) {
                // Has to be read before reloadTable(), which overwrites m_selectedKey with
                // whatever is selected afterwards.
                const bool wasSelected = m_selectedKey.isEqualToDate(key);
                if (why == ExperimentList::Why::Refiled && m_editor->isEditing() &&
                    m_editor->editedKey().isEqualToDate(key))
                    m_editor->cancelNew(); // the record being edited is filed anew
                reloadTable();
                if (wasSelected && why == ExperimentList::Why::Refiled)
                    selectKey(newKey);
            });
    connect(list, &ExperimentList::ticked, this, &ExperimentController::showTick);
    connect(list, &ExperimentList::ranOut, this, &ExperimentController::ring);
    // The started record is selected by key, since its row depends on where the list files it; the
    // choice of the panel's record then starts over.
    connect(m_editor.get(), &ExperimentEditor::started, this, [this](const CalendarDate &key) {
        selectKey(key);
        m_nextToFinish.restart();
    });

    // Needs m_page, to which the actions are added, and has to run before the tab connection
    // below, whose handler uses both actions without a null check.
    installMoreTimeCommands(host.window);
    // The Experiments page comes first; turning to another page turns its commands off.
    m_tabView = host.tabView;
    if (m_tabView)
        connect(m_tabView, &QTabWidget::currentChanged, this,
                [this] { setCommandsEnabled(isShown()); });

    m_alertSound = std::make_unique<Sound>(QStringLiteral("Temple.aiff"));

    // Kept for the destructor. The observers capture this object, so they must not outlive it.
    m_nc = &NotificationCenter::defaultCenter();
    m_nc->addObserver(this, kNewItem, [this](const QVariant &) { prepareNew(); });
    m_nc->addObserver(this, kEditItem, [this](const QVariant &) { prepareEdit(); });
    m_nc->addObserver(this, kDeleteItem, [this](const QVariant &) { deleteExperiment(); });
    m_nc->addObserver(this, kFinishItem, [this](const QVariant &) { finishExperiment(); });
    m_nc->addObserver(this, kNextItem, [this](const QVariant &) { nextExperiment(); });
    m_nc->addObserver(this, kPreviousItem, [this](const QVariant &) { previousExperiment(); });
}

ExperimentController::~ExperimentController()
{
    // Observers go first, so that no command reaches an editor or sheet that is already gone. The
    // two actions are children of this object and are deleted after the page, in the QObject
    // destructor.
    if (m_nc)
        m_nc->removeObserver(this);
    m_sheet.reset();
    m_editor.reset();
    delete m_page;
}

QWidget *ExperimentController::editorView() const
{
    return m_editor->view();
}

QDialog *ExperimentController::finishedPanel() const
{
    return m_sheet->panel();
}

bool ExperimentController::isEditing() const
{
    return m_editor->isEditing();
}

LoopTimer *ExperimentController::sheetTimer() const
{
    return m_sheet->sheetTimer();
}

bool ExperimentController::isFinishedSheetOpen() const
{
    return m_sheet->isOpen();
}

// --- Table ---------------------------------------------------------------------------------

void ExperimentController::reloadTable()
{
    // The key is read back after the reload because the selection may have moved or vanished with
    // the rows.
    m_model->reloadData();
    m_selectedKey = m_list->keyAt(selectedRow());
}

int ExperimentController::selectedRow() const
{
    return m_items->selectedRow();
}

CalendarDate ExperimentController::selectedKey() const
{
    return m_items->selectedKey();
}

void ExperimentController::selectKey(const CalendarDate &key)
{
    // A key that is no longer in the list gives a negative row, and the selection stays as it is.
    const int row = m_list->rowOf(key);
    if (row >= 0)
        ItemTableModel::selectRow(m_ui->experimentTableView, row);
}

void ExperimentController::setTimeDisplay(int index)
{
    // The order has to match the pop-up's entries. Index 2 makes the time column ask for
    // "starttime", which Experiment::valueForKey() answers; "remaining" and "elapsed" are also the
    // names for which the cell callback uses shownAt().
    static const std::array<QString, 4> identifiers = {
        QStringLiteral("remaining"), QStringLiteral("elapsed"), QStringLiteral("starttime"),
        QStringLiteral("stoptime")};
    // An index out of range leaves the column as it was.
    if (index >= 0 && index < int(identifiers.size()))
        m_model->setColumnIdentifier(kTimeColumn, identifiers[size_t(index)]);
    reloadTable();
}

void ExperimentController::nextExperiment()
{
    m_items->selectNext();
}

void ExperimentController::previousExperiment()
{
    m_items->selectPrevious();
}

void ExperimentController::tableViewDoubleClicked()
{
    m_editor->doubleClicked(selectedKey());
}

void ExperimentController::prepareNew()
{
    m_editor->prepareNew();
}

void ExperimentController::prepareEdit()
{
    m_editor->prepareEdit(selectedKey());
}

void ExperimentController::deleteExperiment()
{
    // The record rides along by its key: it may finish and leave the list while the
    // question is up.
    QPointer<ExperimentList> list(m_list);
    // The callback gets the key from the question, not from the selection, which may have changed
    // by the time of the answer.
    m_items->askAboutSelected(m_mainWindow, tr("Warning!"), tr("Delete"), tr("Don't Delete"),
                              QString(),
                              tr("Are you sure you want to delete the selected experiment?"),
                              [list](int returnCode, const CalendarDate &key) {
                                  // The QPointer turns null if the list is destroyed while the
                                  // question is open; any answer but DefaultReturn leaves the
                                  // record alone.
                                  if (list && returnCode == Sheets::DefaultReturn)
                                      list->remove(key);
                              });
}

void ExperimentController::finishExperiment()
{
    const CalendarDate key = selectedKey();
    if (!key.isNull())
        m_sheet->open(key, true);
}

// --- Ticker --------------------------------------------------------------------------------

void ExperimentController::updateExperiments()
{
    // Nothing is updated here directly: the list reports back through ticked, which leads to
    // showTick(), and ranOut, which leads to ring().
    m_list->tick();
}

void ExperimentController::ring(const QList<CalendarDate> &keys)
{
    // Every record that has run out rings once, at once, whatever sheet is up; the sheets
    // follow one at a time, in stop order.
    const bool wasActive = isApplicationActive && isApplicationActive();
    // Whether the application was active has to be asked before this call, which may change the
    // answer. The sheet gets the earlier state for each key.
    if (activateApplication)
        activateApplication();
    // One sound for the whole batch: three keys in one call play it once.
    if (soundAlarm)
        soundAlarm();
    for (const CalendarDate &key : keys)
        m_sheet->ranOut(key, wasActive);
}

void ExperimentController::setEmptyPanel()
{
    m_ui->nextToFinishTitle->setText(tr("Next to finish:"));
    // A plain empty state: no start, and no stop time that looks like one.
    m_ui->nextToFinishExperiment->setText(tr("No experiment running"));
    m_ui->descriptionField->setText(QString());
    m_ui->nextToFinishStartTime->setText(QString());
    m_ui->nextToFinishStopTime->setText(QString());
    m_ui->nextToFinishProgressBar->setValue(0);
}

void ExperimentController::setPanel(const QString &title, const Experiment &record)
{
    m_ui->nextToFinishTitle->setText(title);
    m_ui->nextToFinishExperiment->setText(record.name());
    m_ui->descriptionField->setText(record.description());
    // With seconds shown, the clock times carry them too (a stop on another day keeps its date).
    const auto withSeconds = [](const QString &text, const CalendarDate &date) {
        // Comparing with clockText() tells a clock time from a date. A start at 14:05:09 reads
        // "14:05", matches and becomes "14:05:09"; a stop shown as "3/5" does not match and stays.
        if (!Experiment::showSeconds() || date.isNull() || text != Experiment::clockText(date))
            return text;
        return text + QString::asprintf(":%02d", date.secondOfMinute());
    };
    m_ui->nextToFinishStartTime->setText(withSeconds(record.starttime(), record.startdate()));
    m_ui->nextToFinishStopTime->setText(withSeconds(record.stoptime(), record.stopdate()));
    // Past its stop an experiment is over 100 percent; the bar shows it full.
    QProgressBar *bar = m_ui->nextToFinishProgressBar;
    const float progress = record.progress();
    // The cap comes before the conversion, as a float too large for int has no defined result. So
    // 41.9 gives 41, 250 gives 100, and a negative value or NaN gives 0.
    const int value = progress > 0 ? int(std::min(progress, 100.0f)) : 0;
    // QProgressBar ignores a value outside its range instead of clipping it, which would leave the
    // old position standing.
    bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

void ExperimentController::showTick()
{
    // With no record there is no row to choose, so the chooser is not asked.
    if (m_list->isEmpty()) {
        setEmptyPanel();
        reloadTable();
        return;
    }
    // The chooser is told the selected row and whether an edit is open, and answers with the
    // panel's row, whether that record counts as running, and whether to select the first row.
    const NextToFinish::Choice shown = m_nextToFinish.tick(selectedRow(), m_editor->isEditing());
    // A running record comes through shownAt(), as its progress must be current. If the row has no
    // record, the panel keeps its last content.
    if (const Experiment *record =
            shown.running ? m_list->shownAt(shown.panelRow) : m_list->at(shown.panelRow))
        setPanel(shown.running ? tr("Running:") : tr("Next to finish:"), *record);
    if (shown.selectFirst)
        ItemTableModel::selectRow(m_ui->experimentTableView, 0);
    // Needed even when no record changed: elapsed and remaining times move on with the clock and
    // are worked out as cells are asked for. Coming after the selection, it also leaves
    // m_selectedKey up to date.
    reloadTable();
}

// --- More time -----------------------------------------------------------------------------

void ExperimentController::installMoreTimeCommands(QWidget *mainWindow)
{
    // The page's commands, for the selected experiment: in the Item menu when there is one,
    // and always as actions of the page (the table's context menu shows them too).
    m_addFiveMinutesAction = new QAction(tr("Add 5 Minutes"), this);
    m_addFiveMinutesAction->setObjectName(QStringLiteral("actionAddFiveMinutes"));
    m_addFiveMinutesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal));
    connect(m_addFiveMinutesAction, &QAction::triggered, this, [this] {
        // The key is taken when the command is triggered, so it applies to the record selected at
        // that moment; without a selection nothing happens.
        if (const CalendarDate key = selectedKey(); !key.isNull() && isShown())
            m_sheet->addFiveMinutes(key);
    });
    m_restartAction = new QAction(tr("Restart"), this);
    m_restartAction->setObjectName(QStringLiteral("actionRestartExperiment"));
    m_restartAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(m_restartAction, &QAction::triggered, this, [this] {
        if (const CalendarDate key = selectedKey(); !key.isNull() && isShown())
            m_sheet->restart(key);
    });
    // Shortcuts while the Experiments page is shown.
    for (QAction *a : {m_addFiveMinutesAction, m_restartAction})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A WidgetWithChildrenShortcut works while the focus is in a widget that holds the action, so
    // adding both to the page is what ties the shortcuts to it.
    m_page->addActions({m_addFiveMinutesAction, m_restartAction});
    if (!mainWindow)
        return;
    if (auto *menu = mainWindow->findChild<QMenu *>(QStringLiteral("menuItem"))) {
        QAction *before = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String("actionFinishItem"))
                before = a;
        const QList<QAction *> actions = menu->actions();
        const int at = actions.indexOf(before);
        // insertActions() places actions before the one given, so the successor of the finish
        // command is needed. With that command at index 2 of 5, the new ones go before index 3. If
        // it is last or absent, next is null and they are appended.
        QAction *next = at >= 0 && at + 1 < actions.size() ? actions.at(at + 1) : nullptr;
        menu->insertActions(next, {m_addFiveMinutesAction, m_restartAction});
    }
}

bool ExperimentController::isShown() const
{
    // Without a tab view, or with one that has no pages yet, the page counts as shown, so the
    // commands stay usable.
    return !m_tabView || m_tabView->count() == 0 || m_tabView->currentWidget() == m_page;
}

void ExperimentController::setCommandsEnabled(bool enabled)
{
    // On another page they would act on a selection that is not in sight.
    m_addFiveMinutesAction->setEnabled(enabled);
    m_restartAction->setEnabled(enabled);
}
