// Profiles of the main window: the save and the load of the whole file set, the profile commands of the
// Settings menu and the delayed auto-save.

#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/plmain.h"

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
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_wndmsg.h"
#include "core/util/startup_log.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/pages/playlist_page_set.h"
#include "mainwindow/pages/profile_autosave.h"
#include "mainwindow/profiles/profile_files.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/ui/greyed_hints.h"
#include "mainwindow/ui/page_set_host.h"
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
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

QStringList ProfileFiles;

namespace {

constexpr int WM_AFTER_PROFILE_LOAD = orvanta::WM_APP + 0xD1;
constexpr int WM_UPDATE_PROFILE_MENUS = orvanta::WM_APP + 0x162;

// Runs AProc with AFlag set, clearing it again whatever happens.
template <typename F> void withFlag(bool &AFlag, F AProc)
{
    AFlag = true;
    const struct Reset {
        bool &Flag;
        ~Reset() { Flag = false; }
    } reset{AFlag};
    AProc();
}

} // namespace

void TForm1::BuildProfileMenus()
{
    // The Settings menu may already hold other commands.
    SettingsMenu();
    N33 = mnSettings->addAction(QStringLiteral("Save profile"));
    N33->setObjectName(QStringLiteral("N33"));
    connect(N33, &QAction::triggered, this, [this] { N33Click(); });
    mnSettings->setToolTipsVisible(true);
    mLoadProfile = mnSettings->addMenu(QStringLiteral("Load profile"));
    mLoadProfile->setObjectName(QStringLiteral("mLoadProfile"));
    Deleteprofile1 = mnSettings->addMenu(QStringLiteral("Delete profile"));
    Deleteprofile1->setObjectName(QStringLiteral("Deleteprofile1"));
    // Checks itself; the auto-save reads the profile's value, which the next save takes from here.
    mAutoSavePrf = mnSettings->addAction(QStringLiteral("Profile auto-save"));
    mAutoSavePrf->setObjectName(QStringLiteral("mAutoSavePrf"));
    mAutoSavePrf->setCheckable(true);
    new TEventHook(this, QEvent::Type(WM_UPDATE_PROFILE_MENUS), [this](QEvent *) { WMUpdateProfileMenus(); });
}

// ---- save

void TForm1::SaveProfile(const QString &FN, TScheduleSaveOptions AScheduleOptions, bool ASkipMenuUpdate)
{
    if (!Profile || FN.isEmpty())
        return;
    const QString fn = orvanta::WithProfileExtension(FN);
    ProfileFileName = fn;
    UpdateCaption();
    CollectProfileValues();
    if (ProfileScheduler)
        ProfileScheduler->SaveSchedule(orvanta::ProfileScheduleFile(DataFolder, fn),
                                       !AScheduleOptions.testFlag(soDoNotChangeCurrentFile));
    Profile->Sz_Width = pnLeft->width();
    // The control panel's height follows its contents here (no splitter under it yet): the profile keeps
    // its stored height instead of one that changes with the window's size.
    Profile->Sz_HeightM = MaximizedCPHeight;
    for (int i = 0; i < FPages->PageCount(); ++i)
        if (TPlaylistPageFrame *frame = FPages->Frame(i))
            frame->SavePlaylist(orvanta::ProfilePagePlaylistFile(fn, i));
    FPageHost->SaveKindStates();
    if (OnZonesSaving)
        OnZonesSaving();
    Profile->Save(fn, true);
    if (!ASkipMenuUpdate)
        orvanta::PostWndMessage(this, WM_UPDATE_PROFILE_MENUS);
    QString error;
    if (!SaveLastProfileName(&error))
        WriteLog(error, rtError);
}

void TForm1::CollectProfileValues()
{
    TProfileStd &p = *Profile;
    p.Gain = Gain->value();
    p.AdditionalFX = orvanta::FXParamsToText(AutoAmpParams);
    // The buttons' own state (Qt marks a child disabled with its parent too): the close disables the whole
    // window before this save.
    const auto available = [](const QWidget *AButton) { return !AButton->testAttribute(Qt::WA_ForceDisabled); };
    p.btnShuffle = available(Transport->btShuffle);
    p.btnRepeat = available(Transport->btRepeat);
    p.btnBreak = available(Transport->btBreak);
    p.btnRepeatList = available(Transport->btRepeatList);
    p.btShuffle = Transport->btShuffle->Down();
    p.btRepeat = Transport->btRepeat->Down();
    p.btBreak = Transport->btBreak->Down();
    p.btRepeatList = Transport->btRepeatList->Down();
    p.ctrVolume = !Transport->tbVol->isHidden();
    p.Volume = Transport->tbVol->Position();
    p.AutoSavePrf = mAutoSavePrf->isChecked();
    if (!Fullscreen1->isChecked()) {
        const QRect g = geometry();
        const orvanta::TProfileBounds b = orvanta::BoundsToSave(g.x(), g.y(), g.width(), g.height(), isMaximized());
        p.FormLeft = b.Left;
        p.FormTop = b.Top;
        p.FormWidth = b.Width;
        p.FormHeight = b.Height;
    }
    p.CenterList = cbCenterList->isChecked();
    p.LeftTabIdx = PageControl1->currentIndex();
    ZoneStrips->StoreSizes(p.WorkZone2Size, p.WorkZone3Size);
    if (ProfileScheduler) {
        const TSchedulerOnState on = ProfileScheduler->State().SchedulerOn();
        p.ScheduleState = on == sosOn;
        p.SchedulerSuspended = on == sosSuspended;
        p.SchedulerManual = ProfileScheduler->State().Manual();
    }
}

// ---- load

bool TForm1::LoadProfile(const QString &FN, QString *AError)
{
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
        const orvanta::SettingsReadState read = a->Read(FN);
        if (FProfile && !read.ReadSuccessful)
            return refuse(QStringLiteral("The profile \"%1\" cannot be read (%2). The current profile stays loaded.")
                              .arg(FN, read.ReadErrorText));
        b->Read(FN);
    } else {
        for (TProfileStd *p : {a.get(), b.get()}) {
            p->LoadStyle(QStringLiteral("Flat"));
            p->CurrentStyleName = QStringLiteral("Flat");
        }
    }

    ++FProfileLoadCount;
    if (MainPlayer)
        MainPlayer->ResetPlaylists();
    FPages->Clear();
    FreeProfile();
    FProfile = std::move(a);
    Profile = FProfile.get();
    PointPlayersAtProfile();
    if (ProfileScheduler)
        ProfileScheduler->LastEventTitle.clear();
    for (TProfileStd *p : {FProfile.get(), b.get()}) {
        bool hasPlaylist = false;
        for (int i = 0; i < p->PlaylistTabs->Count(); ++i)
            hasPlaylist = hasPlaylist || p->PlaylistTabs->Items(i)->TabType == ttPlaylist;
        if (!hasPlaylist)
            p->PlaylistTabs->Add()->Caption = QStringLiteral("Playlist 0");
    }
    FPages->Attach();
    RebuildPlaylistPages();
    if (QFileInfo::exists(FN)) {
        ProfileFileName = FN;
        UpdateCaption();
    }
    ApplyLoadedProfile(*b);
    if (ProfileScheduler && !FN.isEmpty())
        ProfileScheduler->LoadSchedule(orvanta::ProfileScheduleFile(DataFolder, FN), false);

    FProfile = std::move(b);
    Profile = FProfile.get();
    PointPlayersAtProfile();
    withFlag(Transport->FSkipUpdateOptions, [this] {
        Transport->btRepeat->SetDown(Profile->btRepeat);
        Transport->btBreak->SetDown(Profile->btBreak);
        Transport->btShuffle->SetDown(Profile->btShuffle);
        Transport->btRepeatList->SetDown(Profile->btRepeatList);
    });
    Transport->UpdatePlaybackOptions();
    Transport->miSyncManualBreak->setChecked(Profile->SyncManualWithBreak);
    if (Profile->SyncManualWithBreak && ProfileScheduler)
        ProfileScheduler->State().SetManual(Transport->btBreak->Down());
    if (OnZonesLoaded)
        OnZonesLoaded();
    ApplyProfileLayout();
    orvanta::PostWndMessage(this, WM_AFTER_PROFILE_LOAD);
    LoadProfilePlaylists(FN);
    UpdateRecentPlaylistsMenu();
    ShowDuplicates1->setChecked(Profile->ShowDuplicates);
    ShowNonexistent->setChecked(Profile->ShowNonexistent);
    ApplyMarkSwitches();
    QString error;
    if (!SaveLastProfileName(&error))
        WriteLog(error, rtError);
    // An auto-save requested while loading would only write back what was just read.
    FProfileAutoSave->Cancel();
    if (dmPlayer)
        dmPlayer->SyncPlaylistQueueMode();
    if (PlaybackControl) {
        PlaybackControl->ResetStatsData();
        PlaybackControl->UpdatePlaylistStats();
    }
    RefreshPlaylistView();
    return true;
}

void TForm1::PointPlayersAtProfile()
{
    // The players keep the profile's pointers: they must never see a freed profile.
    if (MainPlayer) {
        MainPlayer->ProfileSettings = Profile;
        // The main player uses the profile's file types only where the player core gave them to it.
        if (MainPlayer->FileTypes)
            MainPlayer->FileTypes = Profile ? Profile->FileTypes : nullptr;
    }
    if (OverlayManager)
        for (int i = 1; i <= OverlayManager->PageCount(); ++i)
            if (TPlayback *p = OverlayManager->Page(i)->Playback()) {
                p->ProfileSettings = Profile;
                p->FileTypes = Profile ? Profile->FileTypes : nullptr;
            }
}

// The values read (AProfile holds them; Profile may already carry what the page rebuild stored).
void TForm1::ApplyLoadedProfile(TProfileStd &AProfile)
{
    if (ProfileScheduler)
        ProfileScheduler->State().SetSkipNextRun(AProfile.SkipNextRunChecked);
    Gain->setValue(AProfile.Gain);
    GainChange();
    if (!orvanta::FXParamsFromText(AProfile.AdditionalFX, AutoAmpParams))
        AutoAmpParams.Reset();
    cbCenterList->setChecked(AProfile.CenterList);
    Transport->brOneTrack->setChecked(AProfile.Break1);
    Transport->brOneTrackClick();
    Transport->miDisableRptOnNext->setChecked(AProfile.DisableRptOnNext);
    if (AProfile.LeftTabIdx >= 0 && AProfile.LeftTabIdx < PageControl1->count())
        PageControl1->setCurrentIndex(AProfile.LeftTabIdx);
    Transport->NextAfterMicOff->setChecked(AProfile.NextTrackAfterMicOff);
    (AProfile.LevelMeterMax == 3 ? Transport->N3dB1 : Transport->N0dB1)->trigger();
    (AProfile.LevelMeterRMS ? Transport->RMS1 : Transport->Peak1)->trigger();
    mAutoSavePrf->setChecked(AProfile.AutoSavePrf);
    Transport->tbVol->SetPosition(orvanta::VolumeSliderOnLoad(AProfile.ctrVolume, AProfile.Volume));
    if (!AProfile.ShowInformation)
        pnFileInfo->setVisible(false);
    if (ProfileScheduler) {
        orvanta::scheduler::TSchedulerState &s = ProfileScheduler->State();
        s.SetSchedulerOn(AProfile.SchedulerSuspended ? sosSuspended : AProfile.ScheduleState ? sosOn : sosOff);
        s.SetManual(AProfile.SchedulerManual);
    }
}

void TForm1::ApplyProfileLayout()
{
    statusBar()->setVisible(Profile->ShowStatusBar);
    ToolBar1->setVisible(Profile->ShowToolBar);
    pnLeft->setVisible(Profile->ShowLeftTab);
    if (!isMaximized()) {
        bool maximize = false;
        const orvanta::TProfileBounds b = orvanta::FitToWorkArea(
            orvanta::BoundsToApply({Profile->FormLeft, Profile->FormTop, Profile->FormWidth, Profile->FormHeight},
                                   maximize),
            WorkArea());
        if (b.Width > 0 && b.Height > 0)
            setGeometry(b.Left, b.Top, b.Width, b.Height);
        if (maximize)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    Profile->Sz_Width = std::max(Profile->Sz_Width, orvanta::kMinLeftPanelWidth);
    Profile->Sz_Height = std::max(Profile->Sz_Height, orvanta::kMinControlPanelHeight);
    if (auto *split = qobject_cast<QSplitter *>(pnLeft->parentWidget())) {
        QList<int> sizes = split->sizes();
        const int total = std::max(0, sizes.value(0) + sizes.value(1));
        if (sizes.size() == 2 && total > Profile->Sz_Width)
            split->setSizes({Profile->Sz_Width, total - Profile->Sz_Width});
    }
    MaximizedCPHeight = Profile->Sz_HeightM;
    ZoneStrips->Apply(Profile->WorkZones, Profile->WorkZone2Size, Profile->WorkZone3Size, true);
    RestoreWindowPosition();
}

orvanta::TWorkArea TForm1::WorkArea() const
{
    orvanta::TWorkArea area;
    if (const QScreen *s = screen()) {
        const QRect r = s->availableGeometry();
        area = {r.x(), r.y(), r.width(), r.height(), s->virtualGeometry().right() + 1};
    }
    return area;
}

void TForm1::RestoreWindowPosition()
{
    if (isMaximized() || !Profile)
        return;
    const orvanta::TProfileBounds b =
        orvanta::WindowPositionToRestore(Profile->FormLeft, Profile->FormTop, width(), height(), WorkArea());
    // The client's place, as the save stores it: a frame-based move would drift by the frame each time.
    setGeometry(b.Left, b.Top, width(), height());
}

void TForm1::LoadProfilePlaylists(const QString &FN)
{
    WriteStartupLog(QStringLiteral("Loading playlists"));
    EnableM3UUtf8();
    for (int i = 0; i < Profile->PlaylistTabs->Count(); ++i) {
        TPlaylistTab *tab = Profile->PlaylistTabs->Items(i);
        if (tab->TabType != ttPlaylist)
            continue;
        WriteStartupLog(QStringLiteral("Loading playlist %1").arg(i));
        const QString list = FN.isEmpty() ? QString() : orvanta::ProfilePagePlaylistFile(FN, i);
        TPlaylistPageFrame *frame = FPages->Frame(i);
        if (frame && !list.isEmpty() && QFileInfo::exists(list) && frame->LoadFromPlaylist(list, false) < 0)
            ReportPlaybackText(QStringLiteral("Failed loading profile playlist #%1").arg(i));
        if (!Profile->RememberPlaylistFilenames)
            tab->FileName.clear();
    }
    DisableM3UUtf8();
    WriteStartupLog(QStringLiteral("Done loading playlists"));
}

// ---- menus and commands

void TForm1::FillProfileMenus()
{
    mLoadProfile->clear();
    Deleteprofile1->clear();
    ProfileFiles.clear();
    const QDir dir(DataFolder + QStringLiteral("Profile"));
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
    mLoadProfile->setEnabled(!names.isEmpty());
    for (QMenu *menu : {mLoadProfile, Deleteprofile1})
        orvanta::lang::SetEnabledOrHint(menu->menuAction(), !names.isEmpty(), orvanta::lang::TGreyedHint::NoProfiles);
}

void TForm1::N33Click()
{
    if (!UACHasPerm(ucProfile, true))
        return;
    QString name = QFileInfo(ProfileFileName).completeBaseName();
    if (!MyInputQuery(LangStrings[56], LangStrings[57], name, this))
        return;
    const QString fn = orvanta::TypedProfileFile(DataFolder, name);
    if (fn.isEmpty()) {
        MyMessageBox(QStringLiteral("Profile name contains incorrect characters or empty."), QStringLiteral("Error"),
                     orvanta::MB_OK | orvanta::MB_ICONERROR);
        return;
    }
    ProfileFileName = fn;
    SaveProfile(fn, TScheduleSaveOptions(), false);
}

void TForm1::OnLoadProfileClick(int ATag)
{
    if (!UACHasPerm(ucProfile, true) || ATag < 0 || ATag >= ProfileFiles.size())
        return;
    if (LoadProfile(ProfileFiles.at(ATag)))
        update();
}

void TForm1::OnDeleteProfileClick(int ATag)
{
    if (!UACHasPerm(ucProfile, true) || ATag < 0 || ATag >= ProfileFiles.size())
        return;
    if (MyMessageBox(LangStrings[31], QStringLiteral("Delete profile"), orvanta::MB_YESNO | orvanta::MB_ICONWARNING) !=
        orvanta::IDYES)
        return;
    const QString fn = ProfileFiles.at(ATag);
    for (const QString &f : {fn, fn + QStringLiteral(".bak")})
        if (QFileInfo::exists(f) && !QFile::remove(f))
            WriteLog(QStringLiteral("The profile file \"%1\" could not be deleted.").arg(f), rtError);
    orvanta::PostWndMessage(this, WM_UPDATE_PROFILE_MENUS);
}

void TForm1::WMUpdateProfileMenus()
{
    FillProfileMenus();
}
