// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ProjectPopUp.h"

#include "ProjectFixture.h"
#include "common/ItemStore.h"
#include "experiments/Experiment.h"

#include <QComboBox>
#include <QStringListModel>

namespace {

void fill(QComboBox &popUp, const QStringList &titles)
{
    popUp.clear();
    popUp.addItems(titles);
}

TEST(ProjectPopUpContract, SelectsByExactTitleAndReadsBackTheSelection)
{
    QComboBox popUp;
    fill(popUp, {QStringLiteral(""), QStringLiteral("General"), QStringLiteral("general"),
                 QStringLiteral("Lab")});
    struct Case
    {
        QString title;
        int index;        // what the pop-up then shows selected
        QString selected; // what an update then stores
    };
    const Case cases[] = {
        {QStringLiteral("Lab"), 3, QStringLiteral("Lab")},
        // Letter case counts: "general" is its own project.
        {QStringLiteral("general"), 2, QStringLiteral("general")},
        {QStringLiteral("General"), 1, QStringLiteral("General")},
        // An empty name is a project like any other, not "no project".
        {QStringLiteral(""), 0, QStringLiteral("")},
        // A project that is gone stays the item's: the extra entry below a separator.
        {QStringLiteral("Deleted meanwhile"), 5, QStringLiteral("Deleted meanwhile")},
        // An item without project: nothing selected, none stored.
        {QString(), -1, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        ProjectPopUp::selectFirst(&popUp);
        ProjectPopUp::selectTitle(&popUp, c.title);
        EXPECT_EQ(popUp.currentIndex(), c.index);
        const QString stored = ProjectPopUp::selectedTitle(&popUp);
        EXPECT_EQ(stored, c.selected);
        EXPECT_EQ(stored.isNull(), c.selected.isNull());
        EXPECT_EQ(ProjectPopUp::isExtraSelected(&popUp), c.index == 5);
        // The extra entry is there only while an item asks for it.
        EXPECT_EQ(popUp.count(), c.index == 5 ? 6 : 4);
    }
}

TEST(ProjectPopUpContract, NewItemTakesTheFirstProjectOrNoneWhenTheListIsEmpty)
{
    QComboBox popUp;
    fill(popUp, {QStringLiteral("Alpha"), QStringLiteral("General")});
    popUp.setCurrentIndex(1);
    ProjectPopUp::selectFirst(&popUp);
    EXPECT_EQ(ProjectPopUp::selectedTitle(&popUp), QStringLiteral("Alpha"));

    fill(popUp, {});
    ProjectPopUp::selectFirst(&popUp);
    EXPECT_EQ(popUp.currentIndex(), -1);
    EXPECT_TRUE(ProjectPopUp::selectedTitle(&popUp).isNull());

    // Editors whose pop-up is not there yet are left alone.
    ProjectPopUp::selectFirst(nullptr);
    ProjectPopUp::selectTitle(nullptr, QStringLiteral("Lab"));
    EXPECT_TRUE(ProjectPopUp::selectedTitle(nullptr).isNull());
}

// An experiment filed under "General" keeps that text in its record and in the store file when
// the project is renamed; opened again it shows "General" set apart, and an update keeps it
// there unless the user picks a listed project.
// A project added to the list while an editor shows an item without one does not become
// that item's project; an item's own project stays selected the same way.
TEST(ProjectPopUpContract, ARefillKeepsNoProjectAsNoProject)
{
    for (const QStringList &before : {QStringList{}, QStringList{QStringLiteral("Lab")}}) {
        for (const QString &title : {QString(), QStringLiteral("Lab")}) {
            if (before.isEmpty() && !title.isNull())
                continue;
            SCOPED_TRACE(before.join(',').toStdString() + " / " + title.toStdString());
            QStringListModel projects(before);
            QComboBox popUp;
            ProjectPopUp::bind(&popUp, &projects);
            ProjectPopUp::selectTitle(&popUp, title);
            projects.insertRows(0, 1);
            projects.setData(projects.index(0), QStringLiteral("Added"));
            const QString stored = ProjectPopUp::selectedTitle(&popUp);
            EXPECT_EQ(stored, title);
            EXPECT_EQ(stored.isNull(), title.isNull());
        }
    }
}

TEST_F(ProjectTest, RenamedProjectLeavesFiledExperimentsAlone)
{
    writeStoredList({QStringLiteral("General"), QStringLiteral("Lab")});
    start();

    // A new experiment, as the editor files it.
    ProjectPopUp::selectFirst(&experimentProject);
    auto record = std::make_unique<Experiment>();
    record->setName(QStringLiteral("PCR"));
    record->setProject(ProjectPopUp::selectedTitle(&experimentProject));
    record->setStartdate(Clock::nowDate());
    record->setTime(5400);
    ItemStore<Experiment> experiments(QStringLiteral("Current Experiments.corvantimble"));
    Experiment *pcr = experiments.insert(Clock::nowDate(), std::move(record));
    ASSERT_TRUE(experiments.store());
    ASSERT_EQ(pcr->project(), QStringLiteral("General"));

    renameRow(0, QStringLiteral("Genetics"));
    ASSERT_EQ(rows(), QStringList({QStringLiteral("Genetics"), QStringLiteral("Lab")}));
    EXPECT_EQ(pcr->project(), QStringLiteral("General"));
    EXPECT_EQ(pcr->valueForKey(QStringLiteral("project")).toString(), QStringLiteral("General"));
    ASSERT_TRUE(experiments.store());
    ItemStore<Experiment> reread(QStringLiteral("Current Experiments.corvantimble"));
    ASSERT_EQ(reread.load(&Experiment::sortExperiments),
              ItemStore<Experiment>::LoadResult::Restored);
    ASSERT_EQ(reread.count(), 1);
    EXPECT_EQ(reread.recordAt(0)->project(), QStringLiteral("General"));

    // Opened for editing: the old name is kept as the extra entry ...
    ProjectPopUp::selectTitle(&experimentProject, pcr->project());
    EXPECT_TRUE(ProjectPopUp::isExtraSelected(&experimentProject));
    EXPECT_EQ(ProjectPopUp::selectedTitle(&experimentProject), QStringLiteral("General"));
    // ... until the user picks a listed project, which drops it.
    experimentProject.setCurrentIndex(1);
    emit experimentProject.activated(1);
    EXPECT_EQ(ProjectPopUp::selectedTitle(&experimentProject), QStringLiteral("Lab"));
    EXPECT_EQ(items(experimentProject), (QStringList{"Genetics", "Lab"}));

    // A new item after the rename defaults to the first name in sorted order.
    ProjectPopUp::selectFirst(&experimentProject);
    EXPECT_EQ(ProjectPopUp::selectedTitle(&experimentProject), QStringLiteral("Genetics"));
}

} // namespace
