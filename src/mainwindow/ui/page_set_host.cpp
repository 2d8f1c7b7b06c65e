/*
 * Carries out the page set's requests on the main window's widgets. Each zone-1 page is one
 * caption in the tab bar and one page in pcPlaylist at the same index, so adding, deleting and
 * moving change both in step. Calls that change the tab bar block its signals for their whole run,
 * so the page set is not told of changes it made itself. Playlist pages get a TPlaylistPageView;
 * cart walls and the other kinds are built by their own builders. Dialogs and the window's
 * reactions go to the form and its panels.
 */
#include "mainwindow/ui/page_set_host.h"

#include "audio/prelisten/prelisten.h"
#include "controls/frm_myinputquery.h"
#include "controls/color_ref.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/settings/com_playlisttab.h"
#include "services/frames/cart_wall_pages.h"
#include "services/frames/zone_tab_kinds.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"

#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

TPageSetHost::TPageSetHost(TForm1 &AForm) : FForm(AForm) {}

TPlaylistPageView *TPageSetHost::View(int AIndex) const
{
    TMyTabSheet2 *page = FForm.pcPlaylist->GetPage(AIndex);
    // Only a direct child counts, so a list nested deeper inside another kind of page is not taken
    // for the page's list.
    return page ? page->findChild<TPlaylistPageView *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TPageSetHost::SaveKindStates() const
{
    // With no profile loaded there are no tab records to copy into.
    if (!Profile)
        return;
    // The loop stops at the smaller of the two counts, so a record without a page, or a page
    // without a record, is skipped.
    for (int i = 0; i < Profile->PlaylistTabs->Count() && i < FForm.pcPlaylist->PageCount(); ++i) {
        TPlaylistTab *tab = Profile->PlaylistTabs->Items(i);
        const orvanta::TZoneTabFrameKind *kind = orvanta::ZoneTabKind(tab->TabType);
        TMyTabSheet2 *page = FForm.pcPlaylist->GetPage(i);
        QWidget *frame = page ? page->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        // Playlist and cart wall pages are left out; only a kind with a Save hook whose frame
        // exists copies its state.
        if (kind && kind->Save && frame && tab->TabType != ttPlaylist && tab->TabType != ttCartWall)
            kind->Save(frame, tab);
    }
}

void TPageSetHost::AddPageView(const QString &ACaption, int ATabType, TPlaylistPageFrame *AFrame)
{
    // The blocker lasts until the method returns and covers both the caption and the page
    // addition, while the two lists are briefly out of step.
    const QSignalBlocker blocker(FForm.qvSmartTabs1);
    FForm.qvSmartTabs1->AddTab(ACaption);
    TMyTabSheet2 *page = FForm.pcPlaylist->AddTab();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (AFrame) {
        // The page frame's playlist feeds the new view; its menu and cue bench requests go to the
        // form, and a column change spreads to the other lists through SyncColumns.
        auto *view = new TPlaylistPageView(page, AFrame);
        view->OnPrepareMenu = [this](TPlaylistPageView *AView) { FForm.PreparePageMenu(AView); };
        view->OnCueBench = [this](const QString &AFileName) { FForm.LaunchCueBench(AFileName); };
        view->OnLayoutChange = [this](TPlaylistPageView *AView) { SyncColumns(AView->PageFrame()); };
        // A new list starts with the profile's shared column layout.
        if (Profile)
            view->LoadColumns(*Profile->Col_Master);
        layout->addWidget(view);
    } else if (ATabType == ttCartWall) {
        // The page just added is the last one, so its index is PageCount() - 1; with three pages
        // it is 2.
        orvanta::BuildCartWallPage(page, FForm.pcPlaylist->PageCount() - 1);
    } else if (const orvanta::TZoneTabFrameKind *kind = orvanta::ZoneTabKind(ATabType); kind && kind->Create) {
        // Other kinds (the web page) are built as the work zones build them, from the page's tab record.
        const int index = FForm.pcPlaylist->PageCount() - 1;
        // The tab record is taken at the new page's index; with no profile or no record there, the
        // frame is built without one and not loaded.
        TPlaylistTab *tab = Profile && index < Profile->PlaylistTabs->Count() ? Profile->PlaylistTabs->Items(index)
                                                                              : nullptr;
        QWidget *frame = kind->Create(page, tab, false);
        if (frame && tab && kind->Load)
            kind->Load(frame, tab);
    }
}

void TPageSetHost::DeletePageView(int AIndex)
{
    const QSignalBlocker blocker(FForm.qvSmartTabs1);
    // The form's current list pointer is cleared before the page goes, so it is not left pointing
    // at a freed view.
    if (FForm.lvPlaylist && FForm.lvPlaylist == View(AIndex))
        FForm.lvPlaylist = nullptr;
    FForm.qvSmartTabs1->DeleteTab(AIndex);
    FForm.pcPlaylist->DeleteTab(AIndex);
}

void TPageSetHost::MovePageView(int AFrom, int ATo, bool ACaptionMoved)
{
    const QSignalBlocker blocker(FForm.qvSmartTabs1);
    // When the tab bar has already moved the caption, only the page moves; otherwise the captions
    // are moved here too. Example: captions A, B, C with AFrom 0 and ATo 2 become B, C, A.
    if (!ACaptionMoved) {
        QList<TqvSmartTabs::TTab> tabs = FForm.qvSmartTabs1->Tabs();
        tabs.move(AFrom, ATo);
        FForm.qvSmartTabs1->SetTabs(tabs);
    }
    FForm.pcPlaylist->MovePage(AFrom, ATo);
}

void TPageSetHost::SetPageCaption(int AIndex, const QString &ACaption)
{
    const QSignalBlocker blocker(FForm.qvSmartTabs1);
    QList<TqvSmartTabs::TTab> tabs = FForm.qvSmartTabs1->Tabs();
    // An index outside the captions is ignored.
    if (AIndex < 0 || AIndex >= tabs.size())
        return;
    tabs[AIndex].caption = ACaption;
    FForm.qvSmartTabs1->SetTabs(tabs);
}

void TPageSetHost::ShowPageView(int AIndex)
{
    {
        // The page host's signals are blocked only while it switches page; the block ends at the
        // closing brace, before the current list and tab bar are updated.
        const QSignalBlocker blocker(FForm.pcPlaylist);
        FForm.pcPlaylist->SetPageIndex(AIndex);
    }
    FForm.lvPlaylist = View(AIndex);
    FForm.qvSmartTabs1->SkipTabChangeEvent = true;
    FForm.qvSmartTabs1->SetActiveTab(AIndex);
    FForm.qvSmartTabs1->SkipTabChangeEvent = false;
}

void TPageSetHost::SetActiveTab2(int AIndex)
{
    FForm.qvSmartTabs1->SetActiveTab2(AIndex);
}

void TPageSetHost::RepaintTabs()
{
    FForm.qvSmartTabs1->update();
}

bool TPageSetHost::InputQuery(const QString &ACaption, const QString &APrompt, QString &AValue)
{
    return MyInputQuery(ACaption, APrompt, AValue, &FForm);
}

int TPageSetHost::MessageBox(const QString &AText, const QString &ACaption, int AFlags)
{
    return MyMessageBox(AText, ACaption, AFlags);
}

bool TPageSetHost::PickColor(TColor &AColor, QStringList &ACustomColors)
{
    // clNone opens the picker on white; any other colour is converted for the dialog.
    QColor color = AColor == clNone ? QColor(Qt::white) : orvanta::toQColor(orvanta::ColorRef(AColor));
    // On cancel AColor is left unchanged and false is returned.
    if (!orvanta::PickColorWithCustoms(color, ACustomColors, &FForm))
        return false;
    AColor = TColor(orvanta::fromQColor(color));
    return true;
}

void TPageSetHost::PageShown(int, TPlaylistPageFrame *ADisplayedFrame)
{
    // File info shows only when the page has a playlist frame, a profile is loaded and that
    // profile asks for information.
    FForm.LeftPanel->pnFileInfo->setVisible(ADisplayedFrame && Profile && Profile->ShowInformation);
    FForm.ApplyMarkSwitches();
    FForm.LeftPanel->tmrUpdateTagInfo->stop();
    FForm.UpdateCaption();
}

void TPageSetHost::RequestProfileAutoSave()
{
    FForm.Profiles->RequestProfileAutoSave();
}

// The leading :: calls the global function, not this member, which would call itself.
void TPageSetHost::ClosePrelisten()
{
    ::ClosePrelisten();
}

void TPageSetHost::TracksChanged()
{
    FForm.OnAir->UpdateTimeLabels();
}

void TPageSetHost::SyncColumns(TPlaylistPageFrame *ASource)
{
    // Every page shows the layout last changed; the profile keeps it.
    const TPlaylistPageView *source = nullptr;
    // The first loop finds the list showing ASource; if several match, the last one found is used.
    for (int i = 0; i < FForm.pcPlaylist->PageCount(); ++i)
        if (TPlaylistPageView *v = View(i); v && v->PageFrame() == ASource)
            source = v;
    // Without a source list or a profile nothing is copied.
    if (!source || !Profile)
        return;
    // The source's layout is written to the profile's master column set, then loaded into every
    // other list, so all lists end up with the same columns.
    source->SaveColumns(*Profile->Col_Master);
    for (int i = 0; i < FForm.pcPlaylist->PageCount(); ++i)
        if (TPlaylistPageView *v = View(i); v && v != source)
            v->LoadColumns(*Profile->Col_Master);
}
