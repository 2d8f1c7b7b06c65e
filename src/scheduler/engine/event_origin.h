#pragma once

// Who an event's commands run as: the operator's events as scheduled events, those the remote interface
// made or changed as the remote interface (the executor's one rule then applies to them).

#include "player/core/command_executor.h"

#include <QString>

class TSchedule;

namespace orvanta::scheduler {

TCommandOrigin EventOrigin(const TSchedule &AEvent);
// The refusal (CommandRefusal) of the first line of AEvent that its origin may not run; empty when none.
QString EventCommandRefusal(const TSchedule &AEvent);

} // namespace orvanta::scheduler
