#pragma once

// The three settings objects most units reach through their globals, each a fresh default, installed for the
// holder's lifetime; the globals get back what they held before.

#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"

namespace orvanta::test {

class SettingsGlobals
{
    // Taken before the new objects are made.
    TSystemIni *const FOldSystem = SystemIni;
    TPlayerIni *const FOldPlayer = PlayerIni;
    TProfileStd *const FOldProfile = Profile;

public:
    SettingsGlobals()
    {
        SystemIni = &sys;
        PlayerIni = &ini;
        Profile = &prof;
    }
    ~SettingsGlobals()
    {
        Profile = FOldProfile;
        PlayerIni = FOldPlayer;
        SystemIni = FOldSystem;
    }
    SettingsGlobals(const SettingsGlobals &) = delete;
    SettingsGlobals &operator=(const SettingsGlobals &) = delete;

    TSystemIni sys;
    TPlayerIni ini;
    TProfileStd prof;
};

} // namespace orvanta::test
