#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"

#include "audio/playback/eventlog_hook.h"
#include "core/items/basetype.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_stationtime.h"
#include "core/util/control_chars.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_thread.h"
#include "player/core/player_globals.h"
#include "scheduler/engine/event_origin.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/files/schedule_strings.h"
#include "scheduler/page/scheduler_pages.h"

#include <QLocale>

#include <functional>
#include <memory>

using orvanta::scheduler::TScheduler;
using orvanta::scheduler::TSchedulerPages;

namespace orvanta::remote {

namespace {

// Read and written on the main thread only.
TScheduler *gScheduler = nullptr;
TSchedulerPages *gPages = nullptr;

constexpr int kEventIdLetters = 20;

// The first event whose id equals AId without regard to case; -1 when none.
int FindScheduleById(const QString &AId)
{
    if (!gScheduler)
        return -1;
    const auto &list = gScheduler->Events();
    for (int i = 0; i < list.Count(); ++i)
        if (list.At(i).Id.compare(AId, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pages follow the changed list, and the profile keeps the schedule.
void scheduleChanged()
{
    if (gPages)
        gPages->RefreshScheduleLists(false);
    if (IPlayerForm *f = GetPlayerForm())
        f->DoSaveProfile(ProfileFileName, soDoNotChangeCurrentFile, true);
}

TRemoteReply getScheduleList()
{
    TXmlLines x = XmlDocument(QStringLiteral("Events"));
    RunInMainThread([&] {
        if (!gScheduler)
            return;
        const auto &list = gScheduler->Events();
        for (int i = 0; i < list.Count(); ++i)
            x << BuildXmlItem(orvanta::scheduler::ScheduleToStrings(list.At(i)));
    });
    x << QStringLiteral("</Events>");
    return x.Reply();
}

// Runs AAction on the main thread with the index of the event AId names: "OK", or E101 for a blank id or
// one no event has.
QString withEvent(const QString &AId, const std::function<void(int AIndex)> &AAction)
{
    if (AId.trimmed().isEmpty())
        return kE101;
    QString reply = kE101;
    RunInMainThread([&] {
        const int i = FindScheduleById(AId);
        if (i < 0)
            return;
        reply = QStringLiteral("OK");
        AAction(i);
    });
    return reply;
}

QString deleteSchedule(const QString &AId)
{
    return withEvent(AId, [](int AIndex) {
        if (gPages)
            gPages->ClearScheduleViews();
        gScheduler->DeleteScheduleEvent(AIndex);
        scheduleChanged();
    });
}

QString runSchedule(const QString &AId, bool ASkipNext)
{
    QString refusal;
    const QString reply = withEvent(AId, [&](int AIndex) {
        const TSchedule &event = gScheduler->Events().At(AIndex);
        if (!event.EnabledEvent) {
            refusal = QStringLiteral("E102: the event is disabled");
            WriteLog(QStringLiteral("Scheduled event run refused: the event is disabled: ") + event.TaskName, rtError);
            return;
        }
        // Whoever wrote the event, a run from outside does only what the remote interface may do; an event
        // holding a line it may not run is not started at all.
        const orvanta::scheduler::TRemoteEventRun asRemote;
        if (const QString r = orvanta::scheduler::EventCommandRefusal(event); !r.isEmpty()) {
            refusal = QStringLiteral("E102: ") + r;
            WriteLog(QStringLiteral("Scheduled event run refused: ") + r, rtError);
            return;
        }
        gScheduler->RunEventNow(AIndex);
        // A line refused or failed once the event started (each logged where it happened) is answered so.
        if (!asRemote.Failures().isEmpty())
            refusal = QStringLiteral("E002: ") + asRemote.Failures().join(QStringLiteral("; "));
        // The request's flag replaces the mark the scheduler's own option set; the start may have changed
        // the list, so the event is looked up again.
        const int after = FindScheduleById(AId);
        if (after >= 0)
            gScheduler->Events().At(after).SkipNextRun = ASkipNext;
    });
    return refusal.isEmpty() ? reply : refusal;
}

} // namespace

QString ParseRemoteEvent(const QString &AXml, TSchedule &AEvent, bool *ARefused)
{
    QString error;
    const QStringList pairs = ParseXmlItem(AXml, &error);
    if (error.isEmpty() && pairs.isEmpty())
        error = QStringLiteral("the event has no item element");
    // Only the file lines may hold line breaks (one line each); no other control character is stored.
    for (const QString &pair : pairs) {
        const QString name = pair.section(u'=', 0, 0);
        const bool lines = name.compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0;
        if (error.isEmpty() && HasControlCharacter(pair.mid(name.size() + 1), lines)) {
            error = QStringLiteral("the field %1 holds a control character").arg(name.simplified());
            if (ARefused)
                *ARefused = true;
        }
    }
    if (error.isEmpty())
        orvanta::scheduler::StringsToSchedule(AEvent, pairs, error);
    if (!error.isEmpty())
        return error;
    // The event is the remote interface's from now on, whatever the request said; what that origin may not
    // run or open is refused before anything is stored.
    AEvent.RemoteOrigin = true;
    QString refusal = orvanta::scheduler::EventCommandRefusal(AEvent);
    if (refusal.isEmpty())
        refusal = orvanta::scheduler::EventPathRefusal(AEvent);
    if (!refusal.isEmpty() && ARefused)
        *ARefused = true;
    return refusal;
}

namespace {

// A broken event changes nothing: it is logged and answered E102.
QString addUpdateEvent(const QString &AId, const QString &AEvent)
{
    QString reply = kE102;
    RunInMainThread([&] {
        if (!gScheduler)
            return;
        const bool add = AId == QLatin1String("0");
        const int index = add ? -1 : FindScheduleById(AId);
        if (!add && index < 0)
            return;
        auto fresh = std::make_unique<TSchedule>();
        bool refused = false;
        const QString error = ParseRemoteEvent(AEvent, *fresh, &refused);
        if (!error.isEmpty()) {
            WriteLog(QStringLiteral("Scheduled event add/edit error: ") + error, rtError);
            if (refused)
                reply = QStringLiteral("E102: ") + error;
            return;
        }
        TSchedule *event = nullptr;
        if (add) {
            fresh->Id = RandomLetters(kEventIdLetters);
            event = &gScheduler->Events().Add(std::move(fresh));
        } else {
            event = &gScheduler->Events().At(index);
            fresh->CloneTo(*event);
            event->Id = AId;
        }
        gScheduler->CheckTimeRule(*event);
        scheduleChanged();
        reply = QStringLiteral("OK");
    });
    return reply;
}

QString scheduleState(const QString &ASet)
{
    bool on = false;
    RunInMainThread([&] {
        if (!gScheduler)
            return;
        auto &state = gScheduler->State();
        if (ASet == QLatin1String("on"))
            state.SetSchedulerOn(sosOn);
        else if (ASet == QLatin1String("off"))
            state.SetSchedulerOn(sosOff);
        on = state.SchedulerOn() == sosOn;
    });
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

TRemoteReply schedule(const TRemoteParams &P)
{
    const QString type = QLocale().toLower(P.Value(QStringLiteral("type")));
    const QString id = P.Value(QStringLiteral("id"));
    if (type == QLatin1String("list"))
        return getScheduleList();
    if (type == QLatin1String("delete"))
        return TRemoteReply::Text(deleteSchedule(id));
    if (type == QLatin1String("run"))
        return TRemoteReply::Text(runSchedule(id, P.Flag(QStringLiteral("skipnext"))));
    if (type == QLatin1String("add"))
        return TRemoteReply::Text(addUpdateEvent(QStringLiteral("0"), P.Value(QStringLiteral("event"))));
    if (type == QLatin1String("update"))
        return TRemoteReply::Text(addUpdateEvent(id, P.Value(QStringLiteral("event"))));
    if (type == QLatin1String("state"))
        return TRemoteReply::Text(scheduleState(P.Value(QStringLiteral("set"))));
    return TRemoteReply::Text(kE100);
}

} // namespace

void SetRemoteScheduler(TScheduler *AScheduler, TSchedulerPages *APages)
{
    gScheduler = AScheduler;
    gPages = APages;
}

void RegisterScheduleRemoteActions()
{
    RegisterRemoteAction(QStringLiteral("schedule"), schedule);
}

} // namespace orvanta::remote
