// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendar/LabLibraryPanel.h"

#include <QObject>
#include <QPointer>
#include <memory>

class LabLibraryDialog;
class QAction;
class QMainWindow;
class QMenu;
class QTimer;
class SecretStore;

// The lab's protocol library in the window: File > Protocol Library..., the panel on the
// Protocols page, and the refreshes (at start, after the settings change, every 15 minutes
// and on Refresh). The password is read from the secret store.
class LabLibraryIntegration : public QObject
{
    Q_OBJECT

public:
    // `secrets` nullptr: the desktop's secret service.
    explicit LabLibraryIntegration(QMainWindow *window, SecretStore *secrets = nullptr);
    ~LabLibraryIntegration() override;

    void addAction(QMenu *menu, QAction *before);
    // The panel, put into `page` below what it shows.
    LabLibraryPanel *addPanel(QWidget *page, LabLibraryPanel::Hooks hooks);
    LabLibraryDialog *openSettings();
    LabLibrary &library() { return *m_library; }

    // Reads the settings and the password and refreshes the library.
    void start();

private:
    void use(const LabLibrarySettings &settings, const QString &password);

    QMainWindow *m_window;
    std::unique_ptr<SecretStore> m_ownSecrets;
    SecretStore *m_secrets;
    LabLibrary *m_library;
    LabLibraryPanel *m_panel = nullptr;
    QPointer<LabLibraryDialog> m_dialog;
    QTimer *m_refresh;
};

LabLibraryIntegration *installLabLibrary(QMainWindow *window, QMenu *fileMenu, QAction *before,
                                         QWidget *protocolsPage, LabLibraryPanel::Hooks hooks);
