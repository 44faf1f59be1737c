// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopFixture.h"
#include "app/AboutDialog.h"
#include "app/CorvantimbleController.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"
#include "app/Translations.h"
#include "app/VersionCheck.h"
#include "calendar/CalendarIntegration.h"
#include "calendar/CalendarTransfer.h"
#include "common/Drawer.h"
#include "common/UserMessage.h"
#include "protocols/ProtocolCommands.h"
#include "protocols/ProtocolController.h"
#include "protocols/ProtocolLibrary.h"
#include "todos/ToDo.h"
#include "todos/ToDoController.h"
#include "todos/ToDoList.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QXmlStreamReader>

// Checks that what the program shows follows the installed translation, while what it stores or
// reports to scripts stays English. The tests that show windows create a Translations object first
// and the windows after it, and let the end of a scope take both down before the next language
// starts. Widgets and actions are found by object name and pages by their identifier property,
// because neither changes with the language as the visible texts do. Stores, imports and the clock
// come from the fixture's folder and test clock. The last test opens no window and reads the
// translation source instead.
class TranslationTest : public DesktopTest
{
};

namespace {

// The label of the Close button is Qt's text, not the program's, so it tells whether Qt's
// translation took effect as well. The dialog must own a button box with a Close button.
QString closeButtonText(const AboutDialog &about)
{
    return about.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->text();
}

// Texts taken from four places in the main window. A field stays empty when its widget was not
// found, so the comparison in the test fails with an empty string.
struct WindowTexts
{
    QString itemMenu, firstTab, durationLabel, newExperiment;
};

WindowTexts windowTexts(MainWindow &window)
{
    WindowTexts texts;
    // The ampersand marks the keyboard mnemonic and may sit anywhere in the title: "E&intrag"
    // compares as "Eintrag". The title is a copy, so the menu itself keeps its marker.
    if (auto *menu = window.findChild<QMenu *>(QStringLiteral("menuItem")))
        texts.itemMenu = menu->title().remove(QLatin1Char('&'));
    if (auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabView")))
        texts.firstTab = tabs->tabText(0);
    if (auto *label =
            window.itemDrawer()->findChild<QLabel *>(QStringLiteral("experimentDurationLabel")))
        texts.durationLabel = label->text();
    // No ampersand is removed here, so the expected text must match the action's text exactly.
    if (auto *action = window.findChild<QAction *>(QStringLiteral("actionNewExperiment")))
        texts.newExperiment = action->text();
    return texts;
}

} // namespace

// The main window in German and in plain C: its menus, tabs and editors follow the locale,
// and the menu entries that pick a page still reach it in German.
TEST_F(TranslationTest, MainWindowFollowsTheLocale)
{
    {
        // Declared before the window, so it is destroyed after it: the window lives wholly under
        // German. The enclosing block ends both before the C locale is set up below.
        const Translations german(QLocale(QLocale::German, QLocale::Germany));
        MainWindow window;
        const WindowTexts texts = windowTexts(window);
        EXPECT_EQ(texts.itemMenu, QStringLiteral("Eintrag"));
        EXPECT_EQ(texts.firstTab, QStringLiteral("Experimente"));
        EXPECT_EQ(texts.durationLabel, QStringLiteral("Dauer:"));
        EXPECT_EQ(texts.newExperiment, QStringLiteral("Neues Experiment"));

        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabView"));
        window.findChild<QAction *>(QStringLiteral("actionShowReminders"))->trigger();
        // The page is recognised by its identifier, since its tab title is translated. A lookup
        // that relied on the English title would fail only in German, which is what this and the
        // next trigger would reveal.
        EXPECT_EQ(tabs->currentWidget()->property("identifier").toString(),
                  QStringLiteral("reminders"));
        window.findChild<QAction *>(QStringLiteral("actionNewToDo"))->trigger();
        EXPECT_EQ(tabs->currentWidget()->property("identifier").toString(),
                  QStringLiteral("todos"));

        // What the editor shows translated is stored in English: the store files are data.
        Drawer *drawer = window.itemDrawer();
        auto *priority = drawer->findChild<QComboBox *>(QStringLiteral("toDoPriority"));
        ASSERT_TRUE(priority);
        QTest::keyClicks(drawer->findChild<QLineEdit *>(QStringLiteral("toDoName")),
                         QStringLiteral("Gel"));
        // Index 1 is the second entry, shown as "Hoch" in German. The same choice must arrive in
        // the store as "High", so the translated text may not be what is written.
        priority->setCurrentIndex(1);
        EXPECT_EQ(priority->currentText(), QStringLiteral("Hoch"));
        drawer->findChild<QPushButton *>(QStringLiteral("toDoStartButton"))->click();
        const ToDoList &store = *window.toDoList();
        // Stops the test when the click added nothing, since the next line reads the first entry.
        ASSERT_EQ(store.count(), 1);
        EXPECT_EQ(store.at(0)->priority(), QStringLiteral("High"));
    }
    const Translations english(QLocale::c());
    MainWindow window;
    const WindowTexts texts = windowTexts(window);
    EXPECT_EQ(texts.itemMenu, QStringLiteral("Item"));
    EXPECT_EQ(texts.firstTab, QStringLiteral("Experiments"));
    EXPECT_EQ(texts.durationLabel, QStringLiteral("Duration:"));
    EXPECT_EQ(texts.newExperiment, QStringLiteral("New Experiment"));
}

// The window's clock names the day in the window's language; the to-do table shows a stored
// priority translated while the store keeps its English title, and its entry date as the
// locale writes dates.
TEST_F(TranslationTest, TheWindowShowsDaysAndStoredTitlesInItsLanguage)
{
    // This instant is a Monday, which gives the expected day names, and its 14:05 appears in both
    // expected entry dates. It is set before either window exists, so each pass sees the same
    // time.
    clock().set(CalendarDate::fromFields(2006, 3, 6, 14, 5, 0, QTimeZone("Europe/Berlin")));
    // Each tuple holds a locale and three plain C strings. The literals decay to the same pointer
    // type whatever their length, so both tuples share one type and can stand in one list;
    // fromUtf8 turns them into QString below.
    for (const auto &[locale, day, priority, entered] :
         {std::tuple{QLocale(QLocale::German, QLocale::Germany), "Montag", "Hoch",
                     "06.03.06 14:05"},
          std::tuple{QLocale::c(), "Monday", "High", "6 Mar 2006 14:05:00"}}) {
        const Translations language(locale);
        MainWindow window;
        // The day label is read right after this, so the refresh is requested explicitly.
        window.corvantimbleController()->updateCurrentDateAndTime();
        EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("currentDay"))->text(),
                  QString::fromUtf8(day));

        window.findChild<QAction *>(QStringLiteral("actionNewToDo"))->trigger();
        Drawer *drawer = window.itemDrawer();
        QTest::keyClicks(drawer->findChild<QLineEdit *>(QStringLiteral("toDoName")),
                         QStringLiteral("Gel"));
        drawer->findChild<QComboBox *>(QStringLiteral("toDoPriority"))->setCurrentIndex(1);
        drawer->findChild<QPushButton *>(QStringLiteral("toDoStartButton"))->click();
        auto *table = window.findChild<QTableView *>(QStringLiteral("toDoTableView"));
        // Column 0 holds the priority and column 3 the entry date. Row 0 is the new entry only if
        // the store was empty before this pass.
        EXPECT_EQ(table->model()->index(0, 0).data().toString(), QString::fromUtf8(priority));
        // The entry date has no fixed format: the locale's short one.
        EXPECT_EQ(table->model()->index(0, 3).data().toString(), QString::fromUtf8(entered));
        EXPECT_EQ((*window.toDoList()).at(0)->priority(), QStringLiteral("High"));
        // Both passes use the same data file. Without this the second window could find the first
        // pass's entry, and row 0 would no longer surely be its own.
        QFile::remove(dataFile(QStringLiteral("Current ToDos.corvantimble")));
    }
}

// A failure that reaches both a script and the window: the script reads English, the window
// shows German.
TEST_F(TranslationTest, ScriptsReadEnglishWhileTheWindowShowsGerman)
{
    const Translations german(QLocale(QLocale::German, QLocale::Germany));
    MainWindow window;
    const QString protocol = home() + QStringLiteral("/empty.txt");
    const QString calendar = home() + QStringLiteral("/notes.ics");
    // One file has a protocol name but no steps, the other lacks the calendar's opening line, so
    // each import fails for a known reason. Each QFile closes at the end of its pass, which puts
    // the text on disk before the imports read it.
    for (const QString &path : {protocol, calendar}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(path == protocol ? "Miniprep\n" : "no calendar\n");
    }

    // Called directly on the library, as opposed to through a window action, so the message is the
    // one a script gets: English although German is loaded.
    const ProtocolCommands::Result imported =
        ProtocolCommands::importFile(window.protocolController()->library(), protocol);
    EXPECT_EQ(imported.message,
              QStringLiteral("\"%1\" was not imported: The protocol \"Miniprep\" has no steps: "
                             "after its name, write one step a line, such as \"Lyse 10 min\".")
                  .arg(protocol));

    auto *integration = window.findChild<CalendarIntegration *>();
    ASSERT_TRUE(integration);
    // One result carries both wordings: message in English for the script, shown in the window's
    // language. The status bar must hold the same text as shown.
    const TransferResult result = integration->importFrom(calendar);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.message, QStringLiteral("Nothing was imported from \"%1\". The file is not "
                                             "an iCalendar file (it does not begin with "
                                             "BEGIN:VCALENDAR).")
                                  .arg(calendar));
    const QString shown = QString::fromUtf8("Aus „%1“ wurde nichts importiert. Die Datei ist "
                                            "keine iCalendar-Datei (sie beginnt nicht mit "
                                            "BEGIN:VCALENDAR).")
                              .arg(calendar);
    EXPECT_EQ(result.shown, shown);
    EXPECT_EQ(window.statusBar()->currentMessage(), shown);
}

// A message's arguments go to their own markers in one pass, in English and translated alike:
// a path holding "%1" stays as it is, and a message inside a message is translated with it.
TEST_F(TranslationTest, MessagesFillTheirArgumentsOnce)
{
    const UserMessage inner = userMessage("ICalendar", "a line could not be read.");
    const UserMessage damaged = userMessage("ICalendar", "The iCalendar file is damaged: %1");
    // The path contains "%2" on purpose. Filled in by chained QString::arg calls, the path would
    // go in first and the second call would then replace its "%2" too, giving "/tmp/100The
    // iCalendar file...". Here only the template's own marker may take the nested message.
    const UserMessage outer =
        userMessage("CalendarTransfer", "Nothing was imported from \"%1\". %2")
            .arg(QStringLiteral("/tmp/100%2.ics"))
            .arg(damaged.arg(inner));
    const QString english = QStringLiteral("Nothing was imported from \"/tmp/100%2.ics\". The "
                                           "iCalendar file is damaged: a line could not be read.");
    EXPECT_EQ(outer.english(), english);
    // No translation is loaded yet, so the shown text equals the English one.
    EXPECT_EQ(outer.shown(), english);
    // The messages were built before this line, yet outer.shown() must turn German from here on.
    // The language is therefore chosen when the text is asked for, not when the message is made.
    const Translations german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(outer.english(), english);
    EXPECT_EQ(outer.shown(),
              QString::fromUtf8("Aus „/tmp/100%2.ics“ wurde nichts importiert. Die iCalendar-Datei "
                                "ist beschädigt: eine Zeile konnte nicht gelesen werden."));
    // One message after another, each in its own language.
    EXPECT_EQ(
        (UserMessage(QStringLiteral("1.")) + UserMessage(QStringLiteral(" ")) + inner).shown(),
        QStringLiteral("1. eine Zeile konnte nicht gelesen werden."));
}

// The guide is shown in German with German loaded, pictures included, and in English in C.
TEST_F(TranslationTest, TheGuideFollowsTheLocale)
{
    // One title for each page, in the order of HelpWindow::pageFiles(). The lists are compared
    // whole, so adding, removing or moving a page means changing both.
    const QStringList german = {"Corvantimble", "Experimente",  "Aufgabenliste", "Erinnerungen",
                                "Protokolle",   "Laborjournal", "Projekte"};
    const QStringList english = {"Corvantimble", "Experiments", "To Do List", "Reminders",
                                 "Protocols",    "Labjournal",  "Projects"};
    for (const auto &[locale, titles] :
         {std::pair{QLocale(QLocale::German, QLocale::Germany), german},
          std::pair{QLocale::c(), english}}) {
        const Translations language(locale);
        HelpWindow help;
        auto *text = help.findChild<QTextBrowser *>(QStringLiteral("helpText"));
        auto *topics = help.findChild<QListWidget *>(QStringLiteral("helpPages"));
        QStringList shown;
        for (const QString &file : HelpWindow::pageFiles()) {
            ASSERT_TRUE(help.showPage(file)) << file.toStdString();
            shown << text->documentTitle();
            // The topic list must follow the page shown. The start page's title need not match its
            // entry in the list, so for index.html the current entry is compared with the first
            // one instead.
            EXPECT_EQ(topics->currentItem()->text(), file == QLatin1String("index.html")
                                                         ? topics->item(0)->text()
                                                         : text->documentTitle());
            // Pictures sit in the text as fragments with an image format, so every fragment of
            // every block is visited.
            for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat f = it.fragment().charFormat();
                    if (!f.isImageFormat())
                        continue;
                    // An invalid resource means the picture's name leads to nothing, for example
                    // when a translated page names a file that is not there.
                    EXPECT_TRUE(
                        text->document()
                            ->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                            .isValid())
                        << file.toStdString() << ": " << f.toImageFormat().name().toStdString();
                }
        }
        EXPECT_EQ(shown, titles);
    }
}

// The same window in German and in plain C: the program's texts and Qt's standard button
// follow the locale, and go back to English when the translation is removed.
TEST_F(TranslationTest, AboutBoxFollowsTheLocale)
{
    {
        const Translations german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_TRUE(german.hasOwnTranslation());
        // The program's texts and Qt's come from separate translations. Without Qt's, the title
        // would be German but the Close button would not.
        EXPECT_TRUE(german.hasQtTranslation());
        AboutDialog about;
        EXPECT_EQ(about.windowTitle(), QStringLiteral("Über Corvantimble"));
        EXPECT_EQ(closeButtonText(about), QStringLiteral("Schließen"));
        EXPECT_EQ(PreferencesDialog().windowTitle(), QStringLiteral("Einstellungen"));
        EXPECT_EQ(VersionCheck::reportTitle(QStringLiteral("1.2")),
                  QStringLiteral("Neue Version: Corvantimble 1.2"));
    }
    // These run after the German block has ended, so they also show that its translation is gone.
    // US English counts as having no translation of its own, just like C, because the source texts
    // are already English.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        const Translations english(locale);
        EXPECT_FALSE(english.hasOwnTranslation()) << locale.name().toStdString();
        AboutDialog about;
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About Corvantimble"));
        EXPECT_EQ(closeButtonText(about), QStringLiteral("Close"));
        EXPECT_EQ(VersionCheck::reportTitle(QStringLiteral("1.2")),
                  QStringLiteral("New Version: Corvantimble 1.2"));
    }
}

// Every text of the program is translated: a text added without a German translation fails
// here (the desktop windows must be among them).
TEST_F(TranslationTest, GermanIsComplete)
{
    QFile file(QStringLiteral(CORVANTIMBLE_SOURCE_DIR "/translations/corvantimble_de.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Contexts that must occur in the file. The check for missing translations below covers all
    // contexts; this list catches one that has dropped out of the file altogether.
    const QStringList complete = {"AboutDialog", "DesktopMenus", "HelpWindow", "PreferencesDialog",
                                  "VersionCheck"};
    QStringList seen;
    // Kept from one element to the next: a context's name comes before its messages and a source
    // before its translation, so a failure can name both.
    QString context, source;
    QXmlStreamReader ts(&file);
    while (!ts.atEnd()) {
        if (ts.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (ts.name() == QLatin1String("name")) {
            context = ts.readElementText();
            if (complete.contains(context))
                seen << context;
        } else if (ts.name() == QLatin1String("source")) {
            source = ts.readElementText();
        } else if (ts.name() == QLatin1String("translation")) {
            // The attribute has to be read first, because readElementText moves the reader past
            // the start tag that carries it. Child elements are included since plural translations
            // keep their forms in nested elements, which would otherwise raise a reader error.
            const bool unfinished =
                ts.attributes().value(QStringLiteral("type")) == QLatin1String("unfinished");
            EXPECT_FALSE(unfinished ||
                         ts.readElementText(QXmlStreamReader::IncludeChildElements).isEmpty())
                << context.toStdString() << ": " << source.toStdString();
        }
    }
    // The loop also ends when the XML is malformed, so without this check a file that breaks off
    // halfway could pass on the part read so far.
    EXPECT_FALSE(ts.hasError()) << ts.errorString().toStdString();
    // Sorted and without repeats, so neither the order of contexts in the file nor one that
    // appears twice affects the comparison.
    seen.sort();
    seen.removeDuplicates();
    QStringList expected = complete;
    expected.sort();
    EXPECT_EQ(seen, expected);
}
