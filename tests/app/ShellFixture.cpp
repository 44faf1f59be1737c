// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellFixture.h"

#include <QAction>

// Runs each test against a real main window and collects the notifications it posts in posted, by
// registering one observer for each name built here. Names are command plus kind, so newItem and
// Experiment give newItemExperiment; with quickLabournalEntry that makes 1 + 6 * 5 = 31.
QStringList shellNotificationNames()
{
    QStringList names{QStringLiteral("quickLabournalEntry")};
    for (const char *command :
         {"newItem", "editItem", "deleteItem", "finishItem", "nextItem", "previousItem"}) {
        for (const char *kind : {"Experiment", "ToDo", "Reminder", "Protocol", "Labjournal"})
            names << QLatin1StringView(command) + QLatin1StringView(kind);
    }
    return names;
}

void ShellTest::SetUp()
{
    AppTest::SetUp();
    window = std::make_unique<MainWindow>();
    shell().isApplicationActive = [this] { return applicationActive; };
    shell().activateApplication = [this] { ++activations; };
    for (const QString &name : shellNotificationNames()) {
        NotificationCenter::defaultCenter().addObserver(
            this, name, [this, name](const QVariant &) { posted << name; });
    }
}

void ShellTest::TearDown()
{
    // The observers write to posted, so they are taken off before the window goes; nothing posted
    // while it is destroyed is recorded.
    NotificationCenter::defaultCenter().removeObserver(this);
    window.reset();
    AppTest::TearDown();
}

QString ShellTest::drawerContent() const
{
    QWidget *content = window->itemDrawer()->contentView();
    return content ? content->objectName() : QString();
}

void ShellTest::trigger(const char *actionName)
{
    gui().trigger(actionName);
}
