#pragma once

// When an event is due. The rule is a pure function of the event and the moment it is asked about, so it
// is tested against any clock; the tick passes the station clock.

#include "core/util/mz_datetime.h"

class TSchedule;

namespace orvanta::scheduler {

// IntTimeToStart when no next start is known.
inline constexpr double kNoNextStart = 2147483647.0;

struct TDueContext
{
    TDateTime Now = 0;       // station time
    int DTMFPeriodAfter = 0; // minutes a DTMF event moves later
    int Year = 0;            // the year of Now for yearly dates; 0: taken from Now
};

// True when AEvent is due at ACtx.Now; also sets its IntTimeToStart (days to the next start from the moment
// one second before now). A disabled event or one whose time rule cannot be read is never due.
bool IsEventDue(TSchedule &AEvent, const TDueContext &ACtx);

// Why the event's time rule cannot be read (a minute list that does not parse, an hour mask that is not 24
// characters long, an empty list of start times, an unknown time type); empty when it can.
QString TimeRuleError(const TSchedule &AEvent);

// Whether week-of-month flags allow the day of X (the fifth flag is the last seven days of the month).
bool IsWeekOfMonthEnabled(const TSchedule &AEvent, TDateTime X);
// Time with its year replaced by AYear when EveryYear (unchanged when that date does not exist then).
TDateTime EffectiveTime(const TSchedule &AEvent, int AYear);
TDateTime EffectiveDelTaskTime(const TSchedule &AEvent, int AYear);

// The "Run in" text of a time to start in days: hours not wrapped at 24; empty for none or zero.
QString RunInText(double ATimeToStart);
// The clock time one second before ANow + ATimeToStart, as "hh:nn:ss".
QString NextRunText(TDateTime ANow, double ATimeToStart);

} // namespace orvanta::scheduler
