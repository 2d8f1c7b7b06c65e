#pragma once

// Window messages by number, for what other programs send or read (sibling instances, the guard, the
// helpers, the tools): the event type is the message number, so logs and tests can name it. Receivers are
// QObjects living on the main thread. News inside this process travels as typed notices (mz_notice.h).

#include <QEvent>
#include <QString>

class QObject;

namespace orvanta {

constexpr int WM_APP = 0x8000;

class TWndMessage : public QEvent
{
public:
    // AMsg lies in the WM_APP range, which is inside Qt's user event range.
    explicit TWndMessage(int AMsg, qintptr AWParam = 0, qintptr ALParam = 0, const QString &AText = {});

    int Msg() const { return int(type()); }

    qintptr WParam;
    qintptr LParam;
    QString Text; // text payload where the message points to a string
};

// Posted: returns at once; the receiver handles it on its own thread.
void PostWndMessage(QObject *AReceiver, int AMsg, qintptr AWParam = 0, qintptr ALParam = 0,
                    const QString &AText = {});
// Sent: handled before this returns. Only on the receiver's thread. Returns whether it was accepted.
bool SendWndMessage(QObject *AReceiver, int AMsg, qintptr AWParam = 0, qintptr ALParam = 0,
                    const QString &AText = {});

} // namespace orvanta
