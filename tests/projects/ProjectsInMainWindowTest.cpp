// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "projects/ProjectController.h"
#include "projects/ProjectsWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {

using ProjectsInMainWindowTest = testsupport::AppTest;

TEST_F(ProjectsInMainWindowTest, MenuOpensTheProjectTableWhoseChangesReachTheExperimentEditor)
{
    MainWindow window;
    auto *experimentProject = window.findChild<QComboBox *>(QStringLiteral("experimentProject"));
    ASSERT_TRUE(experimentProject);
    // A first run starts with the single project "General"; the later count of 2 builds on it.
    EXPECT_EQ(experimentProject->count(), 1);
    EXPECT_EQ(experimentProject->itemText(0), QStringLiteral("General"));

    QAction *open = nullptr;
    // The action is looked up by its visible text, so a changed menu title ends the test at the
    // ASSERT below.
    for (QAction *a : window.findChild<QMenu *>(QStringLiteral("menuPage"))->actions()) {
        if (a->text() == QLatin1String("Projects..."))
            open = a;
    }
    ASSERT_TRUE(open);
    ProjectsWindow *projects = window.projectsWindow();
    // The window object exists before it is opened; the menu action only shows it.
    EXPECT_FALSE(projects->isVisible());
    open->trigger();
    EXPECT_TRUE(projects->isVisible());
    EXPECT_TRUE(projects->isWindow());

    QTest::mouseClick(projects->projectAddButton(), Qt::LeftButton);
    // The pop-up follows without the table being closed or saved by hand. The new name comes
    // second, after "General".
    ASSERT_EQ(experimentProject->count(), 2);
    EXPECT_EQ(experimentProject->itemText(1), QStringLiteral("Untitled project"));
}

TEST_F(ProjectsInMainWindowTest, StoreFailureIsShownInTheStatusBar)
{
    // A plain file where the data folder should be: the first-run store cannot be written.
    QDir(home()).mkpath(QStringLiteral("Documents"));
    // Opening for writing creates the file, which then occupies the folder's path. This must
    // happen before the MainWindow is built, as the store is first written during its
    // construction.
    QFile blocker(dataFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    MainWindow window;
    EXPECT_TRUE(
        window.statusBar()->currentMessage().contains(QLatin1String("Projectlist.corvantimble")))
        << window.statusBar()->currentMessage().toStdString();
}

} // namespace
