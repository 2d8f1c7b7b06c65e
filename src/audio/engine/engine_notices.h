#pragma once

// What an engine's syncs and ramps tell the engine on the main thread. Posted from the mixing pass through
// the lock-free ring, so each is a small plain struct.

#include <cstdint>
#include <variant>

class TSliderDSPData;

namespace orvanta::engine {

// The next item starts: on the player mixer's frame when known (-1: at once).
struct TMixDue
{
    std::int64_t Frame = -1;
};
struct TEndDue
{
};
struct TFadeOutDue
{
};
// A ramp reached its end; the ramp may be gone by the time this is handled.
struct TRampDone
{
    TSliderDSPData *Ramp = nullptr;
};
struct TOutroDue
{
};
struct TStartSilenceEnd
{
};
struct TPreloadDue
{
};
struct TDurationLimitReached
{
};

using TNotice = std::variant<TMixDue, TEndDue, TFadeOutDue, TRampDone, TOutroDue, TStartSilenceEnd, TPreloadDue,
                             TDurationLimitReached>;

} // namespace orvanta::engine
