#pragma once

// The start times of an event of the list kind, stored as one text of "yyyy-mm-dd hh:nn:ss" items separated
// by "|" (only their time of day counts).

#include "core/items/basetype.h"

#include <QString>

namespace orvanta::scheduler {

// An item that does not parse becomes 0 (midnight); ABad, when given, counts such items.
TScheduleTimeArray ParseAdditionalTimes(const QString &AText, int *ABad = nullptr);
QString FormatAdditionalTimes(const TScheduleTimeArray &ATimes);

} // namespace orvanta::scheduler
