// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopFixture.h"
#include "app/AboutDialog.h"
#include "app/PreferencesDialog.h"
#include "app/Translations.h"
#include "app/VersionCheck.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QXmlStreamReader>

class TranslationTest : public DesktopTest
{
};

namespace {

QString closeButtonText(const AboutDialog &about)
{
    return about.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->text();
}

} // namespace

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

// Every text of the dialogs and windows of the desktop integration is translated; a text
// added to them without a German translation fails here (the pages' texts follow later).
TEST_F(TranslationTest, GermanIsCompleteForTheDesktopWindows)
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
        } else if (ts.name() == QLatin1String("translation") && complete.contains(context)) {
            const bool unfinished =
                ts.attributes().value(QStringLiteral("type")) == QLatin1String("unfinished");
            EXPECT_FALSE(unfinished || ts.readElementText().isEmpty())
                << context.toStdString() << ": " << source.toStdString();
        }
    }
    EXPECT_FALSE(ts.hasError()) << ts.errorString().toStdString();
    seen.sort();
    QStringList expected = complete;
    expected.sort();
    EXPECT_EQ(seen, expected);
}
