/*
 * Defines the default virtual destructor of the broadcast services interface.
 */
#include "broadcast/services/broadcast_services.h"

IBroadcastServices::~IBroadcastServices() = default;
