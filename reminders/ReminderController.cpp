// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminders/ReminderController.h"

#include "common/DesktopAttention.h"
#include "common/Drawer.h"
#include "common/ItemTableModel.h"
#include "common/LoopTimer.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/PageHost.h"
#include "common/ProjectPopUp.h"
#include "common/ScreenFit.h"
#include "common/Sheets.h"
#include "common/SheetsQueue.h"
#include "common/Sound.h"
#include "common/TableNavigation.h"
#include "common/TextFields.h"
#include "common/TextNumbers.h"
#include "common/WindowActivation.h"
#include "formats/Clock.h"
#include "journal/Journal.h"
#include "projects/ProjectList.h"
#include "reminders/ReminderDateFields.h"
#include "reminders/RemindersLog.h"
#include "ui_ReminderDuePanel.h"
#include "ui_ReminderEditor.h"
#include "ui_RemindersPage.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>
#include <array>

const QString ReminderController::kStoreFileName = QStringLiteral("Current Reminders.corvantimble");

namespace {

constexpr int kTickMsec = 5000;
constexpr int kSheetDelayMsec = 300;

using TextFields::intValue;
using TextFields::setIntValue;

// The repeat titles as stored, in the editor's order (the editor shows them translated,
// with the pop-up's translations).
const std::array<const char *, 12> kRepeatTitles = {
    QT_TRANSLATE_NOOP("ReminderEditor", "Never"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Daily"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 2 Days"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Weekly"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 2 Weeks"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 3 Weeks"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Monthly"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 2 Months"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 3 Months"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 4 Months"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Every 6 Months"),
    QT_TRANSLATE_NOOP("ReminderEditor", "Yearly")};

// A stored repeat as the window shows it: one of the titles in the window's language, any
// other text as it is.
QString shownRepeat(const QString &stored)
{
    for (const char *title : kRepeatTitles)
        if (stored == QLatin1StringView(title))
            return QCoreApplication::translate("ReminderEditor", title);
    return stored;
}

// The table's cells: the time texts with the window's day and month names, the repeat
// translated; the rest as the record gives it.
QVariant shownValue(const Reminder &r, const QString &identifier)
{
    if (identifier == QLatin1String("duetime") && !r.duedate().isNull())
        return r.duedate().formatShown(Reminder::kDuetimeFormat);
    if (identifier == QLatin1String("entrytime") && !r.entrydate().isNull())
        return r.entrydate().formatShown(Reminder::kEntrytimeFormat);
    if (identifier == QLatin1String("repeats"))
        return shownRepeat(r.repeats());
    return r.valueForKey(identifier);
}

QString storedRepeat(const QComboBox *popUp)
{
    const int i = popUp->currentIndex();
    if (i >= 0 && i < int(kRepeatTitles.size()))
        return QString::fromLatin1(kRepeatTitles[i]);
    return popUp->currentText();
}

} // namespace

ReminderController::ReminderController(const PageHost &host, ProjectList *projects,
                                       Journal *journal, QObject *parent)
    : QObject(parent), m_mainWindow(host.window), m_itemDrawer(host.drawer),
      m_pageUi(std::make_unique<Ui::RemindersPage>()), m_journal(journal), m_store(kStoreFileName),
      m_editorUi(std::make_unique<Ui::ReminderEditor>()),
      m_panelUi(std::make_unique<Ui::ReminderDuePanel>()),
      m_session({tr("New Reminder:"), tr("Set"), tr("Edit Reminder:"), tr("Update")})
{
    m_store.load(&Reminder::sortRemindersOnDuedate);
    {
        QList<CalendarDate> keys;
        for (int row = 0; row < m_store.count(); ++row)
            keys << m_store.keyAt(row);
        m_sideTimes.load(keys, Clock::current().now());
    }
    // Changed on disk by another program: shown as it is there now, in the chosen order.
    m_store.watch(&Reminder::sortRemindersOnDuedate, [this] {
        if (m_reminderTableView)
            ItemTableModel::clearSelection(m_reminderTableView);
        setTableViewDisplay();
        reloadTable();
    });

    m_page = new QWidget;
    m_pageUi->setupUi(m_page);
    m_reminderTableView = m_pageUi->reminderTableView;
    m_tableViewSortButton = m_pageUi->reminderSortButton;
    m_descriptionField = m_pageUi->reminderDescriptionField;

    m_drawerReminder = new QWidget;
    m_editorUi->setupUi(m_drawerReminder);
    m_drawerTitle = m_editorUi->drawerReminderTitle;
    m_reminderName = m_editorUi->reminderName;
    m_reminderDescription = m_editorUi->reminderDescription;
    m_reminderDueTimeYear = m_editorUi->reminderDueTimeYear;
    m_reminderDueTimeMonth = m_editorUi->reminderDueTimeMonth;
    m_reminderDueTimeDay = m_editorUi->reminderDueTimeDay;
    m_reminderDueTimeWeekday = m_editorUi->reminderDueTimeWeekday;
    m_reminderDueTimeHour = m_editorUi->reminderDueTimeHour;
    m_reminderDueTimeMinute = m_editorUi->reminderDueTimeMinute;
    m_reminderRepeat = m_editorUi->reminderRepeat;
    m_reminderProject = m_editorUi->reminderProject;
    m_reminderLogSwitch = m_editorUi->reminderLogSwitch;
    m_reminderStartButton = m_editorUi->reminderStartButton;
    m_reminderCancelButton = m_editorUi->reminderCancelButton;
    for (QLineEdit *field : {m_reminderDueTimeDay, m_reminderDueTimeMonth, m_reminderDueTimeHour,
                             m_reminderDueTimeMinute})
        TextFields::fitWidthToDigits(field, 2);
    TextFields::fitWidthToDigits(m_reminderDueTimeYear, 4);
    ProjectPopUp::bind(m_reminderProject, projects);

    // The due sheet is a window-modal panel over the main window.
    m_reminderFinishedPanel = new QDialog(m_mainWindow);
    m_panelUi->setupUi(m_reminderFinishedPanel);
    m_reminderFinishedPanel->hide();
    m_finishedTitle = m_panelUi->finishedTitle;
    m_finishedReminderName = m_panelUi->finishedReminderName;
    m_finishedDuetime = m_panelUi->finishedDuetime;
    m_finishedRepeat = m_panelUi->finishedRepeat;
    m_finishedLogging = m_panelUi->finishedLogging;
    m_finishedCloseButton = m_panelUi->finishedCloseButton;
    installSnoozeButton();

    m_session.drawer = m_itemDrawer;
    m_session.editorView = m_drawerReminder;
    m_session.title = m_drawerTitle;
    m_session.startButton = m_reminderStartButton;
    m_session.nameField = m_reminderName;
    m_session.clearFields = [this] { clearFields(); };
    m_session.forgetItem = [this] { m_objectBeingEdited = CalendarDate(); };

    m_alertSound = new Sound(QStringLiteral("Temple.aiff"), this);
    soundAlarm = [this] { m_alertSound->play(); };
    activateApplication = [this] { WindowActivation::activate(m_mainWindow); };
    isApplicationActive = [this] { return WindowActivation::isActive(m_mainWindow); };

    if (m_reminderTableView) {
        m_model = ItemTableModel::attach(m_reminderTableView);
        m_model->setDataSource([this] { return m_store.count(); },
                               [this](int row, const QString &identifier) {
                                   const Reminder *r = m_store.recordAt(row);
                                   return r ? shownValue(*r, identifier) : QVariant();
                               });
        // The selection stays on its reminder through a new order and a due sheet.
        m_model->setRowIdentity([this](int row) {
            return row < m_store.count()
                       ? QVariant(m_store.keyAt(row).timeIntervalSinceReferenceDate())
                       : QVariant();
        });
        m_reminderTableView->horizontalHeader()->setSortIndicatorShown(true);
        m_reminderTableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
        connect(m_reminderTableView, &QTableView::doubleClicked, this,
                &ReminderController::tableViewDoubleClicked);
        connect(m_reminderTableView, &QTableView::clicked, this,
                &ReminderController::tableViewClick);
        // The first three columns (due, entered, project) are the three orders of the sort
        // pop-up: a header click sorts by it and the pop-up follows; elsewhere the arrow stays.
        connect(m_reminderTableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int column) {
                    const int orders = m_tableViewSortButton ? m_tableViewSortButton->count() : 0;
                    if (column >= 0 && column < std::min(orders, 3)) {
                        m_tableViewSortButton->setCurrentIndex(column);
                        setTableViewDisplay();
                        return;
                    }
                    m_reminderTableView->horizontalHeader()->setSortIndicator(
                        m_tableViewSortButton ? m_tableViewSortButton->currentIndex() : 0,
                        Qt::AscendingOrder);
                });
    }
    if (m_tableViewSortButton) {
        connect(m_tableViewSortButton, &QComboBox::activated, this,
                &ReminderController::setTableViewDisplay);
    }
    for (QLineEdit *field :
         {m_reminderName, m_reminderDescription, m_reminderDueTimeYear, m_reminderDueTimeMonth,
          m_reminderDueTimeDay, m_reminderDueTimeHour, m_reminderDueTimeMinute}) {
        connect(field, &QLineEdit::textEdited, this,
                [this, field] { controlTextDidChange(field); });
    }
    for (QLineEdit *field : dateFields()) {
        connect(field, &QLineEdit::editingFinished, this, [this] { checkDateFields(); });
    }
    buildCalendarPopUp();
    connect(m_reminderStartButton, &QPushButton::clicked, this, &ReminderController::newReminder);
    connect(m_reminderCancelButton, &QPushButton::clicked, this, &ReminderController::cancelNew);
    connect(m_finishedCloseButton, &QPushButton::clicked, this,
            &ReminderController::closeFinishedSheet);

    clearFields();
    tableViewClick();

    m_nc = &NotificationCenter::defaultCenter();
    const std::pair<const char *, void (ReminderController::*)()> observed[] = {
        {"newItemReminder", &ReminderController::prepareNew},
        {"editItemReminder", &ReminderController::prepareEdit},
        {"deleteItemReminder", &ReminderController::deleteReminder},
        {"finishItemReminder", &ReminderController::finishReminder},
        {"nextItemReminder", &ReminderController::nextReminder},
        {"previousItemReminder", &ReminderController::previousReminder},
    };
    for (const auto &[name, method] : observed)
        m_nc->addObserver(this, QLatin1StringView(name),
                          [this, method](const QVariant &) { (this->*method)(); });
    m_nc->addObserver(this, Notifications::kWillTerminate, [this](const QVariant &) {
        // Everything was saved as it changed; a store that nothing changed
        // since is left as it is.
        m_store.storeIfChanged();
    });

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

ReminderController::~ReminderController()
{
    if (m_nc)
        m_nc->removeObserver(this);
    delete m_page;
    delete m_drawerReminder;
    delete m_reminderFinishedPanel;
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
    return m_reminderTableView ? ItemTableModel::selectedRow(m_reminderTableView) : -1;
}

void ReminderController::selectRowOfKey(const CalendarDate &key)
{
    ItemTableModel::selectRow(m_reminderTableView, m_store.rowOfKey(key));
}

void ReminderController::reloadTable()
{
    if (m_model)
        m_model->reloadData();
}

void ReminderController::removeReminder(const CalendarDate &key)
{
    m_store.removeAt(m_store.rowOfKey(key));
    m_sideTimes.forget(key);
}

void ReminderController::setTableViewDisplay()
{
    const int index = m_tableViewSortButton ? m_tableViewSortButton->currentIndex() : 0;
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
    if (m_reminderTableView)
        m_reminderTableView->horizontalHeader()->setSortIndicator(index, Qt::AscendingOrder);
    reloadTable();
    tableViewClick();
}

void ReminderController::tableViewClick()
{
    if (!m_descriptionField)
        return;
    const Reminder *r = m_store.recordAt(selectedRow());
    m_descriptionField->setText(r ? r->description() : QStringLiteral("-"));
}

void ReminderController::tableViewDoubleClicked()
{
    m_session.doubleClicked([this] { prepareEdit(); });
}

void ReminderController::nextReminder()
{
    TableNavigation::selectNext(m_reminderTableView);
}

void ReminderController::previousReminder()
{
    TableNavigation::selectPrevious(m_reminderTableView);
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
    setIntValue(m_reminderDueTimeYear, date.yearOfCommonEra());
    setIntValue(m_reminderDueTimeMonth, date.monthOfYear());
    setIntValue(m_reminderDueTimeDay, date.dayOfMonth());
    setIntValue(m_reminderDueTimeHour, date.hourOfDay());
    setIntValue(m_reminderDueTimeMinute, date.minuteOfHour());
    m_reminderDueTimeWeekday->setText(date.formatShown(QStringLiteral("%a")));
    markDateProblem(std::nullopt);
}

void ReminderController::clearFields()
{
    const CalendarDate now = Clock::nowDate();
    m_reminderName->clear();
    m_reminderDescription->clear();
    m_reminderRepeat->setCurrentIndex(0);
    ProjectPopUp::selectFirst(m_reminderProject);
    setFieldsToDate(ReminderDateFields::newReminderDue(now));
    m_reminderLogSwitch->setChecked(true);
    m_reminderName->selectAll();
    checkStartButton();
}

void ReminderController::populateFields(const Reminder *reminder)
{
    m_reminderName->setText(reminder->name());
    m_reminderDescription->setText(reminder->description());
    m_reminderRepeat->setCurrentIndex(reminder->repeatIndex());
    ProjectPopUp::selectTitle(m_reminderProject, reminder->project());
    setFieldsToDate(reminder->duedate());
    m_reminderLogSwitch->setChecked(reminder->logging());
    m_reminderName->selectAll();
}

void ReminderController::checkStartButton()
{
    m_reminderStartButton->setEnabled(!m_reminderName->text().isEmpty());
}

void ReminderController::controlTextDidChange(QLineEdit *field)
{
    // A date field is left as typed; the whole date is checked when the user has finished.
    if (dateFields().contains(field)) {
        showWeekday();
        return;
    }
    if (field == m_reminderName)
        checkStartButton();
}

QList<QLineEdit *> ReminderController::dateFields() const
{
    return {m_reminderDueTimeDay, m_reminderDueTimeMonth, m_reminderDueTimeYear,
            m_reminderDueTimeHour, m_reminderDueTimeMinute};
}

ReminderDateFields::Texts ReminderController::dateTexts() const
{
    return {m_reminderDueTimeYear->text(), m_reminderDueTimeMonth->text(),
            m_reminderDueTimeDay->text(), m_reminderDueTimeHour->text(),
            m_reminderDueTimeMinute->text()};
}

QLineEdit *ReminderController::dateField(ReminderDateFields::Field field) const
{
    using ReminderDateFields::Field;
    switch (field) {
    case Field::Year:
        return m_reminderDueTimeYear;
    case Field::Month:
        return m_reminderDueTimeMonth;
    case Field::Day:
        return m_reminderDueTimeDay;
    case Field::Hour:
        return m_reminderDueTimeHour;
    case Field::Minute:
        return m_reminderDueTimeMinute;
    }
    return nullptr;
}

std::optional<ReminderDateFields::Problem> ReminderController::checkDateFields()
{
    const std::optional<ReminderDateFields::Problem> problem =
        ReminderDateFields::check(dateTexts());
    markDateProblem(problem);
    return problem;
}

void ReminderController::markDateProblem(const std::optional<ReminderDateFields::Problem> &problem)
{
    // The wrong field is framed and its problem spelled out under the fields, so the mark does
    // not rest on colour alone.
    for (QLineEdit *field : dateFields()) {
        const bool wrong = problem && field == dateField(problem->field);
        if (field->property("dateProblem").toBool() == wrong)
            continue;
        field->setProperty("dateProblem", wrong);
        // A dark red on a light field, a light one on a dark field (a dark theme), so that the
        // frame stands out either way.
        const QColor frame = field->palette().color(QPalette::Base).lightness() < 128
                                 ? QColor(0xff, 0x6b, 0x6b)
                                 : QColor(0xc0, 0x00, 0x00);
        field->setStyleSheet(
            wrong ? QStringLiteral("QLineEdit { border: 2px solid %1; }").arg(frame.name())
                  : QString());
        field->setToolTip(wrong ? problem->message : QString());
        field->setAccessibleDescription(wrong ? problem->message : QString());
    }
    if (m_reminderDateProblem) {
        m_reminderDateProblem->setText(problem ? QStringLiteral("\u26A0 ") + problem->message
                                               : QString());
        m_reminderDateProblem->setVisible(problem.has_value());
    }
}

void ReminderController::buildCalendarPopUp()
{
    QHBoxLayout *row = m_editorUi->reminderDueTimeLayout;
    m_reminderCalendarButton = new QToolButton(m_drawerReminder);
    m_reminderCalendarButton->setObjectName(QStringLiteral("reminderCalendarButton"));
    // A small drop-down arrow, as date pop-ups have, so the row keeps its width.
    m_reminderCalendarButton->setArrowType(Qt::DownArrow);
    m_reminderCalendarButton->setText(tr("Calendar..."));
    m_reminderCalendarButton->setToolTip(tr("Pick the day from a calendar"));
    m_reminderCalendarButton->setAccessibleName(tr("Pick the day from a calendar"));

    m_reminderDateProblem = new QLabel(m_drawerReminder);
    m_reminderDateProblem->setObjectName(QStringLiteral("reminderDateProblem"));
    m_reminderDateProblem->setTextFormat(Qt::PlainText);
    m_reminderDateProblem->setWordWrap(true);
    m_reminderDateProblem->hide();
    if (row) {
        // Before the spacer that ends the row, and after the minute field in the Tab order.
        row->insertWidget(row->count() - 1, m_reminderCalendarButton);
        if (m_editorUi->reminderDueTimeMinute)
            QWidget::setTabOrder(m_editorUi->reminderDueTimeMinute, m_reminderCalendarButton);
        if (QGridLayout *grid = m_editorUi->reminderEditorLayout) {
            int index = grid->indexOf(row);
            int r = 0, c = 0, rs = 0, cs = 0;
            if (index >= 0) {
                grid->getItemPosition(index, &r, &c, &rs, &cs);
                // Under the fields, in the row below them.
                auto *box = new QVBoxLayout;
                box->setContentsMargins(0, 0, 0, 0);
                grid->removeItem(row);
                row->setParent(nullptr);
                box->addLayout(row);
                box->addWidget(m_reminderDateProblem);
                grid->addLayout(box, r, c, rs, cs);
            }
        }
    }

    m_reminderCalendarPopUp = new QWidget(m_drawerReminder, Qt::Popup);
    m_reminderCalendarPopUp->setObjectName(QStringLiteral("reminderCalendarPopUp"));
    auto *layout = new QVBoxLayout(m_reminderCalendarPopUp);
    layout->setContentsMargins(0, 0, 0, 0);
    m_reminderCalendar = new QCalendarWidget(m_reminderCalendarPopUp);
    m_reminderCalendar->setObjectName(QStringLiteral("reminderCalendar"));
    m_reminderCalendar->setGridVisible(true);
    layout->addWidget(m_reminderCalendar);
    m_reminderCalendarPopUp->hide();

    connect(m_reminderCalendarButton, &QToolButton::clicked, this,
            &ReminderController::showCalendar);
    connect(m_reminderCalendar, &QCalendarWidget::clicked, this,
            &ReminderController::calendarDayChosen);
    connect(m_reminderCalendar, &QCalendarWidget::activated, this,
            &ReminderController::calendarDayChosen);
}

void ReminderController::showCalendar()
{
    // The day in the fields when they name one, else today.
    const CalendarDate day =
        ReminderDateFields::check(dateTexts()) ? Clock::nowDate() : dateFromFields();
    m_reminderCalendar->setSelectedDate(
        QDate(day.yearOfCommonEra(), day.monthOfYear(), day.dayOfMonth()));
    // Below the button, or above it when the screen ends below.
    ScreenFit::placePopUp(m_reminderCalendarPopUp, m_reminderCalendarButton);
    m_reminderCalendarPopUp->show();
    m_reminderCalendar->setFocus();
}

void ReminderController::calendarDayChosen(const QDate &day)
{
    m_reminderCalendarPopUp->hide();
    setIntValue(m_reminderDueTimeYear, day.year());
    setIntValue(m_reminderDueTimeMonth, day.month());
    setIntValue(m_reminderDueTimeDay, day.day());
    showWeekday();
    checkDateFields();
    m_reminderDueTimeDay->setFocus();
}

CalendarDate ReminderController::dateFromFields() const
{
    return ReminderDateFields::dateOf(dateTexts(), Clock::current().systemTimeZone());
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
    // Only a date that exists has a weekday.
    m_reminderDueTimeWeekday->setText(ReminderDateFields::check(dateTexts())
                                          ? QString()
                                          : dateFromFields().formatShown(QStringLiteral("%a")));
}

void ReminderController::extractFields(Reminder *reminder)
{
    reminder->setName(m_reminderName->text());
    reminder->setDescription(m_reminderDescription->text());
    reminder->setProject(ProjectPopUp::selectedTitle(m_reminderProject));
    reminder->setRepeats(storedRepeat(m_reminderRepeat));
    reminder->setRepeatIndex(m_reminderRepeat->currentIndex());
    reminder->setDuedate(dateFromFields());
    // The time as typed: on the day of a change to summer time it may not exist.
    m_sideTimes.setDue(reminder->entrydate(), reminder->duedate(),
                       {m_reminderDueTimeHour->text().trimmed().toInt(),
                        m_reminderDueTimeMinute->text().trimmed().toInt(), 0});
    reminder->updateProgress();
    reminder->setLogging(m_reminderLogSwitch->isChecked());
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
            m_mainWindow, QString(), QStringLiteral("OK"), QString(), QString(),
            tr("This reminder no longer exists; the changes were not stored."), {});
        tableViewClick();
        return;
    }
    if (const std::optional<ReminderDateFields::Problem> problem = checkDateFields()) {
        Sound::beep();
        Sheets::instance().beginAlert(m_mainWindow, QString(), QStringLiteral("OK"), QString(),
                                      QString(), problem->message, {});
        if (QLineEdit *wrong = dateField(problem->field)) {
            wrong->setFocus();
            wrong->selectAll();
        }
        return;
    }
    if (!acceptDueTime()) {
        Sound::beep();
        Sheets::instance().beginAlert(m_mainWindow, QString(), QStringLiteral("OK"), QString(),
                                      QString(), tr("Please select a due time in the future..."),
                                      {});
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
    Sheets::instance().beginAlert(m_mainWindow, tr("Warning!"), tr("Delete"), tr("Don't Delete"),
                                  QString(),
                                  tr("Are you sure you want to delete the selected reminder?"),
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
    Sheets::instance().beginAlert(m_mainWindow, tr("Attention!"), tr("Yes"), tr("Cancel"), tr("No"),
                                  tr("Do you want to log the due reminder item?"),
                                  [this, key](int code) { finishSheetDidEnd(code, key); });
}

// ---------------------------------------------------------------------------------------------
// Time side

void ReminderController::postDockItems(const QString &name, const QString &date)
{
    if (m_nc)
        m_nc->post(Notifications::kDockItemsReminders,
                   QVariantMap{{Notifications::kDockName, name}, {Notifications::kDockDate, date}});
}

void ReminderController::updateReminders()
{
    if (m_store.isEmpty()) {
        postDockItems(QStringLiteral("-"), tr("None"));
        return;
    }
    // Every reminder that comes due rings once, at once, whatever sheet is up; the sheets
    // follow one at a time, in table order.
    // The pass names every reminder that is due and not snoozed; the sheets of the others
    // leave the queue.
    bool rang = false;
    const double now = Clock::current().now();
    for (int row = 0; row < m_store.count(); ++row) {
        Reminder *r = m_store.recordAt(row);
        r->updateProgress(now);
        if (!r->finished())
            continue;
        const CalendarDate &key = m_store.keyAt(row);
        if (!snoozedUntil(key).isNull() || m_dueSheets->stillDue(key))
            continue;
        drawAttention(r);
        if (!rang && activateApplication)
            activateApplication();
        if (!rang && soundAlarm)
            soundAlarm();
        rang = true;
        m_dueSheets->add(key);
    }
    m_dueSheets->sweep();
    m_dueSheets->schedule();
    const Reminder *first = m_store.recordAt(0);
    postDockItems(first->name(), Reminder::dockDateText(first->duedate()));
}

void ReminderController::drawAttention(const Reminder *reminder)
{
    // Asked before the window is brought forward: a window manager may refuse to raise it.
    if (!m_mainWindow || (isApplicationActive && isApplicationActive()))
        return;
    const CalendarDate key = reminder->entrydate();
    if (dueNotification(key))
        return;
    QString body = reminder->name();
    if (!reminder->project().isEmpty())
        body += QLatin1Char('\n') + tr("Project: %1").arg(reminder->project());
    m_dueNotices.add(key, std::make_unique<ActionNotification>(
                              m_mainWindow, tr("Reminder due"), body,
                              QList<ActionNotification::Action>{
                                  {QStringLiteral("log"), tr("Log")},
                                  {QStringLiteral("done"), tr("Done")},
                                  {QStringLiteral("snooze"), tr("Snooze 10 Minutes")}},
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
    m_finishedLogging->setChecked(r->logging());
    m_finishedTitle->setText(r->name() + QLatin1Char('!'));
    m_finishedReminderName->setText(r->description());
    // The whole name, wrapped, and the project: the sheet grows to show them, within the
    // screen.
    m_panelUi->finishedProject->setText(
        r->project().isEmpty() ? QString() : tr("Project: %1").arg(r->project()));
    m_panelUi->finishedProject->setVisible(!r->project().isEmpty());
    m_reminderFinishedPanel->setMinimumWidth(
        m_reminderFinishedPanel->fontMetrics().averageCharWidth() * 40);
    m_reminderFinishedPanel->adjustSize();
    ScreenFit::fitWindow(m_reminderFinishedPanel);
    m_finishedDuetime->setText(tr("Due at %1")
                                   .arg(QString::asprintf("%02d:%02d", r->duedate().hourOfDay(),
                                                          r->duedate().minuteOfHour())));
    m_finishedRepeat->setText(r->repeatIndex() == 0 ? tr("Not Repeated")
                                                    : tr("Repeated ") + shownRepeat(r->repeats()));
    m_openSheetKey = key;
    int result = Sheets::instance().runModal(m_reminderFinishedPanel);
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
    m_sideTimes.endSnooze(key);
    dropDueNotification(key);
    if (returnCode == Sheets::DefaultReturn ||
        (returnCode == Sheets::StoppedReturn && m_finishedLogging->isChecked()))
        registerInLabjournal(r);
    if (r->repeatIndex() <= 0) {
        // Calendar: a finished reminder that does not repeat is kept there as completed.
        if (m_nc)
            m_nc->post(QStringLiteral("reminderFinished"),
                       QVariantMap{{QStringLiteral("key"), key.timeIntervalSinceReferenceDate()},
                                   {QStringLiteral("name"), r->name()},
                                   {QStringLiteral("description"), r->description()},
                                   {QStringLiteral("project"), r->project()}});
        // End of calendar lines.
        removeReminder(key);
    } else {
        r->setDuedate(m_sideTimes.advance(key, r->duedate(), r->repeatIndex()));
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
    if (m_nc)
        m_nc->post(Notifications::kSaveLabjournal);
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
    m_finishedSnoozeButton = new QPushButton(tr("Snooze"), m_reminderFinishedPanel);
    m_finishedSnoozeButton->setObjectName(QStringLiteral("finishedSnoozeButton"));
    m_finishedSnoozeButton->setAutoDefault(false);
    auto *menu = new QMenu(m_finishedSnoozeButton);
    menu->setObjectName(QStringLiteral("finishedSnoozeMenu"));
    const struct
    {
        const char *title;
        int seconds;
    } lengths[] = {{QT_TR_NOOP("5 Minutes"), 5 * 60},
                   {QT_TR_NOOP("10 Minutes"), 10 * 60},
                   {QT_TR_NOOP("30 Minutes"), 30 * 60},
                   {QT_TR_NOOP("1 Hour"), 60 * 60}};
    for (const auto &length : lengths) {
        const int seconds = length.seconds;
        connect(menu->addAction(tr(length.title)), &QAction::triggered, this, [this, seconds] {
            if (!m_openSheetKey.isNull())
                snoozeReminder(m_openSheetKey, seconds);
        });
    }
    m_finishedSnoozeButton->setMenu(menu);
    // Beside OK, on its left.
    if (auto *row = m_panelUi->finishedButtonLayout)
        row->insertWidget(row->indexOf(m_finishedCloseButton), m_finishedSnoozeButton);
}

void ReminderController::snoozeReminder(const CalendarDate &key, int seconds)
{
    if (!reminderForKey(key))
        return;
    // Kept beside the store at once: a snooze lasts across a quit or a crash.
    m_sideTimes.snooze(key, Clock::current().now() + seconds);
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
    const std::optional<double> until = m_sideTimes.snoozedUntil(key);
    if (!until || *until <= Clock::current().now())
        return {};
    return key.addingTimeInterval(*until - key.timeIntervalSinceReferenceDate());
}

void ReminderController::answerDue(const CalendarDate &key, bool log)
{
    if (!reminderForKey(key))
        return;
    if (!m_openSheetKey.isNull() && m_openSheetKey.isEqualToDate(key)) {
        m_finishedLogging->setChecked(log);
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
    return m_dueNotices.find(key);
}

void ReminderController::dropDueNotification(const CalendarDate &key)
{
    m_dueNotices.drop(key);
}
