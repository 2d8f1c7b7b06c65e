#pragma once

// The sending end of window messages to another process (see wnd_server.h). Blocking, with a time limit;
// usable before an event loop runs.

#include "platform/wndmsg/wnd_record.h"

namespace orvanta {

struct TWndSendResult
{
    bool Ok = false;     // delivered (and, when a result was awaited, answered)
    qint64 Result = 0;   // the receiver's answer
    qint64 PeerPid = 0;  // the receiving process, as the system tells it
    QString Error;
};

// SendMessage: delivers the record to the receiver of AKey and waits up to ATimeoutMs for its answer.
// PostMessage (AWaitResult false): returns once the record is delivered. The receiver is refused, without
// delivering, when its process is not run by this user, or when AExpectedExe is given and the process does
// not run that executable.
TWndSendResult SendWndRecord(const QString &AKey, const TWndRecord &ARecord, int ATimeoutMs,
                             bool AWaitResult = true, const QString &AExpectedExe = QString());
// The same to the receiver at a socket path.
TWndSendResult SendWndRecordTo(const QString &APath, const TWndRecord &ARecord, int ATimeoutMs,
                               bool AWaitResult = true, const QString &AExpectedExe = QString());

} // namespace orvanta
