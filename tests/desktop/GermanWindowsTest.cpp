// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopFixture.h"
#include "SheetsTestDouble.h"
#include "app/AboutDialog.h"
#include "app/CorvantimbleController.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"
#include "app/Translations.h"
#include "calendar/CalendarIntegration.h"
#include "calendar/CalendarSyncDialog.h"
#include "common/Drawer.h"
#include "experiments/ExperimentController.h"
#include "experiments/ExperimentList.h"
#include "projects/ProjectsWindow.h"
#include "protocols/ProtocolController.h"
#include "protocols/ProtocolLibrary.h"
#include "reminders/ReminderController.h"
#include "todos/ToDoController.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>

// With German loaded, every text a window shows (labels, buttons, menus, tabs, pop-up items,
// headers, tooltips, placeholders, accessible names and descriptions, window titles) is
// German wherever the translation has German for it: a text still in the English source
// where German exists is a text that missed tr() or its translation.
namespace {

// The English sources whose German differs, from the translation file itself.
// With `german` the German translations themselves, for the English window.
QSet<QString> translatedSources(bool german = false)
{
    QSet<QString> sources;
    QFile file(QStringLiteral(CORVANTIMBLE_SOURCE_DIR "/translations/corvantimble_de.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return sources;
    QXmlStreamReader ts(&file);
    QString source;
    while (!ts.atEnd()) {
        if (ts.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (ts.name() == QLatin1String("source")) {
            source = ts.readElementText();
        } else if (ts.name() == QLatin1String("translation")) {
            const QString translation = ts.readElementText(QXmlStreamReader::IncludeChildElements);
            const QString plain =
                QString(german ? translation : source).remove(QLatin1Char('&')).trimmed();
            if (!translation.isEmpty() && translation != source && !plain.isEmpty())
                sources.insert(plain);
        }
    }
    return sources;
}

// Every text of one side of the translation file (the English sources, or the German
// translations), each also as a pattern in which %1 ... %9 stand for any text: what a window
// composes from a translated text with its values filled in.
class Catalogue
{
public:
    explicit Catalogue(bool german)
    {
        QFile file(QStringLiteral(CORVANTIMBLE_SOURCE_DIR "/translations/corvantimble_de.ts"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        QXmlStreamReader ts(&file);
        QString source;
        while (!ts.atEnd()) {
            if (ts.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (ts.name() == QLatin1String("source")) {
                source = ts.readElementText();
            } else if (ts.name() == QLatin1String("translation")) {
                const QString translation =
                    ts.readElementText(QXmlStreamReader::IncludeChildElements);
                add(german ? translation : source);
            }
        }
    }

    // A text made of such texts, line by line and around the colons and tabs that join a
    // label to its value.
    bool covers(const QString &shown) const
    {
        const QString text = plain(shown);
        if (text.isEmpty() || m_exact.contains(text))
            return true;
        for (const QRegularExpression &pattern : m_patterns)
            if (pattern.match(text).hasMatch())
                return true;
        static const QRegularExpression joints(QStringLiteral("\\s*[\\n\\t]\\s*"));
        const QStringList parts = text.split(joints, Qt::SkipEmptyParts);
        return parts.size() > 1 &&
               std::all_of(parts.cbegin(), parts.cend(),
                           [this](const QString &part) { return covers(part); });
    }

    int size() const { return int(m_exact.size()); }

private:
    static QString plain(const QString &text)
    {
        return QString(text).remove(QLatin1Char('&')).trimmed();
    }

    void add(const QString &text)
    {
        const QString entry = plain(text);
        if (entry.isEmpty())
            return;
        m_exact.insert(entry);
        // A menu command's title without its "..." is its tooltip.
        static const QRegularExpression ellipsis(QStringLiteral("\\s*(\\.\\.\\.|…)$"));
        m_exact.insert(QString(entry).remove(ellipsis));
        static const QRegularExpression place(QStringLiteral("%[1-9]"));
        if (!entry.contains(place))
            return;
        QStringList pieces = entry.split(place);
        for (QString &piece : pieces)
            piece = QRegularExpression::escape(piece);
        m_patterns.append(QRegularExpression(
            QStringLiteral("^") + pieces.join(QStringLiteral(".*")) + QStringLiteral("$"),
            QRegularExpression::DotMatchesEverythingOption));
    }

    QSet<QString> m_exact;
    QList<QRegularExpression> m_patterns;
};

QSet<QString> qtOwnTexts();

// What a window shows, each text with where it was found.
class TextWalk
{
public:
    void add(const QString &where, const QString &text)
    {
        const QString plain = QString(text).remove(QLatin1Char('&')).trimmed();
        if (!plain.isEmpty())
            m_texts.insert(where + QStringLiteral(": ") + plain, plain);
    }

    void addMenu(const QString &where, const QMenu *menu)
    {
        add(where, menu->title());
        for (const QAction *action : menu->actions()) {
            add(where, action->text());
            add(where + QStringLiteral(" tooltip"),
                action->toolTip() == action->text().remove(QLatin1Char('&')) ? QString()
                                                                             : action->toolTip());
            if (action->menu() && action->menu() != menu)
                addMenu(where + QStringLiteral(" > ") + action->text(), action->menu());
        }
    }

    void addWidget(QWidget *root)
    {
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (QWidget *w : widgets) {
            const QString where = w->objectName().isEmpty()
                                      ? QString::fromLatin1(w->metaObject()->className())
                                      : w->objectName();
            if (w->isWindow())
                add(where + QStringLiteral(" title"), w->windowTitle());
            add(where + QStringLiteral(" accessible name"), w->accessibleName());
            add(where + QStringLiteral(" accessible description"), w->accessibleDescription());
            add(where + QStringLiteral(" tooltip"), w->toolTip());
            add(where + QStringLiteral(" status tip"), w->statusTip());
            if (auto *label = qobject_cast<QLabel *>(w))
                add(where, label->text());
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                add(where, button->text());
            if (auto *box = qobject_cast<QGroupBox *>(w))
                add(where, box->title());
            if (auto *line = qobject_cast<QLineEdit *>(w))
                add(where + QStringLiteral(" placeholder"), line->placeholderText());
            if (auto *combo = qobject_cast<QComboBox *>(w)) {
                for (int i = 0; i < combo->count(); ++i) {
                    add(where, combo->itemText(i));
                    add(where + QStringLiteral(" tooltip"),
                        combo->itemData(i, Qt::ToolTipRole).toString());
                }
            }
            if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    add(where, tabs->tabText(i));
                    add(where + QStringLiteral(" tooltip"), tabs->tabToolTip(i));
                }
            }
            if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
                const QAbstractItemModel *model = view->model();
                for (int c = 0; c < model->columnCount(); ++c)
                    add(where + QStringLiteral(" header"),
                        model->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < model->rowCount(); ++r)
                    for (int c = 0; c < model->columnCount(); ++c)
                        add(where + QStringLiteral(" cell"), model->index(r, c).data().toString());
            }
            if (auto *menu = qobject_cast<QMenu *>(w))
                addMenu(where, menu);
            if (auto *bar = qobject_cast<QMenuBar *>(w))
                for (const QAction *action : bar->actions())
                    if (action->menu())
                        addMenu(where, action->menu());
            for (const QAction *action : w->actions()) {
                add(where + QStringLiteral(" action"), action->text());
                if (action->menu())
                    addMenu(where + QStringLiteral(" action"), action->menu());
            }
        }
    }

    void addAlerts(const SheetsTestDouble &sheets)
    {
        for (const SheetsTestDouble::Alert &alert : sheets.alerts()) {
            const QString where = QStringLiteral("alert \"%1\"").arg(alert.title);
            for (const QString &text : {alert.title, alert.defaultButton, alert.alternateButton,
                                        alert.otherButton, alert.message})
                add(where, text);
        }
    }

    // The texts found that are among `texts` (the English sources that have German, or the
    // German translations), each with where it was found.
    QStringList matching(const QSet<QString> &texts) const
    {
        QStringList found;
        for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
            if (texts.contains(it.value()))
                found << it.key();
        found.sort();
        return found;
    }

    // The texts found that the catalogue does not cover and that are neither data nor free of
    // words: a text that was never translated, or whose translation is missing.
    // Qt's own widgets (those it names qt_..., the tab bar's scroll buttons) speak for
    // themselves, and so do the language's day and month names.
    QStringList uncovered(const Catalogue &catalogue, const QSet<QString> &data) const
    {
        static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
        static const QRegularExpression shortcut(QStringLiteral(" \\([^()]*\\+[^()]*\\)$"));
        const QSet<QString> qtTexts = qtOwnTexts();
        QStringList found;
        for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("qt_")) ||
                it.key().startsWith(QLatin1String("Scroll")))
                continue;
            QString text = it.value();
            text.remove(shortcut); // a tooltip's key: "Bold (Ctrl+B)"
            if (qtTexts.contains(text))
                continue;
            QString words = text;
            for (const QString &name : qtTexts)
                if (name.size() > 1)
                    words.replace(QRegularExpression(QStringLiteral("\\b") +
                                                     QRegularExpression::escape(name) +
                                                     QStringLiteral("(\\b|$)")),
                                  QString());
            if (!words.contains(word) || data.contains(text) || catalogue.covers(text))
                continue;
            bool isData = false;
            for (const QString &datum : data)
                isData = isData || text.contains(datum);
            if (!isData)
                found << it.key();
        }
        found.sort();
        return found;
    }

    // The texts that hold a date or a clock time in none of the given styles.
    QStringList datesNotIn(const QList<QRegularExpression> &styles) const
    {
        static const QRegularExpression date(QStringLiteral(
            "\\d{1,2}\\s*:\\s*\\d{2}|\\d{1,2}\\s*[./-]\\s*\\d{1,2}\\s*[./-]\\s*\\d{2}"));
        QStringList found;
        for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
            if (it.value().contains(date) &&
                std::none_of(styles.cbegin(), styles.cend(), [&](const QRegularExpression &style) {
                    return style.match(it.value()).hasMatch();
                }))
                found << it.key();
        found.sort();
        return found;
    }

    int count() const { return int(m_texts.size()); }

private:
    QHash<QString, QString> m_texts; // "where: text" -> text
};

} // namespace

class GermanWindowsTest : public DesktopTest
{
};

// The walk itself notices an English text that has a German translation, and lets German
// and texts without a translation pass.
TEST_F(GermanWindowsTest, TheWalkFindsAnEnglishText)
{
    const QSet<QString> translated = translatedSources();
    ASSERT_TRUE(translated.contains(QStringLiteral("Stop the run?")));
    QWidget window;
    auto *missed = new QLabel(QStringLiteral("Stop the run?"), &window);
    missed->setObjectName(QStringLiteral("missed"));
    new QLabel(QStringLiteral("Den Durchlauf anhalten?"), &window);
    new QLabel(QStringLiteral("Corvantimble"), &window);
    TextWalk walk;
    walk.addWidget(&window);
    EXPECT_EQ(walk.matching(translated), QStringList{QStringLiteral("missed: Stop the run?")});
}

namespace {

// The main window, its drawer, panels and menus, and every window it opens: Projects, About,
// Preferences, Help and the calendar settings.
void addEveryWindow(TextWalk &walk, MainWindow &window)
{
    walk.addWidget(&window);
    walk.addWidget(window.itemDrawer());
    walk.addWidget(window.experimentFinishedPanel());
    if (auto *due = window.findChild<QDialog *>(QStringLiteral("reminderFinishedPanel")))
        walk.addWidget(due);
    ASSERT_TRUE(window.projectsWindow());
    walk.addWidget(window.projectsWindow());
    for (QMenu *menu : window.findChildren<QMenu *>())
        walk.addMenu(menu->objectName(), menu);
    {
        AboutDialog about(&window);
        walk.addWidget(&about);
        PreferencesDialog preferences(&window);
        walk.addWidget(&preferences);
        HelpWindow help(&window);
        walk.addWidget(&help);
    }
    auto *calendar = window.findChild<CalendarIntegration *>();
    ASSERT_TRUE(calendar);
    CalendarSyncDialog *sync = calendar->openSettings();
    ASSERT_TRUE(sync);
    walk.addWidget(sync);
    sync->close();
}

// What the tests put into the windows, the program's name, and what the data folder and the
// system contribute: data, not texts to translate.
QSet<QString> windowData()
{
    // "General" is the project list's first project, "Step 1 of 2" the stored description of
    // a protocol's experiment, "min" the unit of a protocol's length in both languages.
    const QStringList data = {QStringLiteral("Corvantimble"),
                              QStringLiteral("Lysis"),
                              QStringLiteral("Gel"),
                              QStringLiteral("Buffer"),
                              QStringLiteral("Miniprep"),
                              QStringLiteral("Lyse"),
                              QStringLiteral("Spin"),
                              QStringLiteral("General"),
                              QStringLiteral("Step 1 of 2"),
                              QStringLiteral(" min"),
                              QStringLiteral("bad.json"),
                              QStringLiteral(".corvantimble"),
                              QStringLiteral("example.org"),
                              QStringLiteral("Corvantimble Data"),
                              QStringLiteral("Corvantimble.conf")};
    return QSet<QString>(data.cbegin(), data.cend());
}

// The texts Qt brings itself: the standard buttons, and the day and month names of the
// language.
QSet<QString> qtOwnTexts()
{
    QSet<QString> texts;
    QDialogButtonBox box(QDialogButtonBox::StandardButtons(0x07fffc00));
    for (QAbstractButton *button : box.buttons())
        texts.insert(button->text().remove(QLatin1Char('&')));
    const QLocale locale;
    for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
        for (int day = 1; day <= 7; ++day)
            texts << locale.dayName(day, type) << locale.standaloneDayName(day, type);
        for (int month = 1; month <= 12; ++month)
            texts << locale.monthName(month, type) << locale.standaloneMonthName(month, type);
    }
    return texts;
}

// A date format of Qt's as a pattern that finds a date written in it.
QString patternOf(const QString &format)
{
    static const QRegularExpression token(
        QStringLiteral("'[^']*'|d{1,4}|M{1,4}|y{2,4}|[Hh]{1,2}|m{1,2}|s{1,2}|[Aa][Pp]|t"));
    QString pattern;
    qsizetype at = 0;
    for (auto it = token.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        pattern += QRegularExpression::escape(format.mid(at, m.capturedStart() - at));
        const QString t = m.captured();
        if (t.startsWith(QLatin1Char('\'')))
            pattern += QRegularExpression::escape(t.mid(1, t.size() - 2));
        else if ((t.startsWith(QLatin1Char('d')) || t.startsWith(QLatin1Char('M'))) && t.size() > 2)
            pattern += QStringLiteral("\\p{L}+\\.?");
        else if (t.startsWith(QLatin1Char('y')))
            pattern += QStringLiteral("\\d{%1}").arg(t.size());
        else if (t.compare(QLatin1String("ap"), Qt::CaseInsensitive) == 0)
            pattern += QStringLiteral("[AaPp][Mm]");
        else if (t == QLatin1String("t"))
            pattern += QStringLiteral("\\S+");
        else
            pattern += t.size() == 2 ? QStringLiteral("\\d{2}") : QStringLiteral("\\d{1,2}");
        at = m.capturedEnd();
    }
    return pattern + QRegularExpression::escape(format.mid(at));
}

// The date styles a window may show: the language's short date and time, and the fixed
// formats of the records (a reminder's due and entry dates, the summary menu's date, the
// experiments' clock and count-down times).
QList<QRegularExpression> dateStyles()
{
    const QLocale locale;
    const QString name = QStringLiteral("\\p{L}+\\.?");
    const QStringList styles = {
        patternOf(locale.dateTimeFormat(QLocale::ShortFormat)),
        patternOf(locale.timeFormat(QLocale::ShortFormat)),
        name + QStringLiteral(" \\d{2} ") + name + QStringLiteral(" \\d{4} \\d{2}:\\d{2}"),
        name + QStringLiteral(" \\d{2}/\\d{2}/\\d{2} \\d{2}:\\d{2}"),
        QStringLiteral("\\d{1,2}-\\d{1,2}-\\d{4} \\d{1,2}:\\d{2}"),
    };
    QList<QRegularExpression> list;
    for (const QString &style : styles)
        list << QRegularExpression(QStringLiteral("(^|[^\\d.:/-])") + style +
                                   QStringLiteral("($|[^\\d.:/-])"));
    // A count-down or clock time stands alone in its cell.
    list << QRegularExpression(QStringLiteral("^-?\\d+:\\d{2}(:\\d{2})?$"));
    return list;
}

// A to-do "Gel" of the second priority, added through its editor.
void addToDo(MainWindow &window)
{
    window.findChild<QAction *>(QStringLiteral("actionNewToDo"))->trigger();
    Drawer *drawer = window.itemDrawer();
    QTest::keyClicks(drawer->findChild<QLineEdit *>(QStringLiteral("toDoName")),
                     QStringLiteral("Gel"));
    drawer->findChild<QComboBox *>(QStringLiteral("toDoPriority"))->setCurrentIndex(1);
    drawer->findChild<QAbstractButton *>(QStringLiteral("toDoStartButton"))->click();
}

} // namespace

// Every window, menu and dialog that can be reached, with German loaded, holds no English
// source text that has German.
TEST_F(GermanWindowsTest, EveryWindowIsGerman)
{
    const QSet<QString> translated = translatedSources();
    ASSERT_GT(translated.size(), 300);
    const Translations german(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(german.hasOwnTranslation());
    SheetsTestDouble sheets;
    // A store that cannot be read is moved aside, and the window says so in German.
    QDir().mkpath(dataFile(QString()));
    QFile broken(dataFile(QStringLiteral("Current ToDos.corvantimble")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a store");
    broken.close();
    MainWindow window;
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith(
        QString::fromUtf8("„Current ToDos.corvantimble“ konnte nicht gelesen werden")))
        << window.statusBar()->currentMessage().toStdString();
    TextWalk walk;
    addEveryWindow(walk, window);

    // One item on every page: the tables show what the records hold.
    window.experimentList()->add({QStringLiteral("Lysis"), {}, {}, 600, true});
    addToDo(window);
    Drawer *drawer = window.itemDrawer();
    window.findChild<QAction *>(QStringLiteral("actionNewReminder"))->trigger();
    QTest::keyClicks(drawer->findChild<QLineEdit *>(QStringLiteral("reminderName")),
                     QStringLiteral("Buffer"));
    drawer->findChild<QComboBox *>(QStringLiteral("reminderRepeat"))->setCurrentIndex(3);
    drawer->findChild<QAbstractButton *>(QStringLiteral("reminderStartButton"))->click();
    ProtocolController *protocols = window.protocolController();
    Protocol miniprep;
    miniprep.name = QStringLiteral("Miniprep");
    miniprep.steps = {{QStringLiteral("Lyse"), 300, {}, true},
                      {QStringLiteral("Spin"), 60, {}, false}};
    protocols->library().add(miniprep);
    ASSERT_NE(protocols->library().startRun(protocols->library().keyAt(0), QStringLiteral("Lysis")),
              0);
    // An import that fails, and a step list that cannot be pasted, each say why in an alert.
    const QString bad = home() + QStringLiteral("/bad.json");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"format\": \"corvantimble-protocol\", \"version\": 1, \"name\": \"X\"}");
    file.close();
    protocols->chooseFileToOpen = [bad](const QString &title) {
        EXPECT_EQ(title, QStringLiteral("Protokoll importieren"));
        return bad;
    };
    protocols->importFromFile();
    walk.add(QStringLiteral("status bar"), window.statusBar()->currentMessage());

    // The question before a run is stopped.
    auto *runs = window.findChild<QTableView *>(QStringLiteral("protocolRunsView"));
    ASSERT_TRUE(runs);
    runs->selectRow(0);
    window.findChild<QAbstractButton *>(QStringLiteral("protocolStopButton"))->click();

    // Every page with its editor open in the drawer, and the delete question of its item
    // (and the log question of a to-do and a reminder).
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabView"));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        if (auto *table = tabs->widget(i)->findChild<QTableView *>())
            table->selectRow(0);
        const QString page = tabs->widget(i)->property("identifier").toString();
        if (page == QLatin1String("todos") || page == QLatin1String("reminders"))
            window.findChild<QAction *>(QStringLiteral("actionFinishItem"))->trigger();
        window.findChild<QAction *>(QStringLiteral("actionDeleteItem"))->trigger();
        walk.addWidget(tabs->widget(i));
        walk.addWidget(window.itemDrawer());
        walk.add(QStringLiteral("status bar"), window.statusBar()->currentMessage());
    }
    walk.addAlerts(sheets);
    EXPECT_GE(sheets.alerts().size(), 8u);
    // The summary menu, once the pages have posted their items.
    ASSERT_TRUE(window.corvantimbleController()->applicationDockMenu());
    walk.addMenu(QStringLiteral("summary menu"),
                 window.corvantimbleController()->applicationDockMenu());

    EXPECT_GT(walk.count(), 200);
    const QStringList english = walk.matching(translated);
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('\n')).toStdString();
    const QStringList untranslated = walk.uncovered(Catalogue(true), windowData());
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QLatin1Char('\n')).toStdString();
    const QStringList dates = walk.datesNotIn(dateStyles());
    EXPECT_TRUE(dates.isEmpty()) << dates.join(QLatin1Char('\n')).toStdString();
}

// In plain C the same windows show the English texts as given: no German translation
// appears, also not for what the stores hold.
TEST_F(GermanWindowsTest, InPlainCEveryWindowIsEnglish)
{
    const QSet<QString> german = translatedSources(true);
    ASSERT_TRUE(german.contains(QStringLiteral("Experimente")));
    const Translations english(QLocale::c());
    ASSERT_FALSE(english.hasOwnTranslation());
    SheetsTestDouble sheets;
    MainWindow window;
    addToDo(window);
    TextWalk walk;
    addEveryWindow(walk, window);
    window.findChild<QAction *>(QStringLiteral("actionDeleteItem"))->trigger();
    walk.addAlerts(sheets);
    EXPECT_GT(walk.count(), 200);
    const QStringList found = walk.matching(german);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    const QStringList untranslated = walk.uncovered(Catalogue(false), windowData());
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QLatin1Char('\n')).toStdString();
    const QStringList dates = walk.datesNotIn(dateStyles());
    EXPECT_TRUE(dates.isEmpty()) << dates.join(QLatin1Char('\n')).toStdString();
}

// The walk also finds a text that is in no translation at all, and a date in a style of its
// own, and lets data, Qt's own texts and the window's date styles pass.
TEST_F(GermanWindowsTest, TheWalkFindsUntranslatedTextsAndOtherDateStyles)
{
    const Translations german(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime when(QDate(2027, 1, 2), QTime(3, 26));
    const struct
    {
        const char *name;
        QString text;
    } labels[] = {
        {"neverTranslated", QStringLiteral("Snooze Forever")},
        {"ownDate", QStringLiteral("2 / 1 / 2027 3 : 26")},
        {"composed", QStringLiteral("Fällig um 03:26")},
        {"data", QStringLiteral("Lysis")},
        {"qtButton", QDialogButtonBox(QDialogButtonBox::Cancel).buttons().constFirst()->text()},
        {"shortDate", QLocale().toString(when, QLocale::ShortFormat)},
        {"summaryDate", QStringLiteral("2-1-2027 3:26")},
        {"dueDate", QStringLiteral("Sa. 02 Jan. 2027 03:26")},
        {"countDown", QStringLiteral("1:05")},
    };
    QWidget window;
    for (const auto &label : labels)
        (new QLabel(label.text, &window))->setObjectName(QLatin1StringView(label.name));
    TextWalk walk;
    walk.addWidget(&window);
    EXPECT_EQ(walk.uncovered(Catalogue(true), windowData()),
              QStringList{QStringLiteral("neverTranslated: Snooze Forever")});
    EXPECT_EQ(walk.datesNotIn(dateStyles()),
              QStringList{QStringLiteral("ownDate: 2 / 1 / 2027 3 : 26")});
}
