// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AlarmStatus.h"

#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "common/NotificationCenter.h"
#include "common/SettingsWrite.h"
#include "experiments/ExperimentList.h"
#include "formats/Clock.h"
#include "reminders/ReminderDueSheet.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSettings>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVariantMap>

// Keeps the tray icon in step with the alarms and repeats the sound of an unanswered one. Two
// inputs feed it: a one-second timer, whose tick() polls the main window's sheets, and a
// notification carrying the next experiment's name and remaining time. Both store what they learn
// in members and then call showInTray(), which draws from those members alone. The repeat interval
// is read from the settings once, at construction; afterwards setRepeatSeconds() changes the
// member, the settings and the menu together.
const QString AlarmStatus::kRepeatKey = QStringLiteral("alarmRepeatSeconds");
// In seconds, and matched by position with kChoiceTitles and the menu's actions: a new value needs
// its title at the same index.
const QVector<int> AlarmStatus::kRepeatChoices = {0, 30, 60, 300};

namespace {

// The macro only marks the strings for translation; tr() translates them when the menu is built,
// so the context here must stay "AlarmStatus".
const char *const kChoiceTitles[] = {QT_TRANSLATE_NOOP("AlarmStatus", "Off"),
                                     QT_TRANSLATE_NOOP("AlarmStatus", "Every 30 Seconds"),
                                     QT_TRANSLATE_NOOP("AlarmStatus", "Every Minute"),
                                     QT_TRANSLATE_NOOP("AlarmStatus", "Every 5 Minutes")};

} // namespace

std::unique_ptr<QSettings> AlarmStatus::settings() const
{
    if (m_settingsFile.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(m_settingsFile, QSettings::IniFormat);
}

AlarmStatus::AlarmStatus(MainWindow *window, const QString &settingsFile, QObject *parent)
    : QObject(parent), m_window(window), m_settingsFile(settingsFile)
{
    const int stored = settings()->value(kRepeatKey, 0).toInt();
    // A stored value that is not on offer, such as 45, counts as off, so one menu entry is always
    // checked.
    m_repeatSeconds = kRepeatChoices.contains(stored) ? stored : 0;

    m_menu = new QMenu(AlarmStatus::tr("Repeat Alarm"), window);
    m_menu->setObjectName(QStringLiteral("repeatAlarmMenu"));
    m_choices = new QActionGroup(m_menu);
    for (int i = 0; i < kRepeatChoices.size(); ++i) {
        QAction *choice = m_menu->addAction(AlarmStatus::tr(kChoiceTitles[i]));
        choice->setCheckable(true);
        choice->setChecked(kRepeatChoices[i] == m_repeatSeconds);
        m_choices->addAction(choice);
        const int seconds = kRepeatChoices[i];
        // triggered comes from the user's choice and not from setChecked(), so the updates in
        // setRepeatSeconds() do not call back into it.
        connect(choice, &QAction::triggered, this, [this, seconds] { setRepeatSeconds(seconds); });
    }
    if (auto *file = window->findChild<QMenu *>(QStringLiteral("menuFile"))) {
        QAction *quit = window->findChild<QAction *>(QStringLiteral("actionQuit"));
        // Goes just before Quit, or at the end when Quit is not in this menu, since a null
        // position appends. The separator then goes before whatever follows: Open, Quit becomes
        // Open, Repeat Alarm, separator, Quit.
        QAction *placed = file->insertMenu(file->actions().contains(quit) ? quit : nullptr, m_menu);
        file->insertSeparator(file->actions().value(file->actions().indexOf(placed) + 1));
    }

    NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("updateDockItemsExperiments"), [this](const QVariant &items) {
            const QVariantMap map = items.toMap();
            nextExperimentChanged(map.value(QStringLiteral("name")).toString(),
                                  map.value(QStringLiteral("remaining")).toString());
        });

    // A plain timer, not the pages' LoopTimer: it must run while a sheet waits.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &AlarmStatus::tick);
    m_timer->start();
    showInTray();
}

// The observer's lambda uses this object, so it must be removed here. The window may have deleted
// the menu already; the QPointer is then null and the delete does nothing. The action group is the
// menu's child and goes with it.
AlarmStatus::~AlarmStatus()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    delete m_menu;
}

QMenu *AlarmStatus::repeatMenu() const
{
    return m_menu;
}

void AlarmStatus::setRepeatSeconds(int seconds)
{
    m_repeatSeconds = kRepeatChoices.contains(seconds) ? seconds : 0;
    {
        const auto stored = settings();
        stored->setValue(kRepeatKey, m_repeatSeconds);
        SettingsWrite::sync(*stored);
    }
    // The group lists its actions in the order they were added, which is the order of
    // kRepeatChoices. This brings the menu in line when the call did not come from it.
    const QList<QAction *> actions = m_choices->actions();
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(kRepeatChoices.value(i) == m_repeatSeconds);
}

void AlarmStatus::tick()
{
    ExperimentList *experiments = m_window->experimentList();
    ReminderDueSheet *reminders = m_window->reminderDueSheet();
    // An experiment that ran out waits for its answer until its sheet (or a notification, a
    // command) has ended it.
    const bool experimentWaits = experiments && experiments->isWaiting();
    const bool reminderWaits = reminders && reminders->isDueSheetOpen();
    const bool waiting = experimentWaits || reminderWaits;
    const double now = Clock::current().now();
    // Acts only on a change between waiting and not waiting. The first repeat comes a full
    // interval later: with 30 seconds, a wait noticed at 100 sounds again at 130. A second alarm
    // that joins a wait is no change and does not restart the interval.
    if (waiting != m_waiting) {
        m_waiting = waiting;
        // The sheet's own alarm has just sounded.
        m_lastSound = now;
        showInTray();
        return;
    }
    if (!waiting || m_repeatSeconds <= 0 || now - m_lastSound < m_repeatSeconds)
        return;
    m_lastSound = now;
    // One sound per interval: when both kinds wait, the experiment's is used.
    if (experimentWaits)
        m_window->soundExperimentAlarm();
    else if (reminderWaits && reminders->soundAlarm)
        reminders->soundAlarm();
}

QString AlarmStatus::toolTipText(const QString &nextName, const QString &remaining, bool waiting)
{
    QString text = QStringLiteral("Corvantimble");
    if (waiting)
        text += QLatin1Char('\n') + AlarmStatus::tr("An alarm waits for your answer");
    // A name of "-" stands for no experiment, as an empty one does, and adds no line.
    if (!nextName.isEmpty() && nextName != QLatin1String("-"))
        text += QLatin1Char('\n') +
                AlarmStatus::tr("Next to finish: %1 (%2 left)").arg(nextName, remaining);
    return text;
}

QString AlarmStatus::toolTip() const
{
    return toolTipText(m_nextName, m_nextRemaining, m_waiting);
}

// Repeated notifications with the same pair stop here, so the tray is not redrawn for nothing.
void AlarmStatus::nextExperimentChanged(const QString &name, const QString &remaining)
{
    if (name == m_nextName && remaining == m_nextRemaining)
        return;
    m_nextName = name;
    m_nextRemaining = remaining;
    showInTray();
}

// Without a controller or tray icon nothing is drawn, but the members keep the state, so a later
// call shows it in full.
void AlarmStatus::showInTray()
{
    CorvantimbleController *shell = m_window->corvantimbleController();
    QSystemTrayIcon *tray = shell ? shell->trayIcon() : nullptr;
    if (!tray)
        return;
    tray->setToolTip(toolTip());
    tray->setIcon(m_waiting ? QIcon::fromTheme(
                                  QStringLiteral("appointment-soon"),
                                  QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning))
                            : QIcon(QStringLiteral(":/resources/corvantimble.svg")));
}
