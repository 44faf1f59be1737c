// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExperimentFixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>

namespace {
// Builds and takes down the surroundings of the experiment tests and gives them short ways to work
// the page. Setup puts the sheets double, the log handler and the notification observers in place
// before the window is made, so whatever the window does while starting is recorded too. Qt's
// message handler is a plain function without an object, so it reaches the running test's log
// through file-wide pointers. Most helpers pass on to the GUI driver, while the two store helpers
// go around the window and read or write the file itself.
QStringList *g_log = nullptr;
QtMessageHandler g_previous = nullptr;

// Every message is kept for the test, but info messages are not passed on to the handler that was
// there before.
void keepLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_log)
        g_log->append(message);
    if (g_previous && type != QtInfoMsg)
        g_previous(type, context, message);
}
} // namespace

void ExperimentsTest::SetUp()
{
    AppTest::SetUp();
    sheets = std::make_unique<SheetsTestDouble>();
    g_log = &log;
    g_previous = qInstallMessageHandler(keepLog);
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, QStringLiteral("saveLabjournal"),
                   [this](const QVariant &) { posted << QStringLiteral("saveLabjournal"); });
    nc.addObserver(this, QStringLiteral("updateDockItemsExperiments"),
                   [this](const QVariant &items) {
                       posted << QStringLiteral("updateDockItemsExperiments");
                       dockItems.push_back(items.toMap());
                   });
    startProgram();
}

// The window goes first, while the log, the observers and the sheets are still there for anything
// it does on closing. The observers and the handler hold pointers to this test, so they must be
// gone before it is destroyed.
void ExperimentsTest::TearDown()
{
    window.reset();
    NotificationCenter::defaultCenter().removeObserver(this);
    qInstallMessageHandler(g_previous);
    g_log = nullptr;
    sheets.reset();
    AppTest::TearDown();
}

void ExperimentsTest::startProgram()
{
    // The old window is destroyed before the new one is made, so two never exist side by side.
    window.reset();
    window = std::make_unique<MainWindow>();
    // These hooks are set after the constructor has run and must be set again for each new window.
    controller().isApplicationActive = [this] { return applicationActive; };
    controller().activateApplication = [this] { ++activations; };
    controller().soundAlarm = [this] { ++alarms; };
    // Ticks are the test's own calls.
    controller().ticker()->stop();
    window->show();
    QCoreApplication::processEvents(); // lay the table out for clicks on its cells
}

int ExperimentsTest::selectedRow()
{
    return gui().selectedRow("experimentTableView");
}

void ExperimentsTest::selectRow(int row)
{
    gui().selectRow("experimentTableView", row);
}

QString ExperimentsTest::cell(int row, int column)
{
    return gui().cellAt("experimentTableView", row, column);
}

QString ExperimentsTest::text(const char *name)
{
    return gui().text(name);
}

void ExperimentsTest::type(const char *fieldName, const QString &text)
{
    gui().type(fieldName, text);
}

void ExperimentsTest::paste(const char *fieldName, const QString &text)
{
    gui().paste(fieldName, text);
}

void ExperimentsTest::click(const char *buttonName)
{
    gui().click(buttonName);
}

// A failed assertion here leaves only this helper; the calling test goes on.
void ExperimentsTest::startExperiment(const QString &name, int days, int hours, int minutes)
{
    shell().newItemFromMenu(QStringLiteral("New Experiment"));
    ASSERT_TRUE(drawer()->isOpen());
    type("experimentName", name);
    type("experimentDayDuration", QString::number(days));
    type("experimentHourDuration", QString::number(hours));
    type("experimentMinuteDuration", QString::number(minutes));
    click("experimentStartButton");
}

// Sorted by the experiments' own order, with equal ones left as the file has them. An unreadable
// file records a failure and gives an empty result.
std::vector<std::unique_ptr<Experiment>> ExperimentsTest::storedExperiments()
{
    std::vector<std::unique_ptr<Experiment>> out;
    const QByteArray bytes = testsupport::readFile(dataFile(ExperimentList::kStoreFileName));
    QString error;
    auto entries = decodeStore<Experiment>(bytes, &error);
    EXPECT_TRUE(entries) << error.toStdString();
    if (!entries)
        return out;
    for (auto &[key, record] : *entries) {
        // Each record is filed under its own start date.
        EXPECT_EQ(key.compare(record->startdate()), 0);
        out.push_back(std::move(record));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto &a, const auto &b) { return a->sortExperiments(*b) < 0; });
    return out;
}

void ExperimentsTest::writeStore(const std::vector<std::pair<CalendarDate, Experiment *>> &records)
{
    // A vector of pairs with plain pointers does not convert to one with const pointers, so the
    // pairs are copied one by one. The experiments stay the caller's.
    std::vector<std::pair<CalendarDate, const Experiment *>> entries(records.begin(),
                                                                     records.end());
    StoreFile file(ExperimentList::kStoreFileName);
    ASSERT_TRUE(file.write(encodeStore<Experiment>(entries)));
}

CalendarDate ExperimentsTest::at(int day, int hour, int minute, int second) const
{
    // The fixed zone makes the result independent of the machine: at(5, 14, 30) is 14:30 in Berlin
    // on 5 March 2024. Summer time starts there on the 31st, so that day has only 23 hours.
    return CalendarDate::fromFields(2024, 3, day, hour, minute, second, QTimeZone("Europe/Berlin"));
}
