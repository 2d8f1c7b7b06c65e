/*
 * Creates scheduled events with a fresh identity and copies one event into another field by field,
 * so that the two events never share their random-entry list.
 */
#include "core/schedule/schedule.h"

#include "core/util/random_letters.h"

// Only Id is set here; every other member takes its default from the class.
TSchedule::TSchedule() : Id(RandomUpperLetters(20)) {}

TSchedule::~TSchedule() = default;

void TSchedule::CloneTo(TSchedule &Dest) const
{
    // Copying an event onto itself is skipped, since it would otherwise empty that event's own
    // parsed AdditionalTimeArr.
    if (&Dest == this)
        return;
    Dest.EnabledEvent = EnabledEvent;
    Dest.Time = Time;
    Dest.UseDate = UseDate;
    Dest.AdditionalTime = AdditionalTime;
    Dest.AdditionalTimeArr.clear();
    Dest.EveryYear = EveryYear;
    Dest.Imm = Imm;
    Dest.Above = Above;
    Dest.FileName = FileName;
    Dest.MuteLev = MuteLev;
    Dest.DelPrev = DelPrev;
    Dest.DoNotRunIfStopped = DoNotRunIfStopped;
    Dest.bRepeat = bRepeat;
    Dest.nRepeatPer = nRepeatPer;
    Dest.DoNotMarkAsScheduled = DoNotMarkAsScheduled;
    Dest.nRepeat = nRepeat;
    Dest.RepeatLimit = RepeatLimit;
    Dest.Shuffle = Shuffle;
    Dest.PausePlaylist = PausePlaylist;
    Dest.Days = Days;
    Dest.Weeks = Weeks;
    Dest.UseWeeks = UseWeeks;
    Dest.Enqueue = Enqueue;
    Dest.DelTaskAction = DelTaskAction;
    Dest.DelTaskTime = DelTaskTime;
    Dest.DelTaskUseDate = DelTaskUseDate;
    Dest.DelTaskEveryYear = DelTaskEveryYear;
    Dest.TaskName = TaskName;
    Dest.ClearMainPlaylist = ClearMainPlaylist;
    Dest.AddToPlaylistEnd = AddToPlaylistEnd;
    Dest.UseDaysOfWeek = UseDaysOfWeek;
    Dest.Hours = Hours;
    Dest.Minutes = Minutes;
    Dest.Seconds = Seconds;
    Dest.IsDurationLimit = IsDurationLimit;
    Dest.DurationLimit = DurationLimit;
    Dest.TimeType = TimeType;
    Dest.TaskNameAsTitle = TaskNameAsTitle;
    Dest.ItemImageIndex = ItemImageIndex;
    Dest.FontColor = FontColor;
    Dest.BackColor = BackColor;
    Dest.GroupName = GroupName;
    Dest.OverrideRelay = OverrideRelay;
    Dest.DTMFOn = DTMFOn;
    Dest.DTMFString = DTMFString;
    Dest.DTMFOnly = DTMFOnly;
    Dest.DTMFExitOn = DTMFExitOn;
    Dest.DTMFExitString = DTMFExitString;
    Dest.MaxTimeWaitOn = MaxTimeWaitOn;
    Dest.MaxTimeWaitSec = MaxTimeWaitSec;
    Dest.MaxTimeWaitAction = MaxTimeWaitAction;
    Dest.TimeToStart = TimeToStart;
    Dest.NextRunStr = NextRunStr;
    Dest.Flashing = Flashing;
    Dest.StartFlag = StartFlag;
    Dest.StartTime = StartTime;
    Dest.IntTimeToStart = IntTimeToStart;
    Dest.WasStartedLast = WasStartedLast;
    Dest.SkipNextRun = SkipNextRun;
    // A list of the destination's own: the two events must never share one.
    Dest.RndPlaylist = RndPlaylist ? std::make_unique<QStringList>(*RndPlaylist) : nullptr;
    // LastRndPlaylist is copied together with RndPlaylist, so the copied entries stay paired with
    // the source they came from.
    Dest.LastRndPlaylist = LastRndPlaylist;
    Dest.UseFillers = UseFillers;
    Dest.FillersSource = FillersSource;
    Dest.FillersRecurse = FillersRecurse;
    Dest.FillerMaxAmount = FillerMaxAmount;
    Dest.FillerAllowMax = FillerAllowMax;
    Dest.RemoteOrigin = RemoteOrigin;
}
