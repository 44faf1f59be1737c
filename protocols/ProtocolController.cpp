// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolController.h"

#include "common/Drawer.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "common/PageHost.h"
#include "common/Sheets.h"
#include "common/TableNavigation.h"
#include "formats/Clock.h"
#include "formats/FileWrite.h"
#include "journal/Journal.h"
#include "protocols/ProtocolEditor.h"
#include "protocols/ProtocolExperimentLink.h"
#include "protocols/ProtocolItemMenu.h"
#include "protocols/ProtocolLibrary.h"
#include "protocols/ProtocolRunDialog.h"
#include "protocols/ProtocolRunView.h"
#include "protocols/ProtocolText.h"
#include "ui_ProtocolsPage.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Runs the Protocols page: the table of protocols, a preview of the selected one's steps, the Run
// menu, and the commands to edit, delete, run, import and export. Commands arrive from buttons,
// menu actions and notifications, and changes go to the ProtocolLibrary. The library's signals
// then reload the table and put the selection back by key, since row numbers do not survive a sort
// or a removal. Two flags keep the program's own selection changes apart from the user's:
// m_reloading mutes the selection handler, and m_restoringSelection stops the choice from being
// written to the settings.
const QString kNewItem = QStringLiteral("newItemProtocol");
const QString kEditItem = QStringLiteral("editItemProtocol");
const QString kDeleteItem = QStringLiteral("deleteItemProtocol");
const QString kFinishItem = QStringLiteral("finishItemProtocol");
const QString kNextItem = QStringLiteral("nextItemProtocol");
const QString kPreviousItem = QStringLiteral("previousItemProtocol");
const QString kSaveLabjournal = QStringLiteral("saveLabjournal");
// The selected protocol's key, so that the page opens where the user left it.
const QString kSelectedKey = QStringLiteral("Protocols/selected");

// These are keys that Protocol::valueForKey() answers; an unknown one would give empty cells. The
// order must match kColumnTitles, and sortRows() uses the column number as an index here.
const QStringList kColumns{QStringLiteral("name"), QStringLiteral("project"),
                           QStringLiteral("steps"), QStringLiteral("total")};
// Only marked for translation here; buildInterface() passes each through tr() when it sets up the
// table.
const char *const kColumnTitles[] = {QT_TRANSLATE_NOOP("ProtocolController", "Name"),
                                     QT_TRANSLATE_NOOP("ProtocolController", "Project"),
                                     QT_TRANSLATE_NOOP("ProtocolController", "Steps"),
                                     QT_TRANSLATE_NOOP("ProtocolController", "Total")};

// A single "&" in an action's text marks the next letter as its key and is not shown. Doubling it
// makes "DNA & RNA" appear as written.
QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

ProtocolController::ProtocolController(const PageHost &host, ProjectList *projects,
                                       Journal *journal, QObject *parent)
    : QObject(parent)
{
    m_library = new ProtocolLibrary(this);
    m_journal = journal;
    nc = &NotificationCenter::defaultCenter();
    // Import and export get their paths only through these two functions; an empty path means the
    // user cancelled, and the command then does nothing.
    chooseFileToOpen = [this](const QString &title) {
        return QFileDialog::getOpenFileName(
            m_mainWindow, title, QString(),
            ProtocolController::tr("Protocols (*.json *.txt);;All files (*)"));
    };
    chooseFileToSave = [this](const QString &title, const QString &suggested) {
        return QFileDialog::getSaveFileName(m_mainWindow, title, suggested,
                                            ProtocolController::tr("Protocols (*.json)"));
    };
    // Captures the status bar itself and not `host`, which is a reference that need not outlive
    // the constructor.
    showStatus = [statusBar = host.statusBar](const QString &message) {
        if (statusBar)
            statusBar->showMessage(message);
    };
    m_resumeTimer = new LoopTimer(this);
    // Must exist before buildInterface(), whose first reloadTable() fills this menu. The same goes
    // for the export action, which showSelected() enables or disables.
    m_runMenu = std::make_unique<QMenu>(ProtocolController::tr("Run Protocol"));
    m_runMenu->setObjectName(QStringLiteral("runProtocolMenu"));
    m_runMenu->menuAction()->setObjectName(QStringLiteral("actionRunProtocol"));
    m_importAction = new QAction(ProtocolController::tr("Import Protocol..."), this);
    m_importAction->setObjectName(QStringLiteral("actionImportProtocol"));
    m_exportAction = new QAction(ProtocolController::tr("Export Protocol..."), this);
    m_exportAction->setObjectName(QStringLiteral("actionExportProtocol"));
    connect(m_importAction, &QAction::triggered, this, &ProtocolController::importFromFile);
    connect(m_exportAction, &QAction::triggered, this, &ProtocolController::exportSelected);

    m_editor = std::make_unique<ProtocolEditor>(m_library, host.drawer, projects);
    // The editor reports through this controller, so its messages take the same way as those of
    // import and run.
    m_editor->status = [this](const QString &message) { status(message); };
    m_editor->alert = [this](const QString &title, const QString &message) {
        alert(title, message);
    };
    buildInterface(host.window);
    // Comes after buildInterface(), so the library's signals find the table, the preview and the
    // run view already built.
    observe();
    // Made last because it needs m_pageView. showSelected() has already run once by then, which is
    // why it tests m_itemMenu. The function passed in tells whether a protocol is selected.
    m_itemMenu = std::make_unique<ProtocolItemMenu>(
        m_mainWindow ? m_mainWindow->findChild<QMenu *>(QStringLiteral("menuItem")) : nullptr,
        host.tabView, m_pageView, [this] { return m_library && m_library->at(selectedRow()); });
}

void ProtocolController::followExperiments(ExperimentList *experiments)
{
    // A null list drops the link. When one link replaces another, the new one is built before the
    // old one is destroyed.
    m_link =
        experiments ? std::make_unique<ProtocolExperimentLink>(m_library, experiments) : nullptr;
}

ProtocolController::~ProtocolController()
{
    // The selection goes with the window: what is remembered stays.
    m_restoringSelection = true;
    // Tearing down the page can still change the selection; without this the handler would run
    // while members are being released.
    if (m_page)
        m_page->protocolTableView->selectionModel()->disconnect(this);
    if (nc)
        nc->removeObserver(this);
    // The run view was given widgets of the page, so it goes before the page is deleted below.
    m_runView.reset();
    m_link.reset();
    // The table outlives this page in the window's teardown: it must not ask for rows here.
    if (m_model)
        m_model->setDataSource([] { return 0; }, [](int, const QString &) { return QVariant(); });
    delete m_pageView;
    m_editor.reset();
}

QWidget *ProtocolController::editorView() const
{
    return m_editor ? m_editor->view() : nullptr;
}

void ProtocolController::buildInterface(QWidget *mainWindow)
{
    m_mainWindow = mainWindow;
    // The tab page carries the identifier the shell routes by.
    m_page = std::make_unique<Ui::ProtocolsPage>();
    // Has no parent yet, and the destructor deletes it explicitly. The Ui object only holds
    // pointers to the widgets inside.
    m_pageView = new QWidget;
    m_pageView->setObjectName(QStringLiteral("protocolsPage"));
    m_pageView->setProperty("identifier", QStringLiteral("protocols"));
    m_page->setupUi(m_pageView);

    // The table and the selected protocol's steps side by side.
    QTableView *table = m_page->protocolTableView;
    auto *pageLayout = m_page->ProtocolsPageLayout;
    // The table's place is noted before it is taken out, so that the splitter can go in at the
    // same spot further down.
    const int tableAt = pageLayout->indexOf(table);
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("protocolSplitter"));
    pageLayout->removeWidget(table);
    splitter->addWidget(table);
    auto *preview = new QWidget;
    auto *previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("protocolTotal"));
    m_preview = new QTableWidget;
    m_preview->setObjectName(QStringLiteral("protocolStepsPreview"));
    m_preview->setAccessibleName(ProtocolController::tr("Steps of the selected protocol"));
    m_preview->setColumnCount(3);
    m_preview->setHorizontalHeaderLabels({ProtocolController::tr("Step"),
                                          ProtocolController::tr("Length"),
                                          ProtocolController::tr("Amounts")});
    m_preview->horizontalHeader()->setStretchLastSection(true);
    m_preview->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_preview->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_preview->setWordWrap(false);
    m_preview->verticalHeader()->hide();
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    previewLayout->addWidget(m_total);
    previewLayout->addWidget(m_preview, 1);
    splitter->addWidget(preview);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    pageLayout->insertWidget(tableAt, splitter, 2);

    m_deleteButton = new QPushButton(ProtocolController::tr("Delete..."));
    m_deleteButton->setObjectName(QStringLiteral("protocolDeleteButton"));
    // Placed right after the Export button, wherever the form puts that one.
    m_page->protocolButtons->insertWidget(
        m_page->protocolButtons->indexOf(m_page->protocolExportButton) + 1, m_deleteButton);

    table->setProperty("columnIdentifiers", kColumns);
    QStringList columnTitles;
    for (const char *title : kColumnTitles)
        columnTitles << tr(title);
    table->setProperty("columnTitles", columnTitles);
    m_model = ItemTableModel::attach(table);
    // The model asks for rows and cells when it needs them, so it shows the library as it is at
    // that moment. A row without a protocol gives an empty cell.
    m_model->setDataSource([this] { return m_library ? m_library->count() : 0; },
                           [this](int row, const QString &key) {
                               const Protocol *p = m_library ? m_library->at(row) : nullptr;
                               return p ? p->valueForKey(key) : QVariant();
                           });
    table->horizontalHeader()->setSectionsClickable(true);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The header only reports the click; the sorting is done by the library, and the table follows
    // it.
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ProtocolController::sortRows);
    connect(table, &QTableView::doubleClicked, this,
            [this] { m_editor->doubleClicked(selectedKey()); });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // During a reload the selection is lost for a moment. Without this test m_selectedKey
        // would be cleared, and the reload in observe() could not find the protocol again.
        if (m_reloading)
            return;
        m_selectedKey = selectedKey();
        showSelected();
        rememberSelection();
    });

    connect(m_page->protocolRunButton, &QPushButton::clicked, this,
            &ProtocolController::finishProtocol);
    connect(m_page->protocolImportButton, &QPushButton::clicked, this,
            &ProtocolController::importFromFile);
    connect(m_page->protocolExportButton, &QPushButton::clicked, this,
            &ProtocolController::exportSelected);
    connect(m_deleteButton, &QPushButton::clicked, this, &ProtocolController::deleteProtocol);

    m_runView = std::make_unique<ProtocolRunView>(m_library, m_page->protocolRunsView,
                                                  m_page->protocolContinueButton,
                                                  m_page->protocolStopButton, m_mainWindow);

    // The rows must be in the table before the remembered one can be selected.
    reloadTable();
    // The protocol selected when the program last quit.
    const QVariant remembered = QSettings().value(kSelectedKey);
    // Nothing is stored before the first selection or after the selection was cleared; the page
    // then opens with no protocol restored.
    if (remembered.isValid()) {
        // The selection handler still runs and fills m_selectedKey, but rememberSelection() does
        // not write back the value just read.
        m_restoringSelection = true;
        selectRow(m_library->rowOfKey(
            CalendarDate(remembered.toDouble(), Clock::current().systemTimeZone())));
        m_restoringSelection = false;
    }
    // Called even if nothing was restored: no selection signal comes in that case, and the buttons
    // and preview must still show the empty state.
    showSelected();
}

void ProtocolController::observe()
{
    // Each command is registered under `this`, which is what the destructor's removeObserver()
    // takes them out by.
    nc->addObserver(this, kNewItem, [this](const QVariant &) { prepareNew(); });
    nc->addObserver(this, kEditItem, [this](const QVariant &) { prepareEdit(); });
    nc->addObserver(this, kDeleteItem, [this](const QVariant &) { deleteProtocol(); });
    nc->addObserver(this, kFinishItem, [this](const QVariant &) { finishProtocol(); });
    nc->addObserver(this, kNextItem, [this](const QVariant &) { nextProtocol(); });
    nc->addObserver(this, kPreviousItem, [this](const QVariant &) { previousProtocol(); });

    // Every change of the library, by any door, shows here; a new protocol is selected.
    auto reloadKeeping = [this] {
        // Copied first, because selecting a row below writes m_selectedKey again through the
        // selection handler.
        const CalendarDate selected = m_selectedKey;
        reloadTable();
        selectRow(m_library->rowOfKey(selected));
        showSelected();
    };
    connect(m_library, &ProtocolLibrary::protocolAdded, this, [this](const CalendarDate &key) {
        reloadTable();
        // Looked up by key, since sorting may put the new protocol at any row.
        selectRow(m_library->rowOfKey(key));
        showSelected();
    });
    connect(m_library, &ProtocolLibrary::protocolChanged, this, reloadKeeping);
    connect(m_library, &ProtocolLibrary::protocolsReordered, this, reloadKeeping);
    connect(m_library, &ProtocolLibrary::protocolRemoved, this, [this] {
        // Read before the reload, while the table still has its selection. The row then moves to
        // the neighbour: with row 2 removed and two protocols left, min(2, 1) selects row 1; with
        // none left it is -1.
        const int row = selectedRow();
        reloadTable();
        selectRow(std::min(row, m_library->count() - 1));
        showSelected();
    });
    connect(m_library, &ProtocolLibrary::journalEntry, this, [this](const QStringList &pieces) {
        // Without a journal the entry is dropped and no save is asked for.
        if (!m_journal)
            return;
        m_journal->append(pieces);
        // Posted after the append, so that the save includes the new entry.
        nc->post(kSaveLabjournal);
    });
    // Runs that were waiting for the user when the program last quit ask again, over the
    // window once it is shown.
    m_resumeTimer->singleShot(0, [this] {
        if (m_runView)
            m_runView->askWaitingRuns();
    });
}

// --- Table ---------------------------------------------------------------------------------

int ProtocolController::selectedRow() const
{
    return m_page ? ItemTableModel::selectedRow(m_page->protocolTableView) : -1;
}

CalendarDate ProtocolController::selectedKey() const
{
    const int row = selectedRow();
    // A null key stands for "nothing selected"; callers test for it or look it up and find no
    // protocol.
    return m_library && m_library->at(row) ? m_library->keyAt(row) : CalendarDate();
}

void ProtocolController::selectRow(int row)
{
    if (m_page)
        ItemTableModel::selectRow(m_page->protocolTableView, row);
}

void ProtocolController::rememberSelection()
{
    if (m_restoringSelection)
        return;
    const CalendarDate key = selectedKey();
    QSettings settings;
    // With nothing selected the stored key is removed, so the next start does not bring back an
    // old choice. Otherwise the key is stored as a plain number of seconds, which buildInterface()
    // turns back into a date.
    if (key.isNull())
        settings.remove(kSelectedKey);
    else
        settings.setValue(kSelectedKey, key.timeIntervalSinceReferenceDate());
}

void ProtocolController::reloadTable()
{
    // The rows move under the selection: it is put back by key afterwards.
    m_reloading = true;
    if (m_model)
        m_model->reloadData();
    m_reloading = false;
    // The menu lists the same protocols as the table, so each reload renews both.
    rebuildRunMenu();
}

void ProtocolController::showSelected()
{
    if (!m_page)
        return;
    // Null when no row is selected; everything below then falls back to its disabled or empty
    // state.
    const Protocol *p = m_library->at(selectedRow());
    m_page->protocolDescriptionField->setText(p && !p->description.isEmpty() ? p->description
                                                                             : QStringLiteral("-"));
    const bool selected = p != nullptr;
    m_page->protocolRunButton->setEnabled(selected);
    m_page->protocolExportButton->setEnabled(selected);
    m_deleteButton->setEnabled(selected);
    m_exportAction->setEnabled(selected);
    if (m_itemMenu)
        m_itemMenu->update();
    // Sets the number of rows first, because setItem() ignores a row that does not exist. With no
    // protocol this empties the preview.
    m_preview->setRowCount(p ? int(p->steps.size()) : 0);
    if (!p) {
        m_total->setText(ProtocolController::tr("No protocol selected."));
        return;
    }
    int checklist = 0;
    for (int i = 0; i < int(p->steps.size()); ++i) {
        const ProtocolStep &step = p->steps[size_t(i)];
        checklist += step.isChecklist() ? 1 : 0;
        QStringList amounts;
        for (const ProtocolAmount &a : step.amounts)
            amounts << a.text();
        // The name goes in last, so a "%1" or "%2" within it is not taken for a placeholder.
        QString name = QStringLiteral("%1. %2").arg(i + 1).arg(step.name);
        if (step.waitForMe)
            name += ProtocolController::tr(" (then wait for me)");
        const QStringList cells{name, step.lengthText(true), amounts.join(QStringLiteral("; "))};
        for (int c = 0; c < cells.size(); ++c)
            m_preview->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // The step count includes the checklist steps, while the time does not grow by them: 10 min, a
    // checklist step and 1 h give 3 steps and 1 h 10 min.
    QString total = ProtocolController::tr("Version %1: %2 steps, %3 in all")
                        .arg(p->version)
                        .arg(p->steps.size())
                        .arg(ProtocolLength::format(p->totalSeconds()));
    if (checklist > 0)
        total += ProtocolController::tr(" and %1 checklist steps").arg(checklist);
    m_total->setText(total);
}

void ProtocolController::sortRows(int column)
{
    // Keeps the column within kColumns: -1 becomes 0, and 7 becomes 3.
    m_sortColumn = std::clamp(column, 0, int(kColumns.size()) - 1);
    // A click makes the header turn its arrow around by itself. Sorting here has no direction, so
    // the arrow is set back to ascending each time.
    if (m_page)
        m_page->protocolTableView->horizontalHeader()->setSortIndicator(m_sortColumn,
                                                                        Qt::AscendingOrder);
    // The table is not reloaded here; that is connected to the library's protocolsReordered signal
    // in observe().
    m_library->sortBy(kColumns[m_sortColumn]);
}

void ProtocolController::rebuildRunMenu()
{
    // Deletes the old actions, which the menu owns, and their connections with them.
    m_runMenu->clear();
    if (m_library->count() == 0) {
        // A disabled entry, so that the menu does not open empty.
        m_runMenu->addAction(ProtocolController::tr("No Protocols"))->setEnabled(false);
        return;
    }
    for (int row = 0; row < m_library->count(); ++row) {
        const CalendarDate key = m_library->keyAt(row);
        QAction *action = m_runMenu->addAction(menuText(m_library->at(row)->name));
        // Captures the key and not the row, so the action runs the same protocol whatever the
        // order is by then.
        connect(action, &QAction::triggered, this, [this, key] { askAndRun(key); });
    }
}

// --- Item commands -------------------------------------------------------------------------

void ProtocolController::prepareNew()
{
    m_editor->prepareNew();
}

void ProtocolController::prepareEdit()
{
    m_editor->prepareEdit(selectedKey());
}

void ProtocolController::deleteProtocol()
{
    const CalendarDate key = selectedKey();
    const Protocol *protocol = m_library->protocol(key);
    if (!protocol)
        return;
    // The answer comes later through the callback. It holds the key, so the protocol named in the
    // question is the one removed even if the selection has changed; any button but Delete leaves
    // it alone.
    Sheets::instance().beginAlert(
        m_mainWindow, ProtocolController::tr("Delete protocol?"), ProtocolController::tr("Delete"),
        ProtocolController::tr("Cancel"), QString(),
        ProtocolController::tr(
            "Do you really want to delete the protocol \"%1\"? Runs under way go on.")
            .arg(protocol->name),
        [library = m_library, key](int returnCode) {
            if (library && returnCode == Sheets::DefaultReturn)
                library->remove(key);
        });
}

void ProtocolController::finishProtocol()
{
    // Both the Run button and the "finish item" command end here: for a protocol, finishing means
    // starting a run.
    const CalendarDate key = selectedKey();
    if (!key.isNull())
        askAndRun(key);
}

void ProtocolController::askAndRun(const CalendarDate &key)
{
    const Protocol *protocol = m_library->protocol(key);
    if (!protocol)
        return;
    // One step with amounts is enough; the dialog is told, as the scale it returns applies to
    // amounts only.
    const bool hasAmounts = std::any_of(protocol->steps.begin(), protocol->steps.end(),
                                        [](const ProtocolStep &s) { return !s.amounts.empty(); });
    ProtocolRunDialog::ask(
        m_mainWindow, protocol->name, ProtocolRun::defaultLabel(Clock::nowDate()), hasAmounts,
        [self = QPointer(this), key](const QString &label, double scale) {
            // The dialog can answer after this controller is gone; the QPointer is null then, and
            // nothing is started.
            if (!self)
                return;
            UserMessage error;
            SaveResult saved;
            // The protocol is looked up again by key when the answer comes, not through the
            // pointer from before the dialog. An id of 0 means no run exists and `error` says why,
            // while `saved` tells about the disk alone.
            const int id = self->m_library->startRun(key, label, scale, &error, &saved);
            if (id == 0) {
                self->alert(ProtocolController::tr("The protocol could not be run"), error.shown());
                return;
            }
            // Under way, but not on disk: the status bar keeps saying why.
            if (!saved)
                self->status(saved.message.shown());
            else if (const ProtocolRun *run = self->m_library->run(id))
                self->status(ProtocolController::tr("Running \"%1\": step 1 of %2.")
                                 .arg(run->title())
                                 .arg(run->stepCount()));
        });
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

// --- Files ---------------------------------------------------------------------------------

void ProtocolController::exportSelected()
{
    const Protocol *protocol = m_library->at(selectedRow());
    if (!protocol)
        return;
    QString suggested = protocol->name;
    // Replaces characters that file names cannot hold on some systems: "Mini/Midi prep" is
    // suggested as "Mini-Midi prep.json". Only the suggestion changes, not the protocol's name.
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
    // Both values go in with one arg() call, so a "%2" in the protocol's name is not replaced by
    // the path.
    status(ProtocolController::tr("Exported \"%1\" to %2.").arg(protocol->name, path));
}

void ProtocolController::importFromFile()
{
    const QString path = chooseFileToOpen(ProtocolController::tr("Import Protocol"));
    if (path.isEmpty())
        return;
    const ProtocolLibrary::Imported imported = m_library->importFile(path);
    // A refused file ends here. One that was read but could not be stored goes on, and the status
    // bar then shows the store's message instead of the import's.
    if (!imported.ok) {
        alert(ProtocolController::tr("The protocol could not be imported"),
              imported.message.shown());
        return;
    }
    selectRow(m_library->rowOfKey(imported.key));
    status(imported.saved ? imported.message.shown() : imported.saved.message.shown());
    // Lists the steps as they were read, so the user can compare them with the file.
    alert(ProtocolController::tr("Protocol imported"),
          imported.message.shown() + QStringLiteral("\n\n") + imported.stepsShown);
}

void ProtocolController::alert(const QString &title, const QString &message)
{
    // A message with only an OK button; the empty callback is there because no answer is needed.
    Sheets::instance().beginAlert(m_mainWindow, title, ProtocolController::tr("OK"), QString(),
                                  QString(), message, [](int) {});
}

void ProtocolController::status(const QString &message)
{
    // Does nothing if no status function is set, so callers need not test for it.
    if (showStatus)
        showStatus(message);
}
