#pragma once

// The main window's procedure as the window sees it: the socket other programs of this user reach it by and
// the actions it takes per message. The program owns the procedure; the window's stages set their actions.
// The numbers here are those other programs send (the system's end, a second start's hand-over, the segue
// editor's pre-listening): they stay numbers because they cross the process boundary. Main thread only.

#include "platform/wndmsg/wnd_record.h"

#include <QString>

#include <functional>

class QObject;

namespace orvanta {

constexpr int WM_QUERYENDSESSION = 0x11;
// The hand-over message of a second start.
constexpr int WM_ACTIVATE_INSTANCE = 0x8000 + 0x6D;
// WParam 1: pre-listening in another program ended; any other value: it began.
constexpr int WM_PRELISTEN_MUTE = 0x8000 + 0xE7;

class IWindowMessages
{
public:
    virtual ~IWindowMessages() = default;
    // The socket's full name, which sibling programs are given to reach the window; empty when not listening.
    virtual QString ServerName() const = 0;
    // Posted window messages of AWindow go through the procedure from now on.
    virtual void Attach(QObject *AWindow) = 0;
    // The window's action for AMsg; AFromOutside lets other processes trigger it.
    virtual void SetHandler(int AMsg, std::function<void(qint64 AWParam, qint64 ALParam)> AHandler,
                            bool AFromOutside = false) = 0;
    // A message whose record carries data; the handler's result answers the sender.
    virtual void SetRecordHandler(int AMsg, std::function<qint64(const TWndRecord &ARecord)> AHandler,
                                  bool AFromOutside = false) = 0;
};

} // namespace orvanta
