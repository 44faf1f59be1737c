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
#include "reminders/ReminderController.h"
#include "todos/ToDoController.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QXmlStreamReader>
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
    protocols->addProtocol(miniprep);
    ASSERT_TRUE(protocols->runProtocol(0));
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
}
