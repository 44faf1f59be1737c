// SPDX-License-Identifier: GPL-3.0-or-later
// The faults fuzzing found, each pinned by a direct test besides the replayed input.
#include "common/StoreArchive.h"
#include "todos/ToDo.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

QByteArray storeWithDate(double seconds)
{
    const CalendarDate date(seconds, QTimeZone("Europe/Berlin"));
    ToDo toDo;
    toDo.setEntrydate(date);
    toDo.setName(QStringLiteral("Order tips"));
    return encodeStore<ToDo>({{date, &toDo}});
}

// A date far outside any calendar overflowed the calendar arithmetic when the record was
// read; such a file is damaged and is refused with a reason.
TEST(FuzzFindings, StoreDatesBeyondAnyCalendarAreRefused)
{
    for (double seconds : {1e87, -1.10469e+87, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), 1.1e12}) {
        SCOPED_TRACE(seconds);
        QString error;
        EXPECT_FALSE(decodeStore<ToDo>(storeWithDate(seconds), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The platform's distant past and distant future still read.
    for (double seconds : {-63114076800.0, 63113904000.0, 732187800.0}) {
        SCOPED_TRACE(seconds);
        QString error;
        const auto entries = decodeStore<ToDo>(storeWithDate(seconds), &error);
        ASSERT_TRUE(entries) << error.toStdString();
        EXPECT_EQ(entries->front().first.timeIntervalSinceReferenceDate(), seconds);
    }
}

} // namespace
