#pragma once

// User permissions, notifications and listener song requests as the player core asks for them. The
// user-account unit installs the check; until then every action is allowed (a station without user accounts).

#include <QString>

#include <functional>

// The capabilities the player core checks.
enum TUserCap { ucPlayback, ucClose, ucAdmin, ucScheduler, ucRunNow };

// The notification kinds the player core sends.
enum TNotificationType { ntSilence };

namespace orvanta {

// AShowMsg: a refusal shows the permission message to the user.
using TPermissionCheck = std::function<bool(TUserCap ACap, bool AShowMsg)>;
using TNotificationSender = std::function<void(TNotificationType AType, const QString &AText)>;
// ADelayMs: the file of the first unplayed listener request at least that old, marked as played; empty
// when none.
using TRequestedSongSource = std::function<QString(qint64 ADelayMs)>;
// ADelayMs: whether an unplayed listener request at least that old is waiting (nothing is marked).
using TRequestedSongCheck = std::function<bool(qint64 ADelayMs)>;

// An empty function removes the installed one.
void SetPermissionCheck(TPermissionCheck ACheck);
void SetNotificationSender(TNotificationSender ASender);
void SetRequestedSongSource(TRequestedSongSource ASource);
void SetRequestedSongCheck(TRequestedSongCheck ACheck);

} // namespace orvanta

// UAC.HasPerm: True when the current user may do ACap.
bool UACHasPerm(TUserCap ACap, bool AShowMsg);
// Sends a notification; nothing without a sender.
void SendNotification(TNotificationType AType, const QString &AText);
// The listener requests' next song; empty without a request source (no requests).
QString TakeNextRequestedSong(qint64 ADelayMs);
// True unless ACmd is "playrequestedsong <minutes>" and no unplayed request is at least that old.
bool CanRunRequestedSongCommand(const QString &ACmd);
