#pragma once

// The scheduler pages of the program as the event list sees them: the registry of their row models, the
// page whose own command acted last, and the rebuild and clearing of every page's rows. It follows the
// scheduler's list changes, so no page ever shows an event that has been freed. Main thread only.

#include <QList>

#include <functional>

namespace orvanta::scheduler {

class TEventPageModel;
class TScheduler;

class TSchedulerPages
{
public:
    explicit TSchedulerPages(TScheduler &AScheduler);
    ~TSchedulerPages();
    TSchedulerPages(const TSchedulerPages &) = delete;
    TSchedulerPages &operator=(const TSchedulerPages &) = delete;

    TScheduler &Scheduler() const { return FScheduler; }
    void Add(TEventPageModel *APage);
    void Remove(TEventPageModel *APage);
    const QList<TEventPageModel *> &Pages() const { return FPages; }

    // The page whose filter, groups or "Save selected" acted last; only a registered page counts.
    void SetActivePage(TEventPageModel *APage) { FActive = APage; }
    TEventPageModel *ActivePage() const { return FPages.contains(FActive) ? FActive : nullptr; }

    // Rebuilds the rows of every page (or of the active page only), then the run-in texts.
    void RefreshScheduleLists(bool AOnlyActive);
    // Empties the rows of every page.
    void ClearScheduleViews();

    // The announce time for the flashing (the profile's, unless a test sets it).
    std::function<int()> AnnounceSeconds;

private:
    TScheduler &FScheduler;
    QList<TEventPageModel *> FPages;
    TEventPageModel *FActive = nullptr;
    std::function<void()> FPrevListChanged;
};

} // namespace orvanta::scheduler
