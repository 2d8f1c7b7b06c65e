#include "core/items/ov_commands.h"

#include "core/items/ov_specialitems.h"

namespace {

enum class Match { Prefix, Exact };

struct Keyword
{
    const char16_t *Text;
    Match Test;
    int Code;
};

// Order matters: longer keywords come before the shorter ones they begin with ("playlist " before "play",
// "setvol " before "set "), and "stop" is exact so that "stopoverlays" reaches its own row.
constexpr Keyword Keywords[] = {
    {u"stop", Match::Exact, 1},
    {u"next", Match::Prefix, 2},
    {u"profile ", Match::Prefix, 4},
    {u"setvol ", Match::Prefix, 5},
    {u"playrequestedsong", Match::Prefix, 29},
    {u"playlist ", Match::Prefix, 44},
    {u"play", Match::Prefix, 6},
    {u"set ", Match::Prefix, 7},
    {u"clr ", Match::Prefix, 7},
    {u"load ", Match::Prefix, 8},
    {u"poweroff", Match::Prefix, 9},
    {u"reboot", Match::Prefix, 10},
    {u"clearplaylist", Match::Prefix, 12},
    {u"getrandomplaylist ", Match::Prefix, 13},
    {u"fadeout", Match::Prefix, 14},
    {u"generate", Match::Prefix, 16},
    {u"pause", Match::Prefix, 17},
    {u"connect", Match::Prefix, 18},
    {u"disconnect", Match::Prefix, 19},
    {u"scheduler ", Match::Prefix, 20},
    {u"run ", Match::Prefix, 21},
    {u"streamarchive ", Match::Prefix, 22},
    {u"makelibrary ", Match::Prefix, 23},
    {u"adsupdate", Match::Exact, 24},
    {u"createbackup ", Match::Prefix, 25},
    {u"download ", Match::Prefix, 26},
    {u"setencodersource ", Match::Prefix, 27},
    {u"silencedetector ", Match::Prefix, 28},
    {u"getfile ", Match::Prefix, 30},
    {u"weather ", Match::Prefix, 31},
    {u"series ", Match::Prefix, 32},
    {u"send ", Match::Prefix, 33},
    {u"setdtmfsource ", Match::Prefix, 34},
    {u"stopoverlays", Match::Prefix, 35},
    {u"enablegroup ", Match::Prefix, 36},
    {u"disablegroup ", Match::Prefix, 37},
    {u"enablevo", Match::Prefix, 38},
    {u"disablevo", Match::Prefix, 39},
    {u"autointro ", Match::Prefix, 40},
    {u"relaystart ", Match::Prefix, 41},
    {u"relaystop", Match::Prefix, 42},
    {u"eqpreset ", Match::Prefix, 43},
    {u"resetplayedstate", Match::Exact, 45},
    {u"adsremote", Match::Exact, 46},
    {u"enableevent", Match::Prefix, 47},
    {u"disableevent", Match::Prefix, 48},
    {u"prev", Match::Prefix, 49},
};

constexpr int PauseCommand = 17;
constexpr int OptionSwitchCommand = 7;
constexpr int GetFileCommand = 30;

} // namespace

void StripQuotes(QString &S)
{
    if (S.size() < 2)
        return;
    const QChar first = S.front();
    if ((first == u'\'' || first == u'"') && S.back() == first)
        S = S.mid(1, S.size() - 2);
}

int ParseCommandKind(const QString &Cmd)
{
    QString s = Cmd;
    StripQuotes(s);
    // Deliberately not trimmed: a leading blank means the line is no command.
    s = s.toLower();
    for (const Keyword &k : Keywords) {
        const QStringView key(k.Text);
        const bool hit = k.Test == Match::Exact ? QStringView(s) == key : s.startsWith(key);
        if (!hit)
            continue;
        // "pause 10" and "pause #10" are timed pauses, not the pause command.
        if (k.Code == PauseCommand && IsPauseItem(s))
            continue;
        return k.Code;
    }
    return 0;
}

bool IsKnownCommand(const QString &Cmd)
{
    return ParseCommandKind(Cmd) > 0;
}

bool CommandKindReturnsFile(int Code)
{
    return Code == 13 || Code == 29 || Code == 30;
}

bool CommandReturnsFile(const QString &Cmd)
{
    return CommandKindReturnsFile(ParseCommandKind(Cmd));
}

bool IsSystemCommand(const QString &Cmd)
{
    const int code = ParseCommandKind(Cmd);
    switch (code) {
    case 9:  // poweroff
    case 10: // reboot
    case 16: // generate: starts the playlist generator
    case 21: // run
    case 24: // adsupdate
    case 26: // download: writes a file
    case 33: // send
    case 46: // adsremote
        return true;
    case OptionSwitchCommand:
    case GetFileCommand: {
        QString s = Cmd;
        StripQuotes(s);
        s = s.toLower();
        if (code == GetFileCommand)
            return s.contains(QLatin1String("/delete"));
        return s.mid(4).startsWith(QLatin1String("com")); // "set com2:dtr" drives a serial line
    }
    default:
        return false;
    }
}

bool OutsideCommandAllowed(const QString &Cmd, bool AllowSystemCommands)
{
    return AllowSystemCommands || !IsSystemCommand(Cmd);
}
