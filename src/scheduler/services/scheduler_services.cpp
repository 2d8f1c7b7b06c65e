/*
 * Gives the abstract services interface its out-of-line default destructor.
 */
#include "scheduler/services/scheduler_services.h"

ISchedulerServices::~ISchedulerServices() = default;
