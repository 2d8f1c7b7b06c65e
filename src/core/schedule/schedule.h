#pragma once

// One scheduled event: what to start, when, how and until when, plus the marks the scheduler keeps while
// the event waits or runs. The scheduler keeps them in one list and writes the stored fields to its
// schedule file; fields marked run-time are never stored. Where a stored key differs from the field name
// it is given as [Key].

#include "core/items/basetype.h"
#include "core/settings/com_colors.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// Fixed-length flag characters ("Days", "Weeks"): single bytes, not counted strings.
template <std::size_t N>
using TScheduleFlags = std::array<char, N>;

class TSchedule
{
public:
    // The defaults, with a fresh identity of 20 random capital letters.
    TSchedule();
    ~TSchedule();
    // An event is copied only by CloneTo, which never copies the identity.
    TSchedule(const TSchedule &) = delete;
    TSchedule &operator=(const TSchedule &) = delete;

    // Copies every stored field except Id, and the run-time marks ItemImageIndex, TimeToStart, NextRunStr,
    // Flashing, StartFlag, StartTime, IntTimeToStart, WasStartedLast, SkipNextRun and LastRndPlaylist.
    // Not copied: Id, StartedByDtmf, ManualStart, Cooldown, FillerData. Dest's AdditionalTimeArr is emptied
    // so that the scheduler parses AdditionalTime again. Dest gets its own copy of the remaining random
    // entries (RndPlaylist), since LastRndPlaylist, which names their source, is copied too.
    void CloneTo(TSchedule &Dest) const;

    bool EnabledEvent = true;
    TDateTime Time = 0;                   // [DateTime] its date counts only with UseDate
    bool UseDate = false;
    QString AdditionalTime;
    TScheduleTimeArray AdditionalTimeArr; // run-time: the parsed AdditionalTime
    bool EveryYear = false;
    bool Imm = false;                     // [Immediately]
    bool Above = false;                   // plays in its own player over the playlist
    QString FileName;                     // playlist, track or command; may hold several lines
    int MuteLev = 50;                     // music level (percent) while an Above event plays
    bool DelPrev = false;
    bool DoNotRunIfStopped = false;
    bool bRepeat = false;                 // [Repeat]
    int nRepeatPer = 10;                  // [RepeatPeriod] minutes
    bool DoNotMarkAsScheduled = false;
    int nRepeat = 1;                      // [RepeatCount]
    bool RepeatLimit = false;
    bool Shuffle = false;
    bool PausePlaylist = false;
    TScheduleFlags<7> Days{'1', '1', '1', '1', '1', '1', '1'}; // Sunday first; on unless '0'
    TScheduleFlags<5> Weeks{'0', '0', '0', '0', '0'};          // 1st..4th, last week of the month
    bool UseWeeks = false;
    bool Enqueue = true;
    int DelTaskAction = 0;                // [DelTask] 0 never expires, 1 delete, 2 disable
    TDateTime DelTaskTime = 0;
    bool DelTaskUseDate = false;
    bool DelTaskEveryYear = false;
    QString TaskName;
    bool ClearMainPlaylist = false;       // [ClearPlaylist]
    bool AddToPlaylistEnd = false;
    bool UseDaysOfWeek = true;
    QString Hours;                        // 24 flag characters, hour 0 first
    QString Minutes;                      // "5, 15, 35"
    QString Seconds;
    bool IsDurationLimit = false;
    int DurationLimit = 0;                // seconds
    int TimeType = 0;                     // 0 at Time, 1 at the selected hours, 2 custom hours
    bool TaskNameAsTitle = false;
    int ItemImageIndex = 0;               // run-time
    TColor FontColor = clWindowText;
    TColor BackColor = clWindow;
    QString GroupName;
    bool OverrideRelay = false;
    bool DTMFOn = false;
    QString DTMFString;
    bool DTMFOnly = false;
    bool DTMFExitOn = false;
    QString DTMFExitString;
    bool MaxTimeWaitOn = false;
    int MaxTimeWaitSec = 0;
    int MaxTimeWaitAction = 0;            // [WaitAction] 0 delete, 1 play

    // Run-time marks.
    QString TimeToStart;
    QString NextRunStr;
    bool Flashing = false;
    bool StartFlag = false;
    TDateTime StartTime = 0;
    bool StartedByDtmf = false;
    double IntTimeToStart = 0;
    bool WasStartedLast = false;
    double ManualStart = 0;
    double Cooldown = 0;
    bool SkipNextRun = false;
    // Entries still to draw for "getrandomplaylist"; owned by this event, none until first used.
    std::unique_ptr<QStringList> RndPlaylist;
    QString LastRndPlaylist;

    bool UseFillers = false;
    QString FillersSource;
    bool FillersRecurse = true;
    int FillerMaxAmount = 120;
    TFillerData FillerData;               // run-time
    bool FillerAllowMax = false;
    // Made or last changed over the remote interface: its commands run with that origin, not the operator's.
    // Files without the key are the operator's.
    bool RemoteOrigin = false;
    QString Id;                           // [ID] stable across saves
};

// The flag characters as text, and text put into them: at most N characters are taken, missing ones stay.
template <std::size_t N>
QString ScheduleFlagsText(const TScheduleFlags<N> &Flags)
{
    return QString::fromLatin1(Flags.data(), qsizetype(N));
}

template <std::size_t N>
void SetScheduleFlags(TScheduleFlags<N> &Flags, const QString &Text)
{
    const QByteArray b = Text.toLatin1();
    for (std::size_t i = 0; i < N && qsizetype(i) < b.size(); ++i)
        Flags[i] = b[qsizetype(i)];
}
