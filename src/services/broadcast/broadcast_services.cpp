/*
 * Gives the interface's virtual destructor its one out-of-line definition.
 */
#include "services/broadcast/broadcast_services.h"

IBroadcastServices::~IBroadcastServices() = default;
