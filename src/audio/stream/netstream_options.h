#pragma once

// The player settings a network stream is opened with.

class TPlayerSettings;

struct TNetStreamOptions
{
    int NetBuffer = 5000;
    int NetReadTimeout = 10000;
    int StreamRestartAttempts = 2;
    int StreamRestartTimeoutMS = 2500;
    int StreamStallTimeout = 10000;
    bool DisableTitleSync = false;

    // The values of ASettings; PlayerIni's without it; these defaults without either.
    static TNetStreamOptions From(const TPlayerSettings *ASettings);
};
