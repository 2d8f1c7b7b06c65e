/*
 * Carries out a scheduler page's commands on the event list and the scheduler, keeping no state of
 * its own: new or duplicated events, appending, deleting, dropping, and acting on groups by stored
 * name. Deletion goes through TSchedulerPages, so every page's rows are emptied before events are
 * freed and rebuilt afterwards.
 */
#include "scheduler/page/page_commands.h"

#include "core/settings/com_lang.h"
#include "core/schedule/schedule.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/events/event_text.h"
#include "scheduler/events/schedule_list.h"
#include "scheduler/files/schedule_ini.h"
#include "scheduler/page/scheduler_pages.h"
#include "scheduler/rule/due_rule.h"

#include <QFileInfo>

#include <cmath>

namespace orvanta::scheduler {

QStringList EventGroupNames(const TScheduleList &AList)
{
    QStringList names;
    for (int i = 0; i < AList.Count(); ++i) {
        const QString &g = AList.At(i).GroupName;
        // Compared without case, so the first spelling met is kept.
        if (!g.isEmpty() && !names.contains(g, Qt::CaseInsensitive))
            names << g;
    }
    return names;
}

std::unique_ptr<TSchedule> PrepareNewEvent(const TSchedule *ADuplicateOf, TDateTime ANow, QString *AError)
{
    auto e = std::make_unique<TSchedule>();
    if (ADuplicateOf) {
        ADuplicateOf->CloneTo(*e);
        e->WasStartedLast = false;
        e->StartTime = 0;
        e->StartFlag = false;
        e->StartedByDtmf = false;
        e->Cooldown = 0;
        return e;
    }
    QString error;
    // A failed load still returns the event with whatever LoadDefaultEvent left in it; the error
    // is stored only when AError is given.
    if (QFileInfo::exists(DefaultEventFileName()) && !LoadDefaultEvent(*e, &error) && AError)
        *AError = QStringLiteral("Error loading default option set for event: ") + error;
    e->FileName.clear();
    // std::floor keeps the whole-day part of ANow, giving 00:00 of today.
    e->Time = std::floor(ANow);
    e->DelTaskTime = std::floor(ANow);
    return e;
}

TSchedule &AppendEditedEvent(TScheduler &AScheduler, std::unique_ptr<TSchedule> AEvent)
{
    AEvent->StartFlag = true;
    AEvent->StartTime = AScheduler.Now();
    AEvent->IntTimeToStart = kNoNextStart;
    return AScheduler.Events().Add(std::move(AEvent));
}

QString DeleteQuestion(const TSchedule *AOnlyEvent, bool AShowName)
{
    QString q = LangStrings[31];
    if (AShowName && AOnlyEvent) {
        QString caption = GetEventCaption(*AOnlyEvent);
        // For example, a 25-character caption becomes its first 20 characters plus "...".
        if (caption.size() > 20)
            caption = caption.left(20) + QStringLiteral("...");
        q += QStringLiteral(" (Event: %1)").arg(caption);
    }
    return q;
}

bool DeleteEvents(TSchedulerPages &APages, const QList<TSchedule *> &AEvents, QString *AError)
{
    TScheduler &s = APages.Scheduler();
    APages.ClearScheduleViews();
    bool ok = true;
    for (TSchedule *e : AEvents) {
        // Looked up each time because every deletion shifts the later indices.
        const int i = s.Events().IndexOf(e);
        if (i < 0) {
            if (AError)
                *AError = QStringLiteral("Deleting non existing scheduled event.");
            ok = false;
            break;
        }
        s.DeleteScheduleEvent(i);
    }
    // Runs after a failure too, so the pages come back showing the remaining events.
    APages.RefreshScheduleLists(false);
    return ok;
}

bool DropEvents(TScheduleList &AList, const QList<TSchedule *> &AEvents, const QString &AGroup, int ATarget,
                QString *AError)
{
    for (TSchedule *e : AEvents) {
        if (AList.IndexOf(e) < 0) {
            if (AError)
                *AError = QStringLiteral("Event does not exist in the list.");
            return false;
        }
        // Set while checking, so on false the events before the missing one are already regrouped.
        e->GroupName = AGroup;
    }
    if (ATarget < 0 || ATarget >= AList.Count())
        return true;
    for (TSchedule *e : AEvents)
        AList.Move(AList.IndexOf(e), ATarget);
    return true;
}

void EnableGroup(TScheduleList &AList, const QString &AStoredName, bool AEnable)
{
    for (int i = 0; i < AList.Count(); ++i)
        if (AList.At(i).GroupName == AStoredName)
            AList.At(i).EnabledEvent = AEnable;
}

void RenameGroup(TScheduleList &AList, const QString &AStoredName, const QString &ANewName)
{
    for (int i = 0; i < AList.Count(); ++i)
        if (AList.At(i).GroupName == AStoredName)
            AList.At(i).GroupName = ANewName;
}

} // namespace orvanta::scheduler
