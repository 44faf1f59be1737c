// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolController.h"

#include "common/Drawer.h"
#include "common/ItemTableModel.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "common/PageHost.h"
#include "common/ProjectPopUp.h"
#include "common/Sheets.h"
#include "common/TableNavigation.h"
#include "formats/Clock.h"
#include "formats/FileWrite.h"
#include "journal/Journal.h"
#include "projects/ProjectList.h"
#include "protocols/ProtocolExperiments.h"
#include "protocols/ProtocolText.h"
#include "ui_ProtocolEditor.h"
#include "ui_ProtocolsPage.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <algorithm>

namespace {

const QString kNewItem = QStringLiteral("newItemProtocol");
const QString kEditItem = QStringLiteral("editItemProtocol");
const QString kDeleteItem = QStringLiteral("deleteItemProtocol");
const QString kFinishItem = QStringLiteral("finishItemProtocol");
const QString kNextItem = QStringLiteral("nextItemProtocol");
const QString kPreviousItem = QStringLiteral("previousItemProtocol");
const QString kSaveLabjournal = QStringLiteral("saveLabjournal");

const QStringList kColumns{QStringLiteral("name"), QStringLiteral("project"),
                           QStringLiteral("steps"), QStringLiteral("total")};
const char *const kColumnTitles[] = {QT_TRANSLATE_NOOP("ProtocolController", "Name"),
                                     QT_TRANSLATE_NOOP("ProtocolController", "Project"),
                                     QT_TRANSLATE_NOOP("ProtocolController", "Steps"),
                                     QT_TRANSLATE_NOOP("ProtocolController", "Total")};

enum StepColumn { StepName, StepLength, StepNote, StepWait, StepColumns };

QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

ProtocolController::ProtocolController(const PageHost &host, ProjectList *projects,
                                       Journal *journal, QObject *parent)
    : QObject(parent),
      m_session({ProtocolController::tr("New protocol:"), ProtocolController::tr("Add"),
                 ProtocolController::tr("Edit protocol:"), ProtocolController::tr("Update")})
{
    m_store.load();
    m_runner.load();
    m_runner.appendJournal = [this](const QStringList &pieces) {
        if (!m_journal)
            return;
        m_journal->append(pieces);
        if (nc)
            nc->post(kSaveLabjournal);
    };
    m_runner.waitingForUser = [this](int id) { askToContinue(id); };
    m_runner.changed = [this] { reloadRuns(); };
    chooseFileToOpen = [this](const QString &title) {
        return QFileDialog::getOpenFileName(
            m_mainWindow, title, QString(),
            ProtocolController::tr("Protocols (*.json *.txt);;All files (*)"));
    };
    chooseFileToSave = [this](const QString &title, const QString &suggested) {
        return QFileDialog::getSaveFileName(m_mainWindow, title, suggested,
                                            ProtocolController::tr("Protocols (*.json)"));
    };
    m_resumeTimer = new LoopTimer(this);
    m_runMenu = std::make_unique<QMenu>(ProtocolController::tr("Run Protocol"));
    m_runMenu->setObjectName(QStringLiteral("runProtocolMenu"));
    m_runMenu->menuAction()->setObjectName(QStringLiteral("actionRunProtocol"));
    rebuildRunMenu();
    showStatus = [statusBar = host.statusBar](const QString &message) {
        if (statusBar)
            statusBar->showMessage(message);
    };
    buildInterface(host.drawer, journal, host.window);
    if (projects)
        ProjectPopUp::bind(m_editor->protocolProject, projects);
}

ProtocolController::~ProtocolController()
{
    if (nc)
        nc->removeObserver(this);
    // The page owns its widgets.
    delete m_pageView;
    delete m_editorView;
    m_runner.changed = nullptr;
    // The table outlives this page in the window's teardown: it must not ask for rows here.
    if (m_model)
        m_model->setDataSource([] { return 0; }, [](int, const QString &) { return QVariant(); });
}

void ProtocolController::buildInterface(Drawer *drawer, Journal *journal, QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
    m_journal = journal;

    // The tab page carries the identifier the shell routes by; the editor view has the name
    // the drawer knows it by.
    m_page = std::make_unique<Ui::ProtocolsPage>();
    m_pageView = new QWidget;
    m_pageView->setObjectName(QStringLiteral("protocolsPage"));
    m_pageView->setProperty("identifier", QStringLiteral("protocols"));
    m_page->setupUi(m_pageView);

    m_editor = std::make_unique<Ui::ProtocolEditor>();
    m_editorView = new QWidget;
    m_editorView->setObjectName(QStringLiteral("drawerProtocol"));
    m_editor->setupUi(m_editorView);
    // The drawer's stack sizes itself to its largest view: this editor must not force the
    // other editors' drawer to grow.
    m_editorView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The six step buttons stand in two rows of three: in one row they are wider than the
    // drawer, which would squeeze them until their texts are cut.
    {
        QHBoxLayout *row = m_editor->protocolStepButtons;
        auto *grid = new QGridLayout;
        grid->setObjectName(row->objectName());
        const QList<QPushButton *> buttons = {
            m_editor->protocolAddStep,       m_editor->protocolRemoveStep,
            m_editor->protocolMoveStepUp,    m_editor->protocolMoveStepDown,
            m_editor->protocolDuplicateStep, m_editor->protocolPasteSteps};
        for (int i = 0; i < buttons.size(); ++i) {
            row->removeWidget(buttons[i]);
            grid->addWidget(buttons[i], i / 3, i % 3);
        }
        auto *editorLayout = m_editor->ProtocolEditorLayout;
        editorLayout->insertLayout(editorLayout->indexOf(row), grid);
        editorLayout->removeItem(row);
        delete row;
        m_editor->protocolStepButtons = nullptr;
    }
    QWidget *drawerView = m_editorView;

    QTableView *table = m_page->protocolTableView;
    table->setProperty("columnIdentifiers", kColumns);
    QStringList columnTitles;
    for (const char *title : kColumnTitles)
        columnTitles << tr(title);
    table->setProperty("columnTitles", columnTitles);
    m_model = ItemTableModel::attach(table);
    m_model->setDataSource([this] { return m_store.count(); },
                           [this](int row, const QString &key) {
                               const Protocol *p = m_store.at(row);
                               return p ? p->valueForKey(key) : QVariant();
                           });
    table->horizontalHeader()->setSectionsClickable(true);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ProtocolController::sortRows);
    connect(table, &QTableView::doubleClicked, this,
            [this] { m_session.doubleClicked([this] { prepareEdit(); }); });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const Protocol *p = m_store.at(selectedRow());
        m_page->protocolDescriptionField->setText(
            p ? (p->description.isEmpty() ? QStringLiteral("-") : p->description)
              : QStringLiteral("-"));
    });

    QTableWidget *runs = m_page->protocolRunsView;
    runs->setColumnCount(3);
    runs->setHorizontalHeaderLabels({ProtocolController::tr("Protocol"),
                                     ProtocolController::tr("Where"),
                                     ProtocolController::tr("Started")});
    runs->horizontalHeader()->setStretchLastSection(true);
    // About five runs high in the table's own font and style, header and frame included.
    runs->setMaximumHeight(runs->horizontalHeader()->sizeHint().height() +
                           5 * runs->verticalHeader()->defaultSectionSize() +
                           2 * runs->frameWidth());
    runs->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    runs->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    runs->verticalHeader()->hide();

    QTableWidget *steps = m_editor->protocolSteps;
    steps->setColumnCount(StepColumns);
    steps->setHorizontalHeaderLabels(
        {ProtocolController::tr("Step"), ProtocolController::tr("Length"),
         ProtocolController::tr("Note"), ProtocolController::tr("Wait for me")});
    steps->horizontalHeader()->setSectionResizeMode(StepNote, QHeaderView::Stretch);
    steps->verticalHeader()->hide();

    m_session.drawer = drawer;
    m_session.editorView = drawerView;
    m_session.title = m_editor->protocolEditorTitle;
    m_session.startButton = m_editor->protocolSaveButton;
    m_session.nameField = m_editor->protocolName;
    m_session.clearFields = [this] { clearFields(); };
    m_session.forgetItem = [this] { m_editedKey = CalendarDate(); };

    connect(m_editor->protocolSaveButton, &QPushButton::clicked, this,
            &ProtocolController::saveEditor);
    connect(m_editor->protocolCancelButton, &QPushButton::clicked, this,
            &ProtocolController::cancelEditor);
    connect(m_editor->protocolAddStep, &QPushButton::clicked, this, &ProtocolController::addStep);
    connect(m_editor->protocolRemoveStep, &QPushButton::clicked, this,
            &ProtocolController::removeStep);
    connect(m_editor->protocolMoveStepUp, &QPushButton::clicked, this,
            &ProtocolController::moveStepUp);
    connect(m_editor->protocolMoveStepDown, &QPushButton::clicked, this,
            &ProtocolController::moveStepDown);
    connect(m_editor->protocolDuplicateStep, &QPushButton::clicked, this,
            &ProtocolController::duplicateStep);
    connect(m_editor->protocolPasteSteps, &QPushButton::clicked, this,
            &ProtocolController::pasteSteps);
    connect(m_editor->protocolName, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_editor->protocolSaveButton->setEnabled(!text.trimmed().isEmpty());
    });
    connect(m_page->protocolRunButton, &QPushButton::clicked, this,
            &ProtocolController::finishProtocol);
    connect(m_page->protocolImportButton, &QPushButton::clicked, this,
            &ProtocolController::importFromFile);
    connect(m_page->protocolExportButton, &QPushButton::clicked, this,
            &ProtocolController::exportSelected);
    connect(m_page->protocolContinueButton, &QPushButton::clicked, this,
            &ProtocolController::continueSelectedRun);
    connect(m_page->protocolStopButton, &QPushButton::clicked, this,
            &ProtocolController::stopSelectedRun);

    clearFields();
    reloadTable();
    reloadRuns();
    observe();
}

void ProtocolController::observe()
{
    nc = &NotificationCenter::defaultCenter();
    nc->addObserver(this, kNewItem, [this](const QVariant &) { prepareNew(); });
    nc->addObserver(this, kEditItem, [this](const QVariant &) { prepareEdit(); });
    nc->addObserver(this, kDeleteItem, [this](const QVariant &) { deleteProtocol(); });
    nc->addObserver(this, kFinishItem, [this](const QVariant &) { finishProtocol(); });
    nc->addObserver(this, kNextItem, [this](const QVariant &) { nextProtocol(); });
    nc->addObserver(this, kPreviousItem, [this](const QVariant &) { previousProtocol(); });
    // Runs that were waiting for the user when the program last quit ask again, over the
    // window once it is shown.
    m_resumeTimer->singleShot(0, [this] {
        for (const ProtocolRun &run : m_runner.runs())
            if (run.state == ProtocolRun::State::Waiting)
                askToContinue(run.id);
    });
}

void ProtocolController::followExperiments(ExperimentList *experiments)
{
    if (experiments)
        runStepsAsExperiments(m_runner, *experiments, this);
}

// --- Table ---------------------------------------------------------------------------------

int ProtocolController::selectedRow() const
{
    return m_page ? ItemTableModel::selectedRow(m_page->protocolTableView) : -1;
}

void ProtocolController::selectRow(int row)
{
    if (m_page)
        ItemTableModel::selectRow(m_page->protocolTableView, row);
}

void ProtocolController::reloadTable()
{
    if (m_model)
        m_model->reloadData();
    rebuildRunMenu();
}

void ProtocolController::sortRows(int column)
{
    m_sortColumn = std::clamp(column, 0, int(kColumns.size()) - 1);
    const CalendarDate selected =
        selectedRow() >= 0 ? m_store.keyAt(selectedRow()) : CalendarDate();
    if (m_sortColumn == 0) {
        m_store.sort();
    } else {
        const QString key = kColumns[m_sortColumn];
        m_store.sortBy([key](const Protocol &a, const Protocol &b) {
            if (key == QLatin1String("steps"))
                return a.steps.size() < b.steps.size();
            if (key == QLatin1String("total"))
                return a.totalSeconds() < b.totalSeconds();
            return QString::compare(a.project, b.project, Qt::CaseInsensitive) < 0;
        });
    }
    if (m_page)
        m_page->protocolTableView->horizontalHeader()->setSortIndicator(m_sortColumn,
                                                                        Qt::AscendingOrder);
    reloadTable();
    selectRow(m_store.rowOfKey(selected));
}

void ProtocolController::rebuildRunMenu()
{
    m_runMenu->clear();
    if (m_store.count() == 0) {
        m_runMenu->addAction(ProtocolController::tr("No Protocols"))->setEnabled(false);
        return;
    }
    for (int row = 0; row < m_store.count(); ++row) {
        const CalendarDate key = m_store.keyAt(row);
        QAction *action = m_runMenu->addAction(menuText(m_store.at(row)->name));
        connect(action, &QAction::triggered, this, [this, key] {
            UserMessage error;
            if (!runProtocol(m_store.rowOfKey(key), &error))
                alert(ProtocolController::tr("The protocol could not be run"), error.shown());
        });
    }
}

void ProtocolController::reloadRuns()
{
    if (!m_page)
        return;
    QTableWidget *view = m_page->protocolRunsView;
    const int selected = selectedRunId();
    const auto &runs = m_runner.runs();
    view->setRowCount(int(runs.size()));
    for (int i = 0; i < int(runs.size()); ++i) {
        const ProtocolRun &run = runs[size_t(i)];
        const CalendarDate &first = run.started.empty() ? CalendarDate() : run.started.front();
        const QStringList cells{run.protocol.name, run.placeText(),
                                first.isNull() ? QString() : first.shortTimeShown()};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setData(Qt::UserRole, run.id);
            view->setItem(i, c, item);
        }
        if (run.id == selected)
            view->selectRow(i);
    }
    if (view->currentRow() < 0 && !runs.empty())
        view->selectRow(0);
}

int ProtocolController::selectedRunId() const
{
    if (!m_page)
        return 0;
    const QList<QTableWidgetItem *> items = m_page->protocolRunsView->selectedItems();
    return items.isEmpty() ? 0 : items.first()->data(Qt::UserRole).toInt();
}

// --- Item commands -------------------------------------------------------------------------

void ProtocolController::prepareNew()
{
    m_session.prepareNew();
}

void ProtocolController::prepareEdit()
{
    const int row = selectedRow();
    const Protocol *protocol = m_store.at(row);
    const CalendarDate key = protocol ? m_store.keyAt(row) : CalendarDate();
    m_session.prepareEdit(protocol != nullptr, [this, protocol, key] {
        m_editedKey = key;
        populateFields(*protocol);
    });
}

void ProtocolController::deleteProtocol()
{
    const int row = selectedRow();
    const Protocol *protocol = m_store.at(row);
    if (!protocol)
        return;
    const CalendarDate key = m_store.keyAt(row);
    Sheets::instance().beginAlert(
        m_mainWindow, ProtocolController::tr("Delete protocol?"), ProtocolController::tr("Delete"),
        ProtocolController::tr("Cancel"), QString(),
        ProtocolController::tr(
            "Do you really want to delete the protocol \"%1\"? Runs under way go on.")
            .arg(protocol->name),
        [this, self = QPointer(this), key](int returnCode) {
            if (!self)
                return;
            if (returnCode != Sheets::DefaultReturn)
                return;
            const int at = m_store.rowOfKey(key);
            if (at < 0)
                return;
            m_store.removeAt(at);
            m_store.store();
            reloadTable();
            selectRow(std::min(at, m_store.count() - 1));
        });
}

void ProtocolController::finishProtocol()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    UserMessage error;
    if (!runProtocol(row, &error))
        alert(ProtocolController::tr("The protocol could not be run"), error.shown());
}

void ProtocolController::nextProtocol()
{
    if (m_page)
        TableNavigation::selectNext(m_page->protocolTableView);
}

void ProtocolController::previousProtocol()
{
    if (m_page)
        TableNavigation::selectPrevious(m_page->protocolTableView);
}

QString ProtocolController::addProtocol(Protocol protocol)
{
    protocol.name = m_store.freeName(protocol.name.trimmed());
    const QString name = protocol.name;
    const CalendarDate key = m_store.insert(Clock::nowDate(), std::move(protocol));
    m_store.store();
    reloadTable();
    selectRow(m_store.rowOfKey(key));
    return name;
}

bool ProtocolController::runProtocol(int row, UserMessage *error)
{
    const Protocol *protocol = m_store.at(row);
    if (!protocol) {
        if (error)
            *error = userMessage("ProtocolController", "There is no such protocol.");
        return false;
    }
    const int id = m_runner.start(*protocol, Clock::nowDate(), error);
    if (id == 0)
        return false;
    status(ProtocolController::tr("Running \"%1\": step 1 of %2.")
               .arg(protocol->name)
               .arg(protocol->steps.size()));
    return true;
}

// --- Editor --------------------------------------------------------------------------------

void ProtocolController::clearFields()
{
    if (!m_editor)
        return;
    m_editor->protocolName->clear();
    m_editor->protocolDescription->clear();
    ProjectPopUp::selectFirst(m_editor->protocolProject);
    m_editor->protocolSteps->setRowCount(0);
    m_editor->protocolSaveButton->setEnabled(false);
}

void ProtocolController::populateFields(const Protocol &protocol)
{
    m_editor->protocolName->setText(protocol.name);
    m_editor->protocolDescription->setText(protocol.description);
    ProjectPopUp::selectTitle(m_editor->protocolProject, protocol.project);
    m_editor->protocolSteps->setRowCount(0);
    for (const ProtocolStep &step : protocol.steps) {
        const int row = m_editor->protocolSteps->rowCount();
        m_editor->protocolSteps->insertRow(row);
        setStepRow(row, step);
    }
    m_editor->protocolSaveButton->setEnabled(!protocol.name.trimmed().isEmpty());
}

void ProtocolController::setStepRow(int row, const ProtocolStep &step)
{
    QTableWidget *steps = m_editor->protocolSteps;
    steps->setItem(row, StepName, new QTableWidgetItem(step.name));
    steps->setItem(row, StepLength, new QTableWidgetItem(ProtocolLength::format(step.seconds)));
    steps->setItem(row, StepNote, new QTableWidgetItem(step.note));
    auto *wait = new QTableWidgetItem;
    wait->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    wait->setCheckState(step.waitForMe ? Qt::Checked : Qt::Unchecked);
    steps->setItem(row, StepWait, wait);
}

bool ProtocolController::readStepRow(int row, ProtocolStep *step, QString *error) const
{
    QTableWidget *steps = m_editor->protocolSteps;
    auto text = [steps, row](int column) {
        const QTableWidgetItem *item = steps->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    step->name = text(StepName);
    step->note = text(StepNote);
    const QTableWidgetItem *wait = steps->item(row, StepWait);
    step->waitForMe = wait && wait->checkState() == Qt::Checked;
    if (step->name.isEmpty()) {
        *error = ProtocolController::tr("Step %1 has no name.").arg(row + 1);
        return false;
    }
    step->seconds = ProtocolLength::parse(text(StepLength));
    if (step->seconds <= 0) {
        *error = ProtocolController::tr("Step %1 (\"%2\") has no length such as \"10 min\", "
                                        "\"1 h 30 min\", \"90 s\" or \"2:30\".")
                     .arg(row + 1)
                     .arg(step->name);
        return false;
    }
    return true;
}

void ProtocolController::saveEditor()
{
    if (!m_editor)
        return;
    Protocol protocol;
    protocol.name = m_editor->protocolName->text().trimmed();
    protocol.description = m_editor->protocolDescription->text();
    protocol.project = ProjectPopUp::selectedTitle(m_editor->protocolProject);
    if (protocol.name.isEmpty())
        return;
    for (int row = 0; row < m_editor->protocolSteps->rowCount(); ++row) {
        ProtocolStep step;
        QString error;
        if (!readStepRow(row, &step, &error)) {
            // The editor stays open with the faulty step selected; nothing is stored.
            m_editor->protocolSteps->setCurrentCell(row,
                                                    step.name.isEmpty() ? StepName : StepLength);
            status(error);
            alert(ProtocolController::tr("The protocol cannot be saved"), error);
            return;
        }
        protocol.steps.push_back(step);
    }
    if (m_session.isEditing()) {
        Protocol *stored = m_store.at(m_store.rowOfKey(m_editedKey));
        if (!stored) {
            status(ProtocolController::tr("The protocol you were editing was deleted; nothing "
                                          "was changed."));
            m_session.cancel();
            return;
        }
        // Another protocol's name is not taken over.
        const int same = m_store.rowOfName(protocol.name);
        if (same >= 0 && m_store.at(same) != stored)
            protocol.name = m_store.freeName(protocol.name);
        *stored = std::move(protocol);
        m_store.sort();
        m_store.store();
        reloadTable();
        selectRow(m_store.rowOfKey(m_editedKey));
    } else {
        addProtocol(std::move(protocol));
    }
    m_session.cancel();
}

void ProtocolController::cancelEditor()
{
    m_session.cancel();
}

int ProtocolController::selectedStep() const
{
    return m_editor ? m_editor->protocolSteps->currentRow() : -1;
}

void ProtocolController::addStep()
{
    QTableWidget *steps = m_editor->protocolSteps;
    const int row = selectedStep() >= 0 ? selectedStep() + 1 : steps->rowCount();
    steps->insertRow(row);
    ProtocolStep step;
    step.name = ProtocolController::tr("Step %1").arg(steps->rowCount());
    step.seconds = 10 * 60;
    setStepRow(row, step);
    steps->setCurrentCell(row, StepName);
    steps->editItem(steps->item(row, StepName));
}

void ProtocolController::removeStep()
{
    const int row = selectedStep();
    if (row < 0)
        return;
    m_editor->protocolSteps->removeRow(row);
    m_editor->protocolSteps->setCurrentCell(std::min(row, m_editor->protocolSteps->rowCount() - 1),
                                            StepName);
}

void ProtocolController::moveStep(int from, int to)
{
    QTableWidget *steps = m_editor->protocolSteps;
    if (from < 0 || to < 0 || from >= steps->rowCount() || to >= steps->rowCount())
        return;
    const int column = std::max(0, steps->currentColumn());
    for (int c = 0; c < StepColumns; ++c) {
        QTableWidgetItem *a = steps->takeItem(from, c);
        QTableWidgetItem *b = steps->takeItem(to, c);
        steps->setItem(from, c, b);
        steps->setItem(to, c, a);
    }
    steps->setCurrentCell(to, column);
}

void ProtocolController::moveStepUp()
{
    moveStep(selectedStep(), selectedStep() - 1);
}

void ProtocolController::moveStepDown()
{
    moveStep(selectedStep(), selectedStep() + 1);
}

void ProtocolController::duplicateStep()
{
    const int row = selectedStep();
    if (row < 0)
        return;
    QTableWidget *steps = m_editor->protocolSteps;
    steps->insertRow(row + 1);
    for (int c = 0; c < StepColumns; ++c)
        if (const QTableWidgetItem *item = steps->item(row, c))
            steps->setItem(row + 1, c, item->clone());
    steps->setCurrentCell(row + 1, StepName);
}

bool ProtocolController::appendStepList(const QString &text, QString *error)
{
    const ProtocolText::StepsResult parsed = ProtocolText::parseStepList(text);
    QString why = parsed.error.shown();
    if (parsed.ok() && parsed.steps.empty())
        why = ProtocolController::tr("There is no step list to paste: write one step a line, "
                                     "such as \"Lyse 10 min\".");
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    QTableWidget *steps = m_editor->protocolSteps;
    for (const ProtocolStep &step : parsed.steps) {
        const int row = steps->rowCount();
        steps->insertRow(row);
        setStepRow(row, step);
    }
    steps->setCurrentCell(steps->rowCount() - 1, StepName);
    return true;
}

void ProtocolController::pasteSteps()
{
    QString error;
    if (!appendStepList(QGuiApplication::clipboard()->text(), &error))
        alert(ProtocolController::tr("No steps were pasted"), error);
}

// --- Files and runs ------------------------------------------------------------------------

void ProtocolController::exportSelected()
{
    const Protocol *protocol = m_store.at(selectedRow());
    if (!protocol)
        return;
    QString suggested = protocol->name;
    suggested.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    const QString path = chooseFileToSave(ProtocolController::tr("Export Protocol"),
                                          suggested + QStringLiteral(".json"));
    if (path.isEmpty())
        return;
    QString error;
    if (!FileWrite::replaceFile(path, ProtocolText::toJson(*protocol), &error)) {
        alert(ProtocolController::tr("The protocol could not be exported"),
              ProtocolController::tr("Could not write \"%1\": %2").arg(path, error));
        return;
    }
    status(ProtocolController::tr("Exported \"%1\" to %2.").arg(protocol->name, path));
}

void ProtocolController::importFromFile()
{
    const QString path = chooseFileToOpen(ProtocolController::tr("Import Protocol"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        alert(ProtocolController::tr("The protocol could not be imported"),
              ProtocolController::tr("Could not open \"%1\": %2").arg(path, file.errorString()));
        return;
    }
    const ProtocolText::ProtocolResult parsed =
        ProtocolText::parseFile(file.read(ProtocolText::kMaxFileBytes + 1));
    if (!parsed.ok()) {
        alert(ProtocolController::tr("The protocol could not be imported"), parsed.error.shown());
        return;
    }
    const QString name = addProtocol(parsed.protocol);
    status(ProtocolController::tr("Imported the protocol \"%1\".").arg(name));
}

void ProtocolController::continueSelectedRun()
{
    if (const int id = selectedRunId())
        m_runner.proceed(id, Clock::nowDate());
}

void ProtocolController::stopSelectedRun()
{
    const int id = selectedRunId();
    const ProtocolRun *run = m_runner.run(id);
    if (!run)
        return;
    Sheets::instance().beginAlert(
        m_mainWindow, ProtocolController::tr("Stop the run?"), ProtocolController::tr("Stop Run"),
        ProtocolController::tr("Cancel"), QString(),
        ProtocolController::tr("Stop the run of \"%1\" (%2)? It is logged in the journal as "
                               "stopped; a step's experiment keeps running on the Experiments "
                               "page.")
            .arg(run->protocol.name, run->placeText()),
        [this, self = QPointer(this), id](int returnCode) {
            if (!self)
                return;
            if (returnCode == Sheets::DefaultReturn)
                m_runner.stop(id, Clock::nowDate());
        });
}

void ProtocolController::askToContinue(int runId)
{
    const ProtocolRun *run = m_runner.run(runId);
    if (!run || run->state != ProtocolRun::State::Waiting)
        return;
    const ProtocolStep &next = run->protocol.steps.at(size_t(run->current + 1));
    Sheets::instance().beginAlert(
        m_mainWindow, ProtocolController::tr("Ready for the next step?"),
        ProtocolController::tr("Start Next Step"), ProtocolController::tr("Later"), QString(),
        ProtocolController::tr("\"%1\": step %2 of %3 is done. Start step %4, \"%5\" (%6)?")
            .arg(run->protocol.name)
            .arg(run->current + 1)
            .arg(run->stepCount())
            .arg(run->current + 2)
            .arg(next.name, ProtocolLength::format(next.seconds)),
        [this, self = QPointer(this), runId](int returnCode) {
            if (!self)
                return;
            // "Later" leaves the run waiting: the page's Start Next Step button goes on.
            if (returnCode == Sheets::DefaultReturn)
                m_runner.proceed(runId, Clock::nowDate());
        });
}

void ProtocolController::alert(const QString &title, const QString &message)
{
    Sheets::instance().beginAlert(m_mainWindow, title, ProtocolController::tr("OK"), QString(),
                                  QString(), message, [](int) {});
}

void ProtocolController::status(const QString &message)
{
    if (showStatus)
        showStatus(message);
}
