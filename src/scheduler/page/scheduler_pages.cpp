/*
 * Tracks the page models and the active page, and hooks the scheduler's OnListChanged so that any
 * list change rebuilds every page's rows after running the handler that was set before. The
 * destructor puts that handler back.
 */
#include "scheduler/page/scheduler_pages.h"

#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/page/event_page_model.h"

namespace orvanta::scheduler {

// The profile is read at each call, and the default is used while Profile is null.
TSchedulerPages::TSchedulerPages(TScheduler &AScheduler)
    : AnnounceSeconds([] { return Profile ? Profile->ScheduleAnnounceTime : kDefaultAnnounceSeconds; }),
      FScheduler(AScheduler)
{
    FPrevListChanged = FScheduler.OnListChanged;
    FScheduler.OnListChanged = [this] {
        if (FPrevListChanged)
            FPrevListChanged();
        RefreshScheduleLists(false);
    };
}

TSchedulerPages::~TSchedulerPages()
{
    FScheduler.OnListChanged = FPrevListChanged;
}

void TSchedulerPages::Add(TEventPageModel *APage)
{
    if (!FPages.contains(APage))
        FPages.append(APage);
}

void TSchedulerPages::Remove(TEventPageModel *APage)
{
    FPages.removeAll(APage);
    if (FActive == APage)
        FActive = nullptr;
}

void TSchedulerPages::RefreshScheduleLists(bool AOnlyActive)
{
    // With no active page nothing is rebuilt, yet the run-in texts are still updated.
    const QList<TEventPageModel *> pages =
        AOnlyActive ? (ActivePage() ? QList<TEventPageModel *>{ActivePage()} : QList<TEventPageModel *>{}) : FPages;
    for (TEventPageModel *p : pages) {
        // A skipped rebuild leaves rows built before a change; they read as empty until the next one.
        if (p->SkipListUpdate) {
            // The flag is reset as it is consumed, so only one rebuild is skipped.
            p->SkipListUpdate = false;
            continue;
        }
        p->Rebuild();
    }
    FScheduler.State().UpdateRunIn(FScheduler.Now(), AnnounceSeconds ? AnnounceSeconds() : kDefaultAnnounceSeconds);
}

void TSchedulerPages::ClearScheduleViews()
{
    for (TEventPageModel *p : std::as_const(FPages))
        p->Clear();
}

} // namespace orvanta::scheduler
