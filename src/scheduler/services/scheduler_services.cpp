#include "scheduler/services/scheduler_services.h"

ISchedulerServices::~ISchedulerServices() = default;

namespace orvanta {

namespace {
ISchedulerServices *gServices = nullptr;
} // namespace

void SetSchedulerServices(ISchedulerServices *AServices)
{
    gServices = AServices;
}

ISchedulerServices *SchedulerServices()
{
    return gServices;
}

} // namespace orvanta
