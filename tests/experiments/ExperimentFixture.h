// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GuiDriver.h"
#include "SheetsTestDouble.h"
#include "TestSupport.h"
#include "app/CorvantimbleController.h"
#include "app/MainWindow.h"
#include "common/Drawer.h"
#include "common/ItemStore.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "experiments/Experiment.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentLength.h"
#include "experiments/ExperimentList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTableView>
#include <QVariantMap>
#include <memory>
#include <vector>

// The real main window on the Experiments page, with sheets answered by the test, the
// application's activation and the alarm counted instead of done, and every log line and
// notification of the page kept.
class ExperimentsTest : public testsupport::AppTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // (Re)creates the window, as a start of the program does.
    void startProgram();

    ExperimentController &controller() { return *window->experimentController(); }
    CorvantimbleController &shell() { return *window->corvantimbleController(); }
    Drawer *drawer() { return window->itemDrawer(); }
    testsupport::GuiDriver gui() const { return testsupport::GuiDriver(window.get()); }
    template <class W = QWidget> W *widget(const char *name) { return gui().find<W>(name); }
    QLineEdit *field(const char *name) { return widget<QLineEdit>(name); }
    QTableView *table() { return widget<QTableView>("experimentTableView"); }
    int selectedRow();
    void selectRow(int row);
    QString cell(int row, int column);
    QString text(const char *name);

    // Replaces a field's text by typing, as the user does.
    void type(const char *fieldName, const QString &text);
    // Replaces a field's text at one stroke, as pasting does.
    void paste(const char *fieldName, const QString &text);
    void click(const char *buttonName);
    // New, name, length, Start: the whole road through the editor.
    void startExperiment(const QString &name, int days, int hours, int minutes);

    // The store file as another program would read it back.
    std::vector<std::unique_ptr<Experiment>> storedExperiments();
    // Writes a store file before the program starts.
    void writeStore(const std::vector<std::pair<CalendarDate, Experiment *>> &records);

    CalendarDate at(int day, int hour, int minute, int second = 0) const;

    std::unique_ptr<SheetsTestDouble> sheets;
    std::unique_ptr<MainWindow> window;
    QStringList log;
    QStringList posted; // "saveLabjournal", "updateDockItemsExperiments"
    std::vector<QVariantMap> dockItems;
    int activations = 0;
    int alarms = 0;
    bool applicationActive = true;
};
