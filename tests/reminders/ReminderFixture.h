// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GuiDriver.h"
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "common/Drawer.h"
#include "common/ItemStore.h"
#include "common/ItemTableModel.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "reminders/Reminder.h"
#include "reminders/ReminderController.h"
#include "reminders/ReminderDueSheet.h"
#include "reminders/ReminderEditor.h"
#include "reminders/ReminderList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTextEdit>
#include <QVariantMap>
#include <memory>

// The real main window with its reminder controller; alerts and the due sheet go through the
// sheets test double, the alarm and the activation are counted, log lines are caught.
class ReminderTest : public testsupport::AppTest
{
public:
    static QStringList logLines; // the info lines logged during the test

protected:
    void SetUp() override;
    void TearDown() override;

    // A new window, as at start: the store is read again.
    void restart();
    ReminderController &rc() { return *window->reminderController(); }
    testsupport::GuiDriver gui() const { return testsupport::GuiDriver(window.get()); }
    // The due sheet alone (the finished sheet of the experiments has the same field names).
    testsupport::GuiDriver duePanel() const
    {
        return testsupport::GuiDriver(window->reminderController()->duePanel());
    }

    static CalendarDate at(int y, int mo, int d, int h, int mi, int s = 0)
    {
        return CalendarDate::fromFields(y, mo, d, h, mi, s, QTimeZone("Europe/Berlin"));
    }

    // Fills the editor from code and presses Set.
    void add(const QString &name, const CalendarDate &due, int repeatIndex = 0,
             const QString &description = {}, bool logging = true);
    // Types into an editor field as the user does: select all, then the keys.
    void type(QLineEdit *field, const QString &text);

    // One tick; when it asked for a due sheet, fires the delay, and the sheet's button is
    // pressed with the log box as given. Returns the sheet's title, or "" when none opened.
    QString tickAndClose(bool logBox = false);
    // Ticks and closes sheets until a tick asks for none; the titles of the sheets.
    QStringList handleAllDue(int limit = 20);

    QStringList names() const;
    QString journalText() const;
    int storedCount();

    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
    QList<QVariantMap> dockItems;
    int saveLabjournalPosts = 0;
    int alarms = 0;
    int activations = 0;
    bool applicationActive = true;
    bool closeWithLogBox = false;
};
