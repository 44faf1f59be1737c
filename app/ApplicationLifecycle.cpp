// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ApplicationLifecycle.h"

#include "common/DesktopAttention.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/StoreFile.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QtDebug>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

const QString ApplicationLifecycle::willTerminateName = Notifications::kWillTerminate;

namespace {

// The self-pipe: the handler only writes the signal number; the event loop does the rest.
int g_signalFds[2] = {-1, -1};
struct sigaction g_oldTerm;
struct sigaction g_oldInt;
struct sigaction g_oldHup; // a closed terminal ends the program as SIGTERM does
ApplicationLifecycle *g_signalOwner = nullptr;

QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}

ApplicationLifecycle::SaveFailureAnswer askWithDialog(const QStringList &failures)
{
    QMessageBox box(mainWindow());
    box.setObjectName(QStringLiteral("saveFailureDialog"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(ApplicationLifecycle::tr("Your data could not be saved"));
    box.setTextFormat(Qt::PlainText);
    box.setText(ApplicationLifecycle::tr("Some of your data could not be saved:\n\n") +
                failures.join(QLatin1Char('\n')) +
                QStringLiteral("\n\nRetry once the cause is fixed (free some space, make the "
                               "folder writable), save a copy in another folder, or quit and "
                               "lose what was not saved."));
    QPushButton *retry = box.addButton(ApplicationLifecycle::tr("Retry"), QMessageBox::AcceptRole);
    QPushButton *copy = box.addButton(ApplicationLifecycle::tr("Save a Copy Elsewhere..."),
                                      QMessageBox::ActionRole);
    QPushButton *quit =
        box.addButton(ApplicationLifecycle::tr("Quit Anyway"), QMessageBox::DestructiveRole);
    retry->setObjectName(QStringLiteral("retryButton"));
    copy->setObjectName(QStringLiteral("saveCopyButton"));
    quit->setObjectName(QStringLiteral("quitAnywayButton"));
    box.setDefaultButton(retry);
    // Escape or the close box must not throw the data away: it asks again.
    box.setEscapeButton(retry);
    box.exec();
    if (box.clickedButton() == copy)
        return ApplicationLifecycle::SaveFailureAnswer::SaveCopyElsewhere;
    if (box.clickedButton() == quit)
        return ApplicationLifecycle::SaveFailureAnswer::QuitAnyway;
    return ApplicationLifecycle::SaveFailureAnswer::Retry;
}

void onSignal(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
    errno = saved;
}

} // namespace

ApplicationLifecycle::ApplicationLifecycle(QObject *parent) : QObject(parent)
{
    quitEventLoop = [this] { QCoreApplication::exit(m_exitCode); };
    askAboutSaveFailure = askWithDialog;
    chooseCopyFolder = [] {
        return QFileDialog::getExistingDirectory(
            mainWindow(), ApplicationLifecycle::tr("Save a Copy Elsewhere"), QDir::homePath());
    };
    notifyDesktop = [](const QString &title, const QString &body) {
        DesktopAttention::notify(mainWindow(), title, body);
    };
    // A new run: what failed to be written before belongs to no store of this one.
    StoreFile::forgetFailedWrites();
    // Every way out of the event loop passes here, the end of the session among them (the
    // session manager's "die" quits the loop). Saving on its earlier "commit data" request
    // would say "terminate" to a session whose logout may yet be cancelled.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ApplicationLifecycle::postWillTerminate);
}

ApplicationLifecycle::~ApplicationLifecycle()
{
    removeSignalHandlers();
}

QStringList ApplicationLifecycle::saveEverything()
{
    const quint64 mark = StoreFile::failureCount();
    NotificationCenter::defaultCenter().post(willTerminateName, QVariant());
    // Stores written as they change (to-dos, reminders, projects) whose last write failed.
    StoreFile::retryFailedWrites();
    // The folders of what was just written, synced before the program ends.
    StoreFile::waitForFolderSyncs();
    return StoreFile::failuresSince(mark);
}

void ApplicationLifecycle::saveAtEnd(bool someoneToAsk)
{
    QStringList failures = saveEverything();
    while (!failures.isEmpty()) {
        const SaveFailureAnswer answer = someoneToAsk && askAboutSaveFailure
                                             ? askAboutSaveFailure(failures)
                                             : SaveFailureAnswer::QuitAnyway;
        if (answer == SaveFailureAnswer::Retry) {
            failures = saveEverything();
            continue;
        }
        if (answer == SaveFailureAnswer::SaveCopyElsewhere) {
            const QString folder = chooseCopyFolder ? chooseCopyFolder() : QString();
            if (folder.isEmpty())
                continue; // cancelled: ask again
            StoreFile::setFolderOverride(folder);
            const QStringList copyFailures = saveEverything();
            StoreFile::setFolderOverride({});
            if (copyFailures.isEmpty()) {
                qWarning().noquote() << "A copy of the data was saved in" << folder;
                return;
            }
            failures = copyFailures;
            continue;
        }
        // Nobody to ask, or the user chose to lose it: said loudly, and a failed exit.
        m_exitCode = 1;
        const QString body = failures.join(QLatin1Char('\n'));
        qCritical().noquote() << "Quitting with unsaved data:" << body;
        if (!someoneToAsk && notifyDesktop)
            notifyDesktop(ApplicationLifecycle::tr("Corvantimble could not save your data"), body);
        return;
    }
}

void ApplicationLifecycle::postWillTerminate()
{
    if (m_posted)
        return;
    m_posted = true;
    saveAtEnd(false);
}

void ApplicationLifecycle::requestQuit()
{
    if (!m_posted) {
        m_posted = true;
        saveAtEnd(true);
    }
    if (quitEventLoop)
        quitEventLoop();
}

void ApplicationLifecycle::requestUnattendedQuit()
{
    postWillTerminate();
    if (quitEventLoop)
        quitEventLoop();
}

bool ApplicationLifecycle::installSignalHandlers()
{
    if (g_signalOwner)
        return g_signalOwner == this;
    if (g_signalFds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
            return false;
        ::fcntl(g_signalFds[0], F_SETFL, O_NONBLOCK);
        ::fcntl(g_signalFds[1], F_SETFL, O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ApplicationLifecycle::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_oldTerm);
    ::sigaction(SIGINT, &action, &g_oldInt);
    ::sigaction(SIGHUP, &action, &g_oldHup);
    g_signalOwner = this;
    return true;
}

void ApplicationLifecycle::removeSignalHandlers()
{
    if (g_signalOwner != this)
        return;
    ::sigaction(SIGTERM, &g_oldTerm, nullptr);
    ::sigaction(SIGINT, &g_oldInt, nullptr);
    ::sigaction(SIGHUP, &g_oldHup, nullptr);
    g_signalOwner = nullptr;
    delete m_notifier;
    m_notifier = nullptr;
}

void ApplicationLifecycle::readSignal()
{
    char buffer[16];
    bool received = false;
    while (::read(g_signalFds[1], buffer, sizeof buffer) > 0)
        received = true;
    if (received)
        requestUnattendedQuit();
}
