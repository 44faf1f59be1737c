#include "reminders/ReminderController.h"

#include "common/Clock.h"
#include "common/DesktopAttention.h"
#include "common/Drawer.h"
#include "common/ItemTableModel.h"
#include "common/JournalAppend.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "common/ProjectPopUp.h"
#include "common/Sheets.h"
#include "common/SheetsQueue.h"
#include "common/Sound.h"
#include "common/TableNavigation.h"
#include "common/TextFields.h"
#include "common/TextNumbers.h"
#include "ui_ReminderDuePanel.h"
#include "ui_ReminderEditor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QtDebug>

const QString ReminderController::kStoreFileName = QStringLiteral("Current Reminders.corvantimble");

namespace {

constexpr int kTickMsec = 5000;
constexpr int kSheetDelayMsec = 300;

using TextFields::intValue;
using TextFields::setIntValue;

struct RepeatStep
{
    int years, months, days;
};

// What each repeat choice adds to the previous due date.
constexpr RepeatStep kRepeatSteps[] = {
    {0, 0, 0},                                    // 0: not repeated
    {0, 0, 1},  {0, 0, 2}, {0, 0, 7}, {0, 0, 14}, // days and weeks
    {0, 0, 21}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0},  // three weeks, months
    {0, 4, 0},  {0, 6, 0}, {1, 0, 0},             // months, a year
};

} // namespace

ReminderController::ReminderController(QObject *parent)
    : QObject(parent), m_store(kStoreFileName),
      m_session({QStringLiteral("New Reminder:"), QStringLiteral("Set"),
                 QStringLiteral("Edit Reminder:"), QStringLiteral("Update")})
{
    m_store.load(&Reminder::sortRemindersOnDuedate);
    // Changed on disk by another program: shown as it is there now, in the chosen order.
    m_store.watch(&Reminder::sortRemindersOnDuedate, [this] {
        if (reminderTableView)
            ItemTableModel::clearSelection(reminderTableView);
        setTableViewDisplay();
        reloadTable();
    });
}

ReminderController::~ReminderController()
{
    if (nc)
        nc->removeObserver(this);
}

// ---------------------------------------------------------------------------------------------
// Set-up

void ReminderController::installInterface()
{
    if (m_editorView)
        return;
    m_editorView = new QWidget(drawerReminder);
    m_editorUi = std::make_unique<Ui::ReminderEditor>();
    m_editorUi->setupUi(m_editorView);
    if (drawerReminder) {
        if (auto *box = qobject_cast<QBoxLayout *>(drawerReminder->layout()))
            box->insertWidget(0, m_editorView);
    }
    drawerTitle = m_editorUi->drawerReminderTitle;
    reminderName = m_editorUi->reminderName;
    reminderDescription = m_editorUi->reminderDescription;
    reminderDueTimeYear = m_editorUi->reminderDueTimeYear;
    reminderDueTimeMonth = m_editorUi->reminderDueTimeMonth;
    reminderDueTimeDay = m_editorUi->reminderDueTimeDay;
    reminderDueTimeWeekday = m_editorUi->reminderDueTimeWeekday;
    reminderDueTimeHour = m_editorUi->reminderDueTimeHour;
    reminderDueTimeMinute = m_editorUi->reminderDueTimeMinute;
    reminderRepeat = m_editorUi->reminderRepeat;
    reminderProject = m_editorUi->reminderProject;
    reminderLogSwitch = m_editorUi->reminderLogSwitch;
    reminderStartButton = m_editorUi->reminderStartButton;
    reminderCancelButton = m_editorUi->reminderCancelButton;

    reminderFinishedPanel = new QDialog(mainWindow);
    m_panelUi = std::make_unique<Ui::ReminderDuePanel>();
    m_panelUi->setupUi(reminderFinishedPanel);
    reminderFinishedPanel->hide();
    finishedTitle = m_panelUi->finishedTitle;
    finishedReminderName = m_panelUi->finishedReminderName;
    finishedDuetime = m_panelUi->finishedDuetime;
    finishedRepeat = m_panelUi->finishedRepeat;
    finishedLogging = m_panelUi->finishedLogging;
    finishedCloseButton = m_panelUi->finishedCloseButton;
    installSnoozeButton();
}

void ReminderController::awakeFromNib()
{
    installInterface();

    m_session.drawer = itemDrawer;
    m_session.editorView = drawerReminder;
    m_session.title = drawerTitle;
    m_session.startButton = reminderStartButton;
    m_session.nameField = reminderName;
    m_session.clearFields = [this] { clearFields(); };
    m_session.forgetItem = [this] { objectBeingEdited = CalendarDate(); };

    alertSound = new Sound(QStringLiteral("Temple.aiff"), this);
    if (!playAlarm)
        playAlarm = [this] { alertSound->play(); };
    if (!activateApplication) {
        activateApplication = [this] {
            if (!mainWindow)
                return;
            mainWindow->show();
            mainWindow->raise();
            mainWindow->activateWindow();
        };
    }
    if (!isWindowActive)
        isWindowActive = [this] { return mainWindow && mainWindow->isActiveWindow(); };

    if (reminderTableView) {
        m_model = ItemTableModel::attach(reminderTableView);
        m_model->setDataSource([this] { return m_store.count(); },
                               [this](int row, const QString &identifier) {
                                   const Reminder *r = m_store.recordAt(row);
                                   return r ? r->valueForKey(identifier) : QVariant();
                               });
        // The selection stays on its reminder through a new order and a due sheet.
        m_model->setRowIdentity([this](int row) {
            return row < m_store.count()
                       ? QVariant(m_store.keyAt(row).timeIntervalSinceReferenceDate())
                       : QVariant();
        });
        reminderTableView->horizontalHeader()->setSortIndicatorShown(true);
        reminderTableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        connect(reminderTableView, &QTableView::doubleClicked, this,
                &ReminderController::tableViewDoubleClicked);
        connect(reminderTableView, &QTableView::clicked, this, &ReminderController::tableViewClick);
        // The first three columns (due, entered, project) are the three orders of the sort
        // pop-up: a header click sorts by it and the pop-up follows; elsewhere the arrow stays.
        connect(reminderTableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int column) {
                    const int orders = tableViewSortButton ? tableViewSortButton->count() : 0;
                    if (column >= 0 && column < std::min(orders, 3)) {
                        tableViewSortButton->setCurrentIndex(column);
                        setTableViewDisplay();
                        return;
                    }
                    reminderTableView->horizontalHeader()->setSortIndicator(
                        tableViewSortButton ? tableViewSortButton->currentIndex() : 0,
                        Qt::AscendingOrder);
                });
    }
    if (tableViewSortButton) {
        connect(tableViewSortButton, &QComboBox::activated, this,
                &ReminderController::setTableViewDisplay);
    }
    for (QLineEdit *field :
         {reminderName, reminderDescription, reminderDueTimeYear, reminderDueTimeMonth,
          reminderDueTimeDay, reminderDueTimeHour, reminderDueTimeMinute}) {
        connect(field, &QLineEdit::textEdited, this,
                [this, field] { controlTextDidChange(field); });
    }
    connect(reminderStartButton, &QPushButton::clicked, this, &ReminderController::newReminder);
    connect(reminderCancelButton, &QPushButton::clicked, this, &ReminderController::cancelNew);
    connect(finishedCloseButton, &QPushButton::clicked, this,
            &ReminderController::closeFinishedSheet);

    clearFields();
    tableViewClick();

    nc = &NotificationCenter::defaultCenter();
    const std::pair<const char *, void (ReminderController::*)()> observed[] = {
        {"newItemReminder", &ReminderController::prepareNew},
        {"editItemReminder", &ReminderController::prepareEdit},
        {"deleteItemReminder", &ReminderController::deleteReminder},
        {"finishItemReminder", &ReminderController::finishReminder},
        {"nextItemReminder", &ReminderController::nextReminder},
        {"previousItemReminder", &ReminderController::previousReminder},
        {"NSApplicationWillTerminateNotification", &ReminderController::storeReminders},
    };
    for (const auto &[name, method] : observed)
        nc->addObserver(this, QLatin1StringView(name),
                        [this, method](const QVariant &) { (this->*method)(); });

    m_ticker = new LoopTimer(this);
    m_sheetTimer = new LoopTimer(this);
    m_dueSheets = std::make_unique<SheetsQueue>(m_sheetTimer, kSheetDelayMsec,
                                                [this](const CalendarDate &key) {
                                                    if (!reminderForKey(key))
                                                        return false;
                                                    openFinishedSheet(key);
                                                    return true;
                                                });
    m_ticker->start(kTickMsec, [this] { updateReminders(); });
}

// ---------------------------------------------------------------------------------------------
// Store and table

void ReminderController::storeReminders()
{
    m_store.store();
}

Reminder *ReminderController::reminderForKey(const CalendarDate &key) const
{
    return m_store.recordAt(m_store.rowOfKey(key));
}

int ReminderController::selectedRow() const
{
    return reminderTableView ? ItemTableModel::selectedRow(reminderTableView) : -1;
}

void ReminderController::selectRowOfKey(const CalendarDate &key)
{
    if (reminderTableView)
        ItemTableModel::selectRow(reminderTableView, m_store.rowOfKey(key));
}

void ReminderController::reloadTable()
{
    if (m_model)
        m_model->reloadData();
}

void ReminderController::removeReminder(const CalendarDate &key)
{
    m_store.removeAt(m_store.rowOfKey(key));
}

void ReminderController::setTableViewDisplay()
{
    const int index = tableViewSortButton ? tableViewSortButton->currentIndex() : 0;
    ItemStore<Reminder>::Comparator order = nullptr;
    switch (index) {
    case 0:
        order = &Reminder::sortRemindersOnDuedate;
        break;
    case 1:
        order = &Reminder::sortRemindersOnEntrydate;
        break;
    case 2:
        order = &Reminder::sortRemindersOnProject;
        break;
    default:
        return;
    }
    m_store.sortKeys(order);
    // The column of the order is marked in the header; the selection stays on its reminder.
    if (reminderTableView)
        reminderTableView->horizontalHeader()->setSortIndicator(index, Qt::AscendingOrder);
    reloadTable();
    tableViewClick();
}

void ReminderController::tableViewClick()
{
    if (!descriptionField)
        return;
    const Reminder *r = m_store.recordAt(selectedRow());
    descriptionField->setText(r ? r->description() : QStringLiteral("-"));
}

void ReminderController::tableViewDoubleClicked()
{
    m_session.doubleClicked([this] { prepareEdit(); });
}

void ReminderController::nextReminder()
{
    TableNavigation::selectNext(reminderTableView);
}

void ReminderController::previousReminder()
{
    TableNavigation::selectPrevious(reminderTableView);
}

// ---------------------------------------------------------------------------------------------
// Editor

void ReminderController::prepareNew()
{
    m_session.prepareNew();
}

void ReminderController::prepareEdit()
{
    const int row = selectedRow();
    const Reminder *r = m_store.recordAt(row);
    m_session.prepareEdit(r != nullptr, [this, r, row] {
        objectBeingEdited = m_store.keyAt(row);
        populateFields(r);
    });
}

void ReminderController::cancelNew()
{
    m_session.cancel();
}

void ReminderController::setFieldsToDate(const CalendarDate &date)
{
    setIntValue(reminderDueTimeYear, date.yearOfCommonEra());
    setIntValue(reminderDueTimeMonth, date.monthOfYear());
    setIntValue(reminderDueTimeDay, date.dayOfMonth());
    setIntValue(reminderDueTimeHour, date.hourOfDay());
    setIntValue(reminderDueTimeMinute, date.minuteOfHour());
    reminderDueTimeWeekday->setText(date.format(QStringLiteral("%a")));
}

void ReminderController::clearFields()
{
    const CalendarDate now = Clock::nowDate();
    reminderName->clear();
    reminderDescription->clear();
    reminderRepeat->setCurrentIndex(0);
    ProjectPopUp::selectFirst(reminderProject);
    setFieldsToDate(now);
    reminderLogSwitch->setChecked(true);
    reminderName->selectAll();
    checkStartButton();
}

void ReminderController::populateFields(const Reminder *reminder)
{
    reminderName->setText(reminder->name());
    reminderDescription->setText(reminder->description());
    reminderRepeat->setCurrentIndex(reminder->repeatIndex());
    ProjectPopUp::selectTitle(reminderProject, reminder->project());
    setFieldsToDate(reminder->duedate());
    reminderLogSwitch->setChecked(reminder->logging());
    reminderName->selectAll();
}

void ReminderController::checkStartButton()
{
    reminderStartButton->setEnabled(!reminderName->text().isEmpty());
}

void ReminderController::controlTextDidChange(QLineEdit *field)
{
    const CalendarDate now = Clock::nowDate();
    const int value = intValue(field);
    // Each date field: the replacement when above, the replacement when below its range.
    struct Bounds
    {
        QLineEdit *field;
        bool above, below;
        int whenAbove, whenBelow;
    };
    const Bounds bounds[] = {
        {reminderDueTimeYear, value > 2200, value < 0, now.yearOfCommonEra(),
         now.yearOfCommonEra()},
        {reminderDueTimeMonth, value > 12, value <= 0, 12, 1},
        {reminderDueTimeDay, value > 31, value <= 0, now.dayOfMonth(), 1},
        {reminderDueTimeHour, value > 23, value < 0, 23, 0},
        {reminderDueTimeMinute, value > 59, value < 0, now.minuteOfHour(), 0},
    };
    for (const Bounds &b : bounds) {
        if (field != b.field)
            continue;
        if (b.above) {
            setIntValue(field, b.whenAbove);
            return;
        }
        if (b.below) {
            setIntValue(field, b.whenBelow);
            return;
        }
        updateTimeFields(1);
        checkStartButton();
        return;
    }
    if (field == reminderName)
        checkStartButton();
}

CalendarDate ReminderController::dateFromFields() const
{
    return CalendarDate::fromFields(intValue(reminderDueTimeYear), intValue(reminderDueTimeMonth),
                                    intValue(reminderDueTimeDay), intValue(reminderDueTimeHour),
                                    intValue(reminderDueTimeMinute), 0,
                                    Clock::current().systemTimeZone());
}

int ReminderController::updateTimeFields(int mode)
{
    const CalendarDate due = dateFromFields();
    const CalendarDate now = Clock::nowDate();
    if (mode == 0) {
        if (due.timeIntervalSinceDate(now) >= 0) {
            reminderDueTimeWeekday->setText(due.format(QStringLiteral("%a")));
            return 1;
        }
        qInfo().noquote() << now.description();
        qInfo().noquote() << due.description();
        setFieldsToDate(now);
        return 0;
    }
    if (mode == 1) {
        reminderDueTimeWeekday->setText(due.format(QStringLiteral("%a")));
        return 1;
    }
    return 0;
}

void ReminderController::extractFields(Reminder *reminder)
{
    reminder->setName(reminderName->text());
    reminder->setDescription(reminderDescription->text());
    reminder->setProject(ProjectPopUp::selectedTitle(reminderProject));
    reminder->setRepeats(reminderRepeat->currentText());
    reminder->setRepeatIndex(reminderRepeat->currentIndex());
    reminder->setDuedate(dateFromFields());
    reminder->updateProgress();
    reminder->setLogging(reminderLogSwitch->isChecked());
}

void ReminderController::newReminder()
{
    const CalendarDate now = Clock::nowDate();
    if (m_session.isEditing() && !reminderForKey(objectBeingEdited)) {
        // Deleted, or finished without repeat, while the editor was open: nothing to update,
        // and the record is not brought back.
        cancelNew();
        Sound::beep();
        Sheets::instance().beginAlert(
            mainWindow, QString(), QStringLiteral("OK"), QString(), QString(),
            QStringLiteral("This reminder no longer exists; the changes were not stored."), {});
        tableViewClick();
        return;
    }
    if (updateTimeFields(0) != 1) {
        Sound::beep();
        Sheets::instance().beginAlert(
            mainWindow, QString(), QStringLiteral("OK"), QString(), QString(),
            QStringLiteral("Please select a due time in the future..."), {});
        return;
    }
    if (m_session.isEditing()) {
        const CalendarDate key = objectBeingEdited;
        extractFields(reminderForKey(key));
        setTableViewDisplay();
        selectRowOfKey(key);
        storeReminders();
    } else {
        const CalendarDate key = m_store.freshKey(now);
        Reminder *r = m_store.insert(key, std::make_unique<Reminder>());
        r->setEntrydate(key);
        extractFields(r);
        storeReminders();
        setTableViewDisplay();
        selectRowOfKey(key);
    }
    cancelNew();
    tableViewClick();
    reloadTable();
}

// ---------------------------------------------------------------------------------------------
// Questions

void ReminderController::deleteReminder()
{
    const int row = selectedRow();
    if (!m_store.recordAt(row))
        return;
    const CalendarDate key = m_store.keyAt(row);
    Sound::beep();
    Sheets::instance().beginAlert(
        mainWindow, QStringLiteral("Warning!"), QStringLiteral("Delete"),
        QStringLiteral("Don't Delete"), QString(),
        QStringLiteral("Are you sure you want to delete the selected reminder?"),
        [this, key](int code) { deleteSheetDidEnd(code, key); });
}

void ReminderController::deleteSheetDidEnd(int returnCode, const CalendarDate &key)
{
    if (returnCode != Sheets::DefaultReturn || m_store.rowOfKey(key) < 0)
        return;
    removeReminder(key);
    reloadTable();
    tableViewClick();
    storeReminders();
}

void ReminderController::finishReminder()
{
    const int row = selectedRow();
    if (!m_store.recordAt(row))
        return;
    const CalendarDate key = m_store.keyAt(row);
    Sound::beep();
    Sheets::instance().beginAlert(mainWindow, QStringLiteral("Attention!"), QStringLiteral("Yes"),
                                  QStringLiteral("Cancel"), QStringLiteral("No"),
                                  QStringLiteral("Do you want to log the due reminder item?"),
                                  [this, key](int code) { finishSheetDidEnd(code, key); });
}

// ---------------------------------------------------------------------------------------------
// Time side

QString ReminderController::dockDateText(const CalendarDate &due)
{
    return QString::asprintf("%d-%d-%d %d:%02d", due.dayOfMonth(), due.monthOfYear(),
                             due.yearOfCommonEra(), due.hourOfDay(), due.minuteOfHour());
}

void ReminderController::postDockItems(const QString &name, const QString &date)
{
    if (nc)
        nc->post(QStringLiteral("updateDockItemsReminders"),
                 QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("date"), date}});
}

void ReminderController::updateReminders()
{
    if (m_store.isEmpty()) {
        postDockItems(QStringLiteral("-"), QStringLiteral("None"));
        return;
    }
    // Every reminder that comes due rings once, at once, whatever sheet is up; the sheets
    // follow one at a time, in table order.
    m_dueSheets->retain([this](const CalendarDate &key) {
        const Reminder *r = reminderForKey(key);
        return r && r->finished() && snoozedUntil(key).isNull();
    });
    bool rang = false;
    const double now = Clock::current().now();
    for (int row = 0; row < m_store.count(); ++row) {
        Reminder *r = m_store.recordAt(row);
        r->updateProgress(now);
        if (!r->finished() || m_dueSheets->contains(m_store.keyAt(row)))
            continue;
        const CalendarDate key = m_store.keyAt(row);
        if (!snoozedUntil(key).isNull())
            continue;
        drawAttention(r);
        if (!rang && activateApplication)
            activateApplication();
        if (!rang && playAlarm)
            playAlarm();
        rang = true;
        m_dueSheets->add(m_store.keyAt(row));
    }
    m_dueSheets->schedule();
    const Reminder *first = m_store.recordAt(0);
    postDockItems(first->name(), dockDateText(first->duedate()));
}

void ReminderController::drawAttention(const Reminder *reminder)
{
    // Asked before the window is brought forward: a window manager may refuse to raise it.
    if (!mainWindow || (isWindowActive && isWindowActive()))
        return;
    const CalendarDate key = reminder->entrydate();
    if (dueNotification(key))
        return;
    QString body = reminder->name();
    if (!reminder->project().isEmpty())
        body += QStringLiteral("\nProject: ") + reminder->project();
    m_dueNotices.emplace_back(
        key, std::make_unique<ActionNotification>(
                 mainWindow, QStringLiteral("Reminder due"), body,
                 QList<ActionNotification::Action>{
                     {QStringLiteral("log"), QStringLiteral("Log")},
                     {QStringLiteral("done"), QStringLiteral("Done")},
                     {QStringLiteral("snooze"), QStringLiteral("Snooze 10 Minutes")}},
                 [this, key](const QString &action) {
                     if (action == QLatin1String("snooze"))
                         snoozeReminder(key, 10 * 60);
                     else
                         answerDue(key, action == QLatin1String("log"));
                 }));
}

void ReminderController::openFinishedSheet(const CalendarDate &key)
{
    if (m_sheetTimer)
        m_sheetTimer->stop();
    const Reminder *r = reminderForKey(key);
    if (!r || !snoozedUntil(key).isNull())
        return;
    finishedLogging->setChecked(r->logging());
    finishedTitle->setText(r->name() + QLatin1Char('!'));
    finishedReminderName->setText(r->description());
    finishedDuetime->setText(QString::asprintf("Due at %02d:%02d", r->duedate().hourOfDay(),
                                               r->duedate().minuteOfHour()));
    finishedRepeat->setText(r->repeatIndex() == 0 ? QStringLiteral("Not Repeated")
                                                  : QStringLiteral("Repeated ") + r->repeats());
    m_openSheetKey = key;
    int result = Sheets::instance().runModal(reminderFinishedPanel);
    m_openSheetKey = CalendarDate();
    // Escape or the close box answer as the button does, with the log box as it stands.
    if (result == Sheets::ClosedReturn)
        result = Sheets::StoppedReturn;
    // Refused while another panel runs: the reminder stays due and the next tick asks again.
    if (result == Sheets::RefusedReturn)
        return;
    // Snoozed: it asks again later.
    if (std::exchange(m_sheetSnoozed, false))
        return;
    finishSheetDidEnd(result, key);
}

void ReminderController::closeFinishedSheet()
{
    Sheets::instance().stopModal();
}

CalendarDate ReminderController::nextDueDate(const CalendarDate &due, int repeatIndex)
{
    if (repeatIndex < 1 || repeatIndex > 11)
        return due;
    const RepeatStep &step = kRepeatSteps[repeatIndex];
    return due.dateByAdding(step.years, step.months, step.days, 0, 0, 0);
}

void ReminderController::finishSheetDidEnd(int returnCode, const CalendarDate &key)
{
    // Answered, even by Cancel: the next due sheet follows, and a reminder still due rings
    // anew at the next tick.
    m_dueSheets->remove(key);
    m_dueSheets->schedule();
    if (returnCode == Sheets::AlternateReturn)
        return;
    Reminder *r = reminderForKey(key);
    if (!r)
        return;
    // Answered: no longer snoozed, and the desktop no longer asks.
    m_snoozedUntil.erase(key.timeIntervalSinceReferenceDate());
    dropDueNotification(key);
    if (returnCode == Sheets::DefaultReturn ||
        (returnCode == Sheets::StoppedReturn && finishedLogging->isChecked()))
        registerInLabjournal(r);
    if (r->repeatIndex() <= 0) {
        // Calendar: a finished reminder that does not repeat is kept there as completed.
        if (nc)
            nc->post(QStringLiteral("reminderFinished"),
                     QVariantMap{{QStringLiteral("key"), key.timeIntervalSinceReferenceDate()},
                                 {QStringLiteral("name"), r->name()},
                                 {QStringLiteral("description"), r->description()},
                                 {QStringLiteral("project"), r->project()}});
        // End of calendar lines.
        removeReminder(key);
    } else {
        r->setDuedate(nextDueDate(r->duedate(), r->repeatIndex()));
        r->setFinished(false);
        r->updateProgress();
    }
    reloadTable();
    setTableViewDisplay();
    tableViewClick();
    storeReminders();
}

void ReminderController::registerInLabjournal(const Reminder *reminder)
{
    qInfo("YWriting");
    const QString stamp = Clock::nowDate().format(QStringLiteral("%a %d %B %Y %H:%M"));
    const QString entered = reminder->entrydate().format(QStringLiteral("%a %d %b %Y %H:%M"));
    if (labjournalTextView) {
        appendJournalEntry(
            labjournalTextView,
            {QStringLiteral("\r\r") + stamp + QStringLiteral(" \tElapsed: ") + reminder->name() +
                 QStringLiteral(" \r"),
             QStringLiteral("Project:\t\t ") + reminder->project() + QStringLiteral(" \r"),
             QStringLiteral("Entered at:\t\t ") + entered + QStringLiteral(" \r"),
             QStringLiteral("Description:\t ") + reminder->description() + QStringLiteral(" \r")});
    }
    if (nc)
        nc->post(QStringLiteral("saveLabjournal"));
}

// --- Scripting -----------------------------------------------------------------------------

void ReminderController::addReminder(const QString &name, const QString &description,
                                     const QString &project, const CalendarDate &due, bool log)
{
    const Reminder *selected = m_store.recordAt(selectedRow());
    const CalendarDate selectedKey = selected ? selected->entrydate() : CalendarDate();
    const CalendarDate key = m_store.freshKey(Clock::nowDate());
    Reminder *r = m_store.insert(key, std::make_unique<Reminder>());
    r->setEntrydate(key);
    r->setName(name);
    r->setDescription(description);
    r->setProject(project);
    r->setRepeats(QStringLiteral("Never"));
    r->setRepeatIndex(0);
    r->setDuedate(due);
    r->updateProgress();
    r->setLogging(log);
    storeReminders();
    setTableViewDisplay();
    reloadTable();
    if (selected)
        selectRowOfKey(selectedKey);
}

// --- Snooze and answers from the desktop ---------------------------------------------------

void ReminderController::installSnoozeButton()
{
    finishedSnoozeButton = new QPushButton(QStringLiteral("Snooze"), reminderFinishedPanel);
    finishedSnoozeButton->setObjectName(QStringLiteral("finishedSnoozeButton"));
    finishedSnoozeButton->setAutoDefault(false);
    auto *menu = new QMenu(finishedSnoozeButton);
    menu->setObjectName(QStringLiteral("finishedSnoozeMenu"));
    const struct
    {
        const char *title;
        int seconds;
    } lengths[] = {{"5 Minutes", 5 * 60},
                   {"10 Minutes", 10 * 60},
                   {"30 Minutes", 30 * 60},
                   {"1 Hour", 60 * 60}};
    for (const auto &length : lengths) {
        const int seconds = length.seconds;
        connect(menu->addAction(QLatin1StringView(length.title)), &QAction::triggered, this,
                [this, seconds] {
                    if (!m_openSheetKey.isNull())
                        snoozeReminder(m_openSheetKey, seconds);
                });
    }
    finishedSnoozeButton->setMenu(menu);
    // Beside OK, on its left.
    if (auto *row = m_panelUi->finishedButtonLayout)
        row->insertWidget(row->indexOf(finishedCloseButton), finishedSnoozeButton);
}

void ReminderController::snoozeReminder(const CalendarDate &key, int seconds)
{
    if (!reminderForKey(key))
        return;
    m_snoozedUntil[key.timeIntervalSinceReferenceDate()] = Clock::current().now() + seconds;
    dropDueNotification(key);
    // Its sheet leaves the queue; the next due one follows.
    m_dueSheets->remove(key);
    m_dueSheets->schedule();
    if (!m_openSheetKey.isNull() && m_openSheetKey.isEqualToDate(key)) {
        m_sheetSnoozed = true;
        closeFinishedSheet();
    }
}

CalendarDate ReminderController::snoozedUntil(const CalendarDate &key) const
{
    const auto it = m_snoozedUntil.find(key.timeIntervalSinceReferenceDate());
    if (it == m_snoozedUntil.end() || it->second <= Clock::current().now())
        return {};
    return key.addingTimeInterval(it->second - key.timeIntervalSinceReferenceDate());
}

void ReminderController::answerDue(const CalendarDate &key, bool log)
{
    if (!reminderForKey(key))
        return;
    if (!m_openSheetKey.isNull() && m_openSheetKey.isEqualToDate(key)) {
        finishedLogging->setChecked(log);
        closeFinishedSheet();
        return;
    }
    // Answered before its sheet opened: it need not open any more. The sheet's OK with the
    // box as chosen.
    if (m_sheetTimer)
        m_sheetTimer->stop();
    finishSheetDidEnd(log ? Sheets::DefaultReturn : Sheets::OtherReturn, key);
}

ActionNotification *ReminderController::dueNotification(const CalendarDate &key) const
{
    for (const auto &[k, notice] : m_dueNotices)
        if (k.isEqualToDate(key))
            return notice.get();
    return nullptr;
}

void ReminderController::dropDueNotification(const CalendarDate &key)
{
    for (auto it = m_dueNotices.begin(); it != m_dueNotices.end(); ++it) {
        if (it->first.isEqualToDate(key)) {
            // Withdrawn now, deleted later: its own answer may be what brought us here.
            it->second->withdraw();
            it->second.release()->deleteLater();
            m_dueNotices.erase(it);
            return;
        }
    }
}
