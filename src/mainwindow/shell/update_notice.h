#pragma once

// The automatic update check of the main window: a timer that first fires 4 s after it is switched on and
// then every 12 hours, each tick starting a silent check, and the notice on the menu bar that a finished
// check shows when it found a newer version. Only a removed check mark hides the notice again.

#include "services/settingsui/settings_windows.h"

#include <functional>

namespace orvanta {

class TUpdateNotice
{
public:
    static constexpr int FirstIntervalMs = 4000;
    static constexpr int RepeatIntervalMs = 43200000;

    struct THooks
    {
        // The check timer: running or not, and its interval.
        std::function<void(bool AEnabled, int AIntervalMs)> SetTimer;
        // Starts a silent check; ADone is to run on the main thread when it ended.
        std::function<void(std::function<void()> ADone)> StartCheck;
        std::function<TUpdateCheckResult()> Result;
        // The notice shown or hidden (the menu bar's right-justified items are laid out again).
        std::function<void(bool AVisible)> SetNotice;
    };

    explicit TUpdateNotice(THooks AHooks);

    // The profile loaded: a profile that checks automatically switches the timer on.
    void ProfileLoaded(bool AAutoCheck);
    // The check mark of "Automatically check for updates" was set or removed.
    void AutoCheckChanged(bool AOn);
    void TimerTick();
    // The finished check's result decides; the notice is never hidden here.
    void CheckDone();

    bool TimerEnabled() const { return FTimerEnabled; }
    int IntervalMs() const { return FInterval; }
    bool NoticeVisible() const { return FNotice; }

private:
    void SetTimer(bool AEnabled);

    THooks FHooks;
    bool FTimerEnabled = false;
    int FInterval = FirstIntervalMs;
    bool FNotice = false;
};

} // namespace orvanta
