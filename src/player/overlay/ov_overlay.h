#pragma once

// The overlay manager: the list of everything that plays over the main playlist (overlay players, and the
// entries of the cart wall, the auxiliary player and the relay), the overlay players' pages and tabs, and
// what the main playlist must do while they run (its volume, a pause, muting the relay). One instance,
// OverlayManager, used on the main thread only.

#include "player/overlay/fr_overlay.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TOverlayItem;
class TOverlayList;
class TSchedule;

// The window side: the overlay page control and tab bar. Page 0 and tab 0 belong to the window; page and
// tab i (i >= 1) show overlay i.
class IOverlayTabsView
{
public:
    virtual ~IOverlayTabsView() = default;
    // A page showing AFrame and a tab named ATabName were appended.
    virtual void PageAdded(TOverlayPlaybackFr *AFrame, const QString &ATabName) = 0;
    // Page and tab AIndex go; the frame is freed right after.
    virtual void PageDeleted(int AIndex) = 0;
    virtual int ActivePageIndex() const = 0;
    virtual void SetActiveTab(int AIndex) = 0;
};

class TOverlayManager : public QObject
{
    Q_OBJECT
public:
    // AView may be nullptr (no window); AList nullptr: the one overlay list.
    explicit TOverlayManager(IOverlayTabsView *AView = nullptr, TOverlayList *AList = nullptr);
    ~TOverlayManager() override;

    // Opens an overlay player for a file, folder or M3U/M3U8 playlist. AVolume: the main playlist's volume
    // while it plays; AFadeTime: the slide time; AIdx: the scheduler's event index or -1.
    TOverlayPlaybackFr *NewPlaybackWnd(const QString &AFN, const QString &ACaption, int AVolume, int AFadeTime,
                                       TOverlayStreamType AStreamType, int AIdx);
    TOverlayItem *AddToList(int APlaylistVol, bool APlaylistPause, TOverlayPlaybackFr *AFrame);
    void DelFromList(TOverlayItem *AItem, bool AUpdateTabs);
    TOverlayItem *CheckIsPlaying(const QString &FN) const;
    int GetPlaylistVolume(const TOverlayPlaybackFr *AExclude) const;
    bool GetPlaylistPause(const TOverlayPlaybackFr *AExclude) const;
    bool GetOverrideRelayState(const TOverlayPlaybackFr *AExclude) const;
    void CloseAll();
    void CloseByDtmf(const QString &ADtmf);
    void UpdateOverlayTabs();
    // UpdateOverlayTabs about 50 ms later, after the current message.
    void DelayedUpdateOverlayTabs();

    TOverlayList &List() const { return *FWinList; }
    // Overlay pages, 1-based like the page control's.
    int PageCount() const { return int(FPages.size()); }
    TOverlayPlaybackFr *Page(int AIndex) const { return FPages.at(std::size_t(AIndex - 1)).get(); }
    TOverlayPlaybackFr *FrameOf(const TOverlayItem *AItem) const;
    // Without a view the manager keeps the active page itself.
    int ActivePageIndex() const;
    void SetActivePage(int AIndex) { FActivePage = AIndex; }

    // The scheduler's event by index (nullptr when there is none).
    std::function<TSchedule *(int AIdx)> OnGetEvent;

private:
    bool IsFrameUnregistered(const TOverlayPlaybackFr *AFrame) const;
    TOverlayItem *EntryOf(const TOverlayPlaybackFr *AFrame) const;

    QTimer FUpdateTimer;
    IOverlayTabsView *FView;
    TOverlayList *FWinList;
    std::vector<std::unique_ptr<TOverlayPlaybackFr>> FPages;
    int FActivePage = 0;
};

// The one manager; nullptr while none exists (the main window creates it).
extern TOverlayManager *OverlayManager;
// A relay delivers audio and the playlist's relay volume is 0: overlays that do not override it are muted.
bool OverlayMutedByRelay();
