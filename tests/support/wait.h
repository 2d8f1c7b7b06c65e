#pragma once

// Waiting in tests: the program's events run (deferred deletes too) while a condition is looked at again, so
// timers, queued signals and worker results reach the main thread as they would in the running program.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include <functional>

namespace orvanta::test {

// Runs the events until ADone holds or AMs have passed; whether it holds.
inline bool settleUntil(const std::function<bool()> &ADone, int AMs)
{
    const QDeadlineTimer deadline(AMs);
    while (!ADone()) {
        if (deadline.hasExpired())
            return ADone();
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QThread::msleep(2);
    }
    return true;
}

// Runs the events for AMs.
inline void settleFor(int AMs)
{
    settleUntil([] { return false; }, AMs);
}

} // namespace orvanta::test
