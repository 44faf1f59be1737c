// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/CalendarDate.h"
#include "common/DesktopAttention.h"
#include "common/EditorSession.h"
#include "common/ItemStore.h"
#include "experiments/Experiment.h"
#include "experiments/ExperimentLength.h"
#include "experiments/NextToFinish.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class Drawer;
class ActionNotification;
class QAction;
class ItemTableModel;
class Journal;
class LoopTimer;
class SheetsQueue;
class NotificationCenter;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class ProjectList;
class QTableView;
class QWidget;
class Sound;
struct PageHost;

namespace Ui {
class ExperimentsPage;
class ExperimentEditor;
class ExperimentFinishedPanel;
} // namespace Ui

// The Experiments page: the store of running experiments (keyed by start date, rows in stop
// order), the experiment table, the editor in the drawer, the one-second ticker with its
// alarm, and the finished sheet that logs an experiment to the journal and removes it.
//
// Other pages reach it only through notifications ("newItemExperiment", ...; the protocol
// runs' "startExperimentForProtocol").
class ExperimentController : public QObject
{
    Q_OBJECT

public:
    static const QString kStoreFileName; // "Current Experiments.corvantimble"

    // Loads the store (logs "Restoring experiments" when a dictionary was read), builds the
    // page from its interface files and starts the ticker. The editor's pop-up shows the
    // project list; finished experiments are logged to the journal.
    ExperimentController(const PageHost &host, ProjectList *projects, Journal *journal,
                         QObject *parent = nullptr);
    ~ExperimentController() override;

    // The page's own widgets: the tab page, the editor view for the drawer and the finished
    // sheet. The main window puts the first two in place.
    QWidget *page() const { return m_page; }
    QWidget *editorView() const { return m_drawerExperiment; }
    QDialog *finishedPanel() const { return m_experimentFinishedPanel; }

    // Bringing the application forward when an experiment finishes, and the alarm. They
    // default to the main window and the bundled sound; tests replace them to watch.
    std::function<bool()> isApplicationActive;
    std::function<void()> activateApplication;
    std::function<void()> soundAlarm;

    // The store as the table shows it (row 0 finishes next).
    int experimentCount() const { return m_store.count(); }
    const Experiment *experimentAt(int row) const { return m_store.recordAt(row); }
    int counter() const { return m_nextToFinish.ticksAway(); }
    bool isEditing() const { return m_session.isEditing(); }

    // The one-second ticker and the delayed opening of the finished sheet.
    LoopTimer *ticker() const { return m_ticker; }
    LoopTimer *sheetTimer() const { return m_sheetTimer; }

    // Which fields of the editor the user changed: the other side follows.
    enum class ChangedFields { Length, EndTime };
    // Scripting (command line, D-Bus): no editor, no sheet; the selection stays on its record.
    // Starts an experiment of `seconds` (1 to ExperimentLength::kMaxSeconds) from now.
    void startExperiment(const QString &name, const QString &description, const QString &project,
                         qint64 seconds, bool log);
    // Ends the first running experiment of that name as its finished sheet does when
    // answered with the record's own logging choice. False when none runs by that name.
    bool finishExperimentNamed(const QString &name);

    // The finished sheet's answer given from elsewhere (the desktop notification's buttons):
    // the open sheet for that record closes with the logging box set to `log`; a sheet not
    // open yet is answered at once.
    void answerFinished(const CalendarDate &key, bool log);
    // The desktop notification waiting for the finished record's answer, if any.
    ActionNotification *finishedNotification(const CalendarDate &key) const;

    // More time for an experiment, on the finished sheet and as commands of the page. Both
    // keep the record (not logged, not removed) and close its finished sheet if it is up.
    // Add 5 Minutes: a running experiment stops 5 minutes later, a finished one 5 minutes
    // from now. Restart: the same length again, from now.
    static constexpr qint64 kAddSeconds = 5 * 60;
    void addFiveMinutes(const CalendarDate &key);
    void restartExperiment(const CalendarDate &key);
    // True while a finished sheet is up, waiting for its answer.
    bool isFinishedSheetOpen() const { return !m_openSheetKey.isNull(); }
    // The key of the selected experiment, null without a selection.
    CalendarDate selectedKey() const;
    // "Add 5 Minutes" and "Restart" for the selected experiment (the page's commands).
    QAction *addFiveMinutesAction() const { return m_addFiveMinutesAction; }
    QAction *restartAction() const { return m_restartAction; }

public slots:
    void storeExperiments();

    // Table and selection.
    void setTimeDisplay(int index);
    void nextExperiment();
    void previousExperiment();
    void tableViewDoubleClicked();
    void deleteExperiment();
    void finishExperiment();

    // Editor.
    void prepareNew();
    void prepareEdit();
    void cancelNew();
    void newExperiment();
    void clearFields();
    void checkStartButton();
    void controlTextDidChange(QLineEdit *field);
    void stepperDays();
    void stepperHours();
    void stepperMinutes();
    void updateTimeFields(ChangedFields changed);

    // Ticker and finished sheet.
    void updateExperiments();
    // Fills and runs the finished sheet for the record; returns once it has been closed and
    // the record logged (if asked) and removed. Nothing happens while another sheet runs or
    // when the record is no longer in the store.
    // byHand: opened by the Finish command, before the experiment ran out; such a sheet has
    // a Cancel (also Escape and the close box) that keeps the experiment running.
    void openFinishedSheet(const Experiment *record, bool byHand = false);
    void closeFinishedSheet();

private:
    void populateFields(const Experiment &record);
    void extractFields(Experiment &record, const CalendarDate &startDate);
    void extractUpdatedFields();
    void deleteSheetDidEnd(int returnCode, const CalendarDate &key);
    void finishSheetDidEnd(const CalendarDate &key);
    void registerInLabjournal(const Experiment &record);
    // A protocol run's step: name, description, project and seconds from the request.
    void startRequestedExperiment(const QVariantMap &request);

    void setPanel(const QString &title, const Experiment &record);
    void sortKeys();
    void reloadTable();
    int selectedRow() const;
    void selectRow(int row);
    void showStatus(const QString &message);
    void setLengthFields(qint64 days, qint64 hours, qint64 minutes);
    ExperimentLength::Length typedLength() const;
    void buildInterface();

    // The widgets of the interface files.
    QPointer<QWidget> m_drawerExperiment;
    QLabel *m_descriptionField = nullptr;
    QLabel *m_drawerTitle = nullptr;
    QLineEdit *m_experimentName = nullptr;
    QLineEdit *m_experimentDescription = nullptr;
    QLineEdit *m_experimentEndTimeHour = nullptr;
    QLineEdit *m_experimentEndTimeMinute = nullptr;
    QLineEdit *m_experimentDayDuration = nullptr;
    QLineEdit *m_experimentHourDuration = nullptr;
    QLineEdit *m_experimentMinuteDuration = nullptr;
    QSpinBox *m_experimentStepperDays = nullptr;
    QSpinBox *m_experimentStepperHours = nullptr;
    QSpinBox *m_experimentStepperMinutes = nullptr;
    QComboBox *m_experimentProject = nullptr;
    QCheckBox *m_experimentLogSwitch = nullptr;
    QPushButton *m_experimentStartButton = nullptr;
    QPushButton *m_experimentCancelButton = nullptr;
    QTableView *m_experimentTableView = nullptr;
    QComboBox *m_timeDisplayPopUp = nullptr;
    QLabel *m_nextToFinishExperiment = nullptr;
    QProgressBar *m_nextToFinishProgressBar = nullptr;
    QLabel *m_nextToFinishStartTime = nullptr;
    QLabel *m_nextToFinishStopTime = nullptr;
    QLabel *m_nextToFinishTitle = nullptr;
    QPointer<QDialog> m_experimentFinishedPanel;
    QLabel *m_finishedExpName = nullptr;
    QLabel *m_finishedStoptime = nullptr;
    QLabel *m_finishedDuration = nullptr;
    QCheckBox *m_finishedLogging = nullptr;
    QPushButton *m_finishedCloseButton = nullptr;

    QWidget *m_mainWindow = nullptr;
    Drawer *m_itemDrawer = nullptr;
    QStatusBar *m_statusBar = nullptr; // where the editor says why it closed
    QPointer<QWidget> m_page;          // the page owns its widgets
    std::unique_ptr<Ui::ExperimentsPage> m_pageUi;
    std::unique_ptr<Ui::ExperimentEditor> m_editorUi;
    std::unique_ptr<Ui::ExperimentFinishedPanel> m_panelUi;
    Journal *m_journal = nullptr;
    QStringList lengthFieldTexts() const;

    ItemStore<Experiment> m_store;
    NotificationCenter *m_nc = nullptr;
    ItemTableModel *m_model = nullptr;
    LoopTimer *m_ticker = nullptr;
    LoopTimer *m_sheetTimer = nullptr;
    std::unique_ptr<Sound> m_alertSound;
    NextToFinish m_nextToFinish;
    EditorSession m_session;
    // The record being edited, by its key: the record itself may leave the store meanwhile.
    CalendarDate m_objectBeingEditedKey;
    const Experiment *m_objectBeingEdited = nullptr; // never dereferenced unless still stored
    // The record whose finished sheet is up, null when none is.
    CalendarDate m_openSheetKey;
    // Offer the finished sheets' answers on the desktop, by record key; each is gone once
    // its sheet is answered.
    ItemNotifications m_finishedNotices;
    void dropFinishedNotification(const CalendarDate &key);
    // The finished sheet's own Add 5 Minutes and Restart buttons, and the page's commands.
    void installMoreTimeCommands();
    // Files the record under `key` anew as started at `start` for `seconds`, not finished.
    void replaceRecord(const CalendarDate &key, const CalendarDate &start, double seconds);
    // Set while the open finished sheet closes through Add 5 Minutes or Restart, which are
    // no answer: the record runs on.
    std::function<void()> m_sheetContinues;
    QAction *m_addFiveMinutesAction = nullptr;
    QAction *m_restartAction = nullptr;
    // The finished records that have rung, by key, whose sheets come one after the other.
    std::unique_ptr<SheetsQueue> m_dueSheets;
    // The length fields as an edit filled them in: an Update that left them keeps the stop.
    QStringList m_lengthShownForEdit;
    // The present of the tick under way (the clock is read once per tick), NaN between ticks.
    double m_tickNow = std::numeric_limits<double>::quiet_NaN();
};
