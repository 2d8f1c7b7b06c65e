#include "core/items/ov_commands.h"

#include "core/items/ov_specialitems.h"

namespace {

enum class Match { Prefix, Exact };

struct Keyword
{
    const char16_t *Text;
    Match Test;
    TCommandKind Kind;
};

// Order matters: longer keywords come before the shorter ones they begin with ("playlist " before "play",
// "setvol " before "set "), and "stop" is exact so that "stopoverlays" reaches its own row.
constexpr Keyword Keywords[] = {
    {u"stop", Match::Exact, ckStop},
    {u"next", Match::Prefix, ckNext},
    {u"profile ", Match::Prefix, ckProfile},
    {u"setvol ", Match::Prefix, ckSetVol},
    {u"playrequestedsong", Match::Prefix, ckPlayRequestedSong},
    {u"playlist ", Match::Prefix, ckPlaylist},
    {u"play", Match::Prefix, ckPlay},
    {u"set ", Match::Prefix, ckOptionSwitch},
    {u"clr ", Match::Prefix, ckOptionSwitch},
    {u"load ", Match::Prefix, ckLoad},
    {u"poweroff", Match::Prefix, ckPowerOff},
    {u"reboot", Match::Prefix, ckReboot},
    {u"clearplaylist", Match::Prefix, ckClearPlaylist},
    {u"getrandomplaylist ", Match::Prefix, ckGetRandomPlaylist},
    {u"fadeout", Match::Prefix, ckFadeOut},
    {u"generate", Match::Prefix, ckGenerate},
    {u"pause", Match::Prefix, ckPause},
    {u"connect", Match::Prefix, ckConnect},
    {u"disconnect", Match::Prefix, ckDisconnect},
    {u"scheduler ", Match::Prefix, ckScheduler},
    {u"run ", Match::Prefix, ckRun},
    {u"streamarchive ", Match::Prefix, ckStreamArchive},
    {u"makelibrary ", Match::Prefix, ckMakeLibrary},
    {u"adsupdate", Match::Exact, ckAdsUpdate},
    {u"createbackup ", Match::Prefix, ckCreateBackup},
    {u"download ", Match::Prefix, ckDownload},
    {u"setencodersource ", Match::Prefix, ckSetEncoderSource},
    {u"silencedetector ", Match::Prefix, ckSilenceDetector},
    {u"getfile ", Match::Prefix, ckGetFile},
    {u"weather ", Match::Prefix, ckWeather},
    {u"series ", Match::Prefix, ckSeries},
    {u"send ", Match::Prefix, ckSend},
    {u"setdtmfsource ", Match::Prefix, ckSetDtmfSource},
    {u"stopoverlays", Match::Prefix, ckStopOverlays},
    {u"enablegroup ", Match::Prefix, ckEnableGroup},
    {u"disablegroup ", Match::Prefix, ckDisableGroup},
    {u"enablevo", Match::Prefix, ckEnableVo},
    {u"disablevo", Match::Prefix, ckDisableVo},
    {u"autointro ", Match::Prefix, ckAutoIntro},
    {u"relaystart ", Match::Prefix, ckRelayStart},
    {u"relaystop", Match::Prefix, ckRelayStop},
    {u"eqpreset ", Match::Prefix, ckEqPreset},
    {u"resetplayedstate", Match::Exact, ckResetPlayedState},
    {u"adsremote", Match::Exact, ckAdsRemote},
    {u"enableevent", Match::Prefix, ckEnableEvent},
    {u"disableevent", Match::Prefix, ckDisableEvent},
    {u"prev", Match::Prefix, ckPrev},
};

} // namespace

void StripQuotes(QString &S)
{
    if (S.size() < 2)
        return;
    const QChar first = S.front();
    if ((first == u'\'' || first == u'"') && S.back() == first)
        S = S.mid(1, S.size() - 2);
}

namespace {

// The one decision whether a parsed line is a system command.
bool isSystem(TCommandKind AKind, const QString &ALower, qsizetype AArgsAt)
{
    switch (AKind) {
    case ckPowerOff:
    case ckReboot:
    case ckGenerate: // starts the playlist generator
    case ckRun:
    case ckAdsUpdate:
    case ckDownload: // writes a file
    case ckSend:
    case ckAdsRemote:
        return true;
    case ckGetFile:
        return ALower.contains(QLatin1String("/delete"));
    case ckOptionSwitch:
        return QStringView(ALower).mid(AArgsAt).startsWith(QLatin1String("com")); // "set com2:dtr" drives a serial line
    default:
        return false;
    }
}

} // namespace

QString TCommandLine::Keyword() const
{
    return Lower.section(u' ', 0, 0);
}

TCommandLine ParseCommandLine(const QString &ALine)
{
    TCommandLine c;
    c.Raw = ALine;
    c.Text = ALine;
    StripQuotes(c.Text);
    // Deliberately not trimmed: a leading blank means the line is no command.
    c.Lower = c.Text.toLower();
    for (const Keyword &k : Keywords) {
        const QStringView key(k.Text);
        const bool hit = k.Test == Match::Exact ? QStringView(c.Lower) == key : c.Lower.startsWith(key);
        if (!hit)
            continue;
        // "pause 10" and "pause #10" are timed pauses, not the pause command.
        if (k.Kind == ckPause && IsPauseItem(c.Lower))
            continue;
        c.Kind = k.Kind;
        // The arguments follow the keyword and one blank, whether the keyword's row holds the blank or not.
        c.ArgsAt = (key.endsWith(u' ') ? key.size() - 1 : key.size()) + 1;
        break;
    }
    c.System = isSystem(c.Kind, c.Lower, c.ArgsAt);
    return c;
}

int ParseCommandKind(const QString &Cmd)
{
    return ParseCommandLine(Cmd).Kind;
}

bool IsKnownCommand(const QString &Cmd)
{
    return ParseCommandKind(Cmd) > 0;
}

bool CommandKindReturnsFile(int Code)
{
    return Code == ckGetRandomPlaylist || Code == ckPlayRequestedSong || Code == ckGetFile;
}

bool CommandReturnsFile(const QString &Cmd)
{
    return CommandKindReturnsFile(ParseCommandKind(Cmd));
}

bool IsSystemCommand(const QString &Cmd)
{
    return ParseCommandLine(Cmd).System;
}

bool OutsideCommandAllowed(const QString &Cmd, bool AllowSystemCommands)
{
    return AllowSystemCommands || !IsSystemCommand(Cmd);
}
