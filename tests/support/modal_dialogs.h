#pragma once

// Driving modal dialogs and waiting in widget tests: a dialog opened with exec() is handled from inside its
// own event loop, and a condition is waited for while the program's events run.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace orvanta::test {

// Runs AOnDialog on the first modal dialog of type T once it is up.
template <typename T>
void whenModal(const std::function<void(T &)> &AOnDialog)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, AOnDialog] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            AOnDialog(*d);
        }
    });
    poll->start();
}

// Runs the events until ADone holds or AMs have passed; whether it holds.
inline bool settleUntil(const std::function<bool()> &ADone, int AMs)
{
    QElapsedTimer t;
    t.start();
    while (!ADone() && t.elapsed() < AMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return ADone();
}

} // namespace orvanta::test
