#include "reminders/ReminderController.h"

#include "common/Clock.h"
#include "common/DesktopAttention.h"
#include "common/Drawer.h"
#include "common/ItemTableModel.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/PageHost.h"
#include "common/ProjectPopUp.h"
#include "common/Sheets.h"
#include "common/Sound.h"
#include "common/TableNavigation.h"
#include "common/TextFields.h"
#include "common/TextNumbers.h"
#include "common/WindowActivation.h"
#include "journal/Journal.h"
#include "projects/ProjectList.h"
#include "reminders/ReminderDateFields.h"
#include "reminders/RemindersLog.h"
#include "ui_ReminderDuePanel.h"
#include "ui_ReminderEditor.h"
#include "ui_RemindersPage.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtDebug>

const QString ReminderController::kStoreFileName = QStringLiteral("Current Reminders.corvantimble");

namespace {

constexpr int kTickMsec = 5000;
constexpr int kSheetDelayMsec = 300;

using TextFields::intValue;
using TextFields::setIntValue;

} // namespace

ReminderController::ReminderController(const PageHost &host, ProjectList *projects,
                                       Journal *journal, QObject *parent)
    : QObject(parent), mainWindow(host.window), itemDrawer(host.drawer),
      m_pageUi(std::make_unique<Ui::RemindersPage>()), m_journal(journal), m_store(kStoreFileName),
      m_editorUi(std::make_unique<Ui::ReminderEditor>()),
      m_panelUi(std::make_unique<Ui::ReminderDuePanel>()),
      m_session({QStringLiteral("New Reminder:"), QStringLiteral("Set"),
                 QStringLiteral("Edit Reminder:"), QStringLiteral("Update")})
{
    m_store.load(&Reminder::sortRemindersOnDuedate);

    m_page = new QWidget;
    m_pageUi->setupUi(m_page);
    reminderTableView = m_pageUi->reminderTableView;
    tableViewSortButton = m_pageUi->reminderSortButton;
    descriptionField = m_pageUi->reminderDescriptionField;

    drawerReminder = new QWidget;
    m_editorUi->setupUi(drawerReminder);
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
    ProjectPopUp::bind(reminderProject, projects);

    // The due sheet is a window-modal panel over the main window.
    reminderFinishedPanel = new QDialog(mainWindow);
    m_panelUi->setupUi(reminderFinishedPanel);
    reminderFinishedPanel->hide();
    finishedTitle = m_panelUi->finishedTitle;
    finishedReminderName = m_panelUi->finishedReminderName;
    finishedDuetime = m_panelUi->finishedDuetime;
    finishedRepeat = m_panelUi->finishedRepeat;
    finishedLogging = m_panelUi->finishedLogging;
    finishedCloseButton = m_panelUi->finishedCloseButton;

    m_session.drawer = itemDrawer;
    m_session.editorView = drawerReminder;
    m_session.title = drawerTitle;
    m_session.startButton = reminderStartButton;
    m_session.nameField = reminderName;
    m_session.clearFields = [this] { clearFields(); };
    m_session.forgetItem = [this] { m_objectBeingEdited = CalendarDate(); };

    m_alertSound = new Sound(QStringLiteral("Temple.aiff"), this);
    soundAlarm = [this] { m_alertSound->play(); };
    activateApplication = [this] { WindowActivation::activate(mainWindow); };
    isApplicationActive = [this] { return WindowActivation::isActive(mainWindow); };

    if (reminderTableView) {
        m_model = ItemTableModel::attach(reminderTableView);
        m_model->setDataSource([this] { return m_store.count(); },
                               [this](int row, const QString &identifier) {
                                   const Reminder *r = m_store.recordAt(row);
                                   return r ? r->valueForKey(identifier) : QVariant();
                               });
        reminderTableView->horizontalHeader()->setSortIndicatorShown(true);
        reminderTableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        connect(reminderTableView, &QTableView::doubleClicked, this,
                &ReminderController::tableViewDoubleClicked);
        connect(reminderTableView, &QTableView::clicked, this, &ReminderController::tableViewClick);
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
    };
    for (const auto &[name, method] : observed)
        nc->addObserver(this, QLatin1StringView(name),
                        [this, method](const QVariant &) { (this->*method)(); });
    nc->addObserver(this, Notifications::kWillTerminate,
                    [this](const QVariant &) { storeReminders(); });

    m_ticker = new LoopTimer(this);
    m_sheetTimer = new LoopTimer(this);
    m_ticker->start(kTickMsec, [this] { updateReminders(); });
}

ReminderController::~ReminderController()
{
    if (nc)
        nc->removeObserver(this);
    delete m_page;
    delete drawerReminder;
    delete reminderFinishedPanel;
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
    // The column of the order is marked in the header; the rows keep their selection.
    if (reminderTableView)
        reminderTableView->horizontalHeader()->setSortIndicator(index, Qt::AscendingOrder);
    reloadTable();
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
        m_objectBeingEdited = m_store.keyAt(row);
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
    using ReminderDateFields::Field;
    const std::pair<QLineEdit *, Field> dateFields[] = {
        {reminderDueTimeYear, Field::Year},     {reminderDueTimeMonth, Field::Month},
        {reminderDueTimeDay, Field::Day},       {reminderDueTimeHour, Field::Hour},
        {reminderDueTimeMinute, Field::Minute},
    };
    for (const auto &[dateField, which] : dateFields) {
        if (field != dateField)
            continue;
        if (const std::optional<int> replaced =
                ReminderDateFields::replacement(which, intValue(field), Clock::nowDate())) {
            setIntValue(field, *replaced);
            return;
        }
        showWeekday();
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

bool ReminderController::acceptDueTime()
{
    const CalendarDate due = dateFromFields();
    const CalendarDate now = Clock::nowDate();
    if (ReminderDateFields::isAcceptableDue(due, now)) {
        showWeekday();
        return true;
    }
    qCInfo(lcReminders).noquote() << now.description();
    qCInfo(lcReminders).noquote() << due.description();
    setFieldsToDate(now);
    return false;
}

void ReminderController::showWeekday()
{
    reminderDueTimeWeekday->setText(dateFromFields().format(QStringLiteral("%a")));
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
    if (m_session.isEditing() && !reminderForKey(m_objectBeingEdited)) {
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
    if (!acceptDueTime()) {
        Sound::beep();
        Sheets::instance().beginAlert(
            mainWindow, QString(), QStringLiteral("OK"), QString(), QString(),
            QStringLiteral("Please select a due time in the future..."), {});
        return;
    }
    if (m_session.isEditing()) {
        const CalendarDate key = m_objectBeingEdited;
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

void ReminderController::postDockItems(const QString &name, const QString &date)
{
    if (nc)
        nc->post(Notifications::kDockItemsReminders,
                 QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("date"), date}});
}

void ReminderController::updateReminders()
{
    if (m_store.isEmpty()) {
        postDockItems(QStringLiteral("-"), QStringLiteral("None"));
        return;
    }
    for (int row = 0; row < m_store.count(); ++row) {
        Reminder *r = m_store.recordAt(row);
        r->updateProgress();
        if (!r->finished())
            continue;
        const CalendarDate key = m_store.keyAt(row);
        drawAttention(r);
        if (activateApplication)
            activateApplication();
        if (soundAlarm)
            soundAlarm();
        m_sheetTimer->singleShot(kSheetDelayMsec, [this, key] { openFinishedSheet(key); });
        return;
    }
    const Reminder *first = m_store.recordAt(0);
    postDockItems(first->name(), Reminder::dockDateText(first->duedate()));
}

void ReminderController::drawAttention(const Reminder *reminder)
{
    // Asked before the window is brought forward: a window manager may refuse to raise it.
    if (!mainWindow || (isApplicationActive && isApplicationActive()))
        return;
    DesktopAttention::notify(mainWindow, QStringLiteral("Reminder due"), reminder->name());
}

void ReminderController::openFinishedSheet(const CalendarDate &key)
{
    if (m_sheetTimer)
        m_sheetTimer->stop();
    const Reminder *r = reminderForKey(key);
    if (!r)
        return;
    finishedLogging->setChecked(r->logging());
    finishedTitle->setText(r->name() + QLatin1Char('!'));
    finishedReminderName->setText(r->description());
    finishedDuetime->setText(QString::asprintf("Due at %02d:%02d", r->duedate().hourOfDay(),
                                               r->duedate().minuteOfHour()));
    finishedRepeat->setText(r->repeatIndex() == 0 ? QStringLiteral("Not Repeated")
                                                  : QStringLiteral("Repeated ") + r->repeats());
    const int result = Sheets::instance().runModal(reminderFinishedPanel);
    // Refused while another panel runs: the reminder stays due and the next tick asks again.
    if (result == Sheets::RefusedReturn)
        return;
    finishSheetDidEnd(result, key);
}

void ReminderController::closeFinishedSheet()
{
    Sheets::instance().stopModal();
}

void ReminderController::finishSheetDidEnd(int returnCode, const CalendarDate &key)
{
    if (returnCode == Sheets::AlternateReturn)
        return;
    Reminder *r = reminderForKey(key);
    if (!r)
        return;
    if (returnCode == Sheets::DefaultReturn ||
        (returnCode == Sheets::StoppedReturn && finishedLogging->isChecked()))
        registerInLabjournal(r);
    if (r->repeatIndex() <= 0) {
        removeReminder(key);
    } else {
        r->setDuedate(Reminder::nextDueDate(r->duedate(), r->repeatIndex()));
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
    qCInfo(lcReminders, "YWriting");
    if (m_journal)
        m_journal->append(reminder->journalEntry(Clock::nowDate()));
    if (nc)
        nc->post(Notifications::kSaveLabjournal);
}
