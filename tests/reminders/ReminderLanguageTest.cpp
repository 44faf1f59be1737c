// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReminderFixture.h"
#include "app/Translations.h"

namespace {

using ReminderLanguageTest = ReminderTest;

QString cell(QTableView *table, int row, const QString &identifier)
{
    auto *model = qobject_cast<ItemTableModel *>(table->model());
    return model->index(row, model->columnWithIdentifier(identifier)).data().toString();
}

// The repeat and the time texts are stored in English (they are data) and shown in the
// window's language: the table, the editor's weekday and the due sheet; in plain C the same
// window shows the English titles.
TEST_F(ReminderLanguageTest, StoredRepeatsAndDatesAreShownInTheWindowsLanguage)
{
    struct Case
    {
        QLocale locale;
        const char *repeats, *duetime, *entrytime, *weekday, *sheetRepeat, *sheetDue;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Wöchentlich", "Di. 06 März 2007 09:05",
         "Mo. 05/03/07 08:00", "Di.", "Wiederholt: Wöchentlich", "Fällig um 09:05"},
        {QLocale::c(), "Weekly", "Tue 06 Mar 2007 09:05", "Mon 05/03/07 08:00", "Tue",
         "Repeated Weekly", "Due at 09:05"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const Translations language(c.locale);
        restart();
        clock().set(at(2007, 3, 5, 8, 0));
        add(QStringLiteral("Gel"), at(2007, 3, 6, 9, 5), 3);
        auto *table = gui().find<QTableView>("reminderTableView");
        EXPECT_EQ(cell(table, 0, QStringLiteral("repeats")), QString::fromUtf8(c.repeats));
        EXPECT_EQ(cell(table, 0, QStringLiteral("duetime")), QString::fromUtf8(c.duetime));
        EXPECT_EQ(cell(table, 0, QStringLiteral("entrytime")), QString::fromUtf8(c.entrytime));
        rc().editor().populateFields(rc().reminderAt(0));
        EXPECT_EQ(gui().find<QLabel>("reminderDueTimeWeekday")->text(),
                  QString::fromUtf8(c.weekday));
        rc().editor().clearFields();

        QStringList sheet;
        sheets->onModal = [&](QWidget *) {
            sheet << duePanel().find<QLabel>("finishedRepeat")->text()
                  << duePanel().find<QLabel>("finishedDuetime")->text();
            rc().dueSheet().closeFinishedSheet();
        };
        clock().set(at(2007, 3, 6, 9, 6));
        tickAndClose();
        EXPECT_EQ(sheet,
                  (QStringList{QString::fromUtf8(c.sheetRepeat), QString::fromUtf8(c.sheetDue)}));

        // The record, and so the store, keeps the English title and texts.
        ASSERT_EQ(rc().count(), 1);
        EXPECT_EQ(rc().reminderAt(0)->repeats(), QStringLiteral("Weekly"));
        EXPECT_EQ(rc().reminderAt(0)->duetime(), QStringLiteral("Tue 13 Mar 2007 09:05"));
        restart();
        ASSERT_EQ(rc().count(), 1);
        EXPECT_EQ(rc().reminderAt(0)->repeats(), QStringLiteral("Weekly"));
        window.reset();
        QFile::remove(dataFile(QStringLiteral("Current Reminders.corvantimble")));
    }
}

} // namespace
