/*
 * Turns termination signals into main-thread calls through a self-pipe. The handler writes the
 * signal number as one byte, a socket notifier on the read end wakes the event loop, and Drain
 * reads each queued byte and passes it to the callback. The pipe and the handlers are
 * process-wide, so only the first watcher installs them; a later one stays without a notifier.
 */
#include "app/events/term_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end is all the handler touches: write() is async-signal-safe.
int SignalPipe[2] = {-1, -1};
constexpr int Watched[] = {SIGTERM, SIGINT, SIGHUP};

void OnTermSignal(int ASignal)
{
    // errno is saved and restored so the interrupted code never sees it changed by write.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(ASignal);
    [[maybe_unused]] const ssize_t w = ::write(SignalPipe[1], &b, 1);
    errno = saved;
}

} // namespace

namespace orvanta {

TTermSignalWatcher::TTermSignalWatcher(std::function<void(int)> AOnSignal, QObject *AParent)
    : QObject(AParent), FOnSignal(std::move(AOnSignal))
{
    if (SignalPipe[0] >= 0 || ::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTermSignalWatcher::Drain);
    struct sigaction sa = {};
    sa.sa_handler = OnTermSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : Watched)
        ::sigaction(sig, &sa, nullptr);
}

TTermSignalWatcher::~TTermSignalWatcher()
{
    if (!FNotifier)
        return;
    for (int sig : Watched)
        std::signal(sig, SIG_DFL);
    delete FNotifier;
    FNotifier = nullptr;
    ::close(SignalPipe[0]);
    ::close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}

void TTermSignalWatcher::Drain()
{
    unsigned char b = 0;
    // The read end is non-blocking, so the loop stops once the pipe is empty instead of waiting.
    while (::read(SignalPipe[0], &b, 1) == 1)
        if (FOnSignal)
            FOnSignal(int(b));
}

} // namespace orvanta
