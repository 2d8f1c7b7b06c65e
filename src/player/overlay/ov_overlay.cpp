/*
 * Manages overlays. FPages owns the overlay frames in tab order (1-based). The overlay list holds
 * one entry per overlay plus custom entries (IsCustomItem) that belong to other players. A frame
 * and its entry point to each other through the entry's Frame and the frame's RefOverlay. A frame
 * is freed only in UpdateOverlayTabs, once its entry has left the list, so every close is "delete
 * the entry, then update the tabs". The main playlist's volume, pause and relay state are worked
 * out by the list from its entries.
 */
#include "player/overlay/ov_overlay.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "player/core/ov_wndproc.h"
#include "player/core/player_globals.h"
#include "player/core/secondary_env.h"
#include "player/ov_overlay_list.h"
#include "player/ov_relay.h"

#include <QLocale>

TOverlayManager *OverlayManager = nullptr;

bool OverlayMutedByRelay()
{
    // Both conditions must hold: a relay is active and the playlist's relay volume is 0.
    return IsRelayActive() && PlayerIni && PlayerIni->RelayPlaylistVolume == 0;
}

TOverlayManager::TOverlayManager(IOverlayTabsView *AView, TOverlayList *AList)
    : FView(AView), FWinList(AList ? AList : &OverlayList())
{
    // Single-shot: starting it again before it fires restarts the 50 ms, so a burst of requests
    // gives one update.
    FUpdateTimer.setInterval(50);
    FUpdateTimer.setSingleShot(true);
    connect(&FUpdateTimer, &QTimer::timeout, this, [this] { UpdateOverlayTabs(); });
    FWinList->OnUpdateTabs = [this] { UpdateOverlayTabs(); };
    // "stopoverlays" reaches the manager through the list, which the player core can see.
    FWinList->OnCloseAll = [this] { CloseAll(); };
    // A relay that changed state asks for the tabs through the hidden window (its mute rule may change).
    if (OVWndProc)
        OVWndProc->OnUpdateOverlayTabs = [this] { UpdateOverlayTabs(); };
}

TOverlayManager::~TOverlayManager()
{
    // The list and the window procedure outlive the manager; their callbacks are cleared so they
    // never call into a freed manager.
    FWinList->OnUpdateTabs = nullptr;
    FWinList->OnCloseAll = nullptr;
    if (OVWndProc)
        OVWndProc->OnUpdateOverlayTabs = nullptr;
    // Overlay entries go with the manager; the other players keep theirs.
    for (int i = FWinList->Count() - 1; i >= 0; --i)
        if (!FWinList->Item(i)->IsCustomItem)
            FWinList->DelFromList(FWinList->Item(i), false);
    // With RefOverlay cleared, each frame's destructor skips deleting an entry that is already
    // gone. The frames are destroyed by clear() while the manager's members are still valid.
    for (auto &p : FPages)
        p->RefOverlay = nullptr;
    FPages.clear();
}

TOverlayItem *TOverlayManager::AddToList(int APlaylistVol, bool APlaylistPause, TOverlayPlaybackFr *AFrame)
{
    return FWinList->AddToList(APlaylistVol, APlaylistPause, AFrame);
}

void TOverlayManager::DelFromList(TOverlayItem *AItem, bool AUpdateTabs)
{
    FWinList->DelFromList(AItem, AUpdateTabs);
}

TOverlayPlaybackFr *TOverlayManager::FrameOf(const TOverlayItem *AItem) const
{
    // Returns only frames this manager owns; custom entries and unknown frames give nullptr.
    if (!AItem || !AItem->Frame)
        return nullptr;
    for (const auto &p : FPages)
        if (p.get() == AItem->Frame)
            return p.get();
    return nullptr;
}

TOverlayItem *TOverlayManager::CheckIsPlaying(const QString &FN) const
{
    // Compares file names case-insensitively with the locale and returns the first matching entry.
    const QLocale loc;
    for (int i = 0; i < FWinList->Count(); ++i) {
        TOverlayItem *it = FWinList->Item(i);
        if (const TOverlayPlaybackFr *f = FrameOf(it); f && loc.toLower(f->FN) == loc.toLower(FN))
            return it;
    }
    return nullptr;
}

int TOverlayManager::GetPlaylistVolume(const TOverlayPlaybackFr *AExclude) const
{
    return FWinList->GetPlaylistVolume(AExclude);
}

bool TOverlayManager::GetPlaylistPause(const TOverlayPlaybackFr *AExclude) const
{
    return FWinList->GetPlaylistPause(AExclude);
}

bool TOverlayManager::GetOverrideRelayState(const TOverlayPlaybackFr *AExclude) const
{
    return FWinList->GetOverrideRelayState(AExclude);
}

TOverlayPlaybackFr *TOverlayManager::NewPlaybackWnd(const QString &AFN, const QString &ACaption, int AVolume,
                                                    int AFadeTime, TOverlayStreamType AStreamType, int AIdx)
{
    // The frame is appended first, so its page index is the new PageCount.
    FPages.push_back(std::make_unique<TOverlayPlaybackFr>(this));
    TOverlayPlaybackFr *fr = FPages.back().get();
    QString tabName = GetTitleFromFileName(AFN);
    bool overrideRelay = false;
    // Event settings apply only for a real index and when the scheduler callback is set.
    const TSchedule *ev = (AIdx != -1 && OnGetEvent) ? OnGetEvent(AIdx) : nullptr;
    if (ev) {
        fr->PauseFlag = ev->PausePlaylist;
        fr->DurationLimit = ev->IsDurationLimit ? ev->DurationLimit : 0;
        if (!ev->TaskName.isEmpty())
            tabName = ev->TaskName;
        overrideRelay = ev->OverrideRelay;
    }
    if (FView)
        FView->PageAdded(fr, tabName);

    // A pausing overlay registers volume 100, so it never lowers the main playlist; for example
    // AVolume 30 with a pause stores 100.
    TOverlayItem *item = AddToList(fr->PauseFlag ? 100 : AVolume, fr->PauseFlag, fr);
    fr->RefOverlay = item;
    item->OverrideRelay = overrideRelay;
    fr->TabName = tabName;
    fr->FN = AFN;
    // Muted while the relay mutes overlays, unless the event overrides the relay.
    fr->SetMute(!overrideRelay && OverlayMutedByRelay());
    fr->SlideTime = AFadeTime;
    fr->StreamType = AStreamType;
    const bool built = fr->Init();

    const QString title = GetTitleFromFileName(AFN);
    if (IsM3UFile(AFN))
        WriteLog(QStringLiteral("[A] ") + ACaption + QLatin1Char(' ') + title + QStringLiteral(" - ") +
                     QString::number(fr->Playlist()->Count()) + QStringLiteral(" tracks"),
                 rtScheduler);
    else
        WriteLog(QStringLiteral("[A] ") + ACaption + QLatin1Char(' ') + title, rtScheduler);

    // Records the main track the scheduled overlay may wait on.
    if (ev) {
        TPlayback *m = EnvMainPlayer();
        TPlaylist *mpl = m ? m->CurrentPlaylist() : nullptr;
        fr->MainPlCurrentTrack = mpl ? mpl->CurrentTrack() : nullptr;
    }
    // A built event that uses the maximum wait does not start here. A failed build is started
    // anyway, and StartPlayback then just closes it.
    if (!(ev && ev->MaxTimeWaitOn) || !built)
        fr->StartPlayback();
    UpdateOverlayTabs();
    // The new overlay's page becomes the active one.
    FActivePage = PageCount();
    if (FView)
        FView->SetActiveTab(PageCount());
    return fr;
}

TOverlayItem *TOverlayManager::EntryOf(const TOverlayPlaybackFr *AFrame) const
{
    for (int i = 0; i < FWinList->Count(); ++i)
        if (FWinList->Item(i)->Frame == AFrame)
            return FWinList->Item(i);
    return nullptr;
}

bool TOverlayManager::IsFrameUnregistered(const TOverlayPlaybackFr *AFrame) const
{
    return EntryOf(AFrame) == nullptr;
}

int TOverlayManager::ActivePageIndex() const
{
    return FView ? FView->ActivePageIndex() : FActivePage;
}

void TOverlayManager::UpdateOverlayTabs()
{
    int a = ActivePageIndex();
    bool removed = false;
    // Walks the pages backwards, so erasing one does not move pages still to be visited.
    for (int i = PageCount(); i >= 1; --i) {
        TOverlayPlaybackFr *fr = Page(i);
        if (IsFrameUnregistered(fr)) {
            if (FView)
                FView->PageDeleted(i);
            // The frame is taken out of the list first: its destructor asks for another update.
            std::unique_ptr<TOverlayPlaybackFr> gone = std::move(FPages[std::size_t(i - 1)]);
            FPages.erase(FPages.begin() + (i - 1));
            gone.reset();
            // Keeps the active index pointing at the same page: with 3 active and page 2 removed
            // it becomes 2; if the active page itself goes, page 0 (the window's own) is shown.
            if (i == a)
                a = 0;
            else if (i < a)
                --a;
            removed = true;
        } else {
            const TOverlayItem *e = EntryOf(fr);
            // Surviving frames get the relay mute rule again; an entry that overrides the relay
            // keeps its frame audible.
            const bool m = !e || !e->OverrideRelay;
            fr->SetMute(m && OverlayMutedByRelay());
        }
    }
    if (removed) {
        FActivePage = a;
        if (FView)
            FView->SetActiveTab(a);
    }
}

void TOverlayManager::DelayedUpdateOverlayTabs()
{
    FUpdateTimer.start();
}

void TOverlayManager::CloseAll()
{
    // Runs backwards while deleting. Custom entries are kept. RefOverlay is cleared so each
    // frame's later stop does not delete its entry again, and the frames are then freed by the
    // update.
    for (int i = FWinList->Count() - 1; i >= 0; --i) {
        TOverlayItem *it = FWinList->Item(i);
        if (it->IsCustomItem)
            continue;
        if (TOverlayPlaybackFr *f = FrameOf(it))
            f->RefOverlay = nullptr;
        FWinList->DelFromList(it, false);
    }
    UpdateOverlayTabs();
}

void TOverlayManager::CloseByDtmf(const QString &ADtmf)
{
    const QLocale loc;
    for (int i = 0; i < FWinList->Count(); ++i) {
        TOverlayItem *it = FWinList->Item(i);
        TOverlayPlaybackFr *f = FrameOf(it);
        // WMCloseSent marks an entry already asked to close, so a repeated DTMF does not close it
        // or log it twice. Every entry with a matching code is closed.
        if (!f || it->IsCustomItem || it->WMCloseSent || loc.toLower(f->DtmfOut) != loc.toLower(ADtmf))
            continue;
        it->WMCloseSent = true;
        f->PostClose();
        WriteLog(QStringLiteral("Event stopped by DTMF [%1]").arg(ADtmf), rtScheduler);
    }
}
