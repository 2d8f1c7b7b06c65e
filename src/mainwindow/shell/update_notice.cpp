/*
 * Drives the automatic update check through the hooks, each of which may be left empty. Every tick
 * re-arms the timer at the long interval and starts a check, and the check's completion callback
 * decides whether to show the notice. Only switching automatic checking off hides it again.
 */
#include "mainwindow/shell/update_notice.h"

#include "core/util/version_compare.h"

namespace orvanta {

TUpdateNotice::TUpdateNotice(THooks AHooks) : FHooks(std::move(AHooks)) {}

void TUpdateNotice::SetTimer(bool AEnabled)
{
    FTimerEnabled = AEnabled;
    if (FHooks.SetTimer)
        FHooks.SetTimer(FTimerEnabled, FInterval);
}

void TUpdateNotice::ProfileLoaded(bool AAutoCheck)
{
    if (AAutoCheck)
        SetTimer(true);
}

void TUpdateNotice::AutoCheckChanged(bool AOn)
{
    SetTimer(AOn);
    if (!AOn && FNotice) {
        FNotice = false;
        if (FHooks.SetNotice)
            FHooks.SetNotice(false);
    }
}

void TUpdateNotice::TimerTick()
{
    // The first tick moves from the 4 s start to the 12-hour repeat and re-arms the timer, keeping
    // its enabled state, before the check starts.
    FInterval = RepeatIntervalMs;
    SetTimer(FTimerEnabled);
    if (FHooks.StartCheck)
        FHooks.StartCheck([this] { CheckDone(); });
}

void TUpdateNotice::CheckDone()
{
    if (!FHooks.Result)
        return;
    const TUpdateCheckResult r = FHooks.Result();
    // No notice unless the latest version is offered and newer than the installed one; an earlier
    // notice stays.
    if (!IsOfferedVersion(r.LatestVer) || !IsNewerVersion(r.LatestVer, r.InstalledVer))
        return;
    FNotice = true;
    if (FHooks.SetNotice)
        FHooks.SetNotice(true);
}

} // namespace orvanta
