// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReminderFixture.h"

#include "journal/Journal.h"

#include <QTest>
#include <QTextDocument>

// Runs a real main window through reminder scenarios with no waiting and no user. SetUp() catches
// the log, puts the sheets double in place and registers the observers before restart() builds the
// window; TearDown() undoes this in reverse. add() goes through the editor's own fields, while
// tickAndClose() runs the due check, fires the delay timer by hand and lets the sheet's handler
// close it. The caught log lines are static because a plain message handler has no fixture to
// write to.
QStringList ReminderTest::logLines;

namespace {
QtMessageHandler g_previousHandler = nullptr;

void catchLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Info lines go no further than the list; warnings and the rest pass on to the earlier
    // handler, when there is one.
    if (type == QtInfoMsg)
        ReminderTest::logLines << message;
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

void ReminderTest::SetUp()
{
    AppTest::SetUp();
    logLines.clear();
    g_previousHandler = qInstallMessageHandler(catchLog);
    sheets = std::make_unique<SheetsTestDouble>();
    sheets->onModal = [this](QWidget *) {
        duePanel().find<QCheckBox>("finishedLogging")->setChecked(closeWithLogBox);
        duePanel().find<QPushButton>("finishedCloseButton")->click();
    };
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, QStringLiteral("updateDockItemsReminders"),
                   [this](const QVariant &items) { dockItems << items.toMap(); });
    nc.addObserver(this, QStringLiteral("saveLabjournal"),
                   [this](const QVariant &) { ++saveLabjournalPosts; });
    restart();
}

void ReminderTest::TearDown()
{
    window.reset();
    NotificationCenter::defaultCenter().removeObserver(this);
    sheets.reset();
    qInstallMessageHandler(g_previousHandler);
    AppTest::TearDown();
}

void ReminderTest::restart()
{
    // The old window must go first: the assignment below would build the new one while the old
    // still lived.
    window.reset();
    window = std::make_unique<MainWindow>();
    // The hooks belong to one window's sheet, so each new window needs them again; the counters
    // run on across a restart.
    rc().dueSheet().soundAlarm = [this] { ++alarms; };
    rc().dueSheet().activateApplication = [this] { ++activations; };
    rc().dueSheet().isApplicationActive = [this] { return applicationActive; };
}

void ReminderTest::add(const QString &name, const CalendarDate &due, int repeatIndex,
                       const QString &description, bool logging)
{
    rc().prepareNew();
    gui().find<QLineEdit>("reminderName")->setText(name);
    gui().find<QLineEdit>("reminderDescription")->setText(description);
    gui().find<QLineEdit>("reminderDueTimeYear")->setText(QString::number(due.yearOfCommonEra()));
    gui().find<QLineEdit>("reminderDueTimeMonth")->setText(QString::number(due.monthOfYear()));
    gui().find<QLineEdit>("reminderDueTimeDay")->setText(QString::number(due.dayOfMonth()));
    gui().find<QLineEdit>("reminderDueTimeHour")->setText(QString::number(due.hourOfDay()));
    gui().find<QLineEdit>("reminderDueTimeMinute")->setText(QString::number(due.minuteOfHour()));
    gui().find<QComboBox>("reminderRepeat")->setCurrentIndex(repeatIndex);
    gui().find<QCheckBox>("reminderLogSwitch")->setChecked(logging);
    rc().editor().checkStartButton();
    rc().editor().newReminder();
}

void ReminderTest::type(QLineEdit *field, const QString &text)
{
    ASSERT_TRUE(field);
    gui().type(qPrintable(field->objectName()), text);
}

QString ReminderTest::tickAndClose(bool logBox)
{
    // The panel keeps its last title, so only a grown panel count tells that this fire opened a
    // sheet.
    const qsizetype before = sheets->modalPanels().size();
    rc().list().checkDue();
    if (!rc().sheetTimer()->isActive())
        return {};
    closeWithLogBox = logBox;
    rc().sheetTimer()->fire();
    if (sheets->modalPanels().size() == before)
        return {};
    return duePanel().find<QLabel>("finishedTitle")->text();
}

QStringList ReminderTest::handleAllDue(int limit)
{
    QStringList titles;
    // A daily reminder four days behind gives four titles, and the fifth tick ends the loop; the
    // limit stops a longer run.
    for (int i = 0; i < limit; ++i) {
        const QString title = tickAndClose();
        if (title.isEmpty())
            break;
        titles << title;
    }
    return titles;
}

QStringList ReminderTest::names() const
{
    QStringList list;
    ReminderController *c = window->reminderController();
    for (int i = 0; i < c->count(); ++i)
        list << c->reminderAt(i)->name();
    return list;
}

QString ReminderTest::journalText() const
{
    QString text = window->journal()->document()->toRawText();
    return text.replace(QChar(0x2029), QLatin1Char('\r'));
}

int ReminderTest::storedCount()
{
    ItemStore<Reminder> store(ReminderList::kStoreFileName);
    store.load(&Reminder::sortRemindersOnDuedate);
    return store.count();
}
