// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopFixture.h"
#include "app/AboutDialog.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"
#include "app/Translations.h"
#include "app/VersionCheck.h"
#include "common/Drawer.h"
#include "todos/ToDo.h"
#include "todos/ToDoController.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QXmlStreamReader>

class TranslationTest : public DesktopTest
{
};

namespace {

QString closeButtonText(const AboutDialog &about)
{
    return about.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->text();
}

struct WindowTexts
{
    QString itemMenu, firstTab, durationLabel, newExperiment;
};

WindowTexts windowTexts(MainWindow &window)
{
    WindowTexts texts;
    if (auto *menu = window.findChild<QMenu *>(QStringLiteral("menuItem")))
        texts.itemMenu = menu->title().remove(QLatin1Char('&'));
    if (auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabView")))
        texts.firstTab = tabs->tabText(0);
    if (auto *label =
            window.itemDrawer()->findChild<QLabel *>(QStringLiteral("experimentDurationLabel")))
        texts.durationLabel = label->text();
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
        const Translations german(QLocale(QLocale::German, QLocale::Germany));
        MainWindow window;
        const WindowTexts texts = windowTexts(window);
        EXPECT_EQ(texts.itemMenu, QStringLiteral("Eintrag"));
        EXPECT_EQ(texts.firstTab, QStringLiteral("Experimente"));
        EXPECT_EQ(texts.durationLabel, QStringLiteral("Dauer:"));
        EXPECT_EQ(texts.newExperiment, QStringLiteral("Neues Experiment"));

        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabView"));
        window.findChild<QAction *>(QStringLiteral("actionShowReminders"))->trigger();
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
        priority->setCurrentIndex(1);
        EXPECT_EQ(priority->currentText(), QStringLiteral("Hoch"));
        drawer->findChild<QPushButton *>(QStringLiteral("toDoStartButton"))->click();
        const ItemStore<ToDo> &store = window.toDoController()->store();
        ASSERT_EQ(store.count(), 1);
        EXPECT_EQ(store.recordAt(0)->priority(), QStringLiteral("High"));
    }
    const Translations english(QLocale::c());
    MainWindow window;
    const WindowTexts texts = windowTexts(window);
    EXPECT_EQ(texts.itemMenu, QStringLiteral("Item"));
    EXPECT_EQ(texts.firstTab, QStringLiteral("Experiments"));
    EXPECT_EQ(texts.durationLabel, QStringLiteral("Duration:"));
    EXPECT_EQ(texts.newExperiment, QStringLiteral("New Experiment"));
}

// The same window in German and in plain C: the program's texts and Qt's standard button
// follow the locale, and go back to English when the translation is removed.
TEST_F(TranslationTest, AboutBoxFollowsTheLocale)
{
    {
        const Translations german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_TRUE(german.hasOwnTranslation());
        EXPECT_TRUE(german.hasQtTranslation());
        AboutDialog about;
        EXPECT_EQ(about.windowTitle(), QStringLiteral("Über Corvantimble"));
        EXPECT_EQ(closeButtonText(about), QStringLiteral("Schließen"));
        EXPECT_EQ(PreferencesDialog().windowTitle(), QStringLiteral("Einstellungen"));
        EXPECT_EQ(VersionCheck::reportTitle(QStringLiteral("1.2")),
                  QStringLiteral("Neue Version: Corvantimble 1.2"));
    }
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
    const QStringList complete = {"AboutDialog", "DesktopMenus", "HelpWindow", "PreferencesDialog",
                                  "VersionCheck"};
    QStringList seen;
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
            const bool unfinished =
                ts.attributes().value(QStringLiteral("type")) == QLatin1String("unfinished");
            EXPECT_FALSE(unfinished ||
                         ts.readElementText(QXmlStreamReader::IncludeChildElements).isEmpty())
                << context.toStdString() << ": " << source.toStdString();
        }
    }
    EXPECT_FALSE(ts.hasError()) << ts.errorString().toStdString();
    seen.sort();
    seen.removeDuplicates();
    QStringList expected = complete;
    expected.sort();
    EXPECT_EQ(seen, expected);
}
