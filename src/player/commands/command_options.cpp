/*
 * Switches one named option on or off for "set" and "clr" lines. The option's target may be the
 * scheduler services, the main player's playback options, the auto-amp parameters, the player
 * settings, the show name or the profile. When an option's owner is missing, some options report
 * unavailable or no player, and others are silently skipped. An unknown option gives a syntax
 * error.
 */
#include "player/commands/command_parts.h"

#include "audio/playback/audio_playback.h"
#include "core/items/ov_macros.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "services/scheduler/scheduler_services.h"

#include <QStringList>

// "set <option> [on|off]" and "clr <option> [on|off]".
void TCommandExecutor::RunOptionSwitch(TCmd &X)
{
    // Parses the lower-cased line. "set shuffle off" has three words ending in "off", so on
    // becomes false, w becomes "set shuffle" and r becomes "shuffle". "clr shuffle" keeps on false
    // from the prefix.
    QString w = X.Lower;
    // Any prefix other than "set" starts from off.
    bool on = w.startsWith(QLatin1String("set"));
    const QStringList words = w.split(u' ', Qt::SkipEmptyParts);
    // The trailing on/off is honoured only with at least three words, so "set manual" has no value
    // word to strip.
    if (words.size() >= 3 && words.last() == QLatin1String("on")) {
        on = true;
        // chop(3) removes " on" and chop(4) removes " off", each with its separating blank.
        w.chop(3);
    } else if (words.size() >= 3 && words.last() == QLatin1String("off")) {
        on = false;
        w.chop(4);
    }
    // Drops the four-character "set " or "clr " prefix. Options then match by prefix, so extra
    // words after the name do not stop a match.
    const QString r = w.mid(4);
    auto starts = [&r](const char *AOption) { return r.startsWith(QLatin1String(AOption)); };

    // The whole remainder, port text included, goes to the scheduler services.
    if (starts("com")) {
        if (ISchedulerServices *s = orvanta::SchedulerServices())
            s->SetComPortLine(r, on);
        else
            X.Unavailable();
        return;
    }
    // Options that exclude each other: switching one on switches its partner off.
    using TSetter = void (TPlaybackOptions::*)(bool);
    // Each row names the setter for the option and the setter for its partner. Only switching on
    // calls the partner with false.
    const struct
    {
        const char *Option;
        TSetter Set, ClearPartner;
    } playerOptions[] = {
        {"shuffle", &TPlaybackOptions::SetShuffle, &TPlaybackOptions::SetRepeatList},
        {"repeat_list", &TPlaybackOptions::SetRepeatList, &TPlaybackOptions::SetShuffle},
        {"repeat_track", &TPlaybackOptions::SetRepeatTrack, &TPlaybackOptions::SetBreak},
        {"break", &TPlaybackOptions::SetBreak, &TPlaybackOptions::SetRepeatTrack},
    };
    for (const auto &o : playerOptions) {
        if (!starts(o.Option))
            continue;
        // The player table is checked before the other options, so a matching player option fails
        // with the no-player error during shutdown.
        if (!MainPlayer) {
            X.NoPlayer();
            return;
        }
        (MainPlayer->Options().*o.Set)(on);
        if (on)
            (MainPlayer->Options().*o.ClearPartner)(false);
        return;
    }
    // Auto-amp changes the shared parameters first. The player module re-applies them only when it
    // exists.
    if (starts("autoamp")) {
        AutoAmpParams.AutoAmpOn = on;
        if (dmPlayer)
            dmPlayer->DoUpdateAutoAmp();
    } else if (starts("http_request")) {
        // With no player settings loaded, the switch is dropped without an error.
        if (PlayerIni)
            PlayerIni->bHTTPOn = on;
    } else if (starts("%showname=")) {
        // The show name keeps the command's case, a trailing " on" or " off" included.
        SetShowName(X.Text.mid(X.ArgsAt + 10));
    } else if (starts("manual")) {
        if (ISchedulerServices *s = orvanta::SchedulerServices())
            s->SetManual(on);
        else
            X.Unavailable();
    } else if (starts("autointro")) {
        if (Profile)
            Profile->AutoJinglesEnabled = on;
    } else {
        // Any remainder that matched none of the known prefixes ends here.
        X.Res.ErrMsg = QStringLiteral("Invalid command syntax.");
    }
}
