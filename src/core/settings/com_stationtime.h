#pragma once

#include "core/util/mz_datetime.h"

#include <QString>

#include <atomic>

// Station time (local time plus one fixed offset), the program's uptime and accumulated running time,
// the launch count, the last profile and the user's first day of the week.

extern std::atomic<double> TimeZoneOffset;       // station-time offset in days
extern std::atomic<qint64> StartTick;            // TickCount64() at start-up
extern std::atomic<qint64> StoredRunningTimeMs;  // running time of earlier runs
extern std::atomic<int> LaunchCount;             // launches including this one
extern QString ProfileFileName;                  // full name of the current profile file (main thread)
extern std::atomic<bool> WeekStartsMonday;

// Recomputes TimeZoneOffset from the player setting TimeZoneS ("0", "+05:30", "-3:00", ...). Only whole and
// half hours count; a text shorter than 5 characters means no offset.
void ApplyTimeZoneOffset(const QString &TimeZoneS);
// The same with the TimeZoneS of the player settings object (orvanta::SetPlayerSettings).
void ApplyTimeZoneOffset();
TDateTime StationNow();

qint64 GetUptime();
qint64 GetTotalUptime();
int GetLaunchCount();

// Start-up of the run statistics: restores run.ini from its backup when needed, counts this launch
// (written back at once) and loads the running time of earlier runs. Called once when the main window
// is first shown.
bool LoadRunStatistics(QString *Error = nullptr);
// Stores GetTotalUptime() in whole seconds in run.ini, atomically, then refreshes its ".bak".
bool SaveRunningTime(QString *Error = nullptr);

// Stores the file-name part of ProfileFileName in lastprofile.ini (atomically, then its ".bak").
bool SaveLastProfileName(QString *Error = nullptr);
// Sets ProfileFileName to DataFolder + "Profile/" + the stored name (default "Default.prf"); on a read
// error ProfileFileName keeps its value.
bool LoadLastProfileName(QString *Error = nullptr);

void ReadFirstDayOfWeek();

namespace orvanta {
// Start-up of this unit, called by the settings unit after the data folder: records StartTick and reads
// the first day of the week.
void InitStationTimeUnit();
} // namespace orvanta
