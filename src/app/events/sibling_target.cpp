/*
 * Connects the scheduler to the sibling-record interface. Most calls pass straight on to the
 * scheduler, the data folder, the library-name parser or the event log. A new event's text is
 * instead stored as the pending event file and then announced through OnNewEventText. The
 * constructor also sends the track-list dialog's event creation down that same path, and the
 * destructor removes that route again.
 */
#include "app/events/sibling_target.h"

#include "audio/playback/eventlog_hook.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "library/build/makelibrary_params.h"
#include "player/items/item_texts.h"
#include "scheduler/editor/pending_event_file.h"
#include "scheduler/engine/scheduler.h"

namespace orvanta {

TSchedulerSiblingTarget::TSchedulerSiblingTarget(scheduler::TScheduler &AScheduler) : FScheduler(AScheduler)
{
    // The track-list dialog's "Create event..." takes the same way as a sibling tool's new-event text.
    SetTrackListEventHandler([this](const QString &ACommand) { NewEventText(ACommand); });
}

TSchedulerSiblingTarget::~TSchedulerSiblingTarget()
{
    // Cleared because the installed lambda captures this object, and the dialog must not call it
    // after destruction.
    SetTrackListEventHandler(nullptr);
}

QString TSchedulerSiblingTarget::DataFolder() const
{
    return ::DataFolder;
}

bool TSchedulerSiblingTarget::LoadAdsSchedule(const QString &AFileName, bool ADeleteOld)
{
    return FScheduler.LoadAdsSchedule(AFileName, ADeleteOld);
}

QString TSchedulerSiblingTarget::LibraryName(const QString &ACommand) const
{
    return GetMakeLibraryName(ACommand);
}

void TSchedulerSiblingTarget::AddScheduleEvent(std::unique_ptr<TSchedule> AEvent)
{
    // The list's change notice makes every scheduler page rebuild its tree.
    FScheduler.Events().Add(std::move(AEvent));
}

void TSchedulerSiblingTarget::NewEventText(const QString &AText)
{
    scheduler::PendingEventFile() = AText;
    if (OnNewEventText)
        OnNewEventText();
}

void TSchedulerSiblingTarget::Report(const QString &AText)
{
    WriteLog(AText, rtError);
}

} // namespace orvanta
