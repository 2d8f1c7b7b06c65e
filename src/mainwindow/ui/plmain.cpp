/*
 * Builds the main window and forwards its work. The constructor creates the helper parts (status
 * bar, transport, on-air panel, left panel, shell menus, profiles) before building menus and
 * controls, because each build step calls into them. The client area stacks a loading panel over
 * the hidden main panel. Most public methods forward to a helper or the page set, and the show,
 * close, resize and destroy events are passed to optional callbacks the owner sets.
 */
#include "mainwindow/ui/plmain.h"

#include "audio/device/audio_device.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "audio/ui/video_window.h"
#include "controls/bar.h"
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
#include "mainwindow/ui/level_meter_feed.h"
#include "mainwindow/ui/look_widgets.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/page_set_host.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "mainwindow/ui/work_zone_strips.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/ui/overlay/fr_overlay_view.h"
#include "mainwindow/ui/named_parts.h"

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

namespace {

using orvanta::mainui::named;
using orvanta::mainui::namedTimer;

} // namespace

// The helpers are made in the initialiser list, so all exist before BuildMenus and BuildControls
// use them.
TForm1::TForm1(QWidget *AParent) : QMainWindow(AParent), MainStatus(std::make_unique<TMainStatusBar>(*this)),
      Transport(std::make_unique<TMainTransport>(*this)), OnAir(std::make_unique<TMainOnAirPanel>(*this)),
      LeftPanel(std::make_unique<TMainLeftPanel>(*this)), ShellMenus(std::make_unique<TMainShellMenus>(*this)),
      Profiles(std::make_unique<TMainProfiles>(*this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Orvanta"));
    resize(1024, 700);
    // Intervals in milliseconds: 1000 is one second, 600000 ten minutes; neither timer is started
    // here.
    Timer6 = namedTimer(this, "Timer6", 1000);
    WatchdogTimer = namedTimer(this, "WatchdogTimer", 600000);
    BuildMenus();
    BuildControls();
    BuildLook();
    // Video engines find their window through this; it is made when the first video plays.
    InstallVideoWindow();
}

TForm1::~TForm1()
{
    // OnDestroy runs first, while pages and profile still exist.
    if (OnDestroy)
        OnDestroy();
    if (FPages) {
        // Pages are cleared and freed before the profile they use is freed.
        FPages->Clear();
        FPages.reset();
    }
    Profiles->FreeProfile();
    DoneVideoWindow();
}

void TForm1::BuildMenus()
{
    // The call order sets the menu bar's order: File with its playlist entries and Exit, the edit
    // menus, View, the profile menus, then help.
    ShellMenus->BuildFileMenu();
    BuildPlaylistFileMenu();
    ShellMenus->AddExit();
    BuildEditMenus();
    mnView = named(menuBar()->addMenu(QStringLiteral("View")), "View1");
    ShellMenus->AddFullScreen(mnView);
    Profiles->BuildProfileMenus();
    ShellMenus->BuildHelpAndUserMenus();
}

void TForm1::BuildControls()
{
    auto *client = new QWidget(this);
    auto *stack = new QStackedLayout(client);
    // StackAll keeps both panels in the same area; the loading panel is raised on top while the
    // main panel stays hidden.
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
    // The on-air panel comes first and the transport row is appended below it.
    OnAir->BuildOnAirPanel(pnControl);
    Transport->BuildTransport(pnControl);
    main->addWidget(pnControl);

    auto *split = Splitter2 = new TFlatSplitter(Qt::Horizontal, Panel24);
    split->setObjectName(QStringLiteral("Splitter2"));
    LeftPanel->BuildLeftPanel(split);

    auto *page0 = new QWidget();
    auto *pageLayout = new QVBoxLayout(page0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    BuildPlaylistPages(page0);
    // These two are added only after BuildPlaylistPages, which must have set them.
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
    ZoneStrips = new TWorkZoneStrips(pcOverlay, split);
    split->addWidget(LeftPanel->pnLeft);
    split->addWidget(ZoneStrips->Host());
    // Spare width on resize goes to the work zones; the left panel keeps its size.
    split->setStretchFactor(1, 1);
    main->addWidget(split, 1);

    pnLog = named(new QWidget(Panel24), "pnLog");
    auto *log = new QVBoxLayout(pnLog);
    log->setContentsMargins(0, 0, 0, 0);
    MainStatus->BuildEventLog(pnLog);
    // The event log is capped at 140 pixels high.
    MainStatus->lvReport->setMaximumHeight(140);
    log->addWidget(MainStatus->lvReport);
    main->addWidget(pnLog);
    Panel24->setVisible(false);

    stack->addWidget(Panel24);
    stack->addWidget(pnLoading);
    pnLoading->raise();

    // The connect steps run only after all parts are built, since their handlers reach across the
    // window's controls.
    MainStatus->BuildStatusBar();
    Profiles->BuildProfileLabel();
    BuildJingles();
    OnAir->ConnectOnAir();
    Transport->ConnectTransport();
    LeftPanel->ConnectLeftPanel();
    BuildServiceControls();
    BuildLanguageControls();
    BuildViewMenu();
    MainStatus->BuildStatusCommands();
    ShellMenus->BuildShellMenus();
    // The feed reads RMS1 through a callback at each use, so toggling the menu entry switches the
    // meter mode without rebuilding the feed.
    LevelFeed = new TLevelMeterFeed(LeftPanel->MzLevelGraph21, Transport->MzLevelGraph22, OnAir->NPBar, [this] { return Transport->RMS1->isChecked(); }, this);
}



void TForm1::CurPlaylistChanged(int AIndex)
{
    FPages->CurPlaylistChanged(AIndex);
}

void TForm1::RefreshPlaylistView()
{
    // Pages of other kinds have no list and are skipped.
    for (int i = 0; i < FPages->PageCount(); ++i)
        if (TPlaylistPageView *view = FPageHost->View(i))
            view->Refresh();
}









// Same forward as SaveProfile.
void TForm1::DoSaveProfile(const QString &FN, TScheduleSaveOptions AScheduleOptions, bool ASkipMenuUpdate)
{
    Profiles->SaveProfile(FN, AScheduleOptions, ASkipMenuUpdate);
}

bool TForm1::LoadProfile(const QString &FN, QString *AError)
{
    return Profiles->LoadProfile(FN, AError);
}

void TForm1::SaveProfile(const QString &FN, TScheduleSaveOptions AScheduleOptions, bool ASkipMenuUpdate)
{
    Profiles->SaveProfile(FN, AScheduleOptions, ASkipMenuUpdate);
}

void TForm1::OpenSettingsWindow(int ACatIdx, int ACatSubIdx)
{
    ShellMenus->OpenSettingsWindow(ACatIdx, ACatSubIdx);
}

bool TForm1::GetMicButtonState()
{
    return Transport->GetMicButtonState();
}

void TForm1::SetMicButtonState(bool AState)
{
    Transport->SetMicButtonState(AState);
}

double TForm1::GetGain()
{
    return LeftPanel->Gain->value();
}

void TForm1::SetGain(double AValue)
{
    // The value is rounded half to even first (2.5 gives 2, 3.5 gives 4); GainChange is then
    // called directly so the new gain is applied.
    LeftPanel->Gain->setValue(RoundHalfEven(AValue));
    LeftPanel->GainChange();
}




void TForm1::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
    // The base class handles the show first, then the owner's callback runs.
    if (OnShow)
        OnShow();
}

void TForm1::closeEvent(QCloseEvent *AEvent)
{
    // OnCloseQuery may veto; OnClose is asked only when it did not and may still refuse, so the
    // close goes ahead only when both allow.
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
    // The owner's callback runs after the base class has applied the new size.
    if (OnResize)
        OnResize();
}
