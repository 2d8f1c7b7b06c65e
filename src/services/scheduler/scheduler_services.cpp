/*
 * Defines the interface's virtual destructor outside the class.
 */
#include "services/scheduler/scheduler_services.h"

ISchedulerServices::~ISchedulerServices() = default;
