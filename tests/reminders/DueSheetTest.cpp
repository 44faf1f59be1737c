// SPDX-License-Identifier: GPL-3.0-or-later
// The due sheet shows the whole name of the reminder, wrapped, and its project.
#include "ReminderFixture.h"
#include "ReminderValues.h"
#include "common/ScreenFit.h"

#include <QApplication>

namespace {

using DueSheetTest = ReminderTest;

// True when the label shows all of its text at its size.
bool showsAll(const QLabel *label)
{
    const int needed =
        label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    return label->isVisible() && label->width() >= label->minimumSizeHint().width() &&
           label->height() >= needed;
}

TEST_F(DueSheetTest, TheWholeNameAndTheProjectAreShown)
{
    const QString longName = QStringLiteral(
        "Passage HEK293 cells into the new T75 flasks and change the medium of the old ones");
    // A short one first: the sheet grows for the long one after it.
    rc().list().add(
        reminderValues(QStringLiteral("Buffer"), {}, {}, at(2024, 3, 15, 10, 31), false));
    rc().list().add(reminderValues(longName, QStringLiteral("Split 1:10"),
                                   QStringLiteral("Cell culture"), at(2024, 3, 15, 10, 32), false));
    QStringList projects;
    sheets->onModal = [&](QWidget *panel) {
        panel->show();
        QApplication::processEvents();
        auto *title = duePanel().find<QLabel>("finishedTitle");
        auto *project = duePanel().find<QLabel>("finishedProject");
        EXPECT_TRUE(showsAll(title))
            << title->text().toStdString() << " in " << title->width() << "x" << title->height();
        projects << (project->isVisible() ? project->text() : QStringLiteral("-"));
        if (project->isVisible()) {
            EXPECT_TRUE(showsAll(project));
        }
        EXPECT_TRUE(ScreenFit::availableArea(panel).contains(panel->frameGeometry()));
        panel->hide();
        rc().dueSheet().closeFinishedSheet();
    };
    clock().set(at(2024, 3, 15, 10, 33));
    handleAllDue(2);
    EXPECT_EQ(projects, (QStringList{"-", "Project: Cell culture"}));
}

} // namespace
