// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopIdentity.h"

#include "app/AboutDialog.h"
#include "app/CorvantimbleController.h"
#include "app/HelpWindow.h"
#include "app/PreferencesDialog.h"
#include "app/VersionCheck.h"
#include "common/ScreenFit.h"

#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QSvgRenderer>

// Supplies the program's icon and the desktop entries of the main window's menus.
// applicationIcon() prefers the theme's icon and keeps its own drawings as the fallback.
// DesktopMenus::install() sets that icon, finds the window's menus and actions by object name,
// adds Help, About and Preferences, and sets the web links' first state. Accepting the preferences
// runs updateWebLinks() again, which passes the configured host on to the links and the version
// check. The help window and both dialogs are created on first use and then reused.
QIcon applicationIcon()
{
    // The program's own drawings: the small sizes have their own, drawn for their pixels, the
    // larger ones come from the full drawing; each also at twice the density.
    static const QIcon own = [] {
        // Runs once, on the first call, and later calls share the result. Pixmaps need a running
        // GUI application, so applicationIcon() must not be called before there is one.
        QIcon icon;
        const struct
        {
            int size;
            const char *drawing;
        } sizes[] = {
            {16, ":/resources/corvantimble-16.svg"}, {22, ":/resources/corvantimble-24.svg"},
            {24, ":/resources/corvantimble-24.svg"}, {32, ":/resources/corvantimble.svg"},
            {48, ":/resources/corvantimble.svg"},    {64, ":/resources/corvantimble.svg"},
            {128, ":/resources/corvantimble.svg"},   {256, ":/resources/corvantimble.svg"}};
        for (const auto &entry : sizes) {
            QSvgRenderer svg(QString::fromLatin1(entry.drawing));
            for (const int density : {1, 2}) {
                // The image holds real pixels: size 16 at density 2 is drawn as 32 by 32, and the
                // device pixel ratio set below makes it count as 16 by 16 again.
                QImage image(entry.size * density, entry.size * density,
                             QImage::Format_ARGB32_Premultiplied);
                // A new QImage holds undefined pixels, so it is cleared before drawing.
                image.fill(Qt::transparent);
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                svg.render(&painter);
                // Painting has to end before the image is converted to a pixmap.
                painter.end();
                QPixmap pixmap = QPixmap::fromImage(image);
                pixmap.setDevicePixelRatio(density);
                icon.addPixmap(pixmap);
            }
        }
        return icon;
    }();
    // The installed theme icon where there is one (it follows the desktop's icon theme), else
    // the program's own drawings.
    return QIcon::fromTheme(QStringLiteral("corvantimble"), own);
}

// The window is the parent, so this object is destroyed with it and m_window stays valid for as
// long as the slots can run.
DesktopMenus::DesktopMenus(QMainWindow *window, CorvantimbleController *controller)
    : QObject(window), m_window(window), m_controller(controller)
{
    setObjectName(QStringLiteral("desktopMenus"));
}

DesktopMenus *DesktopMenus::install(QMainWindow *window, CorvantimbleController *controller)
{
    auto *menus = new DesktopMenus(window, controller);
    window->setWindowIcon(applicationIcon());

    QMenu *help = window->findChild<QMenu *>(QStringLiteral("menuHelp"));
    if (!help)
        help = window->menuBar()->addMenu(tr("Help"));
    // Disabled entries tell why in their tooltip.
    help->setToolTipsVisible(true);
    const char *linkNames[] = {"actionCheckForUpdates", "actionGiveFeedback", "actionGoToWebPage"};
    // An action the window lacks leaves a null entry, which updateWebLinks() skips.
    for (int i = 0; i < 3; ++i)
        menus->m_links[i] = window->findChild<QAction *>(QLatin1StringView(linkNames[i]));

    // Read before anything is inserted, so that the help entry lands above it. In an empty menu
    // this is null: insertAction() then appends, and the separator is left out.
    QAction *first = help->actions().value(0);
    menus->m_help = new QAction(tr("Corvantimble Help"), help);
    menus->m_help->setObjectName(QStringLiteral("actionHelp"));
    menus->m_help->setShortcuts(QKeySequence::HelpContents);
    connect(menus->m_help, &QAction::triggered, menus, &DesktopMenus::showHelp);
    help->insertAction(first, menus->m_help);
    if (first)
        help->insertSeparator(first);

    help->addSeparator();
    menus->m_about = help->addAction(tr("About Corvantimble"));
    menus->m_about->setObjectName(QStringLiteral("actionAbout"));
    // The menu roles let macOS move About and Preferences into its application menu; elsewhere the
    // entries stay where they are put.
    menus->m_about->setMenuRole(QAction::AboutRole);
    connect(menus->m_about, &QAction::triggered, menus, &DesktopMenus::showAbout);

    menus->m_preferences = new QAction(tr("Preferences…"), window);
    menus->m_preferences->setObjectName(QStringLiteral("actionPreferences"));
    menus->m_preferences->setMenuRole(QAction::PreferencesRole);
    // Some platforms define no standard key for preferences, and the list is then empty; Ctrl+,
    // takes its place.
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Preferences);
    menus->m_preferences->setShortcuts(
        keys.isEmpty() ? QList{QKeySequence(QStringLiteral("Ctrl+,"))} : keys);
    connect(menus->m_preferences, &QAction::triggered, menus, &DesktopMenus::showPreferences);
    QMenu *file = window->findChild<QMenu *>(QStringLiteral("menuFile"));
    QAction *quit = window->findChild<QAction *>(QStringLiteral("actionQuit"));
    if (file) {
        // Both calls insert before Quit, which gives Preferences, separator, Quit. Without a Quit
        // action they append to the end of the menu.
        file->insertAction(quit, menus->m_preferences);
        file->insertSeparator(quit);
    } else {
        // Without a File menu, Preferences goes into Help, just above About.
        help->insertAction(menus->m_about, menus->m_preferences);
    }

    // Comes after the links are collected, since it sets their state from the host configured now.
    menus->updateWebLinks();
    return menus;
}

QList<QAction *> DesktopMenus::webLinks() const
{
    return {m_links[0], m_links[1], m_links[2]};
}

HelpWindow *DesktopMenus::helpWindow() const
{
    return m_helpWindow;
}

AboutDialog *DesktopMenus::aboutDialog() const
{
    return m_aboutDialog;
}

PreferencesDialog *DesktopMenus::preferencesDialog() const
{
    return m_preferencesDialog;
}

QString DesktopMenus::noHostToolTip()
{
    return tr("No update host is set. Choose one in File > Preferences.");
}

// A host that fails validation counts as no host: the links are disabled and the version check
// gets an empty string.
void DesktopMenus::updateWebLinks()
{
    const QString host = VersionCheck::configuredHost();
    const bool usable = VersionCheck::isValidHost(host);
    for (QAction *link : m_links) {
        if (!link)
            continue;
        link->setEnabled(usable);
        link->setToolTip(usable ? QString() : noHostToolTip());
        // When the tooltip is empty, QAction::toolTip() falls back to the action's text, so an
        // enabled link shows its own title in the status bar and a disabled one shows the reason.
        link->setStatusTip(link->toolTip());
    }
    if (m_controller && m_controller->versionCheck())
        m_controller->versionCheck()->setHost(usable ? host : QString());
}

void DesktopMenus::showHelp()
{
    // The pointer is a QPointer, so it turns null if the window is ever deleted, and the next call
    // builds a new one.
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(m_window);
    // Within the screen, however large the text or the scale.
    ScreenFit::fitWindow(m_helpWindow);
    // show() alone does not bring forward a window that is already open behind others; raise() and
    // activateWindow() do.
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void DesktopMenus::showAbout()
{
    if (!m_aboutDialog)
        m_aboutDialog = new AboutDialog(m_window);
    // open() makes the dialog modal to its window and returns at once, without a nested event
    // loop.
    m_aboutDialog->open();
}

void DesktopMenus::showPreferences()
{
    if (!m_preferencesDialog) {
        m_preferencesDialog = new PreferencesDialog(m_window);
        // Connected only when the dialog is created; connecting on each opening would run the
        // update several times for one accept.
        connect(m_preferencesDialog, &QDialog::accepted, this, &DesktopMenus::updateWebLinks);
    }
    // The dialog is reused, so load() runs before each opening and not just the first.
    m_preferencesDialog->load();
    m_preferencesDialog->open();
}
