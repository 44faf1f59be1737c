// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/DesktopAttention.h"
#include "experiments/ExperimentList.h"
#include "formats/CalendarDate.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class LoopTimer;

class QWidget;
class SheetsQueue;

namespace Ui {
class ExperimentFinishedPanel;
}

// The finished sheet: the experiment's name, how long it ran, when it finished, and whether
// it goes to the journal. OK finishes it through the list (logged as the box says); Add 5
// Minutes and Restart give it more time; Cancel, on a sheet opened by hand before the
// experiment ran out, keeps it running.
//
// The experiments that ran out wait here, in stop order, for their sheets, which come one at
// a time; each is also offered as a desktop notification whose buttons answer it from
// outside the window. A record that leaves the list by another door takes its sheet, its
// place in the queue and its notification with it.
class ExperimentFinishedSheet : public QObject
{
    Q_OBJECT

public:
    ExperimentFinishedSheet(ExperimentList *list, QWidget *mainWindow, QObject *parent = nullptr);
    ~ExperimentFinishedSheet() override;

    QDialog *panel() const { return m_panel; }
    // The delayed opening of the next sheet that is due.
    LoopTimer *sheetTimer() const { return m_sheetTimer; }
    bool isOpen() const { return !m_openKey.isNull(); }

    // The record ran out and rang: its sheet joins the queue; when the window was not active
    // the desktop is asked too.
    void ranOut(const CalendarDate &key, bool windowWasActive);
    // Fills and runs the sheet for the record; returns once it has been answered. Nothing
    // happens while another sheet runs or when the record is no longer in the list.
    // byHand: opened by the Finish command, before the experiment ran out; such a sheet has
    // a Cancel (also Escape and the close box) that keeps the experiment running.
    void open(const CalendarDate &key, bool byHand = false);
    void close();
    // The sheet's answer given from elsewhere (the desktop notification's buttons): the open
    // sheet for that record closes with the box set to `log`; one not open yet is answered
    // at once.
    void answer(const CalendarDate &key, bool log);
    ActionNotification *notification(const CalendarDate &key) const { return m_notices.find(key); }
    // More time from the sheet or the page's commands; an open sheet for it closes first.
    void addFiveMinutes(const CalendarDate &key);
    void restart(const CalendarDate &key);

private:
    void moreTime(const CalendarDate &key, const std::function<void()> &give);
    void forget(const CalendarDate &key);
    void installButtons();

    ExperimentList *m_list;
    QWidget *m_mainWindow;
    QPointer<QDialog> m_panel;
    std::unique_ptr<Ui::ExperimentFinishedPanel> m_ui;
    LoopTimer *m_sheetTimer = nullptr;
    std::unique_ptr<SheetsQueue> m_due;
    ItemNotifications m_notices;
    // The record whose sheet is up, null when none is.
    CalendarDate m_openKey;
    // Set while the open sheet closes through something that is not its answer (more time,
    // or the record left the list by another door): what to do once it has closed.
    std::function<void()> m_afterClose;
};
