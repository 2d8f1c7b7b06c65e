#pragma once

// The station clock is local wall time (plus the station's fixed offset): a daylight-saving change skips or
// repeats a span of it. These turn wall moments into real ones by the system's zone rules, so that a
// waiting time counts the hours that really pass.

#include "core/util/mz_datetime.h"

namespace orvanta::scheduler {

// Milliseconds since the epoch of the wall moment AWall. A moment the clock skips maps to the end of the
// skipped span (when the clock first shows a later time); a repeated moment maps to its first occurrence.
qint64 WallToRealMs(TDateTime AWall);

// The real days from ANow until the wall moment ANow + ADays: ADays itself unless the zone's offset from
// UTC differs between the two moments.
double RealDaysAhead(TDateTime ANow, double ADays);

} // namespace orvanta::scheduler
