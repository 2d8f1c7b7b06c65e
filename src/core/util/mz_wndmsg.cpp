/*
 * Wraps numbered window messages in Qt events whose type is the message number, and delivers them
 * either queued (PostWndMessage) or at once on the receiver's own thread (SendWndMessage); both
 * reject a missing receiver before any event is built.
 */
#include "core/util/mz_wndmsg.h"

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

namespace orvanta {

namespace {
QEvent::Type eventTypeOf(int AMsg)
{
    // Qt's user event range runs from QEvent::User to QEvent::MaxUser: WM_APP + 1 passes, while 0
    // or a negative number throws here, before any event exists.
    if (AMsg < QEvent::User || AMsg > QEvent::MaxUser)
        throw std::out_of_range("Window message " + std::to_string(AMsg) + " is outside the event range.");
    return static_cast<QEvent::Type>(AMsg);
}
} // namespace

TWndMessage::TWndMessage(int AMsg, qintptr AWParam, qintptr ALParam, const QString &AText)
    : QEvent(eventTypeOf(AMsg)), WParam(AWParam), LParam(ALParam), Text(AText)
{
}

void PostWndMessage(QObject *AReceiver, int AMsg, qintptr AWParam, qintptr ALParam, const QString &AText)
{
    if (!AReceiver)
        throw std::invalid_argument("Window message " + std::to_string(AMsg) + " posted to no receiver.");
    // postEvent takes ownership of the heap event and deletes it once it has been delivered.
    QCoreApplication::postEvent(AReceiver, new TWndMessage(AMsg, AWParam, ALParam, AText));
}

bool SendWndMessage(QObject *AReceiver, int AMsg, qintptr AWParam, qintptr ALParam, const QString &AText)
{
    if (!AReceiver)
        throw std::invalid_argument("Window message " + std::to_string(AMsg) + " sent to no receiver.");
    if (AReceiver->thread() != QThread::currentThread())
        throw std::logic_error("Window message " + std::to_string(AMsg) + " sent from a foreign thread.");
    TWndMessage msg(AMsg, AWParam, ALParam, AText);
    return QCoreApplication::sendEvent(AReceiver, &msg);
}

} // namespace orvanta
