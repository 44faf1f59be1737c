// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopFixture.h"
#include "app/AboutDialog.h"
#include "app/CorvantimbleController.h"
#include "app/DesktopIdentity.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"
#include "app/VersionCheck.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

// Drives the menus, Preferences, About box and help window through clicks, key strokes, triggered
// actions and direct calls, then checks widget state, stored settings and requested URLs. Fixtures
// build on DesktopTest, whose setHost() writes the host and its on/off switch; tests that need a
// host call it before they build the window or dialog that reads it. Child widgets are found by
// object name or type, so renaming an object in the application breaks these lookups. Where a URL
// would be opened, a lambda records it instead, and the test compares the recorded list.
QPushButton *okButton(QWidget *dialog)
{
    // The result of findChild() is dereferenced at once, so the dialog passed in must contain a
    // QDialogButtonBox.
    return dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

} // namespace

// The window is not built during set-up, so a test can write settings first. The helpers
// dereference it, which makes makeWindow() the first call a test needs before menus(), helpMenu()
// or helpTitles().
class DesktopMenusTest : public DesktopTest
{
protected:
    DesktopMenus *menus() { return window->findChild<DesktopMenus *>(); }
    QMenu *helpMenu() { return window->findChild<QMenu *>(QStringLiteral("menuHelp")); }
    QStringList helpTitles()
    {
        // Separators have no title of interest and are skipped, so first() and last() of the
        // result are real entries even if the menu starts or ends with a separator.
        QStringList titles;
        for (QAction *a : helpMenu()->actions())
            if (!a->isSeparator())
                titles << a->text();
        return titles;
    }
    // The new window is constructed before the assignment destroys the old one. A test that wants
    // one window at a time has to call window.reset() before calling this again.
    void makeWindow() { window = std::make_unique<MainWindow>(); }
    std::unique_ptr<MainWindow> window;
};

TEST_F(DesktopMenusTest, HelpMenuHasTheGuideAndTheAboutBox)
{
    makeWindow();
    ASSERT_NE(menus(), nullptr);
    EXPECT_EQ(helpTitles().first(), QStringLiteral("Corvantimble Help"));
    EXPECT_EQ(helpTitles().last(), QStringLiteral("About Corvantimble"));
    EXPECT_TRUE(menus()->helpAction()->shortcuts().contains(QKeySequence(Qt::Key_F1)));
    EXPECT_FALSE(window->windowIcon().isNull());
    // Drawn, not scaled up, at 200 %.
    const QPixmap doubled = window->windowIcon().pixmap(QSize(32, 32), 2.0);
    // QIcon may return a smaller pixmap than requested, so the size proves that enough pixels
    // exist: 32 x 32 at a ratio of 2.0 is 64 x 64 device pixels, and 64 / 2.0 gives 32 logical
    // ones again.
    EXPECT_EQ(doubled.size(), QSize(64, 64));
    EXPECT_EQ(doubled.deviceIndependentSize(), QSizeF(32, 32));

    menus()->helpAction()->trigger();
    ASSERT_NE(menus()->helpWindow(), nullptr);
    EXPECT_TRUE(menus()->helpWindow()->isVisible());
    // trigger() returns only after directly connected slots have run. The visibility check below
    // therefore also shows that the box opens without blocking; a modal exec() would hold the test
    // here.
    menus()->aboutAction()->trigger();
    ASSERT_NE(menus()->aboutDialog(), nullptr);
    EXPECT_TRUE(menus()->aboutDialog()->isVisible());
    menus()->aboutDialog()->reject();
}

TEST_F(DesktopMenusTest, WebLinksNeedAHostAndSayWhy)
{
    makeWindow();
    // The same QAction pointers are used before and after the change in Preferences, so the links
    // must be updated in place, not replaced by new actions.
    const QList<QAction *> links = menus()->webLinks();
    ASSERT_EQ(links.size(), 3);
    for (QAction *link : links) {
        ASSERT_NE(link, nullptr);
        EXPECT_FALSE(link->isEnabled()) << link->text().toStdString();
        EXPECT_EQ(link->toolTip(), DesktopMenus::noHostToolTip());
    }
    // QMenu does not show the tool tips of its actions by default; without this property the
    // reason for a disabled link would never appear.
    EXPECT_TRUE(helpMenu()->toolTipsVisible());

    // Set in Preferences while running: the links work at once, with the new host.
    menus()->preferencesAction()->trigger();
    PreferencesDialog *dialog = menus()->preferencesDialog();
    ASSERT_NE(dialog, nullptr);
    // The box has to be ticked before typing, because the host field is disabled while it is off
    // and would not take the key strokes.
    QTest::mouseClick(dialog->findChild<QCheckBox *>(QStringLiteral("useUpdateHost")),
                      Qt::LeftButton);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("updateHost")),
                     QStringLiteral("lab.example.org"));
    QTest::mouseClick(okButton(dialog), Qt::LeftButton);
    for (QAction *link : links) {
        EXPECT_TRUE(link->isEnabled()) << link->text().toStdString();
        EXPECT_NE(link->toolTip(), DesktopMenus::noHostToolTip());
    }
    QList<QUrl> opened;
    // The lambda refers to a local list, so it may only be called while this test body is running.
    window->corvantimbleController()->openUrl = [&opened](const QUrl &url) { opened << url; };
    links.at(0)->trigger();
    // The typed host has no scheme or path; the first link adds both, turning lab.example.org into
    // an https address ending in /corvantimble.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://lab.example.org/corvantimble"))});
}

TEST_F(DesktopMenusTest, HostFromSettingsEnablesTheLinksAtStart)
{
    setHost(QStringLiteral("lab.example.org"));
    makeWindow();
    for (QAction *link : menus()->webLinks())
        EXPECT_TRUE(link->isEnabled());
    // Destroys the first window before the settings change, so that the second one starts from the
    // new values alone.
    window.reset();

    // The host is still stored here, only its use is off: a stored host alone must not enable the
    // links.
    setHost(QStringLiteral("lab.example.org"), false);
    makeWindow();
    for (QAction *link : menus()->webLinks())
        EXPECT_FALSE(link->isEnabled());
}

class PreferencesTest : public DesktopTest
{
};

TEST_F(PreferencesTest, HostIsSavedOnlyWhenUsable)
{
    PreferencesDialog dialog;
    auto *use = dialog.findChild<QCheckBox *>(QStringLiteral("useUpdateHost"));
    auto *host = dialog.findChild<QLineEdit *>(QStringLiteral("updateHost"));
    auto *problem = dialog.findChild<QLabel *>(QStringLiteral("updateHostProblem"));
    // A first start: off, nothing to fill in, OK possible.
    EXPECT_FALSE(use->isChecked());
    EXPECT_FALSE(host->isEnabled());
    EXPECT_TRUE(okButton(&dialog)->isEnabled());

    // isVisible() is false for every child of a hidden dialog, so the checks on the problem label
    // mean something only once the dialog is shown.
    dialog.show();
    QTest::mouseClick(use, Qt::LeftButton);
    EXPECT_TRUE(host->isEnabled());
    // Ticked with an empty host is not a state that can be saved: OK is disabled and the problem
    // label appears.
    EXPECT_FALSE(okButton(&dialog)->isEnabled());
    EXPECT_TRUE(problem->isVisible());

    // A path with a query and a user name are refused, while a port is allowed. The acceptable
    // case must stay last, because its text remains in the field and is what the OK click below
    // saves.
    const struct
    {
        const char *typed;
        bool acceptable;
    } cases[] = {
        {"lab.example.org/evil?x=1", false},
        {"me@lab.example.org", false},
        {"lab.example.org:8080", true},
    };
    for (const auto &c : cases) {
        // Without clearing, each case would be appended to the text of the one before it.
        host->clear();
        QTest::keyClicks(host, QLatin1StringView(c.typed));
        EXPECT_EQ(okButton(&dialog)->isEnabled(), c.acceptable) << c.typed;
        EXPECT_EQ(problem->isVisible(), !c.acceptable) << c.typed;
    }
    QTest::mouseClick(okButton(&dialog), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(VersionCheck::configuredHost(), QStringLiteral("lab.example.org:8080"));

    // Off again: the host is kept for later but not used.
    PreferencesDialog again;
    EXPECT_TRUE(again.findChild<QCheckBox *>(QStringLiteral("useUpdateHost"))->isChecked());
    EXPECT_EQ(again.findChild<QLineEdit *>(QStringLiteral("updateHost"))->text(),
              QStringLiteral("lab.example.org:8080"));
    again.findChild<QCheckBox *>(QStringLiteral("useUpdateHost"))->setChecked(false);
    again.accept();
    // configuredHost() gives the host in use and is empty when the switch is off, whereas
    // storedHost() still returns the saved text. Code that wants to contact the host needs the
    // former.
    EXPECT_EQ(VersionCheck::configuredHost(), QString());
    EXPECT_EQ(VersionCheck::storedHost(QSettings()), QStringLiteral("lab.example.org:8080"));
}

TEST_F(PreferencesTest, CancelChangesNothing)
{
    setHost(QStringLiteral("lab.example.org"));
    PreferencesDialog dialog;
    // The new text differs from the stored host, so an unchanged setting afterwards shows that
    // editing alone writes nothing.
    dialog.findChild<QLineEdit *>(QStringLiteral("updateHost"))->setText(QStringLiteral("x.org"));
    dialog.reject();
    EXPECT_EQ(VersionCheck::configuredHost(), QStringLiteral("lab.example.org"));
}

class AboutTest : public DesktopTest
{
};

TEST_F(AboutTest, ShowsVersionLicenceAndWhereThingsLive)
{
    AboutDialog about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Corvantimble"));
    // The two literals are joined at compile time, so CORVANTIMBLE_VERSION must be defined as a
    // string literal.
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("aboutVersion"))->text(),
              QStringLiteral("Version " CORVANTIMBLE_VERSION));
    EXPECT_TRUE(about.findChild<QLabel *>(QStringLiteral("aboutLicence"))
                    ->text()
                    .contains(QStringLiteral("GNU General Public License")));
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("aboutDataFolder"))->text(),
              QDir::toNativeSeparators(dataFolder()));
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("aboutSettingsFile"))->text(),
              QDir::toNativeSeparators(QSettings().fileName()));
    // Confirms that the settings file lies in the temporary home, so that these tests do not write
    // to the settings of whoever runs them.
    EXPECT_TRUE(QSettings().fileName().startsWith(home()));
    EXPECT_TRUE(about.findChild<QLabel *>(QStringLiteral("aboutCopyright"))
                    ->text()
                    .startsWith(QString::fromUtf8("Copyright © ")));
    // No web site is set: no link to one.
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("aboutWebSite")), nullptr);
}

// With a web site set, About links to it (over https) and opens it in the browser; with its
// use switched off, there is no link.
TEST_F(AboutTest, LinksTheWebSiteWhenOneIsSet)
{
    setHost(QStringLiteral("lab.example.org"));
    {
        AboutDialog about;
        QList<QUrl> opened;
        // The opener's return value reports whether the URL could be opened; true stands for
        // success here.
        about.setOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        auto *link = about.findChild<QLabel *>(QStringLiteral("aboutWebSite"));
        ASSERT_TRUE(link);
        EXPECT_TRUE(link->text().contains(QStringLiteral("https://lab.example.org")));
        // Emits the label's signal directly, which avoids having to find the link's position
        // within the rendered text.
        emit link->linkActivated(QStringLiteral("https://lab.example.org"));
        EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://lab.example.org"))});
    }
    setHost(QStringLiteral("lab.example.org"), false);
    // A new dialog is built after the switch is turned off, since the check is about what the
    // dialog contains when it is created.
    AboutDialog off;
    EXPECT_EQ(off.findChild<QLabel *>(QStringLiteral("aboutWebSite")), nullptr);
}

TEST_F(AboutTest, OpenDataFolderCreatesItFirst)
{
    AboutDialog about;
    about.show();
    QList<QUrl> opened;
    // Captured by reference, so changing it later makes the same opener report failure without
    // installing another one.
    bool opens = true;
    about.setOpener([&](const QUrl &url) {
        opened << url;
        return opens;
    });
    // If the folder already existed, the check after the click would prove nothing about its
    // creation, so the test stops here.
    ASSERT_FALSE(QDir(dataFolder()).exists());
    QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("openDataFolder")),
                      Qt::LeftButton);
    EXPECT_TRUE(QDir(dataFolder()).exists());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(dataFolder())});
    auto *problem = about.findChild<QLabel *>(QStringLiteral("aboutProblem"));
    EXPECT_FALSE(problem->isVisible());

    // No file manager: said in the dialog, not swallowed.
    opens = false;
    about.openDataFolder();
    EXPECT_TRUE(problem->isVisible());
    EXPECT_FALSE(problem->text().isEmpty());
}

class HelpTest : public DesktopTest
{
};

// One topic for each page of the main window, each a page of the guide that loads whole,
// pictures included.
TEST_F(HelpTest, OneGuidePageForEachPageOfTheWindow)
{
    HelpWindow help;
    // Titles are collected in list order, and the loop over pageFiles() relies on row i of the
    // list belonging to file i.
    auto *topics = help.findChild<QListWidget *>(QStringLiteral("helpPages"));
    QStringList titles;
    for (int i = 0; i < topics->count(); ++i)
        titles << topics->item(i)->text();

    MainWindow window;
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tabView"));
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_TRUE(titles.contains(tabs->tabText(i))) << tabs->tabText(i).toStdString();
    // Checked by name, apart from the loop over the tabs, so this topic is required whether or not
    // a tab carries that title.
    EXPECT_TRUE(titles.contains(QStringLiteral("Projects")));

    auto *text = help.findChild<QTextBrowser *>(QStringLiteral("helpText"));
    for (const QString &file : HelpWindow::pageFiles()) {
        ASSERT_TRUE(help.showPage(file)) << file.toStdString();
        EXPECT_EQ(help.currentPage(), file);
        // Showing a page from code must also move the selection in the topic list, so list and
        // text stay in step.
        EXPECT_EQ(topics->currentItem()->text(), titles.at(HelpWindow::pageFiles().indexOf(file)));
        EXPECT_GT(text->toPlainText().size(), 100) << file.toStdString();
        // Every picture of the page is found.
        for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                // A text document stores a picture as a fragment with an image format, whose name
                // is the picture's address. Looking that up as a resource gives an invalid value
                // when nothing can be loaded for it.
                const QTextCharFormat f = it.fragment().charFormat();
                if (!f.isImageFormat())
                    continue;
                const QString name = f.toImageFormat().name();
                EXPECT_TRUE(
                    text->document()->resource(QTextDocument::ImageResource, QUrl(name)).isValid())
                    << file.toStdString() << ": " << name.toStdString();
            }
    }
    // An unknown page is reported by the return value, which the loop above relies on to notice a
    // page that fails to load.
    EXPECT_FALSE(help.showPage(QStringLiteral("missing.html")));
}

TEST_F(HelpTest, LinksBetweenPagesStayInTheWindow)
{
    HelpWindow help;
    EXPECT_EQ(help.currentPage(), QStringLiteral("index.html"));
    auto *text = help.findChild<QTextBrowser *>(QStringLiteral("helpText"));
    // Emitting anchorClicked() stands in for a click on a link; the relative address has to end up
    // as the current page of this window.
    emit text->anchorClicked(QUrl(QStringLiteral("reminders.html")));
    EXPECT_EQ(help.currentPage(), QStringLiteral("reminders.html"));
    // Choosing a topic in the list shows its page.
    auto *topics = help.findChild<QListWidget *>(QStringLiteral("helpPages"));
    // Row 1 is the second topic, so this depends on experiments.html following index.html in the
    // list. It tests the opposite direction to showPage(): here the selection changes the page.
    topics->setCurrentRow(1);
    EXPECT_EQ(help.currentPage(), QStringLiteral("experiments.html"));
}
