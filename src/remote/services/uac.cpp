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

} // namespace orvanta

bool UACHasPerm(TUserCap ACap, bool AShowMsg)
{
    const auto &check = permissionCheck();
    return !check || check(ACap, AShowMsg);
}

void SendNotification(TNotificationType AType, const QString &AText)
{
    if (const auto &send = notificationSender())
        send(AType, AText);
}
