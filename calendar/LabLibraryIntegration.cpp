// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendar/LabLibraryIntegration.h"

#include "calendar/LabLibraryDialog.h"
#include "calendar/SecretStore.h"

#include <QAction>
#include <QBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

namespace {

// Connects the library to the main window: menu entry, settings dialog, panel and a timer that
// refreshes every 900,000 ms. Both start() and the dialog's saved() signal end in use(), which
// sets the account and starts or stops the timer.
constexpr int kRefreshMs = 15 * 60 * 1000;

} // namespace

// A store passed in stays the caller's and must outlive this object; otherwise an own one is
// created. m_ownSecrets is declared before m_secrets, so it is ready when m_secrets takes its
// pointer.
LabLibraryIntegration::LabLibraryIntegration(QMainWindow *window, SecretStore *secrets)
    : QObject(window), m_window(window),
      m_ownSecrets(secrets ? nullptr : std::make_unique<KeychainSecretStore>()),
      m_secrets(secrets ? secrets : m_ownSecrets.get()), m_library(new LabLibrary(this)),
      m_refresh(new QTimer(this))
{
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, m_library, &LabLibrary::refresh);
    connect(m_library, &LabLibrary::refreshed, this, [this](const QString &error) {
        if (m_dialog)
            m_dialog->setStatus(error);
    });
}

// Defined here because the header only forward-declares SecretStore, and the unique_ptr needs the
// complete type to delete it.
LabLibraryIntegration::~LabLibraryIntegration() = default;

void LabLibraryIntegration::addAction(QMenu *menu, QAction *before)
{
    auto *action = new QAction(LabLibraryIntegration::tr("Protocol Library..."), menu);
    action->setObjectName(QStringLiteral("actionProtocolLibrary"));
    connect(action, &QAction::triggered, this, [this] { openSettings(); });
    menu->insertAction(before, action);
}

LabLibraryPanel *LabLibraryIntegration::addPanel(QWidget *page, LabLibraryPanel::Hooks hooks)
{
    m_panel = new LabLibraryPanel(*m_library, page);
    m_panel->setHooks(std::move(hooks));
    m_panel->setPublisher(LabLibrarySettings::load().user);
    if (auto *box = qobject_cast<QBoxLayout *>(page->layout()))
        box->addWidget(m_panel);
    else if (page->layout())
        page->layout()->addWidget(m_panel);
    return m_panel;
}

// At most one dialog exists. It deletes itself on closing, which clears the QPointer, so the next
// call builds a new one from the current settings. open() returns without waiting for the user.
LabLibraryDialog *LabLibraryIntegration::openSettings()
{
    if (!m_dialog) {
        m_dialog = new LabLibraryDialog(*m_secrets, m_window);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_dialog, &LabLibraryDialog::saved, this, &LabLibraryIntegration::use);
    }
    m_dialog->open();
    return m_dialog;
}

void LabLibraryIntegration::start()
{
    const LabLibrarySettings settings = LabLibrarySettings::load();
    if (!settings.isComplete())
        return;
    QPointer<LabLibraryIntegration> self(this);
    m_secrets->read(
        settings.secretKey(), [self, settings](const QString &secret, const QString &error) {
            if (!self)
                return;
            if (!error.isEmpty())
                self->m_window->statusBar()->showMessage(
                    LabLibraryIntegration::tr("The lab library's password could not be read: %1")
                        .arg(error));
            // Also runs after a read error, so the cached protocols still appear.
            self->use(settings, secret);
        });
}

void LabLibraryIntegration::use(const LabLibrarySettings &settings, const QString &password)
{
    if (m_panel)
        m_panel->setPublisher(settings.user);
    // An incomplete account passes an empty folder, which empties the library. The account must be
    // set before refresh(), which does nothing without a folder.
    m_library->setAccount(settings.isComplete() ? settings.folder : QUrl(), settings.user,
                          password);
    if (settings.isComplete()) {
        m_library->refresh();
        m_refresh->start();
    } else {
        m_refresh->stop();
    }
}

LabLibraryIntegration *installLabLibrary(QMainWindow *window, QMenu *fileMenu, QAction *before,
                                         QWidget *protocolsPage, LabLibraryPanel::Hooks hooks)
{
    auto *integration = new LabLibraryIntegration(window);
    integration->addAction(fileMenu, before);
    if (protocolsPage)
        integration->addPanel(protocolsPage, std::move(hooks));
    // Comes after addPanel(), so the panel is there when the library first reports its protocols.
    // The window owns the returned object.
    integration->start();
    return integration;
}
