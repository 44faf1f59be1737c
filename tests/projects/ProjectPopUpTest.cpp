#include "common/ProjectPopUp.h"

#include "ProjectFixture.h"
#include "common/ItemStore.h"
#include "experiments/Experiment.h"

#include <QComboBox>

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
        // A project that is gone, and an item without project: nothing selected, none stored.
        {QStringLiteral("Deleted meanwhile"), -1, QString()},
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
// the project is renamed; opened again it shows no project, and an update files it under
// whatever the user selects then, or under none.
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

    // Opened for editing: the old name is in no item, so nothing is selected ...
    ProjectPopUp::selectTitle(&experimentProject, pcr->project());
    EXPECT_EQ(experimentProject.currentIndex(), -1);
    // ... and an update then stores no project, or the one the user picked.
    EXPECT_TRUE(ProjectPopUp::selectedTitle(&experimentProject).isNull());
    experimentProject.setCurrentIndex(1);
    EXPECT_EQ(ProjectPopUp::selectedTitle(&experimentProject), QStringLiteral("Lab"));

    // A new item after the rename defaults to the first name in sorted order.
    ProjectPopUp::selectFirst(&experimentProject);
    EXPECT_EQ(ProjectPopUp::selectedTitle(&experimentProject), QStringLiteral("Genetics"));
}

} // namespace
