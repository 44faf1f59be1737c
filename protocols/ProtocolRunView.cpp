// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocols/ProtocolRunView.h"

#include "common/DesktopAttention.h"
#include "common/LoopTimer.h"
#include "common/Sheets.h"
#include "formats/Clock.h"
#include "protocols/ProtocolLibrary.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

namespace {

// Shows the runs under way in one table and the steps of the selected run in another, and hands
// the user's actions on to the library, which holds the runs. Library signals and a one-second
// timer lead to refresh(), which fills the runs table first because the steps and the buttons
// depend on the selection it settles. Runs are passed around by id, stored in the user data of the
// table items, and looked up anew at each use. Edited notes go back to the library, with m_filling
// telling the view's own writes from the user's. A run that needs the user raises an alert with
// the same actions as the buttons.
enum StepColumn { StepName, StepAmounts, StepState, StepStart, StepEnd, StepLength, StepNote };

// Rounds to whole seconds and stops at zero, so 59.6 is shown as 60 seconds and a step 3 seconds
// past its length shows nothing left instead of a negative time.
QString lengthText(double seconds)
{
    return ProtocolLength::format(qint64(std::llround(std::max(0.0, seconds))));
}

// A time of the run: the clock time on the run's first day, the date and time otherwise.
QString timeShown(const CalendarDate &date, const CalendarDate &runStart)
{
    // A step that has not started or ended has a null date, which gives an empty cell.
    if (date.isNull())
        return {};
    // Both dates are compared in the time zone of the run's start, so the day changes at that
    // zone's midnight: for a run begun at 23:50, a step at 00:10 is shown with its date.
    const CalendarDate at = date.withTimeZone(runStart.timeZone());
    if (at.yearOfCommonEra() == runStart.yearOfCommonEra() &&
        at.dayOfYear() == runStart.dayOfYear())
        return at.shortTimeShown();
    return at.shortDateTimeShown();
}

// A checklist step has no length to show, so its name stands alone; a timed step carries its
// length in brackets.
QString stepTitle(const ProtocolStep &step)
{
    return step.isChecklist() ? step.name
                              : step.name + QStringLiteral(" (") +
                                    ProtocolLength::format(step.seconds) + QLatin1Char(')');
}

} // namespace

ProtocolRunView::ProtocolRunView(ProtocolLibrary *library, QTableWidget *runs, QPushButton *proceed,
                                 QPushButton *stop, QWidget *window, QObject *parent)
    : QObject(parent), m_library(library), m_window(window), m_runs(runs), m_proceed(proceed),
      m_stop(stop)
{
    // showRuns() fills these columns by position, so its list of cells must keep this order.
    runs->setColumnCount(4);
    runs->setHorizontalHeaderLabels({ProtocolRunView::tr("Protocol"), ProtocolRunView::tr("Run"),
                                     ProtocolRunView::tr("Where"), ProtocolRunView::tr("Started")});
    runs->horizontalHeader()->setStretchLastSection(true);
    runs->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    runs->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    runs->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    runs->verticalHeader()->hide();
    // About three runs high in the table's own font and style, header and frame included.
    runs->setMaximumHeight(runs->horizontalHeader()->sizeHint().height() +
                           3 * runs->verticalHeader()->defaultSectionSize() +
                           2 * runs->frameWidth());

    // The selected run's steps, its progress and next step, below the runs.
    QWidget *page = runs->parentWidget();
    // Stays null when the table has no parent or the page's layout is not a box layout; the new
    // widgets are then still children of the page but are not placed in a layout.
    auto *layout = page ? qobject_cast<QBoxLayout *>(page->layout()) : nullptr;
    m_steps = new QTableWidget(page);
    m_steps->setObjectName(QStringLiteral("protocolRunSteps"));
    m_steps->setAccessibleName(ProtocolRunView::tr("Steps of the selected run"));
    // The seven columns follow StepColumn; the headers here and the cells in showSteps() are
    // matched to it by position alone, so a new column has to be added in all three places.
    m_steps->setColumnCount(7);
    m_steps->setHorizontalHeaderLabels({ProtocolRunView::tr("Step"), ProtocolRunView::tr("Amounts"),
                                        ProtocolRunView::tr("State"), ProtocolRunView::tr("Start"),
                                        ProtocolRunView::tr("End"), ProtocolRunView::tr("Length"),
                                        ProtocolRunView::tr("Note")});
    m_steps->horizontalHeader()->setStretchLastSection(true);
    // Stops before the note column, which as the last section takes up the remaining width.
    for (int c = StepName; c < StepNote; ++c)
        m_steps->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_steps->setWordWrap(false);
    m_steps->verticalHeader()->hide();
    // Room for a few steps under the runs.
    m_steps->setMinimumHeight(m_steps->horizontalHeader()->sizeHint().height() +
                              4 * m_steps->verticalHeader()->defaultSectionSize() +
                              2 * m_steps->frameWidth());
    m_steps->setSelectionMode(QAbstractItemView::SingleSelection);
    // The triggers hold for the whole table; what limits typing to the note column is the item
    // flags set in showSteps().
    m_steps->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("protocolRunProgress"));
    m_progress->setAccessibleName(ProtocolRunView::tr("Progress of the current step"));
    m_next = new QLabel(page);
    m_next->setObjectName(QStringLiteral("protocolRunNext"));
    m_tick = new QPushButton(ProtocolRunView::tr("Tick"), page);
    m_tick->setObjectName(QStringLiteral("protocolTickButton"));
    m_tick->setToolTip(ProtocolRunView::tr("Tick off the checklist step of the selected run"));
    if (layout) {
        // The new parts go in relative to the runs table, wherever it stands in the page. With
        // stretch 0 against 3, spare height goes to the steps and not to the runs.
        const int at = layout->indexOf(runs);
        layout->setStretchFactor(runs, 0);
        layout->insertWidget(at + 1, m_steps, 3);
        auto *row = new QHBoxLayout;
        row->addWidget(m_next, 1);
        row->addWidget(m_progress);
        layout->insertLayout(at + 2, row);
    }
    // Tick stands between Start Next Step and Stop Run.
    if (auto *buttons =
            page ? page->findChild<QHBoxLayout *>(QStringLiteral("protocolRunButtons")) : nullptr)
        buttons->insertWidget(buttons->indexOf(proceed) + 1, m_tick);

    // Picking another run changes no run, so the runs table is not refilled. showRuns() blocks
    // this signal while it works, so refresh() does not come through here.
    connect(runs, &QTableWidget::itemSelectionChanged, this, [this] {
        showSteps();
        updateButtons();
    });
    // This signal also comes when the code itself sets a cell's text or font; noteEdited() sorts
    // those out.
    connect(m_steps, &QTableWidget::cellChanged, this, &ProtocolRunView::noteEdited);
    connect(proceed, &QPushButton::clicked, this, &ProtocolRunView::proceedSelected);
    connect(m_tick, &QPushButton::clicked, this, &ProtocolRunView::tickSelected);
    connect(stop, &QPushButton::clicked, this, &ProtocolRunView::stopSelected);

    // The refresh has to come first: selectRun() looks for the id in the table, and the new run
    // has no row until then.
    connect(m_library, &ProtocolLibrary::runAdded, this, [this](int id) {
        refresh();
        selectRun(id);
    });
    connect(m_library, &ProtocolLibrary::runChanged, this, &ProtocolRunView::refresh);
    connect(m_library, &ProtocolLibrary::runRemoved, this, &ProtocolRunView::refresh);
    connect(m_library, &ProtocolLibrary::runNeedsUser, this, &ProtocolRunView::ask);

    m_timer = new LoopTimer(this);
    // The ticking keeps the time left and the progress bar moving. With no runs there is nothing
    // to count down, and the removal of the last one is drawn by runRemoved.
    m_timer->start(1000, [this] {
        if (!m_library->runs().empty())
            refresh();
    });
    refresh();
}

ProtocolRunView::~ProtocolRunView() = default;

// Returns 0 when nothing is selected, which the callers take as "no run". Every cell of a row
// carries the run's id, so it does not matter which selected item comes first.
int ProtocolRunView::selectedRunId() const
{
    if (!m_runs)
        return 0;
    const QList<QTableWidgetItem *> items = m_runs->selectedItems();
    return items.isEmpty() ? 0 : items.first()->data(Qt::UserRole).toInt();
}

// An id without a row leaves the selection as it was.
void ProtocolRunView::selectRun(int id)
{
    if (!m_runs)
        return;
    for (int r = 0; r < m_runs->rowCount(); ++r)
        if (m_runs->item(r, 0) && m_runs->item(r, 0)->data(Qt::UserRole).toInt() == id)
            m_runs->selectRow(r);
}

// The order matters: showRuns() may move the selection, and the other two read it.
void ProtocolRunView::refresh()
{
    showRuns();
    showSteps();
    updateButtons();
}

void ProtocolRunView::showRuns()
{
    // The guarded pointer turns null when the table is destroyed, while the timer or a library
    // signal can still call in here.
    if (!m_runs)
        return;
    // The id is read before the row count changes, since shrinking the table can remove the
    // selected row. With runs 4, 7 and 9 and the last one selected, removing run 4 leaves two
    // rows; run 9 is found again by its id, now in row 1 instead of 2.
    const int selected = selectedRunId();
    const auto &runs = m_library->runs();
    // Without this, selecting a row below would call showSteps() and updateButtons() in the middle
    // of the refill; refresh() calls both afterwards anyway.
    const QSignalBlocker blocker(m_runs);
    m_runs->setRowCount(int(runs.size()));
    int selectedRow = -1;
    for (int i = 0; i < int(runs.size()); ++i) {
        const ProtocolRun &run = runs[size_t(i)];
        // A run without any start gives a null date and an empty cell. The conditional makes a
        // temporary, which the reference keeps alive until the end of the loop body.
        const CalendarDate &first = run.started.empty() ? CalendarDate() : run.started.front();
        const QStringList cells{run.protocol.name, run.label, run.placeText(),
                                first.isNull() ? QString() : first.shortDateTimeShown()};
        for (int c = 0; c < cells.size(); ++c) {
            // Existing items are reused, so the refill every second creates objects only for new
            // rows.
            QTableWidgetItem *item = m_runs->item(i, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_runs->setItem(i, c, item);
            }
            item->setText(cells[c]);
            item->setData(Qt::UserRole, run.id);
        }
        if (run.id == selected)
            selectedRow = i;
    }
    // When nothing was selected or the selected run is gone, the first run takes over, so the
    // steps and buttons have a run to refer to.
    if (selectedRow < 0 && !runs.empty())
        selectedRow = 0;
    if (selectedRow >= 0 && m_runs->currentRow() != selectedRow)
        m_runs->selectRow(selectedRow);
    if (runs.empty())
        m_runs->clearSelection();
}

void ProtocolRunView::showSteps()
{
    if (!m_steps)
        return;
    // A null result is the empty case: it clears the rows, hides the progress bar and blanks the
    // text about the next step.
    const ProtocolRun *run = m_library->run(selectedRunId());
    // Setting text, fonts or new items makes the table report changed cells. The flag must stay up
    // for the whole loop, or each redraw would send notes to the library as if the user had typed
    // them.
    m_filling = true;
    const int rows = run ? run->stepCount() : 0;
    if (m_steps->rowCount() != rows)
        m_steps->setRowCount(rows);
    const CalendarDate now = Clock::nowDate();
    // -1 means that no step is being timed and hides the bar; 0 is a real value, that of a step
    // just begun.
    double progress = -1;
    for (int i = 0; i < rows; ++i) {
        const ProtocolStep &step = run->protocol.steps[size_t(i)];
        // The run's starts, ends and notes are read at the step's own index, so each of these
        // lists must be as long as the list of steps.
        const CalendarDate &from = run->started[size_t(i)];
        const CalendarDate &to = run->ended[size_t(i)];
        const CalendarDate &first = run->started.front();
        const bool isCurrent = i == run->current;
        QString state;
        QString length;
        // The end time decides first: a current step that already has one reads as done, whatever
        // the state of the run.
        if (!to.isNull()) {
            state =
                step.isChecklist() ? ProtocolRunView::tr("ticked") : ProtocolRunView::tr("done");
            length = lengthText(to.timeIntervalSinceDate(from));
        } else if (isCurrent && run->state == ProtocolRun::State::Running) {
            // For a step of 600 seconds begun 150 seconds ago, 450 are left and the progress is
            // 0.25, shown as 25. After 630 seconds the time left stays at zero and the progress at
            // 1.
            const double elapsed = now.timeIntervalSinceDate(from);
            state = ProtocolRunView::tr("running");
            length = ProtocolRunView::tr("%1 left of %2")
                         .arg(lengthText(double(step.seconds) - elapsed),
                              ProtocolLength::format(step.seconds));
            // The lower bound of 1 keeps a length of zero from dividing by zero.
            progress = std::clamp(elapsed / double(std::max<qint64>(1, step.seconds)), 0.0, 1.0);
        } else if (isCurrent && run->state == ProtocolRun::State::Checklist) {
            state = ProtocolRunView::tr("to tick off");
        } else {
            state = ProtocolRunView::tr("to come");
            length = step.lengthText(true);
        }
        // Amounts are shown at the run's scale, not as the protocol states them.
        QStringList amounts;
        for (const ProtocolAmount &a : step.amounts)
            amounts << a.text(run->scale);
        const QStringList cells{QStringLiteral("%1. %2").arg(i + 1).arg(step.name),
                                amounts.join(QStringLiteral("; ")),
                                state,
                                timeShown(from, first),
                                timeShown(to, first),
                                length,
                                run->notes[size_t(i)]};
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem *item = m_steps->item(i, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setFlags(c == StepNote
                                   ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                   : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                m_steps->setItem(i, c, item);
            }
            // Only what changed is redrawn: a note being typed is left alone by the clock.
            if (item->text() != cells[c])
                item->setText(cells[c]);
            // Bold marks the current step until the run is over. The comparison works both ways,
            // so the mark is also taken off the step that the run has left.
            QFont font = item->font();
            if (const bool bold = isCurrent && !run->isOver(); font.bold() != bold) {
                font.setBold(bold);
                item->setFont(font);
            }
        }
    }
    m_filling = false;
    if (m_progress) {
        m_progress->setVisible(progress >= 0);
        m_progress->setValue(progress >= 0 ? int(std::lround(progress * 100)) : 0);
    }
    if (m_next) {
        QString text;
        if (run) {
            // A waiting run still has the finished step as its current one, so the next is one
            // further on; there must be such a step, as the index is used unchecked. In other
            // states a negative nextStep() means that none follows.
            const int next =
                run->state == ProtocolRun::State::Waiting ? run->current + 1 : run->nextStep();
            if (run->state == ProtocolRun::State::Waiting)
                text = ProtocolRunView::tr("Next: %1, when you say so (Start Next Step).")
                           .arg(stepTitle(run->protocol.steps[size_t(next)]));
            else if (next >= 0)
                text = ProtocolRunView::tr("Next: %1")
                           .arg(stepTitle(run->protocol.steps[size_t(next)]));
            else
                text = ProtocolRunView::tr("This is the last step.");
        }
        m_next->setText(text);
    }
}

// Proceed and tick belong to different states, so at most one of them is enabled; stopping needs
// only a run.
void ProtocolRunView::updateButtons()
{
    const ProtocolRun *run = m_library->run(selectedRunId());
    if (m_proceed)
        m_proceed->setEnabled(run && run->state == ProtocolRun::State::Waiting);
    if (m_tick)
        m_tick->setEnabled(run && run->state == ProtocolRun::State::Checklist);
    if (m_stop)
        m_stop->setEnabled(run != nullptr);
}

// The row is also the step's index, since showSteps() fills one row per step in order. Spaces
// around the note are dropped before it is stored.
void ProtocolRunView::noteEdited(int row, int column)
{
    if (m_filling || column != StepNote || !m_steps)
        return;
    if (const QTableWidgetItem *item = m_steps->item(row, column))
        m_library->setNote(selectedRunId(), row, item->text().trimmed());
}

// Only passes the request on; the tables show the outcome at the next refresh.
void ProtocolRunView::proceedSelected()
{
    if (const int id = selectedRunId())
        m_library->proceed(id);
}

void ProtocolRunView::tickSelected()
{
    if (const int id = selectedRunId())
        m_library->tick(id);
}

// The answer comes later, when the selection may have moved or the run may be gone. The callback
// therefore keeps the id, not the run pointer, and a guarded pointer to the library, which may
// itself have been destroyed by then.
void ProtocolRunView::stopSelected()
{
    const int id = selectedRunId();
    const ProtocolRun *run = m_library->run(id);
    if (!run)
        return;
    Sheets::instance().beginAlert(
        m_window, ProtocolRunView::tr("Stop the run?"), ProtocolRunView::tr("Stop Run"),
        ProtocolRunView::tr("Cancel"), QString(),
        ProtocolRunView::tr("Stop the run \"%1\" (%2)? It is logged in the journal as "
                            "stopped; a step's experiment keeps running on the Experiments "
                            "page.")
            .arg(run->title(), run->placeText()),
        [library = QPointer(m_library), id](int returnCode) {
            if (library && returnCode == Sheets::DefaultReturn)
                library->stopRun(id);
        });
}

// Can be called repeatedly: ask() passes over a run whose question is still open.
void ProtocolRunView::askWaitingRuns()
{
    for (const ProtocolRun &run : m_library->runs())
        if (run.needsUser())
            ask(run.id);
}

// Chooses the question by the run's state, offering to start the next step or to tick off a
// checklist step, and joins it to the matching library call through the callback made by done.
void ProtocolRunView::ask(int id)
{
    const ProtocolRun *run = m_library->run(id);
    if (!run || !run->needsUser() || m_asking.contains(id))
        return;
    m_asking << id;
    // Wraps an action in the handler for the alert's answer. The guarded pointer makes a late
    // answer do nothing once the view is gone.
    auto done = [self = QPointer(this), id](auto act) {
        return [self, id, act](int returnCode) {
            if (!self)
                return;
            // The id is cleared for every answer, and before the action: if ticking one step makes
            // the library signal the next checklist step at once, ask() would drop that question
            // while the id was still listed.
            self->m_asking.removeAll(id);
            // "Later" leaves the run waiting: the page's buttons go on.
            if (returnCode == Sheets::DefaultReturn)
                act(self->m_library, id);
        };
    };
    // The question waits over the window; a window in the background also shows it on the
    // desktop, so that a run at the bench is not left waiting unseen.
    auto askOnDesktop = [this](const QString &title, const QString &message) {
        if (m_window && !m_window->isActiveWindow())
            DesktopAttention::notify(m_window, title, message);
    };
    if (run->state == ProtocolRun::State::Waiting) {
        // The current step is the finished one, and indexes count from 0: with current at 1 in a
        // run of four steps, the text says that step 2 of 4 is done and offers step 3.
        const ProtocolStep &next = run->protocol.steps.at(size_t(run->current + 1));
        const QString title = ProtocolRunView::tr("Ready for the next step?");
        const QString message =
            ProtocolRunView::tr("\"%1\": step %2 of %3 is done. Start step %4, \"%5\" (%6)?")
                .arg(run->title())
                .arg(run->current + 1)
                .arg(run->stepCount())
                .arg(run->current + 2)
                .arg(next.name, next.lengthText(true));
        askOnDesktop(title, message);
        Sheets::instance().beginAlert(
            m_window, title, ProtocolRunView::tr("Start Next Step"), ProtocolRunView::tr("Later"),
            QString(), message, done([](ProtocolLibrary *l, int runId) { l->proceed(runId); }));
        return;
    }
    // Here the run needs the user but is not waiting to go on, so the question is about the
    // current step itself.
    const ProtocolStep &step = run->protocol.steps.at(size_t(run->current));
    QString message = ProtocolRunView::tr("\"%1\": step %2 of %3, \"%4\", is yours to do.")
                          .arg(run->title())
                          .arg(run->current + 1)
                          .arg(run->stepCount())
                          .arg(step.name);
    for (const ProtocolAmount &a : step.amounts)
        message += QStringLiteral("\n  ") + a.text(run->scale);
    if (!step.note.isEmpty())
        message += QStringLiteral("\n") + step.note;
    message += QStringLiteral("\n") + ProtocolRunView::tr("Tick it off when it is done.");
    askOnDesktop(ProtocolRunView::tr("Checklist step"), message);
    Sheets::instance().beginAlert(m_window, ProtocolRunView::tr("Checklist step"),
                                  ProtocolRunView::tr("Tick"), ProtocolRunView::tr("Later"),
                                  QString(), message,
                                  done([](ProtocolLibrary *l, int runId) { l->tick(runId); }));
}
