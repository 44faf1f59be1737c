// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "experiments/ExperimentList.h"
#include "experiments/NextToFinish.h"
#include "formats/CalendarDate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class ActionNotification;
class ExperimentEditor;
class ExperimentFinishedSheet;
class ItemPage;
class ItemTableModel;
class LoopTimer;
class NotificationCenter;
class ProjectList;
class QAction;
class QDialog;
class QTabWidget;
class QTableView;
class QWidget;
class Sound;
struct PageHost;

namespace Ui {
class ExperimentsPage;
} // namespace Ui

// The Experiments page, a view of the experiment list: the table (rows in stop order), the
// "Next to finish" panel, the page's commands, and the alarm when an experiment runs out.
// Its editor (ExperimentEditor) and finished sheet (ExperimentFinishedSheet) are classes of
// their own over the same list.
//
// The shell reaches it through the item notifications ("newItemExperiment", ...).
class ExperimentController : public QObject
{
    Q_OBJECT

public:
    ExperimentController(const PageHost &host, ProjectList *projects, ExperimentList *list,
                         QObject *parent = nullptr);
    ~ExperimentController() override;

    // The page's own widgets: the tab page, the editor view for the drawer and the finished
    // sheet. The main window puts the first two in place.
    QWidget *page() const { return m_page; }
    QWidget *editorView() const;
    QDialog *finishedPanel() const;
    ExperimentList *list() const { return m_list; }
    ExperimentEditor *editor() const { return m_editor.get(); }
    ExperimentFinishedSheet *finishedSheet() const { return m_sheet.get(); }

    // Bringing the application forward when an experiment finishes, and the alarm. They
    // default to the main window and the bundled sound; tests replace them to watch.
    std::function<bool()> isApplicationActive;
    std::function<void()> activateApplication;
    std::function<void()> soundAlarm;

    // The list as the table shows it (row 0 finishes next).
    int experimentCount() const { return m_list->count(); }
    const Experiment *experimentAt(int row) const { return m_list->at(row); }
    int counter() const { return m_nextToFinish.ticksAway(); }
    bool isEditing() const;

    // The list's one-second ticker and the delayed opening of the finished sheet.
    LoopTimer *ticker() const { return m_list->ticker(); }
    LoopTimer *sheetTimer() const;
    // True while a finished sheet is up, waiting for its answer.
    bool isFinishedSheetOpen() const;
    // The key of the selected experiment, null without a selection.
    CalendarDate selectedKey() const;
    // "Add 5 Minutes" and "Restart" for the selected experiment (the page's commands).
    QAction *addFiveMinutesAction() const { return m_addFiveMinutesAction; }
    QAction *restartAction() const { return m_restartAction; }
    // The page's commands are on while it is the page shown.
    void setCommandsEnabled(bool enabled);

public slots:
    // Table and selection.
    void setTimeDisplay(int index);
    void nextExperiment();
    void previousExperiment();
    void tableViewDoubleClicked();
    void deleteExperiment();
    void finishExperiment();
    void prepareNew();
    void prepareEdit();
    // A tick of the list's ticker now (tests move the clock, then call this).
    void updateExperiments();

private:
    void showTick();
    void ring(const QList<CalendarDate> &keys);
    void setPanel(const QString &title, const Experiment &record);
    void setEmptyPanel();
    void reloadTable();
    int selectedRow() const;
    void selectKey(const CalendarDate &key);
    void installMoreTimeCommands(QWidget *mainWindow);
    // The page is the one shown (or stands alone).
    bool isShown() const;

    ExperimentList *m_list;
    QPointer<QWidget> m_page; // the page owns its widgets
    std::unique_ptr<Ui::ExperimentsPage> m_ui;
    std::unique_ptr<ExperimentEditor> m_editor;
    std::unique_ptr<ExperimentFinishedSheet> m_sheet;
    QWidget *m_mainWindow = nullptr;
    QTabWidget *m_tabView = nullptr;
    NotificationCenter *m_nc = nullptr;
    ItemPage *m_items = nullptr; // table, selection, next/previous, delete question
    ItemTableModel *m_model = nullptr;
    std::unique_ptr<Sound> m_alertSound;
    NextToFinish m_nextToFinish;
    // The selected record's key as of the last change of selection: the list may have changed
    // under the rows already when its signals arrive.
    CalendarDate m_selectedKey;
    QAction *m_addFiveMinutesAction = nullptr;
    QAction *m_restartAction = nullptr;
};
