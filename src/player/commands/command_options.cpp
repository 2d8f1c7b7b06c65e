#include "player/commands/command_parts.h"

#include "audio/playback/audio_playback.h"
#include "core/items/ov_macros.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "scheduler/services/scheduler_services.h"

#include <QStringList>

// "set <option> [on|off]" and "clr <option> [on|off]".
void TCommandExecutor::RunOptionSwitch(TCmd &X)
{
    QString w = X.L;
    bool on = w.startsWith(QLatin1String("set"));
    const QStringList words = w.split(u' ', Qt::SkipEmptyParts);
    if (words.size() >= 3 && words.last() == QLatin1String("on")) {
        on = true;
        w.chop(3);
    } else if (words.size() >= 3 && words.last() == QLatin1String("off")) {
        on = false;
        w.chop(4);
    }
    const QString r = w.mid(4);
    auto starts = [&r](const char *AOption) { return r.startsWith(QLatin1String(AOption)); };

    if (starts("com")) {
        if (ISchedulerServices *s = orvanta::SchedulerServices())
            s->SetComPortLine(r, on);
        else
            X.Unavailable();
        return;
    }
    auto needPlayer = [&X] {
        if (!MainPlayer)
            X.Res.ErrMsg = X.Keyword() + QStringLiteral(": the player is not running");
        return MainPlayer != nullptr;
    };
    if (starts("shuffle")) {
        if (!needPlayer())
            return;
        MainPlayer->Options().SetShuffle(on);
        if (on)
            MainPlayer->Options().SetRepeatList(false);
    } else if (starts("repeat_list")) {
        if (!needPlayer())
            return;
        MainPlayer->Options().SetRepeatList(on);
        if (on)
            MainPlayer->Options().SetShuffle(false);
    } else if (starts("repeat_track")) {
        if (!needPlayer())
            return;
        MainPlayer->Options().SetRepeatTrack(on);
        if (on)
            MainPlayer->Options().SetBreak(false);
    } else if (starts("break")) {
        if (!needPlayer())
            return;
        MainPlayer->Options().SetBreak(on);
        if (on)
            MainPlayer->Options().SetRepeatTrack(false);
    } else if (starts("autoamp")) {
        AutoAmpParams.AutoAmpOn = on;
        if (dmPlayer)
            dmPlayer->DoUpdateAutoAmp();
    } else if (starts("http_request")) {
        if (PlayerIni)
            PlayerIni->bHTTPOn = on;
    } else if (starts("%showname=")) {
        // The show name keeps the command's case, a trailing " on" or " off" included.
        SetShowName(X.CMinus(14));
    } else if (starts("manual")) {
        if (ISchedulerServices *s = orvanta::SchedulerServices())
            s->SetManual(on);
        else
            X.Unavailable();
    } else if (starts("autointro")) {
        if (Profile)
            Profile->AutoJinglesEnabled = on;
    } else {
        X.Res.ErrMsg = QStringLiteral("Invalid command syntax.");
    }
}
