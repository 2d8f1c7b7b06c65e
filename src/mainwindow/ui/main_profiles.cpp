// Profiles of the main window: the save and the load of the whole file set, the profile commands of the
// Settings menu and the delayed auto-save.

#include "mainwindow/ui/main_profiles.h"

#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/m3u.h"
#include "controls/bar.h"
#include "controls/frm_myinputquery.h"
#include "controls/mz_button.h"
#include "controls/mz_track.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_fxparams.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_notice.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_wndmsg.h"
#include "core/util/startup_log.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/pages/playlist_page_set.h"
#include "mainwindow/pages/profile_autosave.h"
#include "core/settings/profile_files.h"
#include "mainwindow/ui/greyed_hints.h"
#include "mainwindow/ui/page_set_host.h"
#include "mainwindow/ui/plmain_notices.h"
#include "mainwindow/ui/work_zone_strips.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/overlay/ov_overlay.h"
#include "services/remote/uac.h"
#include "scheduler/engine/scheduler.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

// Saves and loads the main window's profile as a set of files: the profile itself, one playlist
// per playlist page and the scheduler's schedule. It also keeps the Settings menu's Load and
// Delete submenus in step with the profile folder. A load reads the same file into two objects:
// the window is rebuilt against the first, and the second, untouched by the rebuild, then becomes
// the global Profile. PointPlayersAtProfile follows each swap. A save runs CollectProfileValues
// before Profile->Save. Menu refreshes are posted as a TUpdateProfileMenus notice and handled
// later by FillProfileMenus, and ProfileFiles holds the listed paths, indexed by each menu item's
// tag.
QStringList ProfileFiles;

namespace {

// The profile files changed: the Load and Delete menus list them again once the change is done.
struct TUpdateProfileMenus
{
};

// Runs AProc with AFlag set, clearing it again whatever happens.
template <typename F> void withFlag(bool &AFlag, F AProc)
{
    AFlag = true;
    // The local struct's destructor clears the flag when the scope ends, also when AProc throws,
    // so the flag cannot stay set after an exception.
    const struct Reset {
        bool &Flag;
        ~Reset() { Flag = false; }
    } reset{AFlag};
    AProc();
}

} // namespace

TMainProfiles::TMainProfiles(TForm1 &AForm) : FForm(AForm)
{
    // Parented to the window, so Qt deletes the timer with the window.
    tmrProfileSaver = new QTimer(&FForm);
    tmrProfileSaver->setObjectName(QStringLiteral("tmrProfileSaver"));
    tmrProfileSaver->setInterval(2000);
    tmrProfileSaver->setSingleShot(true);
    // The delayed save writes to the current ProfileFileName, keeps the scheduler's current file
    // (soDoNotChangeCurrentFile) and posts no menu refresh, because re-saving the same file adds
    // no entry to the menus.
    FProfileAutoSave = std::make_unique<TProfileAutoSave>(tmrProfileSaver, [this] {
        SaveProfile(ProfileFileName, TScheduleSaveOptions(soDoNotChangeCurrentFile), true);
    });
}

TMainProfiles::~TMainProfiles()
{
    // FreeProfile clears the global Profile before freeing it, so the global never points at a
    // freed object after destruction.
    FreeProfile();
}

void TMainProfiles::BuildProfileMenus()
{
    // The Settings menu may already hold other commands.
    QMenu *settings = FForm.ShellMenus->SettingsMenu();
    N33 = settings->addAction(QStringLiteral("Save profile"));
    N33->setObjectName(QStringLiteral("N33"));
    connect(N33, &QAction::triggered, this, [this] { N33Click(); });
    settings->setToolTipsVisible(true);
    // Both submenus start empty; FillProfileMenus fills them from the profile folder.
    mLoadProfile = settings->addMenu(QStringLiteral("Load profile"));
    mLoadProfile->setObjectName(QStringLiteral("mLoadProfile"));
    Deleteprofile1 = settings->addMenu(QStringLiteral("Delete profile"));
    Deleteprofile1->setObjectName(QStringLiteral("Deleteprofile1"));
    // Checks itself; the auto-save reads the profile's value, which the next save takes from here.
    mAutoSavePrf = settings->addAction(QStringLiteral("Profile auto-save"));
    mAutoSavePrf->setObjectName(QStringLiteral("mAutoSavePrf"));
    mAutoSavePrf->setCheckable(true);
    (new orvanta::TNoticeHook(&FForm, this))->On<TUpdateProfileMenus>([this](const TUpdateProfileMenus &) {
        WMUpdateProfileMenus();
    });
}

void TMainProfiles::BuildProfileLabel()
{
    lbProfile = new QLabel(&FForm);
    lbProfile->setObjectName(QStringLiteral("lbProfile"));
    FForm.statusBar()->addPermanentWidget(lbProfile);
}

// ---- save

void TMainProfiles::SaveProfile(const QString &FN, TScheduleSaveOptions AScheduleOptions, bool ASkipMenuUpdate)
{
    // With no profile loaded yet, or no name, nothing is written; an auto-save that fires before
    // the first LoadProfile does nothing.
    if (!Profile || FN.isEmpty())
        return;
    // For example "Morning" becomes "Morning.prf". The name is made current before anything is
    // written, so UpdateCaption already shows it.
    const QString fn = orvanta::WithProfileExtension(FN);
    ProfileFileName = fn;
    FForm.UpdateCaption();
    // Widget state goes into Profile first; the page playlists and the zones callback below may
    // still add to it before Profile->Save writes the file.
    CollectProfileValues();
    // The second argument is true unless soDoNotChangeCurrentFile is set, so only a plain save
    // makes this schedule file the scheduler's current one.
    if (FForm.ProfileScheduler)
        FForm.ProfileScheduler->SaveSchedule(orvanta::ProfileScheduleFile(DataFolder, fn),
                                       !AScheduleOptions.testFlag(soDoNotChangeCurrentFile));
    Profile->Sz_Width = FForm.LeftPanel->pnLeft->width();
    // The control panel's height follows its contents here (no splitter under it yet): the profile keeps
    // its stored height instead of one that changes with the window's size.
    Profile->Sz_HeightM = MaximizedCPHeight;
    // Each page writes its own playlist file, named from the profile name and the page index i.
    for (int i = 0; i < FForm.Pages()->PageCount(); ++i)
        if (TPlaylistPageFrame *frame = FForm.Pages()->Frame(i))
            frame->SavePlaylist(orvanta::ProfilePagePlaylistFile(fn, i));
    FForm.PageHost()->SaveKindStates();
    if (FForm.OnZonesSaving)
        FForm.OnZonesSaving();
    Profile->Save(fn, true);
    // A new profile name may have been created, so the Load and Delete menus are refilled once
    // this save has returned.
    if (!ASkipMenuUpdate)
        orvanta::PostNotice(&FForm, TUpdateProfileMenus{});
    QString error;
    // A failure to record the last profile name is only logged; the profile itself has already
    // been saved.
    if (!SaveLastProfileName(&error))
        WriteLog(error, rtError);
}

void TMainProfiles::CollectProfileValues()
{
    // Only SaveProfile calls this, and it does so after checking that Profile is not null.
    TProfileStd &p = *Profile;
    p.Gain = FForm.LeftPanel->Gain->value();
    p.AdditionalFX = orvanta::FXParamsToText(AutoAmpParams);
    // The buttons' own state (Qt marks a child disabled with its parent too): the close disables the whole
    // window before this save.
    const auto available = [](const QWidget *AButton) { return !AButton->testAttribute(Qt::WA_ForceDisabled); };
    // The btn* fields store whether each button is available, and the bt* fields below store
    // whether it is pressed.
    p.btnShuffle = available(FForm.Transport->btShuffle);
    p.btnRepeat = available(FForm.Transport->btRepeat);
    p.btnBreak = available(FForm.Transport->btBreak);
    p.btnRepeatList = available(FForm.Transport->btRepeatList);
    p.btShuffle = FForm.Transport->btShuffle->Down();
    p.btRepeat = FForm.Transport->btRepeat->Down();
    p.btBreak = FForm.Transport->btBreak->Down();
    p.btRepeatList = FForm.Transport->btRepeatList->Down();
    p.ctrVolume = !FForm.Transport->tbVol->isHidden();
    p.Volume = FForm.Transport->tbVol->Position();
    p.AutoSavePrf = mAutoSavePrf->isChecked();
    // In full screen the window's geometry is not its normal one, so the stored bounds are left as
    // they were.
    if (!FForm.ShellMenus->Fullscreen1->isChecked()) {
        const QRect g = FForm.geometry();
        const orvanta::TProfileBounds b = orvanta::BoundsToSave(g.x(), g.y(), g.width(), g.height(), FForm.isMaximized());
        p.FormLeft = b.Left;
        p.FormTop = b.Top;
        p.FormWidth = b.Width;
        p.FormHeight = b.Height;
    }
    p.CenterList = FForm.cbCenterList->isChecked();
    p.LeftTabIdx = FForm.LeftPanel->PageControl1->currentIndex();
    FForm.ZoneStrips->StoreSizes(p.WorkZone2Size, p.WorkZone3Size);
    if (FForm.ProfileScheduler) {
        // The three-state switch is stored as two booleans: on gives ScheduleState true, suspended
        // gives SchedulerSuspended true, and off gives both false. ApplyLoadedProfile reverses
        // this, and suspended takes precedence there.
        const TSchedulerOnState on = FForm.ProfileScheduler->State().SchedulerOn();
        p.ScheduleState = on == sosOn;
        p.SchedulerSuspended = on == sosSuspended;
        p.SchedulerManual = FForm.ProfileScheduler->State().Manual();
    }
}

// ---- load

bool TMainProfiles::LoadProfile(const QString &FN, QString *AError)
{
    // Reports through AError when the caller passes one, otherwise through a message box, and
    // always returns false, so the refusal returns before any teardown.
    const auto refuse = [&](const QString &AText) {
        if (AError)
            *AError = AText;
        else
            MyMessageBox(AText, QStringLiteral("Error"), orvanta::MB_OK | orvanta::MB_ICONERROR);
        return false;
    };
    // Copy A is what the window works on while it is rebuilt; copy B, read from the same file, replaces it
    // afterwards, so that nothing the rebuild stores into the profile persists.
    auto a = std::make_unique<TProfileStd>();
    auto b = std::make_unique<TProfileStd>();
    if (!FN.isEmpty()) {
        // Once a profile is current, a wrong name must not replace it by defaults that the next save would
        // write over the current profile's files.
        if (FProfile && !orvanta::ProfileExists(FN))
            return refuse(QStringLiteral("The profile \"%1\" does not exist. The current profile stays loaded.").arg(FN));
        // On the very first load there is no FProfile, so a failed read does not refuse; the load
        // goes on with whatever copy A holds.
        const orvanta::SettingsReadState read = a->Read(FN);
        if (FProfile && !read.ReadSuccessful)
            return refuse(QStringLiteral("The profile \"%1\" cannot be read (%2). The current profile stays loaded.")
                              .arg(FN, read.ReadErrorText));
        // The second copy is read from the same file. It is the one kept after the rebuild.
        b->Read(FN);
    } else {
        // An empty FN gives a new profile: both copies get the Flat style.
        for (TProfileStd *p : {a.get(), b.get()}) {
            p->LoadStyle(QStringLiteral("Flat"));
            p->CurrentStyleName = QStringLiteral("Flat");
        }
    }

    ++FProfileLoadCount;
    // The player's playlists and the pages are dropped while the old profile still exists; only
    // after that is the old profile freed.
    if (MainPlayer)
        MainPlayer->ResetPlaylists();
    FForm.Pages()->Clear();
    FreeProfile();
    FProfile = std::move(a);
    Profile = FProfile.get();
    // The players are repointed right after the swap, so none of them keeps the pointer freed by
    // FreeProfile.
    PointPlayersAtProfile();
    if (FForm.ProfileScheduler)
        FForm.ProfileScheduler->LastEventTitle.clear();
    // Each copy gets at least one playlist tab. For example, a profile holding only non-playlist
    // tabs gets "Playlist 0" added in both copies, so the pages built from A match the tabs of B.
    for (TProfileStd *p : {FProfile.get(), b.get()}) {
        bool hasPlaylist = false;
        for (int i = 0; i < p->PlaylistTabs->Count(); ++i)
            hasPlaylist = hasPlaylist || p->PlaylistTabs->Items(i)->TabType == ttPlaylist;
        if (!hasPlaylist)
            p->PlaylistTabs->Add()->Caption = QStringLiteral("Playlist 0");
    }
    FForm.Pages()->Attach();
    FForm.RebuildPlaylistPages();
    // Only a file that exists becomes the current name; an empty FN leaves the previous
    // ProfileFileName in place.
    if (QFileInfo::exists(FN)) {
        ProfileFileName = FN;
        FForm.UpdateCaption();
    }
    // The values come from B, which the page rebuild did not touch.
    ApplyLoadedProfile(*b);
    if (FForm.ProfileScheduler && !FN.isEmpty())
        FForm.ProfileScheduler->LoadSchedule(orvanta::ProfileScheduleFile(DataFolder, FN), false);

    // Move-assigning frees copy A here; the players are repointed at once, before anything else
    // runs.
    FProfile = std::move(b);
    Profile = FProfile.get();
    PointPlayersAtProfile();
    // The flag suppresses option updates during the four SetDown calls. UpdatePlaybackOptions then
    // applies them once.
    withFlag(FForm.Transport->FSkipUpdateOptions, [this] {
        FForm.Transport->btRepeat->SetDown(Profile->btRepeat);
        FForm.Transport->btBreak->SetDown(Profile->btBreak);
        FForm.Transport->btShuffle->SetDown(Profile->btShuffle);
        FForm.Transport->btRepeatList->SetDown(Profile->btRepeatList);
    });
    FForm.Transport->UpdatePlaybackOptions();
    FForm.Transport->miSyncManualBreak->setChecked(Profile->SyncManualWithBreak);
    // With the sync option on, the scheduler's manual mode follows the Break button's loaded
    // state.
    if (Profile->SyncManualWithBreak && FForm.ProfileScheduler)
        FForm.ProfileScheduler->State().SetManual(FForm.Transport->btBreak->Down());
    if (FForm.OnZonesLoaded)
        FForm.OnZonesLoaded();
    ApplyProfileLayout();
    orvanta::PostNotice(&FForm, orvanta::TAfterProfileLoad{});
    // The pages already exist, built from the tabs above, so each playlist file is loaded into its
    // matching page.
    LoadProfilePlaylists(FN);
    FForm.UpdateRecentPlaylistsMenu();
    FForm.ShowDuplicates1->setChecked(Profile->ShowDuplicates);
    FForm.ShowNonexistent->setChecked(Profile->ShowNonexistent);
    FForm.ApplyMarkSwitches();
    QString error;
    if (!SaveLastProfileName(&error))
        WriteLog(error, rtError);
    // An auto-save requested while loading would only write back what was just read.
    FProfileAutoSave->Cancel();
    if (dmPlayer)
        dmPlayer->SyncPlaylistQueueMode();
    // The statistics are reset for the new playlists before the view is redrawn.
    if (PlaybackControl) {
        PlaybackControl->ResetStatsData();
        PlaybackControl->UpdatePlaylistStats();
    }
    FForm.RefreshPlaylistView();
    return true;
}

void TMainProfiles::PointPlayersAtProfile()
{
    // The players keep the profile's pointers: they must never see a freed profile.
    if (MainPlayer) {
        MainPlayer->ProfileSettings = Profile;
        // The main player uses the profile's file types only where the player core gave them to it.
        if (MainPlayer->FileTypes)
            MainPlayer->FileTypes = Profile ? Profile->FileTypes : nullptr;
    }
    // Overlay pages are numbered from 1, so the loop runs from 1 to PageCount inclusive.
    if (OverlayManager)
        for (int i = 1; i <= OverlayManager->PageCount(); ++i)
            if (TPlayback *p = OverlayManager->Page(i)->Playback()) {
                p->ProfileSettings = Profile;
                p->FileTypes = Profile ? Profile->FileTypes : nullptr;
            }
}

// The values read (AProfile holds them; Profile may already carry what the page rebuild stored).
void TMainProfiles::ApplyLoadedProfile(TProfileStd &AProfile)
{
    if (FForm.ProfileScheduler)
        FForm.ProfileScheduler->State().SetSkipNextRun(AProfile.SkipNextRunChecked);
    FForm.LeftPanel->Gain->setValue(AProfile.Gain);
    // GainChange runs after setValue so that the loaded gain is applied along with the slider
    // position.
    FForm.LeftPanel->GainChange();
    // FX text that cannot be parsed resets AutoAmpParams to defaults instead of keeping the
    // previous profile's values.
    if (!orvanta::FXParamsFromText(AProfile.AdditionalFX, AutoAmpParams))
        AutoAmpParams.Reset();
    FForm.cbCenterList->setChecked(AProfile.CenterList);
    FForm.Transport->brOneTrack->setChecked(AProfile.Break1);
    FForm.Transport->brOneTrackClick();
    FForm.Transport->miDisableRptOnNext->setChecked(AProfile.DisableRptOnNext);
    // An out-of-range index is ignored. For example, index 7 with 4 tabs keeps the current tab.
    if (AProfile.LeftTabIdx >= 0 && AProfile.LeftTabIdx < FForm.LeftPanel->PageControl1->count())
        FForm.LeftPanel->PageControl1->setCurrentIndex(AProfile.LeftTabIdx);
    FForm.Transport->NextAfterMicOff->setChecked(AProfile.NextTrackAfterMicOff);
    (AProfile.LevelMeterMax == 3 ? FForm.Transport->N3dB1 : FForm.Transport->N0dB1)->trigger();
    (AProfile.LevelMeterRMS ? FForm.Transport->RMS1 : FForm.Transport->Peak1)->trigger();
    mAutoSavePrf->setChecked(AProfile.AutoSavePrf);
    FForm.Transport->tbVol->SetPosition(orvanta::VolumeSliderOnLoad(AProfile.ctrVolume, AProfile.Volume));
    // False hides the file-info panel; true leaves its current visibility unchanged.
    if (!AProfile.ShowInformation)
        FForm.LeftPanel->pnFileInfo->setVisible(false);
    if (FForm.ProfileScheduler) {
        orvanta::scheduler::TSchedulerState &s = FForm.ProfileScheduler->State();
        // Suspended takes precedence over ScheduleState, matching the way CollectProfileValues
        // splits the state.
        s.SetSchedulerOn(AProfile.SchedulerSuspended ? sosSuspended : AProfile.ScheduleState ? sosOn : sosOff);
        s.SetManual(AProfile.SchedulerManual);
    }
}

void TMainProfiles::ApplyProfileLayout()
{
    FForm.statusBar()->setVisible(Profile->ShowStatusBar);
    FForm.ToolBar1->setVisible(Profile->ShowToolBar);
    FForm.LeftPanel->pnLeft->setVisible(Profile->ShowLeftTab);
    // Stored bounds are applied only to a window that is not maximized. BoundsToApply may ask for
    // maximizing, and FitToWorkArea keeps the result inside the screen's work area.
    if (!FForm.isMaximized()) {
        bool maximize = false;
        const orvanta::TProfileBounds b = orvanta::FitToWorkArea(
            orvanta::BoundsToApply({Profile->FormLeft, Profile->FormTop, Profile->FormWidth, Profile->FormHeight},
                                   maximize),
            WorkArea());
        // A zero width or height leaves the geometry as it is.
        if (b.Width > 0 && b.Height > 0)
            FForm.setGeometry(b.Left, b.Top, b.Width, b.Height);
        if (maximize)
            FForm.setWindowState(FForm.windowState() | Qt::WindowMaximized);
    }
    // The minimums are raised into Profile, so the next save writes the corrected sizes.
    Profile->Sz_Width = std::max(Profile->Sz_Width, orvanta::kMinLeftPanelWidth);
    Profile->Sz_Height = std::max(Profile->Sz_Height, orvanta::kMinControlPanelHeight);
    if (auto *split = qobject_cast<QSplitter *>(FForm.LeftPanel->pnLeft->parentWidget())) {
        QList<int> sizes = split->sizes();
        // For example, sizes 250 and 950 give a total of 1200; with Sz_Width 300 the splitter
        // becomes {300, 900}. A total of Sz_Width or less leaves the splitter alone.
        const int total = std::max(0, sizes.value(0) + sizes.value(1));
        if (sizes.size() == 2 && total > Profile->Sz_Width)
            split->setSizes({Profile->Sz_Width, total - Profile->Sz_Width});
    }
    // SaveProfile writes this value back as Sz_HeightM, so the stored height survives unchanged.
    MaximizedCPHeight = Profile->Sz_HeightM;
    FForm.ZoneStrips->Apply(Profile->WorkZones, Profile->WorkZone2Size, Profile->WorkZone3Size, true);
    RestoreWindowPosition();
}

orvanta::TWorkArea TMainProfiles::WorkArea() const
{
    orvanta::TWorkArea area;
    if (const QScreen *s = FForm.screen()) {
        const QRect r = s->availableGeometry();
        // The last field is one past the right edge of the virtual desktop. Without a screen, the
        // default TWorkArea is returned.
        area = {r.x(), r.y(), r.width(), r.height(), s->virtualGeometry().right() + 1};
    }
    return area;
}

void TMainProfiles::RestoreWindowPosition()
{
    if (FForm.isMaximized() || !Profile)
        return;
    // Only the position comes from the profile; the window keeps its current size.
    const orvanta::TProfileBounds b =
        orvanta::WindowPositionToRestore(Profile->FormLeft, Profile->FormTop, FForm.width(), FForm.height(), WorkArea());
    // The client's place, as the save stores it: a frame-based move would drift by the frame each time.
    FForm.setGeometry(b.Left, b.Top, FForm.width(), FForm.height());
}

void TMainProfiles::LoadProfilePlaylists(const QString &FN)
{
    WriteStartupLog(QStringLiteral("Loading playlists"));
    // UTF-8 M3U reading is switched on around the loop and switched off after it.
    EnableM3UUtf8();
    for (int i = 0; i < Profile->PlaylistTabs->Count(); ++i) {
        TPlaylistTab *tab = Profile->PlaylistTabs->Items(i);
        if (tab->TabType != ttPlaylist)
            continue;
        WriteStartupLog(QStringLiteral("Loading playlist %1").arg(i));
        // An empty FN gives no list file, so the pages of a new profile stay empty.
        const QString list = FN.isEmpty() ? QString() : orvanta::ProfilePagePlaylistFile(FN, i);
        TPlaylistPageFrame *frame = FForm.Pages()->Frame(i);
        // A missing list file is skipped silently; only a negative load result is reported.
        if (frame && !list.isEmpty() && QFileInfo::exists(list) && frame->LoadFromPlaylist(list, false) < 0)
            ReportPlaybackText(QStringLiteral("Failed loading profile playlist #%1").arg(i));
        if (!Profile->RememberPlaylistFilenames)
            tab->FileName.clear();
    }
    DisableM3UUtf8();
    WriteStartupLog(QStringLiteral("Done loading playlists"));
}

// ---- menus and commands

void TMainProfiles::FillProfileMenus()
{
    mLoadProfile->clear();
    Deleteprofile1->clear();
    // ProfileFiles is rebuilt together with the menus, so each item's tag is the index of its
    // path.
    ProfileFiles.clear();
    const QDir dir(DataFolder + QStringLiteral("Profile"));
    // The entries are unsorted, so the menu order is the order the directory listing returns.
    const QStringList names = dir.entryList({QStringLiteral("*.prf")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &name : names) {
        const int tag = int(ProfileFiles.size());
        ProfileFiles << dir.filePath(name);
        const QString caption = orvanta::ProfileMenuCaption(name);
        QAction *load = mLoadProfile->addAction(caption);
        load->setProperty("Tag", tag);
        connect(load, &QAction::triggered, this, [this, tag] { OnLoadProfileClick(tag); });
        QAction *del = Deleteprofile1->addAction(caption);
        del->setProperty("Tag", tag);
        connect(del, &QAction::triggered, this, [this, tag] { OnDeleteProfileClick(tag); });
    }
    // With no profiles, both submenus are greyed and carry the no-profiles hint.
    mLoadProfile->setEnabled(!names.isEmpty());
    for (QMenu *menu : {mLoadProfile, Deleteprofile1})
        orvanta::lang::SetEnabledOrHint(menu->menuAction(), !names.isEmpty(), orvanta::lang::TGreyedHint::NoProfiles);
}

void TMainProfiles::N33Click()
{
    if (!UACHasPerm(ucProfile, true))
        return;
    // The prompt starts with the current profile's base name, for example "Morning" for
    // ".../Morning.prf".
    QString name = QFileInfo(ProfileFileName).completeBaseName();
    if (!MyInputQuery(LangStrings[56], LangStrings[57], name, &FForm))
        return;
    // An empty result means the name was empty or held characters that are not allowed.
    const QString fn = orvanta::TypedProfileFile(DataFolder, name);
    if (fn.isEmpty()) {
        MyMessageBox(QStringLiteral("Profile name contains incorrect characters or empty."), QStringLiteral("Error"),
                     orvanta::MB_OK | orvanta::MB_ICONERROR);
        return;
    }
    ProfileFileName = fn;
    // With default options the saved schedule becomes the scheduler's current file, and the menus
    // are refilled.
    SaveProfile(fn, TScheduleSaveOptions(), false);
}

void TMainProfiles::OnLoadProfileClick(int ATag)
{
    // The bounds check covers a tag that no longer fits ProfileFiles after a refill.
    if (!UACHasPerm(ucProfile, true) || ATag < 0 || ATag >= ProfileFiles.size())
        return;
    // Without an AError the failure is shown in a message box, and the window is not repainted.
    if (LoadProfile(ProfileFiles.at(ATag)))
        FForm.update();
}

void TMainProfiles::OnDeleteProfileClick(int ATag)
{
    if (!UACHasPerm(ucProfile, true) || ATag < 0 || ATag >= ProfileFiles.size())
        return;
    if (MyMessageBox(LangStrings[31], QStringLiteral("Delete profile"), orvanta::MB_YESNO | orvanta::MB_ICONWARNING) !=
        orvanta::IDYES)
        return;
    const QString fn = ProfileFiles.at(ATag);
    // The profile and its ".bak" copy are both removed. A file that cannot be removed is logged,
    // and the loop goes on.
    for (const QString &f : {fn, fn + QStringLiteral(".bak")})
        if (QFileInfo::exists(f) && !QFile::remove(f))
            WriteLog(QStringLiteral("The profile file \"%1\" could not be deleted.").arg(f), rtError);
    // The menus are refilled after this handler returns, not from inside the triggered action.
    orvanta::PostNotice(&FForm, TUpdateProfileMenus{});
}

void TMainProfiles::WMUpdateProfileMenus()
{
    FillProfileMenus();
}

void TMainProfiles::RequestProfileAutoSave()
{
    FProfileAutoSave->Request();
}

void TMainProfiles::FreeProfile()
{
    // The global is cleared only when it points at the object owned here.
    if (Profile == FProfile.get())
        Profile = nullptr;
    FProfile.reset();
}
