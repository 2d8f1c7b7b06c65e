/*
 * Sets up the work zones. The constructor creates the zone handler and the additional zone window,
 * publishes the handler, and registers a frame kind for each tab type. Each kind has a Create that
 * builds the frame on a page, and most also have a Save and a Load that copy frame state to and
 * from the tab record. It binds the main window's two strips to the handler as zones 0 and 1 and
 * wires callbacks between the form, the strips and the window. The destructor undoes this in
 * reverse: it clears the callbacks, unpublishes the handler, registers empty kinds and closes the
 * window before destroying it. UpdateZoneTabColors and DropSchedulerFrames walk the pages of zones
 * 0 to 2.
 */
#include "mainwindow/ui/work_zones_install.h"

#include "audio/prelisten/prelisten.h"
#include "core/settings/com_stationtime.h"
#include "frames/ui/frm_zone.h"
#include "frames/ui/work_zones.h"
#include "core/settings/profile_files.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_profiles.h"

#include "broadcast/install/broadcast_services_impl.h"
#include "broadcast/ui/fr_stats.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_treecolumns.h"
#include "core/ui/com_settings_ui.h"
#include "services/frames/zone_tab_kinds.h"
#include "frames/ui/fr_auxplayer.h"
#include "frames/ui/fr_notepad.h"
#include "frames/ui/fr_playbackqueue.h"
#include "frames/ui/fr_webbrowser.h"
#include "frames/zones/zone_state.h"
#include "library/ui/fr_search.h"
#include "library/ui/search_list_view.h"
#include "remote/ui/fr_songrequest.h"
#include "mainwindow/ui/library_pages.h"
#include "controls/mz_page_control.h"
#include "frames/ui/tab_strip_events.h"
#include "frames/ui/zone_view.h"
#include "library/ui/fr_fileexplorer.h"
#include "library/ui/fr_fileexplorertree.h"
#include "mainwindow/ui/work_zone_strips.h"
#include "scheduler/page/event_columns.h"
#include "scheduler/page/event_page_model.h"
#include "scheduler/page/scheduler_pages.h"
#include "scheduler/ui/fr_scheduler.h"
#include "scheduler/ui/scheduler_tree.h"
#include "scheduler/engine/scheduler.h"

#include <QCheckBox>
#include <QHeaderView>

#include <QAction>
#include <QMenu>

namespace {

// The search tab: its field, sort direction, source and result columns live in its tab record.
void registerSearchTabs()
{
    orvanta::TZoneTabFrameKind k;
    k.Create = [](QWidget *APage, TPlaylistTab *, bool) {
        auto *fr = new TSearchFr(APage);
        fr->Init(false);
        return static_cast<QWidget *>(fr);
    };
    k.Save = [](QWidget *AFrame, TPlaylistTab *ATab) {
        // Save and Load here, as in the other kinds, do nothing when the frame is of another type.
        auto *fr = qobject_cast<TSearchFr *>(AFrame);
        if (!fr)
            return;
        ATab->SearchIdx = fr->FieldIdx();
        ATab->SearchSortDir = fr->SearchSortDir();
        ATab->LibraryId = fr->LibraryId();
        ATab->Folder = fr->Folder();
        // The result list's column layout goes into the tab record's column set.
        SaveTreeColumns(TTreeViewColumns(*fr->FLV), *ATab->Cols);
    };
    k.Load = [](QWidget *AFrame, TPlaylistTab *ATab) {
        auto *fr = qobject_cast<TSearchFr *>(AFrame);
        if (!fr)
            return;
        fr->SetFieldIdx(ATab->SearchIdx);
        fr->SetSearchSortDir(ATab->SearchSortDir);
        int library = fr->LibraryId();
        QString folder = fr->Folder();
        // The stored source may change library and folder. Each setter runs only when the value
        // differs from the frame's current one.
        orvanta::ApplyStoredSearchSource(*ATab, library, folder);
        if (library != fr->LibraryId())
            fr->SetLibraryId(library);
        if (folder != fr->Folder())
            fr->SetFolder(folder);
        TTreeViewColumns columns(*fr->FLV);
        LoadTreeColumns(columns, *ATab->Cols);
    };
    orvanta::RegisterZoneTabKind(ttSearch, std::move(k));
}

// The "REQ" tab shows the song requests, as the song-request window does.
void registerSongRequestTabs()
{
    orvanta::TZoneTabFrameKind k;
    k.Create = [](QWidget *APage, TPlaylistTab *, bool) {
        auto *fr = new TSongRequestFr(APage);
        fr->Init();
        // The list is filled at creation; with no Save or Load, this tab keeps no state in its
        // record.
        fr->UpdateList();
        return static_cast<QWidget *>(fr);
    };
    orvanta::RegisterZoneTabKind(ttSongRequests, std::move(k));
}

// The statistics tab shows no OK button and keeps the period chosen in it.
void registerStatisticsTabs()
{
    orvanta::TZoneTabFrameKind k;
    k.Create = [](QWidget *APage, TPlaylistTab *, bool) {
        TBroadcastServices *services = orvanta::InstalledBroadcastServices();
        // Without installed broadcast services, the frame gets no statistics database.
        auto *fr = new TStatsFr(PlayerIni, services ? services->StatsDatabase() : nullptr, nullptr, APage);
        fr->setContentsMargins(8, 8, 8, 8);
        fr->SetOnButtonClick({});
        fr->Init();
        return static_cast<QWidget *>(fr);
    };
    k.Save = [](QWidget *AFrame, TPlaylistTab *ATab) {
        if (auto *fr = qobject_cast<TStatsFr *>(AFrame))
            ATab->StatPeriodIndex = fr->StatPeriodIdx();
    };
    k.Load = [](QWidget *AFrame, TPlaylistTab *ATab) {
        if (auto *fr = qobject_cast<TStatsFr *>(AFrame))
            fr->SetStatPeriodIdx(ATab->StatPeriodIndex);
    };
    orvanta::RegisterZoneTabKind(ttStatistics, std::move(k));
}

// The queue, web and notes tabs; their frames keep their state in the tab record.
void registerFrameTabs()
{
    orvanta::TZoneTabFrameKind queue;
    // The queue and aux frames read their tab record when they are created; the queue kind has no
    // Save or Load.
    queue.Create = [](QWidget *APage, TPlaylistTab *ATab, bool) {
        return static_cast<QWidget *>(CreateQueueTabFrame(APage, ATab));
    };
    orvanta::RegisterZoneTabKind(ttPlaybackQueue, std::move(queue));

    orvanta::TZoneTabFrameKind web;
    web.Create = [](QWidget *APage, TPlaylistTab *, bool) {
        return static_cast<QWidget *>(CreateWebBrowserTabFrame(APage));
    };
    // The web and notes state functions take the page, the frame's parent widget, rather than the
    // frame.
    web.Save = [](QWidget *AFrame, TPlaylistTab *ATab) { SaveWebTabState(AFrame->parentWidget(), *ATab); };
    web.Load = [](QWidget *AFrame, TPlaylistTab *ATab) { LoadWebTabState(AFrame->parentWidget(), *ATab); };
    orvanta::RegisterZoneTabKind(ttWebBrowser, std::move(web));

    orvanta::TZoneTabFrameKind notes;
    notes.Create = [](QWidget *APage, TPlaylistTab *ATab, bool) {
        return static_cast<QWidget *>(CreateNotepadTabFrame(APage, ATab));
    };
    notes.Save = [](QWidget *AFrame, TPlaylistTab *ATab) { SaveNotepadTabState(AFrame->parentWidget(), *ATab); };
    notes.Load = [](QWidget *AFrame, TPlaylistTab *ATab) { LoadNotepadTabState(AFrame->parentWidget(), *ATab); };
    orvanta::RegisterZoneTabKind(ttNotepad, std::move(notes));

    orvanta::TZoneTabFrameKind aux;
    aux.Create = [](QWidget *APage, TPlaylistTab *ATab, bool) {
        return static_cast<QWidget *>(CreateAuxTabFrame(APage, ATab));
    };
    aux.Save = SaveAuxTabState;
    aux.Load = LoadAuxTabState;
    orvanta::RegisterZoneTabKind(ttAuxPlayer, std::move(aux));
}

// The scheduler tab: a page of the program's scheduler with its own sort, groups, filter and columns, kept
// in its tab record. Without a running scheduler the page stays empty.
void registerSchedulerTabs(const std::function<orvanta::scheduler::TSchedulerPages *()> &ARunningPages)
{
    using orvanta::scheduler::TSchedulerFr;
    orvanta::TZoneTabFrameKind k;
    // A tab built while a profile loads does not become the scheduler's active page or refresh its
    // lists; a tab the user adds does both.
    k.Create = [ARunningPages](QWidget *APage, TPlaylistTab *, bool AFromProfile) -> QWidget * {
        orvanta::scheduler::TSchedulerPages *pages = ARunningPages ? ARunningPages() : nullptr;
        if (!pages)
            return nullptr;
        auto *fr = new TSchedulerFr(*pages, APage);
        fr->Init();
        pages->Scheduler().State().StatusUpdate();
        if (!AFromProfile) {
            pages->SetActivePage(&fr->Model());
            pages->RefreshScheduleLists(true);
        }
        return fr;
    };
    k.Save = [](QWidget *AFrame, TPlaylistTab *ATab) {
        auto *fr = qobject_cast<TSchedulerFr *>(AFrame);
        if (!fr)
            return;
        ATab->ScheduleSortColumn = fr->Model().SortColumn();
        // The direction is stored as 1 for descending and 0 for ascending.
        ATab->ScheduleSortDirection = fr->Model().SortDescending() ? 1 : 0;
        ATab->ScheduleShowGroups = fr->Showgroups1->isChecked();
        ATab->ScheduleShowFilters = fr->Filter1->isChecked();
        ATab->ScheduleFilterEnabledEvents = fr->chFilterEnabled->isChecked();
        std::array<bool, 7> days{};
        // The seven day checkboxes are stored as one text.
        for (int d = 0; d < 7; ++d)
            days[std::size_t(d)] = fr->cb_day[d]->isChecked();
        ATab->ScheduleFilterDays = orvanta::ScheduleFilterDaysText(days);
        ATab->ScheduleMinGroups = fr->Model().MinimizedGroups;
        SaveTreeColumns(TTreeViewColumns(*fr->EventList), *ATab->Cols);
    };
    k.Load = [](QWidget *AFrame, TPlaylistTab *ATab) {
        auto *fr = qobject_cast<TSchedulerFr *>(AFrame);
        if (!fr)
            return;
        fr->chFilterEnabled->setChecked(ATab->ScheduleFilterEnabledEvents);
        // The days start from the current checkboxes, so text that fails to parse leaves them as
        // they are. On success, cb_all is ticked only when all seven days are on.
        std::array<bool, 7> days{};
        for (int d = 0; d < 7; ++d)
            days[std::size_t(d)] = fr->cb_day[d]->isChecked();
        if (orvanta::ScheduleFilterDaysFromText(ATab->ScheduleFilterDays, days)) {
            for (int d = 0; d < 7; ++d)
                fr->cb_day[d]->setChecked(days[std::size_t(d)]);
            fr->cb_all->setChecked(std::all_of(days.begin(), days.end(), [](bool ADay) { return ADay; }));
        }
        fr->Model().MinimizedGroups = ATab->ScheduleMinGroups;
        const int column = ATab->ScheduleSortColumn;
        const bool descending = orvanta::StoredSortDirection(ATab->ScheduleSortDirection) == 1;
        // A column outside -1 to ecColumnCount-1 leaves the model's sort and the header indicator
        // as they are.
        if (column >= -1 && column < orvanta::scheduler::ecColumnCount) {
            fr->Model().SetSort(column, descending);
            fr->EventList->header()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
        TTreeViewColumns columns(*fr->EventList);
        LoadTreeColumns(columns, *ATab->Cols);
        // Both rebuild the page's rows with the switches above.
        fr->ShowGroups(ATab->ScheduleShowGroups);
        fr->ShowFilters(ATab->ScheduleShowFilters);
    };
    orvanta::RegisterZoneTabKind(ttScheduler, std::move(k));
}

// The file-explorer tab: its folder lives in the tab record's FileName.
void registerExplorerTabs(TForm1 &AForm)
{
    using namespace orvanta::library;
    orvanta::TZoneTabFrameKind k;
    // The form is captured by reference, so it must outlive the registration; the destructor
    // registers an empty kind.
    k.Create = [&AForm](QWidget *APage, TPlaylistTab *, bool AFromProfile) {
        QWidget *fr = orvanta::CreateExplorerFrame(APage, AForm);
        // A tree the user just added starts open at its folder.
        if (auto *tree = qobject_cast<TFileExplorerTreeFr *>(fr); tree && !AFromProfile)
            tree->UpdateTree();
        return fr;
    };
    k.Save = [](QWidget *AFrame, TPlaylistTab *ATab) {
        // A tree frame and a list frame both keep their folder in FileName.
        if (auto *tree = qobject_cast<TFileExplorerTreeFr *>(AFrame))
            ATab->FileName = tree->Folder();
        else if (auto *list = qobject_cast<TFileExplorerFr *>(AFrame))
            ATab->FileName = list->Folder();
    };
    k.Load = [](QWidget *AFrame, TPlaylistTab *ATab) {
        if (auto *tree = qobject_cast<TFileExplorerTreeFr *>(AFrame))
            tree->SetFolder(ATab->FileName);
        else if (auto *list = qobject_cast<TFileExplorerFr *>(AFrame))
            list->SetFolder(ATab->FileName);
    };
    orvanta::RegisterZoneTabKind(ttFileExplorer, std::move(k));
}

} // namespace

// FWindow is given *FHandler, so the handler must exist before the window is made.
TWorkZonesInstall::TWorkZonesInstall(TForm1 &AForm, std::function<orvanta::scheduler::TSchedulerPages *()> ARunningPages)
    : FForm(AForm), FHandler(std::make_unique<TZoneHandler>()), FWindow(std::make_unique<TZoneFrm>(*FHandler))
{
    // The handler is published before the kinds and zones are set up; the destructor clears it
    // again.
    orvanta::SetZoneHandler(FHandler.get());
    registerSearchTabs();
    registerSongRequestTabs();
    registerStatisticsTabs();
    registerFrameTabs();
    registerSchedulerTabs(ARunningPages);
    registerExplorerTabs(FForm);
    TWorkZoneStrips &strips = *FForm.ZoneStrips;
    // Zones 0 and 1 are the main window's strips and page controls, with the form as their owner.
    for (int zone = 0; zone < 2; ++zone)
        FHandler->SetZone(zone, strips.Strip(zone), strips.Pages(zone), &FForm);
    strips.RequestProfileAutoSave = [this] { FForm.Profiles->RequestProfileAutoSave(); };
    strips.ClosePrelisten = [] { ClosePrelisten(); };
    strips.OnLookChanged = [this] {
        // The additional window's strip copies the playlist strip's look, and then the frames on
        // the zone pages repaint their own colours.
        CopyStripLook(*FForm.qvSmartTabs1, *FWindow->qvSmartTabs3);
        UpdateZoneTabColors();
    };
    FWindow->PositionsFile = [] { return orvanta::ProfilePositionsFile(ProfileFileName); };
    FWindow->RequestProfileAutoSave = [this] { FForm.Profiles->RequestProfileAutoSave(); };
    FWindow->ClosePrelisten = [] { ClosePrelisten(); };
    FWindow->MainWindow = [this] { return static_cast<QWidget *>(&FForm); };
    // The main window's items as its language file left them.
    FWindow->MainMenuCaption = [this](const QString &AName) {
        const QAction *a = FForm.findChild<QAction *>(AName);
        // Falls back to a submenu's action when AName names a QMenu; when neither is found, the
        // text is empty.
        if (!a)
            if (const QMenu *m = FForm.findChild<QMenu *>(AName))
                a = m->menuAction();
        return a ? a->text() : QString();
    };
    FWindow->OnClosed = [this] {
        // Closing the window unticks DZone and refreshes the additional zone's state.
        FForm.DZone->setChecked(false);
        FForm.UpdateAdditionalWZState();
    };
    FHandler->OnTabAdded = [this] { FForm.UpdateInterfaceFromProfile(true); };
    FForm.OnShowAdditionalZone = [this](bool AShow) { FWindow->ZoneShow(AShow); };
    // True only for the additional zone window.
    FForm.PreviewsKeysOf = [this](QWidget *AWindow) { return AWindow == FWindow.get(); };
    FForm.OnZonesLoaded = [this] {
        // Zones are rebuilt before their state is loaded; the window applies user rights, and it
        // initialises only while shown.
        FHandler->RebuildZones();
        FHandler->LoadZonesState();
        FWindow->ChangeUIUserRights();
        if (FWindow->isVisible())
            FWindow->Init();
    };
    FForm.OnZonesSaving = [this] {
        FHandler->SaveZonesState();
        FWindow->SavePos();
    };
}

TWorkZonesInstall::~TWorkZonesInstall()
{
    // These callbacks capture this, so they are cleared before the object goes away.
    FForm.OnZonesSaving = nullptr;
    FForm.PreviewsKeysOf = nullptr;
    FForm.OnZonesLoaded = nullptr;
    FForm.OnShowAdditionalZone = nullptr;
    FForm.ZoneStrips->RequestProfileAutoSave = nullptr;
    FForm.ZoneStrips->ClosePrelisten = nullptr;
    FForm.ZoneStrips->OnLookChanged = nullptr;
    orvanta::SetZoneHandler(nullptr);
    // The list must match the kinds registered in the constructor; an empty kind replaces each
    // one.
    for (int kind : {ttSearch, ttSongRequests, ttStatistics, ttPlaybackQueue, ttWebBrowser, ttNotepad, ttAuxPlayer,
                     ttScheduler, ttFileExplorer})
        orvanta::RegisterZoneTabKind(kind, {});
    // Close runs while FWindow still exists, so Tag is set before the window is destroyed.
    Close();
    FWindow.reset();
}

void TWorkZonesInstall::UpdateZoneTabColors()
{
    using namespace orvanta::library;
    // Only aux, file-explorer and search frames are recoloured; other frames and missing zones are
    // skipped.
    for (int zone = 0; zone < 3; ++zone) {
        TZoneView *view = FHandler->Zone(zone);
        for (int i = 0; view && i < view->PageCount(); ++i) {
            QWidget *fr = view->Frame(i);
            if (auto *aux = qobject_cast<TAuxPlayerFr *>(fr))
                aux->UpdateColors();
            else if (auto *tree = qobject_cast<TFileExplorerTreeFr *>(fr))
                tree->UpdateColors();
            else if (auto *list = qobject_cast<TFileExplorerFr *>(fr))
                list->UpdateColors();
            else if (auto *search = qobject_cast<TSearchFr *>(fr))
                search->UpdateColors();
        }
    }
}

void TWorkZonesInstall::DropSchedulerFrames()
{
    // Deletes every scheduler frame under each zone's page control, nested ones included, since
    // findChildren searches recursively; the tabs themselves are left.
    for (int zone = 0; zone < 3; ++zone)
        if (TZoneView *view = FHandler->Zone(zone))
            for (auto *fr : view->Pages()->findChildren<orvanta::scheduler::TSchedulerFr *>())
                delete fr;
}

void TWorkZonesInstall::Close()
{
    // After FWindow has been reset, a call returns at once.
    if (!FWindow)
        return;
    FWindow->Tag = 1;
    FWindow->close();
}
