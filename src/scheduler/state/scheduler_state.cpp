/*
 * Holds the scheduler switches and pushes each change to the registered views, then runs the side
 * effects a switch needs: the status callback, the tick timer, the player form or the
 * skip-next-run callback. pushState raises FUpdating while the views redraw, so their handlers can
 * tell a push from a user click and not call a setter back. UpdateRunIn turns each event's
 * IntTimeToStart, which the due rule leaves in wall days, into real days before it is formatted
 * and tested for flashing.
 */
#include "scheduler/state/scheduler_state.h"

#include "core/items/basetype.h"
#include "core/schedule/schedule.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "scheduler/events/schedule_list.h"
#include "scheduler/rule/due_rule.h"
#include "scheduler/rule/wall_clock.h"

namespace orvanta::scheduler {

TSchedulerState::TSchedulerState() = default;

void TSchedulerState::pushState()
{
    // Raised only for the length of the loop; a view's StateChanged sets its own check boxes, and
    // its click handlers read Updating() to ignore that.
    FUpdating = true;
    for (ISchedulerView *v : std::as_const(FViews))
        v->StateChanged();
    FUpdating = false;
}

void TSchedulerState::SetSchedulerOn(TSchedulerOnState AValue)
{
    FSchedulerOn = AValue;
    pushState();
    DoUpdateStatus();
    if (SetTimerEnabled)
        SetTimerEnabled(AValue != sosOff);
    if (IPlayerForm *form = GetPlayerForm())
        form->SchedulerStateChanged();
}

void TSchedulerState::SetManual(bool AValue)
{
    FManual = AValue;
    pushState();
    // Clearing runs after the views are pushed and before the status callback, so the caption
    // already sees no held-back events.
    if (AValue && Events)
        for (int i = 0; i < Events->Count(); ++i)
            Events->At(i).ManualStart = 0;
    DoUpdateStatus();
}

void TSchedulerState::SetManualVisible(bool AValue)
{
    FManualVisible = AValue;
    pushState();
}

void TSchedulerState::SetUACAllowed(bool AValue)
{
    FUACAllowed = AValue;
    pushState();
}

void TSchedulerState::SetSkipNextRun(bool AValue)
{
    FSkipNextRun = AValue;
    pushState();
    if (OnSkipNextRunChanged)
        OnSkipNextRunChanged(AValue);
}

void TSchedulerState::StatusUpdate()
{
    // Each setter runs again with its own current value, so every side effect (timer, player form,
    // skip callback) fires again too, not only the push into views.
    SetSchedulerOn(FSchedulerOn);
    SetManual(FManual);
    SetManualVisible(FManualVisible);
    SetUACAllowed(FUACAllowed);
    SetSkipNextRun(FSkipNextRun);
}

void TSchedulerState::DoUpdateStatus()
{
    if (CbUpdateStatus)
        CbUpdateStatus();
}

void TSchedulerState::InvalidateAll()
{
    for (ISchedulerView *v : std::as_const(FViews))
        v->RepaintEvents();
}

void TSchedulerState::UpdateRunIn(TDateTime ANow, int AAnnounceSeconds)
{
    if (FSchedulerOn == sosOff || !Events)
        return;
    for (int i = 0; i < Events->Count(); ++i) {
        TSchedule &e = Events->At(i);
        // Cleared first so an event without a next start is left with an empty "Next run" text.
        e.NextRunStr.clear();
        const double wall = e.IntTimeToStart;
        // The wait in real time: a daylight-saving change between now and the start shortens or lengthens it.
        const double t = wall == kNoNextStart || wall <= 0 ? wall : RealDaysAhead(ANow, wall);
        // RunInText gives an empty text for no start, zero or a negative wait, so such events skip
        // the flash test and keep NextRunStr empty.
        e.TimeToStart = RunInText(t);
        if (e.TimeToStart.isEmpty()) {
            e.Flashing = false;
            continue;
        }
        const bool dtmfOnly = e.DTMFOn && e.DTMFOnly;
        // Example: with 10 announce seconds the limit is 11/86400 of a day, so an event 10.5
        // seconds away flashes and one 12 seconds away does not. An event already started,
        // DTMF-only, or whose file the requested-song check refuses never flashes.
        e.Flashing = t <= (AAnnounceSeconds + 1) / 86400.0 && !e.StartFlag && t > 0 && !dtmfOnly &&
                     CanRunRequestedSongCommand(e.FileName);
        // The clock time is built from the wall offset, not the real one, because it names the
        // moment the station clock will show; a trailing "*" marks a DTMF-only event.
        e.NextRunStr = NextRunText(ANow, wall) + (dtmfOnly ? QStringLiteral("*") : QString());
    }
    // One repaint for all events, after every row's values are set.
    InvalidateAll();
}

} // namespace orvanta::scheduler

