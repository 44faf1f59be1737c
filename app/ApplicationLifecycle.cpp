#include "app/ApplicationLifecycle.h"

#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"

#include <QCoreApplication>
#include <QSocketNotifier>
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
    quitEventLoop = [] { QCoreApplication::quit(); };
    // Every way out of the event loop passes here, the end of the session among them (the
    // session manager's "die" quits the loop). Saving on its earlier "commit data" request
    // would say "terminate" to a session whose logout may yet be cancelled.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ApplicationLifecycle::postWillTerminate);
}

ApplicationLifecycle::~ApplicationLifecycle()
{
    removeSignalHandlers();
}

void ApplicationLifecycle::postWillTerminate()
{
    if (m_posted)
        return;
    m_posted = true;
    NotificationCenter::defaultCenter().post(willTerminateName, QVariant());
}

void ApplicationLifecycle::requestQuit()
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
        requestQuit();
}
