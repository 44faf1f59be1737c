// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class LoopTimer;
class ProtocolLibrary;
class ProtocolRun;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QWidget;

// The runs under way on the Protocols page: a table of the runs and, for the selected one,
// every step with its state (done with its actual start, end and length; the current one
// with the time left and a progress bar; those to come), the next step and a note field per
// step. Start Next Step, Tick and Stop Run act on the selected run and are enabled only
// when they can. It asks the user when a run waits for them ("Ready for the next step?",
// a checklist step to tick off).
class ProtocolRunView : public QObject
{
    Q_OBJECT

public:
    // Builds its parts into the page below the runs table (`runs`); the two buttons come from
    // the page's interface file.
    ProtocolRunView(ProtocolLibrary *library, QTableWidget *runs, QPushButton *proceed,
                    QPushButton *stop, QWidget *window, QObject *parent = nullptr);
    ~ProtocolRunView() override;

    int selectedRunId() const;
    void selectRun(int id);
    // Redraws the runs and the selected run's steps (a 1-second timer calls it while a run
    // is under way).
    void refresh();
    // Asks again for the runs that wait for the user (after a restart).
    void askWaitingRuns();

public slots:
    void proceedSelected();
    void tickSelected();
    void stopSelected();

private:
    void ask(int id);
    void showRuns();
    void showSteps();
    void updateButtons();
    void noteEdited(int row, int column);

    ProtocolLibrary *m_library;
    QWidget *m_window;
    QPointer<QTableWidget> m_runs;
    QPointer<QTableWidget> m_steps;
    QPointer<QPushButton> m_proceed;
    QPointer<QPushButton> m_tick;
    QPointer<QPushButton> m_stop;
    QPointer<QProgressBar> m_progress;
    QPointer<QLabel> m_next;
    LoopTimer *m_timer = nullptr;
    bool m_filling = false;
    // The questions open now, by run, so that one run is never asked twice at once.
    QList<int> m_asking;
};
