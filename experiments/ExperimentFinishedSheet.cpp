// SPDX-License-Identifier: GPL-3.0-or-later
#include "experiments/ExperimentFinishedSheet.h"

#include "common/LoopTimer.h"
#include "common/Sheets.h"
#include "common/SheetsQueue.h"
#include "common/TextNumbers.h"
#include "experiments/ExperimentController.h"
#include "formats/Clock.h"
#include "ui_ExperimentFinishedPanel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <utility>

namespace {

constexpr int kSheetDelayMsec = 300;

// The sheet's Cancel, shown when the sheet was opened by the Finish command: it sits beside
// the sheet's OK button and closes the sheet as Escape does.
QPushButton *cancelButton(QDialog *panel)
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
    QObject::connect(cancel, &QPushButton::clicked, panel, &QDialog::reject);
    return cancel;
}

} // namespace

ExperimentFinishedSheet::ExperimentFinishedSheet(ExperimentList *list, QWidget *mainWindow,
                                                 QObject *parent)
    : QObject(parent), m_list(list), m_mainWindow(mainWindow),
      m_ui(std::make_unique<Ui::ExperimentFinishedPanel>())
{
    // A window-modal panel over the main window.
    m_panel = new QDialog(mainWindow);
    m_ui->setupUi(m_panel);
    installButtons();
    connect(m_ui->finishedCloseButton, &QPushButton::clicked, this,
            &ExperimentFinishedSheet::close);

    m_sheetTimer = new LoopTimer(this);
    m_due = std::make_unique<SheetsQueue>(m_sheetTimer, kSheetDelayMsec,
                                          [this](const CalendarDate &key) {
                                              if (!m_list->contains(key))
                                                  return false;
                                              open(key);
                                              return true;
                                          });

    // Gone by another door (a command, D-Bus, the file changed on disk, a delete): nothing
    // asks for it any more. More time makes one that ran out run again.
    connect(list, &ExperimentList::removed, this, [this](const CalendarDate &key) { forget(key); });
    connect(list, &ExperimentList::changed, this, [this](const CalendarDate &key) {
        if (!m_list->hasRung(key))
            forget(key);
    });
}

ExperimentFinishedSheet::~ExperimentFinishedSheet()
{
    delete m_panel;
}

void ExperimentFinishedSheet::installButtons()
{
    // Add 5 Minutes and Restart, left of OK.
    auto *row = m_panel->findChild<QHBoxLayout *>(QStringLiteral("finishedButtonLayout"));
    const struct
    {
        const char *name;
        const char *title;
        void (ExperimentFinishedSheet::*command)(const CalendarDate &);
    } buttons[] = {
        {"finishedAddFiveButton", QT_TRANSLATE_NOOP("ExperimentController", "Add 5 Minutes"),
         &ExperimentFinishedSheet::addFiveMinutes},
        {"finishedRestartButton", QT_TRANSLATE_NOOP("ExperimentController", "Restart"),
         &ExperimentFinishedSheet::restart},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(ExperimentController::tr(b.title), m_panel);
        button->setObjectName(QLatin1StringView(b.name));
        button->setAutoDefault(false);
        const auto command = b.command;
        connect(button, &QPushButton::clicked, this, [this, command] {
            if (!m_openKey.isNull())
                (this->*command)(m_openKey);
        });
        if (row)
            row->insertWidget(row->indexOf(m_ui->finishedCloseButton), button);
    }
}

void ExperimentFinishedSheet::ranOut(const CalendarDate &key, bool windowWasActive)
{
    const Experiment *record = m_list->find(key);
    if (!record)
        return;
    // A window manager may refuse to raise a window the user did not click. The notification
    // offers the sheet's answers.
    if (!windowWasActive && m_mainWindow && !notification(key)) {
        QString body = record->name();
        if (!record->project().isEmpty())
            body +=
                QLatin1Char('\n') + ExperimentController::tr("Project: %1").arg(record->project());
        m_notices.add(
            key,
            std::make_unique<ActionNotification>(
                m_mainWindow, ExperimentController::tr("Experiment finished"), body,
                QList<ActionNotification::Action>{
                    {QStringLiteral("log"), ExperimentController::tr("Log to Journal")},
                    {QStringLiteral("finish"), ExperimentController::tr("Finish Without Logging")}},
                [this, key](const QString &action) {
                    answer(key, action == QLatin1String("log"));
                }));
    }
    m_due->add(key);
    m_due->schedule();
}

void ExperimentFinishedSheet::open(const CalendarDate &key, bool byHand)
{
    // One sheet at a time: while one runs, nothing else opens (or is removed).
    if (Sheets::isModalRunning())
        return;
    // A finish by hand comes first; the sheets of the due ones follow it.
    m_sheetTimer->stop();
    const Experiment *record = m_list->find(key);
    if (!record)
        return;
    const double elapsed = -record->startdate().timeIntervalSinceNow();
    m_ui->finishedLogging->setChecked(record->logging());
    m_ui->finishedExpName->setText(record->name());
    m_ui->finishedDuration->setText(ExperimentController::tr("Total duration: ") +
                                    shownDayHourMinute(dayHourMinuteText(elapsed)));
    m_ui->finishedStoptime->setText(ExperimentController::tr("Finished at: ") +
                                    Experiment::clockText(Clock::nowDate()));
    cancelButton(m_panel)->setVisible(byHand);
    m_openKey = key;
    const int result = Sheets::instance().runModal(m_panel);
    m_openKey = CalendarDate();
    if (result == Sheets::RefusedReturn)
        return;
    // Closed by more time or by another door: no answer; the next due sheet follows.
    if (auto then = std::exchange(m_afterClose, nullptr)) {
        m_notices.drop(key);
        m_due->remove(key);
        then();
        m_due->schedule();
        return;
    }
    // Cancelled early finish: the experiment runs on. A sheet of one that ran out answers
    // Escape and the close box like OK, with the box as it stands.
    if (result == Sheets::ClosedReturn && byHand) {
        m_due->schedule();
        return;
    }
    // Answered: the desktop no longer asks; logged or not, the experiment leaves the list.
    m_notices.drop(key);
    m_due->remove(key);
    m_due->schedule();
    m_list->finish(key, m_ui->finishedLogging->isChecked());
}

void ExperimentFinishedSheet::close()
{
    Sheets::instance().stopModal();
}

void ExperimentFinishedSheet::answer(const CalendarDate &key, bool log)
{
    if (!m_list->contains(key))
        return;
    if (!m_openKey.isNull() && m_openKey.isEqualToDate(key)) {
        m_ui->finishedLogging->setChecked(log);
        close();
        return;
    }
    // Its sheet has not opened yet (or waits behind another one): answered here, it need not
    // open any more.
    forget(key);
    m_due->schedule();
    m_list->finish(key, log);
}

void ExperimentFinishedSheet::forget(const CalendarDate &key)
{
    if (!m_openKey.isNull() && m_openKey.isEqualToDate(key)) {
        // Its sheet is up: it closes without an answer.
        if (!m_afterClose)
            m_afterClose = [] {};
        close();
        return;
    }
    m_due->remove(key);
    m_notices.drop(key);
}

void ExperimentFinishedSheet::moreTime(const CalendarDate &key, const std::function<void()> &give)
{
    if (!m_list->contains(key))
        return;
    if (!m_openKey.isNull() && m_openKey.isEqualToDate(key)) {
        // The sheet closes first; the record runs on once it has.
        m_afterClose = give;
        close();
        return;
    }
    forget(key);
    give();
    m_due->schedule();
}

void ExperimentFinishedSheet::addFiveMinutes(const CalendarDate &key)
{
    moreTime(key, [this, key] { m_list->addTime(key); });
}

void ExperimentFinishedSheet::restart(const CalendarDate &key)
{
    moreTime(key, [this, key] { m_list->restart(key); });
}
