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

// Receives the network user agent for the sound library; the agent text stays valid until
// FinalizeSettingsUnit. The sound library lies above this unit, so the start routine passes the sink.
using TUserAgentSink = void (*)(const char *Agent);

// Start-up of the settings unit, run by the start routine before any window exists: the data folder
// (programFolder overrides the executable's folder) and the profile file names, PlayerIni created and read,
// SystemIni created and read, the start tick and first day of the week, the shared UI strings from the
// language file, the window-position file name, and last the user agent handed to userAgentSink.
void InitSettingsUnit(const QString &programFolder, TUserAgentSink userAgentSink = nullptr);
// Frees PlayerIni and SystemIni, resets the shared UI strings and clears the file names set above.
void FinalizeSettingsUnit();

// The network user agent handed to the sound library: the system setting StreamUserAgent in the local
// 8-bit encoding, kept alive here because a library may keep a pointer to it.
const char *streamUserAgent();

} // namespace orvanta
