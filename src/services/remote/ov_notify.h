#pragma once

// Notifications to the station's staff: a server connected or dropped, the silence detector acted, an
// error was logged. Each goes on a short-lived worker to the enabled targets of the player setting HTTPReq
// (a URL gets an HTTP GET, an e-mail address a mail), so the main thread never waits for a network.

#include "core/util/notify_type.h"

#include <QString>

#include <functional>

// "server", "silence", "error": the placeholder %msgtype.
QString GetNotifyTypeText(TOVNotifyType AType);
// UTF-8 (AUnicode) or the 8-bit code page, then URL-encoded: the placeholder %msgtext.
QString EncodeNotifyText(const QString &AText, bool AUnicode);
// A target is an e-mail address when it has "@" and no ":".
bool IsEmailTarget(const QString &AAddress);

// Main thread. What the event log calls for its server and error lines, and the silence detector for its
// actions. Dropped while 20 workers are busy, with bHTTPOn off, without a target for AType, and while a
// failed notification is being reported (so that report raises no notification of its own).
void SendNotification(const QString &AText, TOVNotifyType AType);

namespace orvanta {

constexpr int MaxNotificationThreads = 20;

// Receives "Notification (#n) error: ..." on the main thread: the event log's error line, marked not to
// be notified. Without one the line goes to the program log. An empty function removes it.
using TNotifyErrorWriter = std::function<void(const QString &ALine)>;
void SetNotifyErrorWriter(TNotifyErrorWriter AWriter);

int LiveNotificationThreads();
// Shutdown and tests: waits until no worker is left, at most ATimeoutMs. True when none is left.
bool WaitForNotifications(int ATimeoutMs);

} // namespace orvanta
