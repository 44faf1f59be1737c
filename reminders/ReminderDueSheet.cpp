// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ReminderDueSheet.h"

#include "common/LoopTimer.h"
#include "common/ScreenFit.h"
#include "common/Sheets.h"
#include "common/SheetsQueue.h"
#include "common/Sound.h"
#include "common/WindowActivation.h"
#include "reminders/ReminderDateFields.h"
#include "reminders/ReminderList.h"
#include "reminders/ReminderRepeats.h"
#include "ui_ReminderDuePanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <utility>

namespace {
constexpr int kSheetDelayMsec = 300;
} // namespace

ReminderDueSheet::ReminderDueSheet(ReminderList *list, QWidget *window, QObject *parent)
    : QObject(parent), m_list(list), m_mainWindow(window),
      m_panelUi(std::make_unique<Ui::ReminderDuePanel>())
{
    // The due sheet is a window-modal panel over the main window.
    m_reminderFinishedPanel = new QDialog(m_mainWindow);
    m_panelUi->setupUi(m_reminderFinishedPanel);
    m_reminderFinishedPanel->hide();
    m_finishedLogging = m_panelUi->finishedLogging;
    m_finishedCloseButton = m_panelUi->finishedCloseButton;
    installSnoozeButton();
    connect(m_finishedCloseButton, &QPushButton::clicked, this,
            &ReminderDueSheet::closeFinishedSheet);

    m_alertSound = new Sound(QStringLiteral("Temple.aiff"), this);
    soundAlarm = [this] { m_alertSound->play(); };
    activateApplication = [this] { WindowActivation::activate(m_mainWindow); };
    isApplicationActive = [this] { return WindowActivation::isActive(m_mainWindow); };

    m_sheetTimer = new LoopTimer(this);
    m_dueSheets = std::make_unique<SheetsQueue>(m_sheetTimer, kSheetDelayMsec,
                                                [this](const CalendarDate &key) {
                                                    if (!m_list->find(key))
                                                        return false;
                                                    openFinishedSheet(key);
                                                    return true;
                                                });
    connect(m_list, &ReminderList::dueChecked, this, &ReminderDueSheet::cameDue);
    // Gone or snoozed, however: its sheet leaves the queue and the desktop no longer asks.
    connect(m_list, &ItemListSignals::removed, this,
            [this](const CalendarDate &key, ItemRemoval, const CalendarDate &) {
                m_dueNotices.drop(key);
                m_dueSheets->remove(key);
                m_dueSheets->schedule();
            });
    connect(m_list, &ReminderList::snoozed, this, [this](const CalendarDate &key) {
        m_dueNotices.drop(key);
        m_dueSheets->remove(key);
        m_dueSheets->schedule();
        if (!m_openSheetKey.isNull() && m_openSheetKey.isEqualToDate(key)) {
            m_sheetSnoozed = true;
            closeFinishedSheet();
        }
    });
}

ReminderDueSheet::~ReminderDueSheet()
{
    delete m_reminderFinishedPanel;
}

void ReminderDueSheet::cameDue(const QList<CalendarDate> &keys)
{
    // Every reminder that comes due rings once, at once, whatever sheet is up; the sheets
    // follow one at a time, in table order. Those no longer ringing leave the queue.
    m_dueSheets->retain([this](const CalendarDate &key) { return m_list->isRinging(key); });
    bool rang = false;
    for (const CalendarDate &key : keys) {
        drawAttention(key);
        if (!std::exchange(rang, true)) {
            if (activateApplication)
                activateApplication();
            if (soundAlarm)
                soundAlarm();
        }
        m_dueSheets->add(key);
    }
    m_dueSheets->schedule();
}

void ReminderDueSheet::drawAttention(const CalendarDate &key)
{
    const Reminder *reminder = m_list->find(key);
    // Asked before the window is brought forward: a window manager may refuse to raise it.
    if (!reminder || !m_mainWindow || (isApplicationActive && isApplicationActive()))
        return;
    if (dueNotification(key))
        return;
    QString body = reminder->name();
    if (!reminder->project().isEmpty())
        body += QLatin1Char('\n') + tr("Project: %1").arg(reminder->project());
    m_dueNotices.add(key, std::make_unique<ActionNotification>(
                              m_mainWindow, tr("Reminder due"), body,
                              QList<ActionNotification::Action>{
                                  {QStringLiteral("log"), tr("Log")},
                                  {QStringLiteral("done"), tr("Done")},
                                  {QStringLiteral("snooze"), tr("Snooze 10 Minutes")}},
                              [this, key](const QString &action) {
                                  if (action == QLatin1String("snooze"))
                                      snoozeReminder(key, 10 * 60);
                                  else
                                      answerDue(key, action == QLatin1String("log"));
                              }));
}

void ReminderDueSheet::openFinishedSheet(const CalendarDate &key)
{
    if (m_sheetTimer)
        m_sheetTimer->stop();
    const Reminder *r = m_list->find(key);
    if (!r || !m_list->snoozedUntil(key).isNull())
        return;
    m_finishedLogging->setChecked(r->logging());
    m_panelUi->finishedTitle->setText(r->name() + QLatin1Char('!'));
    m_panelUi->finishedReminderName->setText(r->description());
    // The whole name, wrapped, and the project: the sheet grows to show them, within the
    // screen.
    m_panelUi->finishedProject->setText(
        r->project().isEmpty() ? QString() : tr("Project: %1").arg(r->project()));
    m_panelUi->finishedProject->setVisible(!r->project().isEmpty());
    m_reminderFinishedPanel->setMinimumWidth(
        m_reminderFinishedPanel->fontMetrics().averageCharWidth() * 40);
    m_reminderFinishedPanel->adjustSize();
    ScreenFit::fitWindow(m_reminderFinishedPanel);
    const CalendarDate due = ReminderDateFields::inUserZone(r->duedate());
    m_panelUi->finishedDuetime->setText(
        tr("Due at %1").arg(QString::asprintf("%02d:%02d", due.hourOfDay(), due.minuteOfHour())));
    m_panelUi->finishedRepeat->setText(
        r->repeatIndex() == 0 ? tr("Not Repeated")
                              : tr("Repeated ") + ReminderRepeats::shown(r->repeats()));
    m_openSheetKey = key;
    int result = Sheets::instance().runModal(m_reminderFinishedPanel);
    m_openSheetKey = CalendarDate();
    // Escape or the close box answer as the button does, with the log box as it stands.
    if (result == Sheets::ClosedReturn)
        result = Sheets::StoppedReturn;
    // Refused while another panel runs: the reminder stays due and the next tick asks again.
    if (result == Sheets::RefusedReturn)
        return;
    // Snoozed: it asks again later.
    if (std::exchange(m_sheetSnoozed, false))
        return;
    finishSheetDidEnd(result, key);
}

void ReminderDueSheet::closeFinishedSheet()
{
    Sheets::instance().stopModal();
}

void ReminderDueSheet::finishSheetDidEnd(int returnCode, const CalendarDate &key)
{
    // Answered, even by Cancel: the next due sheet follows, and a reminder still due rings
    // anew at the next check.
    m_dueSheets->remove(key);
    m_dueSheets->schedule();
    if (returnCode == Sheets::AlternateReturn) {
        m_list->dismiss(key);
        return;
    }
    if (!m_list->find(key))
        return;
    // Answered: the desktop no longer asks.
    m_dueNotices.drop(key);
    const bool log = returnCode == Sheets::DefaultReturn ||
                     (returnCode == Sheets::StoppedReturn && m_finishedLogging->isChecked());
    m_list->finish(key, log);
}

void ReminderDueSheet::installSnoozeButton()
{
    m_finishedSnoozeButton = new QPushButton(tr("Snooze"), m_reminderFinishedPanel);
    m_finishedSnoozeButton->setObjectName(QStringLiteral("finishedSnoozeButton"));
    m_finishedSnoozeButton->setAutoDefault(false);
    auto *menu = new QMenu(m_finishedSnoozeButton);
    menu->setObjectName(QStringLiteral("finishedSnoozeMenu"));
    const struct
    {
        const char *title;
        int seconds;
    } lengths[] = {{QT_TR_NOOP("5 Minutes"), 5 * 60},
                   {QT_TR_NOOP("10 Minutes"), 10 * 60},
                   {QT_TR_NOOP("30 Minutes"), 30 * 60},
                   {QT_TR_NOOP("1 Hour"), 60 * 60}};
    for (const auto &length : lengths) {
        const int seconds = length.seconds;
        connect(menu->addAction(tr(length.title)), &QAction::triggered, this, [this, seconds] {
            if (!m_openSheetKey.isNull())
                snoozeReminder(m_openSheetKey, seconds);
        });
    }
    m_finishedSnoozeButton->setMenu(menu);
    // Beside OK, on its left.
    if (auto *row = m_panelUi->finishedButtonLayout)
        row->insertWidget(row->indexOf(m_finishedCloseButton), m_finishedSnoozeButton);
}

void ReminderDueSheet::snoozeReminder(const CalendarDate &key, int seconds)
{
    // The list tells (snoozed): the sheet closes, the notification goes.
    m_list->snooze(key, seconds);
}

void ReminderDueSheet::answerDue(const CalendarDate &key, bool log)
{
    if (!m_list->find(key))
        return;
    if (!m_openSheetKey.isNull() && m_openSheetKey.isEqualToDate(key)) {
        m_finishedLogging->setChecked(log);
        closeFinishedSheet();
        return;
    }
    // Answered before its sheet opened: it need not open any more. The sheet's OK with the
    // box as chosen.
    if (m_sheetTimer)
        m_sheetTimer->stop();
    finishSheetDidEnd(log ? Sheets::DefaultReturn : Sheets::OtherReturn, key);
}

ActionNotification *ReminderDueSheet::dueNotification(const CalendarDate &key) const
{
    return m_dueNotices.find(key);
}
