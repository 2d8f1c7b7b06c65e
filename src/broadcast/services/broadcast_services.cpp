#include "broadcast/services/broadcast_services.h"

IBroadcastServices::~IBroadcastServices() = default;

namespace orvanta {

namespace {
IBroadcastServices *gServices = nullptr;
} // namespace

void SetBroadcastServices(IBroadcastServices *AServices)
{
    gServices = AServices;
}

IBroadcastServices *BroadcastServices()
{
    return gServices;
}

} // namespace orvanta
