/*
 * Keeps the installed permission check, notification sender and requested-song source in
 * function-local statics, which the Set functions replace and the free functions read on each
 * call. An empty function counts as not installed: permissions are granted, notifications are
 * dropped and no song is given.
 */
#include "remote/services/uac.h"

namespace {
orvanta::TPermissionCheck &permissionCheck()
{
    static orvanta::TPermissionCheck check;
    return check;
}
orvanta::TNotificationSender &notificationSender()
{
    static orvanta::TNotificationSender sender;
    return sender;
}
orvanta::TRequestedSongSource &requestedSongSource()
{
    static orvanta::TRequestedSongSource source;
    return source;
}
} // namespace

namespace orvanta {

void SetPermissionCheck(TPermissionCheck ACheck)
{
    permissionCheck() = std::move(ACheck);
}

void SetNotificationSender(TNotificationSender ASender)
{
    notificationSender() = std::move(ASender);
}

void SetRequestedSongSource(TRequestedSongSource ASource)
{
    requestedSongSource() = std::move(ASource);
}

} // namespace orvanta

bool UACHasPerm(TUserCap ACap, bool AShowMsg)
{
    const auto &check = permissionCheck();
    // With no installed check the action is allowed, and AShowMsg is then ignored.
    return !check || check(ACap, AShowMsg);
}

void SendNotification(TNotificationType AType, const QString &AText)
{
    if (const auto &send = notificationSender())
        send(AType, AText);
}

QString TakeNextRequestedSong(qint64 ADelayMs)
{
    const auto &source = requestedSongSource();
    return source ? source(ADelayMs) : QString();
}
