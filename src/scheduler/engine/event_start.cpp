/*
 * Starts scheduler events: each tick picks the events that are due by time or by received DTMF
 * digits, and StartEvent turns one event into main-playlist content or command runs. StartEvent
 * first marks the event started, then refuses it for manual mode, a stopped player or a command
 * its origin may not run; a multi-line event becomes a temporary playlist unless its lines are
 * only commands. Every command goes through execCmd, which passes errors to NoteEventFailure so a
 * remote run in progress sees them. The start mark set by MarkStarted keeps a started event from
 * starting again until ClearStartFlags releases it.
 */
#include "scheduler/engine/scheduler.h"

#include "audio/engine/audio_engine.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/ini_file.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "scheduler/engine/event_origin.h"
#include "scheduler/events/event_text.h"
#include "scheduler/rule/due_rule.h"

#include <QDir>
#include <QDateTime>
#include <QFileInfo>

namespace orvanta::scheduler {

namespace {

// The maintenance commands start even in manual mode.
bool isMaintenanceCommand(int ACode)
{
    return ACode == ckMakeLibrary || ACode == ckAdsUpdate || ACode == ckCreateBackup || ACode == ckDownload ||
           ACode == ckWeather;
}

bool beginsWithScheduler(const QString &AFileName)
{
    // Compares the first nine characters without case, so "Scheduler.sdl" and "SCHEDULERx" both
    // match; such events still start while the scheduler is suspended.
    return AFileName.left(9).toLower() == QLatin1String("scheduler");
}

TScheduleCmdRes runLine(const QString &ACmd, int AIndex, const TSchedule &AEvent)
{
    // The command is parsed with the event's origin, so a remote event's line is judged by the
    // remote interface's rules.
    const TCommand cmd = ParseCommand(ACmd, EventOrigin(AEvent), AIndex);
    // The advertisement tool's events come from another program's file: a program start from them needs an
    // administrator, as one from the remote interface does.
    if (AEvent.TaskName == QLatin1String("[SpotPlanner]") && cmd.Kind == ckRun && !UACHasPerm(ucAdmin, false)) {
        TScheduleCmdRes res;
        res.Code = ckRun;
        res.ErrMsg = QStringLiteral("run: refused, starting a program from outside needs the administrator right");
        return res;
    }
    // With no player a result is still returned, carrying the command kind and an error text, so
    // callers report it like any failed command.
    if (!dmPlayer) {
        TScheduleCmdRes res;
        res.Code = cmd.Kind;
        res.ErrMsg = QStringLiteral("The player is not running");
        return res;
    }
    return dmPlayer->Exec(cmd);
}

TScheduleCmdRes execCmd(const QString &ACmd, int AIndex, const TSchedule &AEvent)
{
    TScheduleCmdRes res = runLine(ACmd, AIndex, AEvent);
    // NoteEventFailure ignores an empty text, so only failures reach a remote run.
    NoteEventFailure(res.ErrMsg);
    return res;
}

// Logged as an error and kept for a remote run in progress.
void notStarted(const QString &AText)
{
    WriteLog(AText, rtError);
    NoteEventFailure(AText);
}

QString expandLine(const QString &ALine)
{
    // Stream addresses are left as written; other lines get their date macros expanded.
    return IsURL(ALine) ? ALine : ExpandDateMacros(ALine, true, false);
}

// The sequences of AList (comma-separated) that occur in ADigits (lower case); an empty one never matches.
bool sequenceIn(const QString &AList, const QString &ADigits)
{
    const QStringList items = AList.split(QLatin1Char(','));
    for (const QString &item : items) {
        const QString s = item.trimmed().toLower();
        // Example: list "12#, 45" and digits "7712#" match on "12#"; in a list like "a,,b" the
        // empty item is skipped.
        if (!s.isEmpty() && ADigits.contains(s))
            return true;
    }
    return false;
}

} // namespace

void TScheduler::MarkStarted(TSchedule &AEvent)
{
    // StartFlag with StartTime is held by ClearStartFlags for five seconds, which keeps the tick
    // from starting the event again; the run-in texts are cleared until the state computes them
    // again.
    AEvent.StartFlag = true;
    AEvent.StartTime = Now();
    AEvent.Flashing = false;
    AEvent.TimeToStart.clear();
    AEvent.IntTimeToStart = kNoNextStart;
}

void TScheduler::StartDueEvents()
{
    const bool grayed = FState.SchedulerOn() == sosSuspended;
    const TDateTime now = Now();
    const TDueContext ctx{now, PlayerIni ? PlayerIni->DTMFPeriodAfter : 0, DateTimeToQt(now).date().year()};
    const int count = FEvents.Count();
    // Bounded by both the starting count and the live count, so events added during the loop wait
    // for the next tick and a list that shrank is not indexed past its end.
    for (int i = 0; i < count && i < FEvents.Count(); ++i) {
        TSchedule &e = FEvents.At(i);
        // Taken before the StartFlag check, so a missed start is used up at this tick even when
        // the event is still marked started.
        const bool missed = TakeMissedStart(e);
        if (e.StartFlag)
            continue;
        if (grayed && !beginsWithScheduler(e.FileName))
            continue;
        // In a repeated span of the clock every slot started at its first occurrence.
        const bool repeated = FRepeatedUntil != 0 && now <= FRepeatedUntil;
        // A missed start bypasses both the due rule and the repeated-span hold, but only for an
        // enabled event.
        const bool due = (IsEventDue(e, ctx) && !repeated) || (missed && e.EnabledEvent);
        if (e.EnabledEvent && CheckFillers && !repeated)
            CheckFillers(e, now);
        if (!due)
            continue;
        // The skip option uses up one run: the event is marked started, so the next ticks do not
        // start it either, and the option is cleared.
        if (e.SkipNextRun) {
            e.SkipNextRun = false;
            MarkStarted(e);
            WriteLog(QStringLiteral("Event was skipped because the \"skip next run\" option is enabled: %1")
                         .arg(orvanta::itemNamePart(e.FileName)),
                     rtScheduler);
            continue;
        }
        // Events that start only by DTMF are left to StartDtmfEvents.
        if (e.DTMFOn && e.DTMFOnly)
            continue;
        // Stops the pass once an event filled the main playlist or ran a "load"; the remaining due
        // events are evaluated again at the next tick.
        if (StartEvent(i, false) == 1)
            break;
    }
}

void TScheduler::StartDtmfEvents()
{
    if (IsSchedulerManual() || !DtmfDigits)
        return;
    const QString digits = DtmfDigits().toLower();
    if (digits.isEmpty())
        return;
    // Minutes turned into days: with a period of 5 and an after-period of 1 the limit is 6 / 1440,
    // about 0.00417 day.
    const double limit = PlayerIni ? (PlayerIni->DTMFPeriod + PlayerIni->DTMFPeriodAfter) / 1440.0 : 0;
    double best = kNoNextStart;
    int chosen = -1;
    for (int i = 0; i < FEvents.Count(); ++i) {
        TSchedule &e = FEvents.At(i);
        // The digits are not cleared, so the start mark set here keeps the exit from firing on
        // every tick until ClearStartFlags releases it.
        if (e.DTMFExitOn && sequenceIn(e.DTMFExitString, digits)) {
            if (OnDtmfExit)
                OnDtmfExit(e.DTMFExitString);
            // Held like any start, for five seconds from now.
            e.StartFlag = true;
            e.StartTime = Now();
        }
        if (e.StartFlag || !e.EnabledEvent || e.IntTimeToStart == kNoNextStart)
            continue;
        if (e.DTMFOn && e.IntTimeToStart < limit && sequenceIn(e.DTMFString, digits)) {
            const double w = limit - e.IntTimeToStart;
            // Of the events whose sequence was received and whose start lies within the limit, the
            // one with the smallest w wins, that is the largest time to start still below the
            // limit.
            if (w > 0 && w < best) {
                best = w;
                chosen = i;
            }
        }
    }
    if (chosen < 0)
        return;
    TSchedule &e = FEvents.At(chosen);
    if (FState.SchedulerOn() == sosSuspended && !beginsWithScheduler(e.FileName))
        return;
    e.StartedByDtmf = true;
    // ClearStartFlags releases a DTMF start once Now minus StartTime exceeds this: the event's
    // remaining time to start plus five seconds.
    e.Cooldown = e.IntTimeToStart + 5.0 / 86400.0;
    WriteLog(QStringLiteral("Starting event by DTMF [%1]").arg(e.DTMFString), rtScheduler);
    StartEvent(chosen, false);
}

int TScheduler::StartEvent(int AIndex, bool AManualRun)
{
    // Only the event started now keeps WasStartedLast.
    for (int i = 0; i < FEvents.Count(); ++i)
        FEvents.At(i).WasStartedLast = false;
    TSchedule &e = FEvents.At(AIndex);
    MarkStarted(e);
    e.WasStartedLast = true;
    const QString caption = GetEventCaption(e);
    WriteLog(QStringLiteral("Starting event \"%1\"").arg(caption), rtScheduler);

    // Manual mode holds back every start except maintenance commands and runs asked for by hand;
    // ManualStart records when the start was held.
    if (IsSchedulerManual() && !isMaintenanceCommand(ParseCommandKind(e.FileName)) && !AManualRun) {
        InvalidateViews();
        WriteLog(QStringLiteral("Event was not started because \"Manual\" option is enabled (%1)").arg(caption),
                 rtScheduler);
        e.ManualStart = Now();
        return 0;
    }
    e.ManualStart = 0;

    // The legacy setting turns the stopped-player check off.
    const bool legacy = PlayerIni && PlayerIni->DoNotActionWhenStoppedLegacy;
    if (!legacy && e.DoNotRunIfStopped && (!MainPlayer || MainPlayer->PlaybackState() != psPlay)) {
        InvalidateViews();
        WriteLog(QStringLiteral("Event was not started because the \"Do not action event when the playlist is "
                                "stopped\" flag is enabled (%1)")
                     .arg(caption),
                 rtScheduler);
        return 0;
    }

    // Lines become playlist items below: what the event's origin may not run is refused here, whole.
    if (const QString refusal = EventCommandRefusal(e); !refusal.isEmpty()) {
        InvalidateViews();
        notStarted(QStringLiteral("Event \"%1\" was not started: %2").arg(caption, refusal));
        return 0;
    }

    QString source = e.FileName;
    bool allCommands = false;
    QStringList lines = EventLines(e.FileName);
    // A single line is used as the source directly; two or more lines are translated into playlist
    // items.
    if (lines.size() >= 2) {
        bool anyReturnsFile = false;
        bool anyItem = false;
        QStringList items;
        for (const QString &stored : std::as_const(lines)) {
            const QString line = expandLine(stored);
            const TCommandKind kind = ParseCommandLine(line).Kind;
            if (kind == ckNone) {
                items << line;
                anyItem = true;
                continue;
            }
            // A "playlist" line acts at once, and only here.
            if (kind == ckPlaylist) {
                if (const TScheduleCmdRes res = execCmd(line, -1, e); !res.ErrMsg.isEmpty())
                    ReportPlaybackSafe(res.ErrMsg);
                continue;
            }
            anyReturnsFile = anyReturnsFile || CommandKindReturnsFile(kind);
            // Command lines become ".command" items, so the playlist runs them in order among the
            // other items.
            items << line + QStringLiteral(".command");
        }
        // Only when no line is a plain item and no command yields a file are the lines run
        // directly, with no temporary playlist written.
        allCommands = !anyItem && !anyReturnsFile;
        if (!allCommands) {
            QDir().mkpath(QFileInfo(TempEventPlaylistName()).absolutePath());
            QString error;
            if (!saveFileAtomically(TempEventPlaylistName(), items.join(QStringLiteral("\r\n")).toUtf8(), &error)) {
                notStarted(QStringLiteral("Event \"%1\" was not started: %2").arg(caption, error));
                return 0;
            }
        }
        source = TempEventPlaylistName();
    }
    source = expandLine(source);

    // RunCommandLines reads the stored lines again; "playlist" lines already ran above and are
    // skipped there.
    if (allCommands)
        return RunCommandLines(e, AIndex);

    const TCommandKind kind = ParseCommandLine(source).Kind;
    TScheduleCmdRes res;
    if (kind != ckNone && kind != ckStop) {
        if (CanRunRequestedSongCommand(source))
            WriteLog(QStringLiteral("Command \"%1\"").arg(e.FileName), rtScheduler);
        res = execCmd(source, AIndex, e);
        // A "load" returns at once, a command that yields a file goes on with that file as the
        // source, and any other command ends the start here.
        if (res.Code > 0) {
            InvalidateViews();
            if (!res.ErrMsg.isEmpty())
                ReportPlaybackSafe(res.ErrMsg);
            if (res.Code == ckLoad)
                return 1;
            if (!CommandKindReturnsFile(res.Code) || res.StrRes.isEmpty())
                return 0;
        }
    }
    if (res.Code > 0 && CommandKindReturnsFile(res.Code))
        source = res.StrRes;
    // Example: "LINE.IN 2" becomes DataFolder + "line.in 2", keeping whatever follows the prefix.
    if (source.startsWith(QLatin1String("line.in"), Qt::CaseInsensitive))
        source = DataFolder + QStringLiteral("line.in") + source.mid(7);
    else if (source.startsWith(QLatin1String("line2.in"), Qt::CaseInsensitive))
        source = DataFolder + QStringLiteral("line2.in") + source.mid(8);
    // A stop line is inserted as the "stop.command" item instead of being executed.
    if (kind == ckStop)
        source = QStringLiteral("stop.command");
    return InsertEventContent(e, source, AIndex);
}

int TScheduler::RunCommandLines(const TSchedule &AEvent, int AIndex)
{
    bool loaded = false;
    const QStringList lines = EventLines(AEvent.FileName);
    for (const QString &line : lines) {
        if (const TCommandKind kind = ParseCommandLine(line).Kind; kind == ckNone || kind == ckPlaylist)
            continue;
        if (CanRunRequestedSongCommand(line))
            WriteLog(QStringLiteral("Command \"%1\"").arg(line), rtScheduler);
        const TScheduleCmdRes res = execCmd(line, AIndex, AEvent);
        InvalidateViews();
        if (!res.ErrMsg.isEmpty())
            ReportPlaybackSafe(res.ErrMsg);
        // Every line runs even after a failure; the result is 1 when any of them was a "load".
        loaded = loaded || res.Code == ckLoad;
    }
    return loaded ? 1 : 0;
}

} // namespace orvanta::scheduler
