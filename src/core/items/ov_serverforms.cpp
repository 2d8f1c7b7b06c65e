/*
 * Interprets the server and password texts of broadcast outputs. GetServerType works out the kind
 * of server from the form of the text alone. The WMA helpers read what follows the "WMA=" prefix.
 * The colon helpers split a password into its two parts. Encoder names are looked up first among
 * the built-in names, then among the custom encoders from the player settings.
 */
#include "core/items/ov_serverforms.h"

#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"

namespace {

constexpr int WMAPrefixLength = 4; // "WMA="

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

int GetServerType(const QString &Server)
{
    if (Server.isEmpty())
        return orvanta::srvShoutcast;
    if (Server.startsWith(QLatin1StringView("WMA=")))
        return orvanta::srvWindowsMedia;
    // The checks run in order, so the first match wins: "host:8000" is Shoutcast, "host:8000/live"
    // is Icecast, "host:8000,1" is Shoutcast2, and "host" with no colon is Icecast.
    const int colon = Server.indexOf(u':');
    if (colon < 0)
        return orvanta::srvIcecast;
    if (Server.indexOf(u'/', colon) >= 0)
        return orvanta::srvIcecast;
    return Server.contains(u',') ? orvanta::srvShoutcast2 : orvanta::srvShoutcast;
}

bool HasSlash(const QString &Server)
{
    return Server.contains(u'/');
}

QString GetWMAPublishURL(const QString &Server)
{
    return Server.mid(WMAPrefixLength);
}

int GetWMAPort(const QString &Server)
{
    const QString s = Server.mid(WMAPrefixLength);
    int n = 0;
    // The port is the run of digits at the start: "8080/pub" gives 8080. If the text does not
    // begin with a digit, the empty string fails toInt and the result is 0.
    while (n < s.size() && isDigit(s[n]))
        ++n;
    // A run too long for an integer is no port either.
    bool ok = false;
    const int v = s.left(n).toInt(&ok);
    return ok ? v : 0;
}

int GetWMAMaxClients(const QString &Server)
{
    const QString s = Server.mid(WMAPrefixLength);
    // The scan walks back from the end to find the trailing digits: "x,25" gives 25 and "x,125"
    // gives 12.
    int start = s.size();
    while (start > 0 && isDigit(s[start - 1]))
        --start;
    // Only the first two digits of the trailing run count; the wizard's limit is at most 50.
    bool ok = false;
    const int v = s.mid(start, 2).toInt(&ok);
    return ok ? v : 0;
}

QString GetTextBeforeColon(const QString &Password)
{
    const int p = Password.indexOf(u':');
    return p < 0 ? QString() : Password.left(p);
}

QString GetTextAfterColon(const QString &Password)
{
    const int p = Password.indexOf(u':');
    // With no colon, the text after it is the whole password and the text before it is empty;
    // "user:pw" splits into "user" and "pw".
    return p < 0 ? Password : Password.mid(p + 1);
}

QString GetEncoderFormatName(int Format)
{
    QStringList custom;
    // When PlayerIni is null, the custom-name list stays empty, so numbers from 7 upward give an
    // empty name.
    if (PlayerIni)
        for (int i = 0; i < PlayerIni->CustomEncoders->Count(); ++i)
            custom << PlayerIni->CustomEncoders->Items(i)->Name;
    return orvanta::encoderFormatName(Format, custom);
}

QString orvanta::encoderFormatName(int Format, const QStringList &CustomEncoderNames)
{
    static const char *const Names[] = {"MP3", "OGG", "AAC", "AAC+", "FLAC", "OPUS", "WMA"};
    constexpr int BuiltIn = int(std::size(Names));
    if (Format >= 0 && Format < BuiltIn)
        return QString::fromLatin1(Names[Format]);
    // Format 7 is index 0 of the custom names, because there are seven built-in names.
    const int custom = Format - BuiltIn;
    if (custom >= 0 && custom < CustomEncoderNames.size())
        return CustomEncoderNames[custom];
    return QString();
}
