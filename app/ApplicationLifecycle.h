// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QSocketNotifier;

// The end of the process as the controllers see it: "NSApplicationWillTerminateNotification"
// is posted exactly once before the process ends normally, however it ends: Quit, closing
// the main window, the session ending, SIGTERM, SIGINT or SIGHUP. The observers write their
// stores then.
//
// When a save fails at the end, nothing is lost without a word: a quit by the user shows
// what could not be saved and why, and offers Retry, Save a Copy Elsewhere... and Quit
// Anyway; an end nobody can answer (a signal, the session ending) logs the failure, sends a
// desktop notification, and the process ends with exitCode() 1.
class ApplicationLifecycle : public QObject
{
    Q_OBJECT

public:
    static const QString willTerminateName; // "NSApplicationWillTerminateNotification"

    explicit ApplicationLifecycle(QObject *parent = nullptr);
    ~ApplicationLifecycle() override;

    // Posts the will-terminate notification (once), asking the user about a failed save,
    // then ends the event loop.
    void requestQuit();
    // The same when nobody is there to answer (a signal): failures are logged and notified.
    void requestUnattendedQuit();
    // Posts the will-terminate notification unless it has been posted already; a failed
    // save is logged and notified, as nobody is asked.
    void postWillTerminate();
    bool hasPostedWillTerminate() const { return m_posted; }

    // 0, or 1 when data could not be saved at the end.
    int exitCode() const { return m_exitCode; }

    // How requestQuit() ends the event loop; QCoreApplication::exit(exitCode()) unless
    // replaced (tests replace it, having no loop to end).
    std::function<void()> quitEventLoop;

    enum class SaveFailureAnswer { Retry, SaveCopyElsewhere, QuitAnyway };
    // Asks what to do about the failures; the default shows the "saveFailureDialog" box.
    std::function<SaveFailureAnswer(const QStringList &failures)> askAboutSaveFailure;
    // The folder for a copy, empty when the user cancels; the default is a folder dialog.
    std::function<QString()> chooseCopyFolder;
    // Tells the desktop (title, plain-text body); the default is a desktop notification.
    std::function<void(const QString &title, const QString &body)> notifyDesktop;

    // Turns SIGTERM, SIGINT and SIGHUP into an unattended quit from the event loop. Only one
    // lifecycle
    // holds the signals at a time; the old dispositions come back when it goes.
    bool installSignalHandlers();
    void removeSignalHandlers();

private:
    void readSignal();
    // Posts will-terminate and writes again what failed earlier; the failures of this pass.
    QStringList saveEverything();
    void saveAtEnd(bool someoneToAsk);

    bool m_posted = false;
    int m_exitCode = 0;
    QSocketNotifier *m_notifier = nullptr;
};
