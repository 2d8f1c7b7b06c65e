/*
 * Holds the event list and drives it from a 240 ms timer: each tick follows clock jumps, expires
 * events, starts due and DTMF events and releases start marks, in that order. The list is loaded
 * from and saved to schedule files and changed in place by the remote interface's name=value form.
 * FEvents, FState and the callbacks set by the owner are the shared state: the state object
 * reaches the list and switches the timer, and the list's change notice is passed on as
 * OnListChanged.
 */
#include "scheduler/engine/scheduler.h"

#include "audio/playback/eventlog_hook.h"
#include "core/items/ov_commands.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/core/player_globals.h"
#include "scheduler/events/event_text.h"
#include "scheduler/files/schedule_file.h"
#include "scheduler/files/schedule_strings.h"
#include "scheduler/rule/due_rule.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>

namespace orvanta::scheduler {

namespace {

// Five seconds as a fraction of a day, 5 / 86400, about 0.0000579: how long a start mark is held.
constexpr double kStartMarkDays = 5.0 / 86400.0;

double dayFraction(TDateTime X)
{
    // Time of day of a day-count value: 45000.75 gives 0.75, that is 18:00.
    return X - std::floor(X);
}

} // namespace

QStringList EventLines(const QString &AText)
{
    // Example: "a" CR LF "b" CR "c" gives three lines; an empty text gives a list with one empty
    // line.
    QString s = AText;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s.split(QLatin1Char('\n'));
}

TScheduler::TScheduler(QObject *AParent)
    : QObject(AParent), Clock([] { return StationNow(); }), RealClock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    FTimer.setInterval(kTickIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        // Ticks only while a main player exists.
        if (MainPlayer)
            Tick();
    });
    FState.Events = &FEvents;
    // Lets the state object start and stop the timer without holding it.
    FState.SetTimerEnabled = [this](bool AOn) {
        if (AOn)
            FTimer.start();
        else
            FTimer.stop();
    };
    FEvents.OnChanged = [this] {
        if (OnListChanged)
            OnListChanged();
    };
}

TScheduler::~TScheduler()
{
    FTimer.stop();
    // Drops the list's callback, which captures this, before the scheduler goes away.
    FEvents.OnChanged = nullptr;
}

QString TScheduler::TempEventPlaylistName()
{
    return DataFolder + QStringLiteral("Temp/tmpevent.m3u8");
}

void TScheduler::Tick()
{
    if (FTickBusy)
        return;
    FTickBusy = true;
    struct Release
    {
        bool &Flag;
        // Resets FTickBusy on every way out of Tick, so a tick entered from inside one returns at
        // once without blocking later ticks.
        ~Release() { Flag = false; }
    } release{FTickBusy};
    const TDateTime now = Now();
    FollowClockChange(now);
    // Expiry runs before the starts so an event disabled or deleted at this tick cannot start, and
    // start marks are released last so a mark set at this tick survives it.
    Housekeeping(now);
    StartDueEvents();
    StartDtmfEvents();
    ClearStartFlags(now);
}

void TScheduler::Housekeeping(TDateTime ANow)
{
    const int year = DateTimeToQt(ANow).date().year();
    bool deleted = false;
    bool disabled = false;
    for (int i = 0; i < FEvents.Count();) {
        TSchedule &e = FEvents.At(i);
        // With DelTaskUseDate the full date and time is compared; otherwise only the time of day,
        // so the event expires on any day once that time has passed.
        const bool expired = e.DelTaskAction > 0 &&
                             (e.DelTaskUseDate ? ANow > EffectiveDelTaskTime(e, year)
                                               : dayFraction(ANow) > dayFraction(e.DelTaskTime));
        // An unknown action (hand-made files, the remote interface) disables: the event stays for the
        // operator to see, and it cannot start.
        if (expired && e.DelTaskAction == 1) {
            FEvents.Delete(i);
            deleted = true;
            // i is not advanced: the next event has moved into slot i.
            continue;
        }
        if (expired && e.EnabledEvent) {
            e.EnabledEvent = false;
            disabled = true;
        }
        ++i;
    }
    if (!deleted && !disabled)
        return;
    // The list callback is called here only when nothing was deleted; the auto-save then needs the
    // profile's setting and a non-empty file name.
    if (!deleted && OnListChanged)
        OnListChanged();
    if (Profile && Profile->AutoSavePrf && ProfileScheduleFile) {
        const QString fn = ProfileScheduleFile();
        if (!fn.isEmpty())
            SaveSchedule(fn);
    }
}

void TScheduler::ClearStartFlags(TDateTime ANow)
{
    for (int i = 0; i < FEvents.Count(); ++i) {
        TSchedule &e = FEvents.At(i);
        if (!e.StartFlag)
            continue;
        if (!e.StartedByDtmf) {
            // A time start is released once it is more than five seconds old, and the filler mark
            // is reset with it.
            if (e.StartTime - ANow < -kStartMarkDays) {
                e.StartFlag = false;
                e.FillerData.FillerInserted = false;
            }
        } else if (ANow - e.StartTime > e.Cooldown) {
            e.StartedByDtmf = false;
            e.StartFlag = false;
        }
    }
}

void TScheduler::UpdateRunIn()
{
    FState.UpdateRunIn(Now(), Profile ? Profile->ScheduleAnnounceTime : kDefaultAnnounceSeconds);
}

bool TScheduler::CheckTimeRule(const TSchedule &AEvent)
{
    const QString why = TimeRuleError(AEvent);
    if (why.isEmpty())
        return true;
    WriteLog(QStringLiteral("Scheduled event \"%1\" will never start: %2").arg(GetEventCaption(AEvent), why),
             rtError);
    return false;
}

bool TScheduler::LoadSchedule(const QString &AFileName, bool AAppend, QString *AError)
{
    if (!QFileInfo::exists(AFileName))
        return true;
    std::vector<std::unique_ptr<TSchedule>> events;
    QStringList warnings;
    QString error;
    if (!ReadScheduleFile(AFileName, events, warnings, error)) {
        const QString text = QStringLiteral("Unable to load scheduled events! (%1: %2)").arg(AFileName, error);
        WriteLog(text, rtError);
        if (ShowError)
            ShowError(text);
        if (AError)
            *AError = text;
        return false;
    }
    for (const QString &w : std::as_const(warnings))
        WriteLog(QStringLiteral("%1: %2").arg(QFileInfo(AFileName).fileName(), w), rtError);
    // A time rule that cannot be read is only logged: the event is still loaded.
    for (const auto &e : events)
        CheckTimeRule(*e);
    if (AAppend) {
        for (auto &e : events)
            FEvents.Add(std::move(e));
    } else {
        CurrentScheduleFile = AFileName;
        FEvents.Replace(std::move(events));
    }
    InvalidateViews();
    if (OnScheduleLoaded)
        OnScheduleLoaded();
    return true;
}

bool TScheduler::SaveScheduleEvents(const QString &AFileName,
                                    const std::vector<std::pair<int, const TSchedule *>> &AEvents,
                                    QString *AError)
{
    QString error;
    if (WriteScheduleBytes(AFileName, ScheduleFileBytes(AEvents), &error))
        return true;
    const QString text = QStringLiteral("Unable to save scheduled events! %1").arg(error);
    ReportPlaybackSafe(text);
    if (AError)
        *AError = text;
    return false;
}

bool TScheduler::SaveSchedule(const QString &AFileName, bool AChangeCurrentFile, QString *AError)
{
    if (AChangeCurrentFile)
        CurrentScheduleFile = AFileName;
    std::vector<std::pair<int, const TSchedule *>> all;
    all.reserve(std::size_t(FEvents.Count()));
    for (int i = 0; i < FEvents.Count(); ++i)
        all.emplace_back(i, &FEvents.At(i));
    return SaveScheduleEvents(AFileName, all, AError);
}

bool TScheduler::UpdateEventFromStrings(int AIndex, const QStringList &APairs, QString &AError)
{
    TSchedule &target = FEvents.At(AIndex);
    // The pairs are tried on a copy first; the target changes only when they parse and the
    // resulting id is not used by another event.
    TSchedule copy;
    target.CloneTo(copy);
    copy.Id = target.Id;
    copy.ManualStart = target.ManualStart;
    if (!StringsToSchedule(copy, APairs, AError))
        return false;
    for (int i = 0; i < FEvents.Count(); ++i) {
        if (i != AIndex && FEvents.At(i).Id == copy.Id) {
            AError = QStringLiteral("Deserialize failed (Id: another event has the id %1)").arg(copy.Id);
            return false;
        }
    }
    // Its result is not checked: the same pairs already succeeded on the copy.
    StringsToSchedule(target, APairs, AError);
    CheckTimeRule(target);
    InvalidateViews();
    return true;
}

void TScheduler::DeleteScheduleEvent(int AIndex)
{
    FEvents.Delete(AIndex);
}

bool TScheduler::LoadAdsSchedule(const QString &AFileName, bool ADeleteOld)
{
    // Deletes from the end so the indices still to be visited do not shift.
    if (ADeleteOld)
        for (int i = FEvents.Count() - 1; i >= 0; --i)
            if (FEvents.At(i).TaskName == QLatin1String("[SpotPlanner]"))
                FEvents.Delete(i);
    const bool ok = LoadSchedule(AFileName, true);
    // Runs over the whole list, even when the load failed.
    for (int i = 0; i < FEvents.Count(); ++i) {
        TSchedule &e = FEvents.At(i);
        if (e.FileName.trimmed().compare(QLatin1String("adsupdate"), Qt::CaseInsensitive) == 0)
            MarkStarted(e);
    }
    if (ok)
        WriteLog(QStringLiteral("SpotPlanner: events successfully updated"), rtSystem);
    return ok;
}

bool TScheduler::LoadScheduleByCommand(const QString &AFileName)
{
    if (!LoadSchedule(AFileName, false))
        return false;
    for (int i = 0; i < FEvents.Count(); ++i) {
        TSchedule &e = FEvents.At(i);
        if (ParseCommandLine(e.FileName).Kind == ckLoad) {
            e.StartFlag = true;
            e.StartTime = Now();
        }
    }
    return true;
}

void TScheduler::InvalidateViews()
{
    // Icons are recomputed for every event before the views and the state are told to repaint.
    for (int i = 0; i < FEvents.Count(); ++i)
        FEvents.At(i).ItemImageIndex = EventImageIndex(FEvents.At(i));
    if (OnViewsChanged)
        OnViewsChanged();
    FState.InvalidateAll();
}

void TScheduler::RunEventNow(int AIndex)
{
    if (AIndex < 0 || AIndex >= FEvents.Count())
        return;
    StartEvent(AIndex, true);
    // The index is checked again before the state's skip-next-run choice is applied to the event
    // that just ran.
    if (FState.SkipNextRun() && AIndex < FEvents.Count())
        FEvents.At(AIndex).SkipNextRun = true;
}

} // namespace orvanta::scheduler
