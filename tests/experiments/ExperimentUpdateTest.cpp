// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExperimentFixture.h"

namespace {

using ExperimentUpdate = ExperimentsTest;

// The length fields of an edit show the time left in whole minutes. An Update that leaves
// them as shown (a new name only) keeps the stop to the second, however often it is pressed;
// a changed length moves it.
TEST_F(ExperimentUpdate, AnUnchangedLengthKeepsTheStop)
{
    startExperiment(QStringLiteral("Gel"), 0, 1, 0);
    const CalendarDate stop = controller().experimentAt(0)->stopdate();
    for (const char *name : {"Gel, renamed", "Gel, again"}) {
        clock().advance(10 * 60 + 30); // half a minute cut off by the fields
        selectRow(0);
        shell().editItem();
        type("experimentName", QLatin1StringView(name));
        click("experimentStartButton");
        ASSERT_EQ(controller().experimentAt(0)->name(), QLatin1StringView(name));
        EXPECT_EQ(controller().experimentAt(0)->stopdate().compare(stop), 0)
            << controller().experimentAt(0)->stopdate().timeIntervalSinceDate(stop);
    }
    ASSERT_EQ(storedExperiments().size(), 1u);
    EXPECT_EQ(storedExperiments()[0]->stopdate().compare(stop), 0);

    selectRow(0);
    shell().editItem();
    type("experimentMinuteDuration", QStringLiteral("5"));
    click("experimentStartButton");
    EXPECT_EQ(
        controller().experimentAt(0)->stopdate().compare(clock().nowDate().addingTimeInterval(300)),
        0);
}

} // namespace
