#include "mainwindow/ui/plmain.h"

#include "audio/device/audio_device.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "controls/mz_level_graph.h"
#include "controls/mz_progress_bar.h"
#include "controls/mz_track.h"
#include "controls/now_playing_bar.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_wndmsg.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/pages/playlist_page_set.h"
#include "mainwindow/pages/profile_autosave.h"
#include "mainwindow/ui/page_set_host.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/ui/overlay/fr_overlay_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QString BaseCaption;
QStringList ProfileFiles;

namespace {

constexpr int WM_AFTER_PROFILE_LOAD = orvanta::WM_APP + 0xD1;

QTimer *makeTimer(QObject *AOwner, const char *AName, int AInterval)
{
    auto *t = new QTimer(AOwner);
    t->setObjectName(QLatin1String(AName));
    t->setInterval(AInterval);
    return t;
}

template <typename T> T *named(T *AWidget, const char *AName)
{
    AWidget->setObjectName(QLatin1String(AName));
    return AWidget;
}

} // namespace

TForm1::TForm1(QWidget *AParent) : QMainWindow(AParent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Orvanta"));
    resize(1024, 700);
    maintimer = makeTimer(this, "maintimer", 100);
    tmrSliders = makeTimer(this, "tmrSliders", 50);
    ScheduleEventFlash = makeTimer(this, "ScheduleEventFlash", 750);
    tmrRelayStatus = makeTimer(this, "tmrRelayStatus", 200);
    Timer6 = makeTimer(this, "Timer6", 1000);
    tmrProfileSaver = makeTimer(this, "tmrProfileSaver", 2000);
    tmrProfileSaver->setSingleShot(true);
    WatchdogTimer = makeTimer(this, "WatchdogTimer", 600000);
    TrackEndFlashTmr = makeTimer(this, "TrackEndFlashTmr", 400);
    tmrUpdateTagInfo = makeTimer(this, "tmrUpdateTagInfo", 75);
    tmrUpdateTagInfo->setSingleShot(true);
    StationClock = [] { return DateTimeToQt(StationNow()); };
    BuildMenus();
    BuildControls();
}

TForm1::~TForm1()
{
    if (OnDestroy)
        OnDestroy();
    if (FPages) {
        FPages->Clear();
        FPages.reset();
    }
    FreeProfile();
}

void TForm1::BuildMenus()
{
    mnFile = menuBar()->addMenu(QStringLiteral("File"));
    BuildPlaylistFileMenu();
    mAutoSavePrf = named(mnFile->addAction(QStringLiteral("Profile auto-save")), "mAutoSavePrf");
    mAutoSavePrf->setCheckable(true);
    connect(mAutoSavePrf, &QAction::toggled, this, [](bool AOn) {
        if (Profile)
            Profile->AutoSavePrf = AOn;
    });
    mnFile->addSeparator();
    N20 = named(mnFile->addAction(QStringLiteral("Exit")), "N20");
    BuildEditMenus();
    QMenu *view = menuBar()->addMenu(QStringLiteral("View"));
    Fullscreen1 = named(view->addAction(QStringLiteral("Full Screen")), "Fullscreen1");
    Fullscreen1->setCheckable(true);
    connect(Fullscreen1, &QAction::triggered, this, [this](bool AOn) {
        if (AOn)
            showFullScreen();
        else
            showNormal();
    });
    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    SendBugReports1 = named(help->addAction(QStringLiteral("Send Bug Reports")), "SendBugReports1");
    About1 = named(help->addAction(QStringLiteral("About")), "About1");
    BuildUserMenu();
}

void TForm1::BuildControls()
{
    auto *client = new QWidget(this);
    auto *stack = new QStackedLayout(client);
    stack->setStackingMode(QStackedLayout::StackAll);
    setCentralWidget(client);

    pnLoading = named(new QWidget(client), "pnLoading");
    auto *loadingLayout = new QVBoxLayout(pnLoading);
    auto *loadingText = new QLabel(QStringLiteral("Loading..."), pnLoading);
    loadingText->setAlignment(Qt::AlignCenter);
    loadingLayout->addWidget(loadingText);
    pnLoading->setAutoFillBackground(true);

    Panel24 = named(new QWidget(client), "Panel24");
    auto *main = new QVBoxLayout(Panel24);
    main->setContentsMargins(2, 2, 2, 2);

    pnControl = named(new QWidget(Panel24), "pnControl");
    auto *control = new QVBoxLayout(pnControl);
    control->setContentsMargins(0, 0, 0, 0);
    control->setSpacing(2);
    BuildOnAirPanel(pnControl);
    BuildTransport(pnControl);
    main->addWidget(pnControl);

    auto *split = new QSplitter(Qt::Horizontal, Panel24);
    pnLeft = named(new QWidget(split), "pnLeft");
    auto *left = new QVBoxLayout(pnLeft);
    left->setContentsMargins(0, 0, 0, 0);
    PageControl1 = named(new QTabWidget(pnLeft), "PageControl1");
    TabSheet1 = named(new QWidget(), "TabSheet1");
    TabSheet2 = named(new QWidget(), "TabSheet2");
    TabSheet4 = named(new QWidget(), "TabSheet4");
    PageControl1->addTab(TabSheet1, QStringLiteral("Explorer"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Search"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Scheduler"));
    left->addWidget(PageControl1, 1);
    pnFileInfo = named(new QWidget(pnLeft), "pnFileInfo");
    left->addWidget(pnFileInfo);
    pnDSP = named(new QWidget(pnLeft), "pnDSP");
    left->addWidget(pnDSP);
    BuildDSPPanel();
    pnLeft->setMinimumWidth(246);

    auto *page0 = new QWidget();
    auto *pageLayout = new QVBoxLayout(page0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    BuildPlaylistPages(page0);
    pageLayout->addWidget(qvSmartTabs1);
    pageLayout->addWidget(pcPlaylist, 1);
    lbTracks = named(new QLabel(page0), "lbTracks");
    lbTracks->setVisible(false);
    auto *stats = new QHBoxLayout();
    stats->addWidget(lbTracks);
    stats->addStretch(1);
    Label29 = named(new QLabel(page0), "Label29");
    Label29->setText(QStringLiteral("Playing time left: 00:00:00"));
    Label29->setVisible(false);
    stats->addWidget(Label29);
    pageLayout->addLayout(stats);
    pcOverlay = named(new TOverlayTabsView(page0, QStringLiteral("Playlist"), split), "pcOverlay");
    qvSmartTabs5 = pcOverlay->Tabs();
    qvSmartTabs5->setObjectName(QStringLiteral("qvSmartTabs5"));
    split->addWidget(pnLeft);
    split->addWidget(pcOverlay);
    split->setStretchFactor(1, 1);
    main->addWidget(split, 1);

    pnLog = named(new QWidget(Panel24), "pnLog");
    auto *log = new QVBoxLayout(pnLog);
    log->setContentsMargins(0, 0, 0, 0);
    lvReport = named(new QTreeWidget(pnLog), "lvReport");
    lvReport->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Event")});
    lvReport->setRootIsDecorated(false);
    lvReport->setMaximumHeight(140);
    log->addWidget(lvReport);
    main->addWidget(pnLog);
    Panel24->setVisible(false);

    stack->addWidget(Panel24);
    stack->addWidget(pnLoading);
    pnLoading->raise();

    lbStatus0 = named(new QLabel(this), "lbStatus0");
    statusBar()->addWidget(lbStatus0, 1);
    lbProfile = named(new QLabel(this), "lbProfile");
    statusBar()->addWidget(lbProfile, 1);
    BuildJingles();
    ConnectOnAir();
    BuildServiceControls();
    BuildShellMenus();
}

void TForm1::FreeProfile()
{
    if (Profile == FProfile.get())
        Profile = nullptr;
    FProfile.reset();
}

void TForm1::LoadWindowStyle()
{
    TProfileStd p;
    if (!ProfileFileName.isEmpty() && QFileInfo::exists(ProfileFileName))
        p.Read(ProfileFileName);
    if (p.FormWidth > 0 && p.FormHeight > 0)
        WindowPos = QRect(p.FormLeft, p.FormTop, p.FormWidth, p.FormHeight);
    else
        WindowPos = geometry();
}

void TForm1::LoadProfile(const QString &FN)
{
    auto p = std::make_unique<TProfileStd>();
    if (QFileInfo::exists(FN))
        p->Read(FN);
    bool hasPlaylist = false;
    for (int i = 0; i < p->PlaylistTabs->Count(); ++i)
        hasPlaylist = hasPlaylist || p->PlaylistTabs->Items(i)->TabType == ttPlaylist;
    if (!hasPlaylist)
        p->PlaylistTabs->Add()->Caption = QStringLiteral("Playlist 0");
    FPages->Clear();
    FreeProfile();
    FProfile = std::move(p);
    Profile = FProfile.get();
    ++FProfileLoadCount;
    mAutoSavePrf->setChecked(Profile->AutoSavePrf);
    FPages->Attach();
    RebuildPlaylistPages();
    orvanta::PostWndMessage(this, WM_AFTER_PROFILE_LOAD);
    if (!FN.isEmpty()) {
        const QFileInfo fi(FN);
        for (int i = 0; i < FPages->PageCount(); ++i) {
            TPlaylistPageFrame *frame = FPages->Frame(i);
            const QString copy = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_%1.m3u").arg(i);
            if (frame && QFileInfo::exists(copy) && frame->LoadFromPlaylist(copy, false) < 0)
                ReportPlaybackText(QStringLiteral("Failed loading profile playlist #%1").arg(i));
        }
    }
    FProfileAutoSave->Cancel();
    if (dmPlayer)
        dmPlayer->SyncPlaylistQueueMode();
    if (PlaybackControl) {
        PlaybackControl->ResetStatsData();
        PlaybackControl->UpdatePlaylistStats();
    }
    RefreshPlaylistView();
    UpdateRecentPlaylistsMenu();
    UpdateCaption();
}

void TForm1::SaveProfile(const QString &FN, TScheduleSaveOptions, bool)
{
    if (!Profile || FN.isEmpty())
        return;
    Profile->Save(FN, true);
    const QFileInfo fi(FN);
    for (int i = 0; i < FPages->PageCount(); ++i)
        if (TPlaylistPageFrame *frame = FPages->Frame(i))
            frame->SavePlaylist(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_%1.m3u").arg(i));
}

void TForm1::FillProfileMenus()
{
    ProfileFiles.clear();
    const QFileInfo current(ProfileFileName);
    const QDir dir(current.path());
    for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("*.prf")}, QDir::Files, QDir::Name))
        ProfileFiles << f.absoluteFilePath();
}

void TForm1::TranslateForm() {}

void TForm1::FillLanguageMenu() {}

void TForm1::UpdateCaption()
{
    const QString profile = QFileInfo(ProfileFileName).completeBaseName();
    Set_Caption(profile.isEmpty() || BaseCaption.isEmpty() ? BaseCaption : BaseCaption + QStringLiteral(" - ") + profile);
}

void TForm1::Set_Caption(const QString &S)
{
    if (!S.isEmpty())
        setWindowTitle(S);
    lbProfile->setText(QFileInfo(ProfileFileName).completeBaseName());
}


TMuteState TForm1::Mutes() const
{
    TMuteState m;
    m.Muting = FMuting;
    m.PrelistenMute = FPrelistenMute;
    m.MonitorButtonDown = btMute->isVisibleTo(this) && btMute->isChecked();
    m.PrelistenMuteMonitor = FPrelistenMuteMonitor;
    return m;
}

void TForm1::ApplyVolume(int ASlot)
{
    if (Audio)
        Audio->SetVolume(ASlot, OutputVolume(ASlot, tbVol->Position(), Mutes()));
}



void TForm1::TogglePrelistenMute()
{
    FPrelistenMute = !FPrelistenMute;
    ApplyVolume(osMain);
}

void TForm1::TogglePrelistenMuteMonitor()
{
    FPrelistenMuteMonitor = !FPrelistenMuteMonitor;
    ApplyVolume(osMonitor);
}



void TForm1::CurPlaylistChanged(int AIndex)
{
    FPages->CurPlaylistChanged(AIndex);
}

void TForm1::RefreshPlaylistView()
{
    for (int i = 0; i < FPages->PageCount(); ++i)
        if (TPlaylistPageView *view = FPageHost->View(i))
            view->Refresh();
}

void TForm1::UpdateTaskbarTab() {}

void TForm1::RightJustifyMenus() {}

void TForm1::LoadLogo() {}

void TForm1::UpdateDeviceControls()
{
    const TSplitterArray outs = Audio ? Audio->Outputs() : TSplitterArray();
    btMute->setVisible(outs.size() > osMonitor && outs.at(osMonitor).Handle != 0);
}



void TForm1::UpdateInterfaceFromProfile(bool) {}
void TForm1::UpdateAdditionalWZState() {}
void TForm1::ChangeZonesFont() {}
void TForm1::UpdateTabHeights() {}
void TForm1::FormResize()
{
    AutoPanelSize();
}

void TForm1::ConstrainLeftPanel()
{
    if (pnLeft->width() < pnLeft->minimumWidth())
        pnLeft->resize(pnLeft->minimumWidth(), pnLeft->height());
}





void TForm1::DoSaveProfile(const QString &FN, TScheduleSaveOptions AScheduleOptions, bool ASkipMenuUpdate)
{
    SaveProfile(FN, AScheduleOptions, ASkipMenuUpdate);
}




void TForm1::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
    if (OnShow)
        OnShow();
}

void TForm1::closeEvent(QCloseEvent *AEvent)
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(canClose);
    bool allow = canClose;
    if (canClose && OnClose)
        OnClose(allow);
    if (allow)
        AEvent->accept();
    else
        AEvent->ignore();
}

void TForm1::resizeEvent(QResizeEvent *AEvent)
{
    QMainWindow::resizeEvent(AEvent);
    if (OnResize)
        OnResize();
}
