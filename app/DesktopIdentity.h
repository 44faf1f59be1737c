// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

class AboutDialog;
class CorvantimbleController;
class HelpWindow;
class PreferencesDialog;
class QAction;
class QMainWindow;
class QMenu;

// The program's icon, as the window, the About box and the tray show it.
QIcon applicationIcon();

// What makes the main window a desktop application's: its icon, Help > Corvantimble Help,
// Help > About Corvantimble, and Preferences (the update host) in the File menu. The web
// links of the Help menu are disabled, with a tooltip that says why, while no host is set.
//
// Finds the menus and actions of the window by their object names ("menuHelp", "menuFile",
// "actionQuit", the three web links), so it is one call after the window's menus exist.
class DesktopMenus : public QObject
{
    Q_OBJECT

public:
    static DesktopMenus *install(QMainWindow *window, CorvantimbleController *controller);

    QAction *helpAction() const { return m_help; }
    QAction *aboutAction() const { return m_about; }
    QAction *preferencesAction() const { return m_preferences; }
    // The web links that need the host (empty entries when the window has none).
    QList<QAction *> webLinks() const;

    // The windows, once opened (null before).
    HelpWindow *helpWindow() const;
    AboutDialog *aboutDialog() const;
    PreferencesDialog *preferencesDialog() const;

    static QString noHostToolTip();

public slots:
    void showHelp();
    void showAbout();
    void showPreferences();
    // Takes the host from the settings: enables or disables the web links and hands the
    // version check the new host.
    void updateWebLinks();

private:
    DesktopMenus(QMainWindow *window, CorvantimbleController *controller);

    QMainWindow *m_window;
    QPointer<CorvantimbleController> m_controller;
    QAction *m_help = nullptr;
    QAction *m_about = nullptr;
    QAction *m_preferences = nullptr;
    QPointer<QAction> m_links[3];
    QPointer<HelpWindow> m_helpWindow;
    QPointer<AboutDialog> m_aboutDialog;
    QPointer<PreferencesDialog> m_preferencesDialog;
};
