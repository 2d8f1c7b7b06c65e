/*
 * Holds the single process-wide zone handler pointer, which is neither owned nor checked; setting
 * nullptr clears it.
 */
#include "services/frames/zone_handler.h"

IZoneHandler::~IZoneHandler() = default;

namespace orvanta {

namespace {
IZoneHandler *zoneHandler = nullptr;
} // namespace

IZoneHandler *ZoneHandler()
{
    return zoneHandler;
}

void SetZoneHandler(IZoneHandler *AHandler)
{
    zoneHandler = AHandler;
}

} // namespace orvanta
