/*
 * Declares the rows of the Controls, DTMF, API, Scheduler and Relay pages as one TRowDef table and
 * turns it into bindings. It also decides whether a save must restart DTMF checking.
 * NeedsDtmfRestart reads the same table by page number, so any row added to page 11 triggers a
 * restart unless its control is excluded by name, as the delay is. Pages 10 and 13 mix rows bound
 * to the profile and to the player settings.
 */
#include "settingsui/dialog/control_rows.h"

#include "settingsui/dialog/row_table.h"

namespace {

using K = TBindKind;
using T = TBindTarget;

// Pages: 10 Controls, 11 DTMF, 12 API, 13 Scheduler, 14 Relay.
const TRowDef kRows[] = {
    {"cbcbreak", 10, T::Profile, "btnBreak", K::Check, "\"Stop after track\" button"},
    {"cbcrnd", 10, T::Profile, "btnShuffle", K::Check, "\"RND\" button"},
    {"cbcvolume", 10, T::Profile, "ctrVolume", K::Check, "Volume control"},
    {"cbcrepeat", 10, T::Profile, "btnRepeat", K::Check, "\"Repeat track\" button"},
    {"cbcrepeatlist", 10, T::Profile, "btnRepeatList", K::Check, "\"Repeat List\" button"},
    {"chControlManual", 10, T::Profile, "btnManual", K::Check, "\"Manual\" Scheduler option"},
    {"chPrelistenMutePlaylist", 10, T::Profile, "AllowPrelistenMutePlaylist", K::Check, "Prelisten: Mute playback "},
    {"cbPlayFunction", 10, T::Profile, "PlayButtonFunction", K::Index,
     "Play button function when playlist is paused:", 0, 0, "", {"Unpause", "Start track"}},
    {"cbMouseDblFunction", 10, T::Profile, "PlaylistDoubleClickFunction", K::Index,
     "Mouse double-click function in the playlist:", 0, 0, "",
     {"Do nothing", "Play track", "Prelisten track",
      "Play track if it is currently playing playlist, otherwise prelisten", "Open Cue Bench"}},
    {"cbMouseDoubleOtherLists", 10, T::Profile, "OtherListsDoubleClickFunction", K::Index,
     "Mouse double-click function in file explorer and search:", 0, 0, "", {"Prelisten track", "Add to playlist"}},

    {"lbDTMFSrc", 11, T::Player, "DTMFSource", K::Radio, "Check DTMF on:", 0, 0, "",
     {"Input 1 (LINE.IN)", "URL", "Input 2", "Input 3"}},
    {"edDTMFUrl", 11, T::Player, "DTMFUrl", K::Text, "URL"},
    {"tbDTMFLev", 11, T::Player, "DTMFThreshold", K::DbLinear, "Minimum DTMF signal level", -60, 0, "dB"},
    {"uDTMFFrame", 11, T::Player, "DTMFPeriod", K::Int, "DTMF checking frame: before", 0, 1000000, "minutes"},
    {"uDTMFFrameAfter", 11, T::Player, "DTMFPeriodAfter", K::Int, "after", 0, 1000000, "minutes"},
    {"flDTMFDelay", 11, T::Player, "DTMFDelay", K::Real, "Delay event startup by (seconds):", 0, 10},
    {"cbDTMFChannelMode", 11, T::Player, "DTMFChannelMode", K::Index, "Channel processing mode", 0, 0, "",
     {"Left", "Right", "Left + Right", "Left - Right (counterphase)"}},

    {"chAPIEnable", 12, T::Player, "RemoteEnable", K::Check, "Enable Remote Control"},
    {"uRemotePort", 12, T::Player, "RemotePort", K::Int, "Listen on port:", 1, 65535},
    {"edRemotePassword", 12, T::Player, "RemotePassword", K::Text, "Password:"},

    {"uFlashTime", 13, T::Profile, "ScheduleAnnounceTime", K::Int, "Scheduler event flashing time (sec):", 0, 1000},
    {"uGenerateTimeout", 13, T::Player, "GenerationTimeout", K::Int,
     "Maximum time to generate playlist by schedule (using \"generate\" command), seconds", 2, 9000},
    {"chDoNotStartWhenPaused", 13, T::Profile, "DonotStartEventsWhenPaused", K::Check,
     "Do not start any scheduled events when the playlist is currently paused"},
    {"chDoNotStartEventsMic", 13, T::Profile, "DoNotStartEventsWhenMicOn", K::Check,
     "Do not start scheduled events when the MIC is on"},
    {"uSweeperDelta", 13, T::Player, "SweeperDelta", K::WholeSeconds,
     "Sweeper selection: allowed duration deviation", 0, 1200, "sec"},
    {"edScheduleFade", 13, T::Profile, "ScheduleFadeTime", K::MsAsSeconds,
     "Playlist fade in/out when overlay event is playing", 0, 10, "sec"},
    {"uOverlayFadeIn", 13, T::Profile, "OverlayFadeIn", K::MsAsSeconds, "Overlay playback fade in", 0, 10, "sec"},
    {"uOverlayFadeOut", 13, T::Profile, "OverlayFadeOut", K::MsAsSeconds, "fade out", 0, 10, "sec"},
    {"cbWeatherSource", 13, T::Player, "WeatherDataSource", K::Index, "Weather data source", 0, 0, "",
     {"OpenWeatherMap", "AccuWeather"}},
    {"edOwmApiKey", 13, T::Player, "OpenWeatherMapApiKey", K::Text,
     "OpenWeatherMap API key (leave empty to use the default key)"},
    {"edAccuKey", 13, T::Player, "AccuWeatherApiKey", K::Text,
     "AccuWeather API key (leave empty to use the default key)"},

    {"chRelayWaitTrack", 14, T::Player, "RelayWaitSongToFinish", K::Check, "Wait for current track to finish"},
    // Stored in ms (its default is three minutes), shown in seconds like the page's other times.
    {"uRelayMaxWait", 14, T::Player, "RelayMaxWaitSong", K::WholeSeconds, "Max time to wait", 0, 3600, "sec", {},
     "chRelayWaitTrack"},
    {"edRelayTitle", 14, T::Player, "RelayTitleFormat", K::Text, "Relay title format"},
    {"uRelayPlaylistFO", 14, T::Player, "RelayPlaylistFadeout", K::MsAsSeconds, "Playlist fade out when relay starts",
     0, 10, "sec"},
    {"uRelayPlaylistFI", 14, T::Player, "RelayPlaylistFadeIn", K::MsAsSeconds, "Playlist fade in when relay stops", 0,
     10, "sec"},
    {"chRelayNextOnEnd", 14, T::Player, "RelayNextSongOnEnd", K::Check,
     "Start next song in the playlist when relay stops"},
    {"uRelayFadeIn", 14, T::Player, "RelayFadeIn", K::MsAsSeconds, "Relay fade in", 0, 10, "sec"},
    {"uRelaySilenceThreshold", 14, T::Player, "RelaySilenceThreshold", K::Real, "Silence Threshold:", -90, 100, "dB"},
    {"uRelaySilenceDuration", 14, T::Player, "RelaySilenceDuration", K::MsAsSeconds, "Duration", 0, 10, "sec"},
    {"nbRelayPlaylistVolume", 14, T::Player, "RelayPlaylistVolume", K::Int, "Playlist volume when relay is connected",
     0, 100},
};

} // namespace

QList<TBinding> ControlPagesRows()
{
    return BindingsFromTable(kRows);
}

// AWrittenRows holds control names, matched case-sensitively against each row's Control. For
// example, {"uRemotePort", "tbDTMFLev"} gives true, while {"flDTMFDelay"} or an empty list gives
// false.
bool NeedsDtmfRestart(const QStringList &AWrittenRows)
{
    // qstrcmp compares the whole C string, so only the delay row itself is left out of the check.
    for (const TRowDef &s : kRows)
        if (s.Page == 11 && qstrcmp(s.Control, "flDTMFDelay") != 0 &&
            AWrittenRows.contains(QString::fromLatin1(s.Control)))
            return true;
    // None of the written rows is a page-11 row other than the delay.
    return false;
}
