/*
 * Copies the network-stream values out of a player settings object, or out of the global PlayerIni
 * when none is given; with neither, the struct's defaults come back unchanged.
 */
#include "audio/stream/netstream_options.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"

TNetStreamOptions TNetStreamOptions::From(const TPlayerSettings *ASettings)
{
    const TPlayerSettings *s = ASettings ? ASettings : PlayerIni;
    TNetStreamOptions o;
    if (!s)
        return o;
    o.NetBuffer = s->NetBuffer;
    o.NetReadTimeout = s->NetReadTimeout;
    o.StreamRestartAttempts = s->StreamRestartAttempts;
    o.StreamRestartTimeoutMS = s->StreamRestartTimeoutMS;
    o.StreamStallTimeout = s->StreamStallTimeout;
    o.DisableTitleSync = s->DisableTitleSync;
    return o;
}
