// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ShowSeconds.h"

#include "app/MainWindow.h"
#include "common/SettingsWrite.h"
#include "experiments/Experiment.h"
#include "experiments/ExperimentList.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

// Adds a checkable action to the View menu and keeps three things in step: its check mark, the
// stored setting and the flag in Experiment. The action's toggled signal leads to setOn, which
// writes the setting, changes the flag and refreshes the list. The flag belongs to the Experiment
// class as a whole, so the destructor turns it off again.
const QString ShowSeconds::kSettingsKey = QStringLiteral("showSeconds");

std::unique_ptr<QSettings> ShowSeconds::settings() const
{
    if (m_settingsFile.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(m_settingsFile, QSettings::IniFormat);
}

ShowSeconds::ShowSeconds(MainWindow *window, const QString &settingsFile, QObject *parent)
    : QObject(parent), m_window(window), m_settingsFile(settingsFile)
{
    QMenu *view = window->findChild<QMenu *>(QStringLiteral("menuView"));
    if (!view) {
        // Between the Item and Page menus, as desktop programs place View.
        view = new QMenu(ShowSeconds::tr("View"), window);
        view->setObjectName(QStringLiteral("menuView"));
        m_ownMenu = view;
        QMenuBar *bar = window->menuBar();
        QAction *before = nullptr;
        if (auto *page = window->findChild<QMenu *>(QStringLiteral("menuPage")))
            before = page->menuAction();
        // A null position appends the menu at the end, which is used when the Page menu is missing
        // or not directly on the bar.
        bar->insertMenu(bar->actions().contains(before) ? before : nullptr, view);
        window->giveMenusMnemonics();
    }
    m_action = view->addAction(ShowSeconds::tr("Show Seconds"));
    m_action->setObjectName(QStringLiteral("actionShowSeconds"));
    m_action->setCheckable(true);
    connect(m_action, &QAction::toggled, this, &ShowSeconds::setOn);
    // Must follow the connect: a stored true then reaches Experiment through toggled. A stored
    // false changes nothing, as the action starts unchecked.
    m_action->setChecked(settings()->value(kSettingsKey, false).toBool());
}

ShowSeconds::~ShowSeconds()
{
    Experiment::setShowSeconds(false);
    // Deleting the menu also deletes the action, which is its child.
    if (m_ownMenu)
        delete m_ownMenu;
    else
        delete m_action;
}

void ShowSeconds::setOn(bool on)
{
    if (m_action->isChecked() != on)
        m_action->setChecked(on); // comes back here through toggled
    {
        const auto stored = settings();
        stored->setValue(kSettingsKey, on);
        SettingsWrite::sync(*stored);
    }
    // After the nested call through toggled the flag is already set, so the outer call stops here
    // and the list is refreshed once.
    if (Experiment::showSeconds() == on)
        return;
    Experiment::setShowSeconds(on);
    // At once, not at the next tick.
    if (ExperimentList *experiments = m_window->experimentList())
        experiments->tick();
}
