#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// The end of the process as the controllers see it: "NSApplicationWillTerminateNotification"
// is posted exactly once before the process ends normally, however it ends: Quit, closing
// the main window, the session ending, SIGTERM, SIGINT or SIGHUP. The observers write their stores
// then.
class ApplicationLifecycle : public QObject
{
    Q_OBJECT

public:
    static const QString willTerminateName; // "NSApplicationWillTerminateNotification"

    explicit ApplicationLifecycle(QObject *parent = nullptr);
    ~ApplicationLifecycle() override;

    // Posts the will-terminate notification (once), then ends the event loop.
    void requestQuit();
    // Posts the will-terminate notification unless it has been posted already.
    void postWillTerminate();
    bool hasPostedWillTerminate() const { return m_posted; }

    // How requestQuit() ends the event loop; QCoreApplication::quit unless replaced (tests
    // replace it, having no loop to end).
    std::function<void()> quitEventLoop;

    // Turns SIGTERM, SIGINT and SIGHUP into requestQuit() from the event loop. Only one lifecycle
    // holds the signals at a time; the old dispositions come back when it goes.
    bool installSignalHandlers();
    void removeSignalHandlers();

private:
    void readSignal();

    bool m_posted = false;
    QSocketNotifier *m_notifier = nullptr;
};
