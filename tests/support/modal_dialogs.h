#pragma once

// Driving modal dialogs and waiting in widget tests: a dialog opened with exec() is handled from inside its
// own event loop, and a condition is waited for while the program's events run.

#include "wait.h"

#include <QApplication>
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

} // namespace orvanta::test
