#pragma once

// The termination signals (SIGTERM, SIGINT, SIGHUP: the system shutting down, a service manager stopping
// the program, Ctrl+C in its terminal) turned into one call on the main thread, so the program closes in
// order and saves its settings instead of dying where it stands. Main thread only.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace orvanta {

class TTermSignalWatcher : public QObject
{
    Q_OBJECT
public:
    // AOnSignal runs on the main thread for each signal received, with its number.
    explicit TTermSignalWatcher(std::function<void(int ASignal)> AOnSignal, QObject *AParent = nullptr);
    // Restores the default handlers.
    ~TTermSignalWatcher() override;

    // False when the handlers could not be installed (the signals then end the program as before).
    bool Installed() const { return FNotifier != nullptr; }

private:
    void Drain();

    std::function<void(int)> FOnSignal;
    QSocketNotifier *FNotifier = nullptr;
};

} // namespace orvanta
