#pragma once

// The settings globals. PlayerIni and SystemIni exist from the settings unit's start-up, before any window,
// until its finalisation; Profile is set by the main window when it loads a profile.
#include <QtGlobal>

class QString;
class TPlayerIni;
class TSystemIni;
class TProfileStd;

extern TPlayerIni *PlayerIni;
extern TSystemIni *SystemIni;
extern TProfileStd *Profile;

namespace orvanta {

// Start-up of the settings unit: the data folder (programFolder overrides the executable's folder), then
// PlayerIni created and read, then SystemIni created and read, then the station-time unit (start tick,
// first day of the week).
void InitSettingsUnit(const QString &programFolder);
// Frees PlayerIni and SystemIni.
void FinalizeSettingsUnit();

// The network user agent handed to the audio layer: the system setting StreamUserAgent, kept alive here
// because the audio layer keeps a pointer to it.
const char *streamUserAgent();

} // namespace orvanta
