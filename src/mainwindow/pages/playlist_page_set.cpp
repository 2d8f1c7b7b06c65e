/*
 * Keeps one TPage per profile tab, in tab order, and mirrors each change to the tab views through
 * IPageSetHost and to the player through PlaybackControl. Playlist tabs own a TPlaylistPageFrame;
 * pages of other tab types have none. A frame whose playlist the main player still plays is moved
 * to FRetired instead of being destroyed, and DropRetired releases it once the player has switched
 * playlists. The commands check user rights, change the profile's tabs and the pages together, and
 * most then request a profile auto-save.
 */
#include "mainwindow/pages/playlist_page_set.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "mainwindow/pages/page_frame.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"

IPageSetHost::~IPageSetHost() = default;

TPlaylistPageSet::TPlaylistPageSet(IPageSetHost &AHost) : FHost(AHost) {}

TPlaylistPageSet::~TPlaylistPageSet()
{
    // Unhooks from the playback control only while it still points at this set.
    if (PlaybackControl && PlaybackControl->PageControl == this)
        PlaybackControl->PageControl = nullptr;
    // Frames still being played move to FRetired during this loop; after it, each retired playlist
    // is cut from the player before its frame is destroyed.
    for (TPage &p : FPages)
        FreePage(p);
    FPages.clear();
    for (auto &f : FRetired)
        f->Playlist()->SetPlayback(nullptr);
    FRetired.clear();
}

void TPlaylistPageSet::Attach()
{
    if (!PlaybackControl)
        return;
    PlaybackControl->PageControl = this;
    // From here on the player's current-playlist changes reach CurPlaylistChanged, which moves the
    // second tab mark and drops retired frames.
    PlaybackControl->OnCurPlaylistChange = [this](int AIndex) { CurPlaylistChanged(AIndex); };
}

// ---- pages

TPlaylistTabs *TPlaylistPageSet::Tabs() const
{
    return Profile ? Profile->PlaylistTabs : nullptr;
}

TPlaylistTab *TPlaylistPageSet::TabAt(int AIndex) const
{
    TPlaylistTabs *tabs = Tabs();
    // No profile or an index outside the tab list gives null, which the other methods use instead
    // of checking bounds themselves.
    return tabs && AIndex >= 0 && AIndex < tabs->Count() ? tabs->Items(AIndex) : nullptr;
}

bool TPlaylistPageSet::IsPlaylistTab(int AIndex) const
{
    const TPlaylistTab *t = TabAt(AIndex);
    return t && t->TabType == ttPlaylist;
}

bool TPlaylistPageSet::ValidActed(int AActed) const
{
    // A page index is valid only when both the page and its profile tab exist.
    return AActed >= 0 && AActed < PageCount() && TabAt(AActed);
}

TPlaylistPageFrame *TPlaylistPageSet::Frame(int AIndex) const
{
    return AIndex >= 0 && AIndex < PageCount() ? FPages[std::size_t(AIndex)].Frame.get() : nullptr;
}

IPlaylistFrame *TPlaylistPageSet::PageFrame(int AIndex) const
{
    return Frame(AIndex);
}

int TPlaylistPageSet::CurrentIdx() const
{
    if (!MainPlayer || !MainPlayer->CurrentPlaylist())
        return -1;
    // Found by comparing playlists, so it is -1 when the player plays a retired frame's playlist
    // or none at all.
    for (int i = 0; i < PageCount(); ++i)
        if (Frame(i) && Frame(i)->Playlist() == MainPlayer->CurrentPlaylist())
            return i;
    return -1;
}

int TPlaylistPageSet::FirstPlaylistTab(int AExcept, bool APlayable) const
{
    for (int i = 0; i < PageCount(); ++i)
        if (i != AExcept && IsPlaylistTab(i) && Frame(i) && !(APlayable && TabAt(i)->NonPlayable))
            return i;
    return -1;
}

void TPlaylistPageSet::AddPlaylistPage(int AIndex)
{
    TPlaylistTab *tab = TabAt(AIndex);
    // Pages are only appended: the tab index must equal the page count, which keeps pages and tabs
    // aligned.
    if (!tab || AIndex != PageCount())
        return;
    TPage page;
    page.TabType = tab->TabType;
    if (tab->TabType == ttPlaylist) {
        // Only playlist tabs get a frame, bound to the main player and to the tab's queue mode.
        page.Frame = std::make_unique<TPlaylistPageFrame>();
        page.Frame->Playlist()->SetPlayback(MainPlayer);
        page.Frame->Playlist()->SetQueueMode(tab->QueueMode);
        tab->FileName.clear();
    }
    // Taken before the move because page.Frame is empty afterwards; the frame itself stays where
    // it was.
    TPlaylistPageFrame *frame = page.Frame.get();
    FPages.push_back(std::move(page));
    FHost.AddPageView(tab->Caption, tab->TabType, frame);
    if (frame && PlaybackControl)
        PlaybackControl->InitPage(frame);
}

void TPlaylistPageSet::FreePage(TPage &APage)
{
    if (!APage.Frame)
        return;
    if (PlaybackControl)
        PlaybackControl->DonePage(APage.Frame.get());
    APage.Frame->OnViewChange = nullptr;
    // A frame whose playlist is still playing is kept alive in FRetired, so the player never
    // refers to a freed playlist.
    if (MainPlayer && MainPlayer->CurrentPlaylist() == APage.Frame->Playlist()) {
        FRetired.push_back(std::move(APage.Frame));
        return;
    }
    // Otherwise the playlist is detached from the player before its frame is freed.
    APage.Frame->Playlist()->SetPlayback(nullptr);
    APage.Frame.reset();
}

void TPlaylistPageSet::DropRetired()
{
    for (auto it = FRetired.begin(); it != FRetired.end();) {
        // Only the frame still being played is kept; every other retired frame is detached and
        // erased.
        if (MainPlayer && MainPlayer->CurrentPlaylist() == (*it)->Playlist()) {
            ++it;
            continue;
        }
        (*it)->Playlist()->SetPlayback(nullptr);
        it = FRetired.erase(it);
    }
}

void TPlaylistPageSet::Clear()
{
    // Views and pages are removed from the front in step, so their indexes stay equal throughout.
    while (!FPages.empty()) {
        FHost.DeletePageView(0);
        FreePage(FPages.front());
        FPages.erase(FPages.begin());
    }
    FDisplayed = -1;
    FActiveTab2 = -1;
    FHost.SetActiveTab2(-1);
}

void TPlaylistPageSet::Rebuild()
{
    Clear();
    TPlaylistTabs *tabs = Tabs();
    if (!tabs)
        return;
    for (int i = 0; i < tabs->Count(); ++i)
        AddPlaylistPage(i);
    const int last = Profile->LastPlaylistTabIndex;
    // The profile's last tab is shown if it is a playlist tab, else the first playlist tab, else
    // page 0 of whatever type.
    int sel = IsPlaylistTab(last) ? last : FirstPlaylistTab(-1, false);
    if (sel < 0 && PageCount() > 0)
        sel = 0;
    if (sel >= 0)
        Show(sel);
    // The player must never be left on a playlist that is gone.
    if (PlaybackControl && CurrentIdx() < 0) {
        // The last tab is used when it is playable, else the first playable playlist tab, which is
        // -1 when there is none.
        PlaybackControl->SetCurPlaylistIdx(IsPlaylistTab(last) && !TabAt(last)->NonPlayable ? last
                                                                                      : FirstPlaylistTab(-1, true));
    }
    ReMarkCurrent();
}

// ---- the displayed page

void TPlaylistPageSet::SetActivePage(int AIndex)
{
    if (AIndex >= 0 && AIndex < PageCount())
        Show(AIndex);
}

void TPlaylistPageSet::TabChanged(int AActiveTab)
{
    // A page already displayed is not shown again, so PageChanged runs once per change.
    if (AActiveTab != FDisplayed)
        SetActivePage(AActiveTab);
}

void TPlaylistPageSet::Show(int AIndex)
{
    FDisplayed = AIndex;
    FHost.ShowPageView(AIndex);
    PageChanged();
}

void TPlaylistPageSet::PageChanged()
{
    if (FDisplayed < 0 || FDisplayed >= PageCount())
        return;
    TPlaylistPageFrame *frame = Frame(FDisplayed);
    if (frame) {
        // The displayed page becomes the player's playlist only when no page holds the current
        // one.
        if (PlaybackControl && CurrentIdx() < 0)
            PlaybackControl->SetCurPlaylistIdx(FDisplayed);
        // Reached only for pages with a frame; pages of other tab types skip the statistics and
        // just reach PageShown.
        frame->Playlist()->SetInfoLoadStateNeedUpdate(false);
        if (PlaybackControl) {
            PlaybackControl->ResetStatsData();
            PlaybackControl->UpdatePlaylistStats();
        }
    }
    FHost.PageShown(FDisplayed, frame);
}

// ---- the current playlist

void TPlaylistPageSet::CurPlaylistChanged(int ANewIndex)
{
    // An index outside the pages clears the mark to -1.
    FActiveTab2 = ANewIndex >= 0 && ANewIndex < PageCount() ? ANewIndex : -1;
    FHost.SetActiveTab2(FActiveTab2);
    // The player has moved on, so frames retired while it played them can be released now.
    DropRetired();
}

void TPlaylistPageSet::ReMarkCurrent()
{
    if (PlaybackControl)
        PlaybackControl->UpdateActiveListIdx();
    // The mark is taken from the profile's LastPlaylistTabIndex, read after the playback control
    // has updated its active index.
    const int idx = Profile ? Profile->LastPlaylistTabIndex : -1;
    FActiveTab2 = idx >= 0 && idx < PageCount() ? idx : -1;
    FHost.SetActiveTab2(FActiveTab2);
}

bool TPlaylistPageSet::SetActivePlaylistByCaption(const QString &ACaption)
{
    for (int i = 0; i < PageCount(); ++i)
        if (IsPlaylistTab(i) && TabAt(i)->Caption.compare(ACaption, Qt::CaseInsensitive) == 0) {
            if (PlaybackControl)
                PlaybackControl->SetCurPlaylistIdx(i);
            FHost.RequestProfileAutoSave();
            return true;
        }
    return false;
}

void TPlaylistPageSet::CleanupQueue()
{
    if (MainPlayer && MainPlayer->PlaybackQueue())
        MainPlayer->PlaybackQueue()->Cleanup();
}

// ---- commands of the add menu and the tab context menu

void TPlaylistPageSet::CmdAddPage(int AKind)
{
    TPlaylistTabs *tabs = Tabs();
    // Kinds outside ttPlaylist to ttCartWall are ignored.
    if (!tabs || AKind < ttPlaylist || AKind > ttCartWall)
        return;
    // The suggested name is the kind's prefix followed by the current tab count, e.g. 3 when three
    // tabs exist.
    QString name = ZoneTabCaptionPrefix(AKind) + QString::number(tabs->Count());
    if (FHost.InputQuery(QStringLiteral("New tab"), QStringLiteral("Enter name"), name)) {
        TPlaylistTab *tab = tabs->Add();
        tab->Caption = name;
        tab->TabType = AKind;
        // The tab is added to the profile first, so AddPlaylistPage finds it at the index equal to
        // the page count.
        AddPlaylistPage(tabs->Count() - 1);
        Show(PageCount() - 1);
        // Frame(-1) gives null, so columns are not synced when no page holds the current playlist.
        if (TPlaylistPageFrame *cur = Frame(CurrentIdx()))
            FHost.SyncColumns(cur);
    }
    ReMarkCurrent();
    FHost.RequestProfileAutoSave();
}

void TPlaylistPageSet::CmdDelete(int AActed)
{
    if (!UACHasPerm(ucAddDelTabs, true))
        return;
    FHost.ClosePrelisten();
    if (ValidActed(AActed)) {
        int playlists = 0;
        for (int i = 0; i < PageCount(); ++i)
            playlists += IsPlaylistTab(i) ? 1 : 0;
        // Only a page with a frame can hold the current playlist.
        const bool holdsCurrent = Frame(AActed) && CurrentIdx() == AActed;
        // The page of the playing playlist goes only when another page can take over.
        const int next = FirstPlaylistTab(AActed, holdsCurrent);
        // Deleting the only playlist tab is refused even when it is not playing.
        if (playlists == 1 && IsPlaylistTab(AActed)) {
            FHost.MessageBox(QStringLiteral("Can not delete last playlist page"), QStringLiteral("Error"),
                             orvanta::MB_OK | orvanta::MB_ICONERROR);
        } else if (holdsCurrent && next < 0) {
            FHost.MessageBox(QStringLiteral("Can not delete the page of the current playlist: no other "
                                            "playlist page is playable"),
                             QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
        } else if (FHost.MessageBox(LangStrings[31], QStringLiteral("Delete tab"),
                                    orvanta::MB_YESNO | orvanta::MB_ICONQUESTION) == orvanta::IDYES) {
            if (holdsCurrent) {
                // The playing page drops its current track and hands the player to next before the
                // page goes.
                Frame(AActed)->Playlist()->SetCurrentTrack(nullptr);
                if (PlaybackControl)
                    PlaybackControl->SetCurPlaylistIdx(next);
            }
            FHost.DeletePageView(AActed);
            // FreePage may still retire the frame if the player has not let go of its playlist.
            FreePage(FPages[std::size_t(AActed)]);
            FPages.erase(FPages.begin() + AActed);
            Tabs()->Delete(AActed);
            // next was found before the erase, so an index past the deleted page shifts down by
            // one: deleting page 1 with next 3 shows page 2.
            int sel = next > AActed ? next - 1 : next;
            if (sel < 0 && PageCount() > 0)
                sel = 0;
            if (sel >= 0)
                Show(sel);
            else
                FDisplayed = -1;
            // Queue cleanup runs only after an actual delete.
            CleanupQueue();
        }
    }
    ReMarkCurrent();
    FHost.RequestProfileAutoSave();
}

void TPlaylistPageSet::CmdRename(int AActed)
{
    if (!UACHasPerm(ucAddDelTabs, true))
        return;
    if (ValidActed(AActed)) {
        QString name = TabAt(AActed)->Caption;
        if (FHost.InputQuery(QStringLiteral("Rename tab"), QStringLiteral("Enter name"), name)) {
            TabAt(AActed)->Caption = name;
            FHost.SetPageCaption(AActed, name);
            FHost.RepaintTabs();
        }
    }
    FHost.RequestProfileAutoSave();
}

void TPlaylistPageSet::CmdSetActive(int AActed)
{
    if (!UACHasPerm(ucAddDelTabs, true))
        return;
    // Invalid tabs are ignored, but the auto-save is still requested.
    if (PlaybackControl && ValidActed(AActed))
        PlaybackControl->SetCurPlaylistIdx(AActed);
    FHost.RequestProfileAutoSave();
}

void TPlaylistPageSet::CmdNonPlayable(int AActed, bool AChecked)
{
    if (!UACHasPerm(ucAddDelTabs, true) || !ValidActed(AActed) || !IsPlaylistTab(AActed))
        return;
    // Only switching non-playable on is refused for the current playlist; switching it off always
    // passes.
    if (AChecked && CurrentIdx() == AActed) {
        FHost.MessageBox(QStringLiteral("Unable to set \"non-playable\" for an active playlist."),
                         QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
        return;
    }
    TabAt(AActed)->NonPlayable = AChecked;
    if (AChecked) {
        CleanupQueue();
        if (TPlaylistPageFrame *f = Frame(AActed))
            f->RepaintTree();
    }
    FHost.RepaintTabs();
    FHost.RequestProfileAutoSave();
}

void TPlaylistPageSet::CmdQueueMode(int AActed, bool AChecked)
{
    if (!UACHasPerm(ucEditPlaylist, true) || !ValidActed(AActed))
        return;
    TabAt(AActed)->QueueMode = AChecked;
    // Every frame is resynced from its own tab, not only the changed one.
    for (int i = 0; i < PageCount(); ++i)
        if (TPlaylistPageFrame *f = Frame(i))
            f->Playlist()->SetQueueMode(TabAt(i)->QueueMode);
    FHost.RequestProfileAutoSave();
}

void TPlaylistPageSet::CmdResetColor(int AActed, bool AFont)
{
    if (!UACHasPerm(ucAddDelTabs, true) || !ValidActed(AActed))
        return;
    (AFont ? TabAt(AActed)->FontColor : TabAt(AActed)->Color) = clNone;
    FHost.RepaintTabs();
}

void TPlaylistPageSet::CmdPickColor(int AActed, bool AFont)
{
    if (!UACHasPerm(ucAddDelTabs, true) || !ValidActed(AActed))
        return;
    TColor &target = AFont ? TabAt(AActed)->FontColor : TabAt(AActed)->Color;
    TColor color = target;
    QStringList custom = Profile->CustomColors;
    // On cancel neither the colour nor the profile's custom colour list changes.
    if (!FHost.PickColor(color, custom))
        return;
    target = color;
    Profile->CustomColors = custom;
    FHost.RepaintTabs();
}

TTabMenuState TPlaylistPageSet::MenuState(int AActed) const
{
    TTabMenuState s;
    // Set before the index check, so it holds even for an invalid tab.
    s.CartItemsEnabled = UACHasPerm(ucCartWall, false);
    if (!ValidActed(AActed))
        return s;
    const TPlaylistTab *tab = TabAt(AActed);
    s.DefaultBgEnabled = tab->Color != clNone;
    s.DefaultFontEnabled = tab->FontColor != clNone;
    if (tab->TabType == ttPlaylist) {
        s.NonPlayableVisible = true;
        s.NonPlayableChecked = tab->NonPlayable;
        // Non-playable can always be cleared but only set on a tab that is not the current
        // playlist, as CmdNonPlayable requires.
        s.NonPlayableEnabled = tab->NonPlayable || CurrentIdx() != AActed;
        s.SetActiveVisible = true;
        // Set-active is disabled on the tab already carrying the second mark.
        s.SetActiveEnabled = AActed != FActiveTab2;
        s.DelPlayedVisible = true;
        s.DelPlayedChecked = tab->QueueMode;
    } else if (tab->TabType == ttCartWall) {
        s.CartItemsVisible = true;
        s.OneCartVisible = true;
    }
    return s;
}

// ---- tab bar

void TPlaylistPageSet::TabMoved(int AFrom, int ATo, bool ACaptionMoved)
{
    TPlaylistTabs *tabs = Tabs();
    // Both indexes must be valid for the tabs and for the pages.
    if (!tabs || AFrom < 0 || ATo < 0 || AFrom >= tabs->Count() || ATo >= tabs->Count() ||
        AFrom >= PageCount() || ATo >= PageCount())
        return;
    if (AFrom != ATo) {
        tabs->Move(AFrom, ATo);
        // The page moves with its frame, keeping FPages in the tabs' new order.
        TPage page = std::move(FPages[std::size_t(AFrom)]);
        FPages.erase(FPages.begin() + AFrom);
        FPages.insert(FPages.begin() + ATo, std::move(page));
        FHost.MovePageView(AFrom, ATo, ACaptionMoved);
    }
    // The tab is shown even when AFrom equals ATo.
    Show(ATo);
    ReMarkCurrent();
    FHost.RequestProfileAutoSave();
}

TColor TPlaylistPageSet::TabBgColor(int AIndex) const
{
    const TPlaylistTab *t = TabAt(AIndex);
    return t ? t->Color : clNone;
}

TColor TPlaylistPageSet::TabFontColor(int AIndex) const
{
    const TPlaylistTab *t = TabAt(AIndex);
    return t ? t->FontColor : clNone;
}

bool TPlaylistPageSet::TabItalic(int AIndex) const
{
    return IsPlaylistTab(AIndex) && TabAt(AIndex)->NonPlayable;
}

// ---- tracks between pages

QVector<TPageTarget> TPlaylistPageSet::MoveTargets() const
{
    QVector<TPageTarget> targets;
    // No targets unless the displayed page holds a playlist; the displayed page itself is never a
    // target.
    if (!Frame(FDisplayed))
        return targets;
    for (int i = 0; i < PageCount(); ++i)
        if (i != FDisplayed && IsPlaylistTab(i))
            targets.append({TabAt(i)->Caption, i});
    return targets;
}

void TPlaylistPageSet::MoveOrCopySelection(int ATarget, bool ACopy)
{
    TPlaylistPageFrame *src = Frame(FDisplayed);
    if (!src || ATarget == FDisplayed)
        return;
    const QVector<int> rows = src->SelectedRows();
    TPlaylistPageFrame *dst = IsPlaylistTab(ATarget) ? Frame(ATarget) : nullptr;
    // The target must be another playlist tab with a frame.
    if (rows.isEmpty() || !dst)
        return;
    // A refused move changes neither page.
    if (!ACopy && !UACHasPerm(ucEditPlaylist, true))
        return;
    TPlaylist *to = dst->Playlist();
    to->BeginUpdate();
    for (int r : rows)
        to->AddItem(src->Playlist()->GetPlaylistItem(r)->Clone());
    to->EndUpdate(false);
    if (!ACopy)
        src->DeleteSelected();
    FHost.TracksChanged();
}

void TPlaylistPageSet::MoveUnderPlaying()
{
    TPlaylistPageFrame *src = Frame(FDisplayed);
    TPlaylistPageFrame *cur = Frame(CurrentIdx());
    // Needs a selection on the displayed page and a current track in the playing playlist.
    if (!src || !cur || src->SelectedRows().isEmpty() || !cur->Playlist()->CurrentTrack())
        return;
    TPlaylist *from = src->Playlist();
    TPlaylist *to = cur->Playlist();
    // Only the first selected row, in the order the selection was made, is moved.
    TPlaylistItem *item = from->GetPlaylistItem(src->SelectedRows().first());
    if (item == to->CurrentTrack() || !UACHasPerm(ucEditPlaylist, true))
        return;
    to->BeginUpdate();
    // The clone goes right after the current track; within one playlist the original is removed in
    // the same update.
    to->InsertItem(item->Clone(), to->CurrentTrackIndex() + 1);
    if (from == to)
        to->Remove(item);
    to->EndUpdate(false);
    // From another playlist the original is removed in a separate update of its own playlist.
    if (from != to) {
        from->BeginUpdate();
        from->Remove(item);
        from->EndUpdate(false);
    }
    src->ClearSelection();
    FHost.TracksChanged();
}
