#pragma once

// The scheduler: the event list, its files, the 240 ms tick that expires events and starts those that are
// due, and the starting of an event into the main player, an overlay player or the command executor. Its
// clock is injected (the station clock by default), so the tick is tested without waiting. Main thread only.

#include "core/util/mz_datetime.h"
#include "scheduler/events/schedule_list.h"
#include "scheduler/state/scheduler_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

class TSchedule;

namespace orvanta::scheduler {

inline constexpr int kTickIntervalMs = 240;

class TScheduler : public QObject
{
    Q_OBJECT
public:
    explicit TScheduler(QObject *AParent = nullptr);
    ~TScheduler() override;

    TScheduleList &Events() { return FEvents; }
    TSchedulerState &State() { return FState; }
    TDateTime Now() const { return Clock ? Clock() : 0; }

    // One tick: expiry and auto-save, due starts, DTMF starts and ends, release of start marks. A tick
    // that arrives while one runs returns at once.
    void Tick();
    bool TimerActive() const { return FTimer.isActive(); }

    // Loads a schedule file: the file is read whole into new events first, and the list (and the current
    // file) change only when that succeeded. A missing file changes nothing and is no error. A failure is
    // shown (ShowError) and returned.
    bool LoadSchedule(const QString &AFileName, bool AAppend, QString *AError = nullptr);
    // Writes every event (atomically, with a ".bak"). A failure is returned for the operator and logged.
    bool SaveSchedule(const QString &AFileName, bool AChangeCurrentFile = true, QString *AError = nullptr);
    // Writes the given events, each under its number, for "save selected".
    bool SaveScheduleEvents(const QString &AFileName, const std::vector<std::pair<int, const TSchedule *>> &AEvents,
                            QString *AError = nullptr);
    // The remote interface's name=value form applied to event AIndex, whole or not at all.
    bool UpdateEventFromStrings(int AIndex, const QStringList &APairs, QString &AError);
    void DeleteScheduleEvent(int AIndex);
    // Appends the advertisement tool's events file (first deleting its old events when ADeleteOld); its
    // "adsupdate" events count as just started, so that the update does not run again at once.
    bool LoadAdsSchedule(const QString &AFileName, bool ADeleteOld);
    // "load <file>.sdl": the file replaces the event list; then every event whose action is itself a "load"
    // command counts as just started, so that the tick does not start it again within its first 5 seconds.
    // False when the file could not be read (the list is unchanged; the loader has shown why).
    bool LoadScheduleByCommand(const QString &AFileName);

    void StartDueEvents();
    void StartDtmfEvents();
    // 1 when content went into the main playlist or a "load" command ran, else 0.
    int StartEvent(int AIndex, bool AManualRun);
    // 1 when AEvent's content went into the main playlist, else 0. AEvent need not be in the list.
    int InsertEventContent(TSchedule &AEvent, QString ASource, int AIndex);
    void RunEventNow(int AIndex);
    bool IsSchedulerManual() const { return FState.IsSchedulerManual(); }
    // The run-in texts and flashing of every event at Now, with the profile's announce time.
    void UpdateRunIn();
    // Logs an error line for an event whose time rule cannot be read (it never starts); false then.
    bool CheckTimeRule(const TSchedule &AEvent);

    // DataFolder + "Temp/tmpevent.m3u8": the playlist made of a multi-line event.
    static QString TempEventPlaylistName();

    QString CurrentScheduleFile;
    QString LastEventTitle;

    std::function<TDateTime()> Clock;                // StationNow unless a test sets another
    // Milliseconds since the epoch (the system clock unless a test sets another): beside the wall clock it
    // shows when the wall clock jumps (a daylight-saving change).
    std::function<qint64()> RealClock;
    std::function<QString()> DtmfDigits;             // the decoder's received digits (not cleared)
    std::function<void(const QString &)> OnDtmfExit; // the main window ends the event's items
    std::function<void()> OnViewsChanged;            // event icons and trees need repainting
    std::function<void()> OnListChanged;             // the trees need rebuilding
    // Shows an error to the operator (error icon, caption "Error!").
    std::function<void(const QString &AText)> ShowError;
    // After a schedule file was loaded (the DTMF decoder follows the events).
    std::function<void()> OnScheduleLoaded;
    // The fillers' trigger, for every enabled event on every evaluation of the due rule.
    std::function<void(TSchedule &AEvent, TDateTime ANow)> CheckFillers;
    // Where the profile's schedule goes on an auto-save; empty: no auto-save.
    std::function<QString()> ProfileScheduleFile;

private:
    // A wall clock that jumped forward leaves the events of the skipped span to start at this tick; one
    // that went back holds starts until the clock passes where it was (they started the first time).
    void FollowClockChange(TDateTime ANow);
    bool TakeMissedStart(const TSchedule &AEvent);
    void Housekeeping(TDateTime ANow);
    void ClearStartFlags(TDateTime ANow);
    void MarkStarted(TSchedule &AEvent);
    void InvalidateViews();
    // Runs the lines of an event that holds only commands; 1 when a "load" ran.
    int RunCommandLines(const TSchedule &AEvent, int AIndex);

    TScheduleList FEvents;
    TSchedulerState FState;
    QTimer FTimer;
    bool FTickBusy = false;
    bool FClockSeen = false;
    TDateTime FLastWall = 0;
    qint64 FLastRealMs = 0;
    TDateTime FRepeatedUntil = 0; // 0: the clock shows no repeated span
    struct TMissedStart
    {
        const TSchedule *Event; // compared, never followed
        QString Id;
    };
    QList<TMissedStart> FMissedStarts;
    int FNextEventId = 1000;
};

// The text's lines: split at CR LF, then at remaining LF.
QStringList EventLines(const QString &AText);

} // namespace orvanta::scheduler
