// The main window's transport row: transport, option, microphone and volume controls, and the volume state.

#include "mainwindow/ui/main_transport.h"

#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"

#include "mainwindow/ui/level_meter_feed.h"

#include "audio/device/audio_device.h"
#include "audio/engine/audio_preamp.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "services/broadcast/stream_archive.h"
#include "controls/bar.h"
#include "controls/mz_button.h"
#include "controls/mz_level_graph.h"
#include "controls/mz_track.h"
#include "core/items/ov_commands.h"
#include "services/mainwindow/playlist_pages.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "player/core/player_globals.h"
#include "player/mic/ov_mic.h"
#include "player/overlay/ov_overlay.h"
#include "player/ui/style/transport_pictures.h"
#include "services/remote/uac.h"
#include "services/scheduler/scheduler_services.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/onair/time_texts.h"

#include <QMouseEvent>

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using orvanta::TTransportGlyph;
using orvanta::WearTransportPictures;
using orvanta::tgNext;
using orvanta::tgPause;
using orvanta::tgPlay;
using orvanta::tgPrev;
using orvanta::tgStop;
using orvanta::tgText;

// Creates one 40×32 transport button with its glyph, and optional text, applied by
// WearTransportPictures. ACheck makes it a latching button; the four option buttons pass true, and
// Play, Pause, Stop, Next and Prev pass false.
TMzButton *transportButton(QWidget *AParent, const char *AName, const QString &AHint, TTransportGlyph AGlyph,
                           const QString &AText = QString(), bool ACheck = false)
{
    auto *b = new TMzButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setHint(AHint);
    b->setFixedSize(40, 32);
    WearTransportPictures(*b, AGlyph, AText);
    b->setCheckButton(ACheck);
    return b;
}

// Both microphone buttons come from here, so MicBtn and MicBtn2 look the same. Their Down colours
// differ clearly from the normal ones, so a live microphone stands out.
TMzButton2 *micButton(QWidget *AParent, const char *AName)
{
    auto *b = new TMzButton2(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setCaption(QStringLiteral("MIC"));
    b->setFixedSize(56, 32);
    b->setColorNormal(0xE8E8E8);
    b->setColorHover(0xF4F4F4);
    b->setColorDown(0x2020E0);
    b->setColorHoverDown(0x4040F0);
    b->setFrameColor(0x808080);
    return b;
}

// Appends a checkable action and names it after its member, so a later lookup by object name finds
// it.
QAction *checkItem(QMenu *AMenu, const char *AName, const QString &ACaption)
{
    QAction *a = AMenu->addAction(ACaption);
    a->setObjectName(QLatin1String(AName));
    a->setCheckable(true);
    return a;
}

// Push-to-talk labels start hidden; UpdateMicButtonDisplay and UpdatePTTLabels decide when they
// show.
QLabel *pttIcon(QWidget *AParent, const char *AName)
{
    auto *l = new QLabel(QStringLiteral("PTT"), AParent);
    l->setObjectName(QLatin1String(AName));
    l->setToolTip(QStringLiteral("Push to talk"));
    l->setFrameShape(QFrame::Box);
    l->setVisible(false);
    return l;
}

} // namespace

// Creates every widget of the transport row and its popup menus without connecting any signals;
// ConnectTransport has to run afterwards, because it dereferences each pointer set here. AParent
// must already have a box layout, since Panel1 is added through a static_cast at the end.
void TMainTransport::BuildTransport(QWidget *AParent)
{
    Panel1 = new QWidget(AParent);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    SpeedButton2 = transportButton(Panel1, "SpeedButton2", QStringLiteral("Play"), tgPlay);
    SpeedButton3 = transportButton(Panel1, "SpeedButton3", QStringLiteral("Pause"), tgPause);
    SpeedButton4 = transportButton(Panel1, "SpeedButton4", QStringLiteral("Stop"), tgStop);
    SpeedButton8 = transportButton(Panel1, "SpeedButton8", QStringLiteral("Next track"), tgNext);
    btPrevTrack = transportButton(Panel1, "btPrevTrack", QStringLiteral("Prev track"), tgPrev);
    for (QWidget *w : {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton8, btPrevTrack})
        row->addWidget(w);
    row->addSpacing(8);
    btRepeat = transportButton(Panel1, "btRepeat", QStringLiteral("Repeat"), tgText, QStringLiteral("RPT"), true);
    btBreak = transportButton(Panel1, "btBreak", QStringLiteral("Stop after playing track"), tgText,
                              QStringLiteral("BRK"), true);
    btShuffle = transportButton(Panel1, "btShuffle", QStringLiteral("Shuffle"), tgText, QStringLiteral("SHF"), true);
    btRepeatList = transportButton(Panel1, "btRepeatList", QStringLiteral("Repeat list"), tgText,
                                   QStringLiteral("LST"), true);
    for (QWidget *w : {btRepeat, btBreak, btShuffle, btRepeatList})
        row->addWidget(w);
    row->addSpacing(8);
    MicBtn = micButton(Panel1, "MicBtn");
    row->addWidget(MicBtn);
    lbPTT1 = pttIcon(Panel1, "lbPTT1");
    row->addWidget(lbPTT1);
    row->addStretch(1);

    // ImageIndex 3 goes with the unmuted "Vol" text; ToggleMainMute switches between 3 and 4 as
    // FMuting flips.
    imgVolume = new QLabel(QStringLiteral("Vol"), Panel1);
    imgVolume->setObjectName(QStringLiteral("imgVolume"));
    imgVolume->setProperty("ImageIndex", 3);
    row->addWidget(imgVolume);
    tbVol = new TMzTrack(Panel1);
    tbVol->setObjectName(QStringLiteral("tbVol"));
    tbVol->setMinimumSize(140, 24);
    tbVol->SetPosition(999);
    row->addWidget(tbVol);
    btMute = new QToolButton(Panel1);
    btMute->setObjectName(QStringLiteral("btMute"));
    btMute->setText(QStringLiteral("Mute"));
    btMute->setToolTip(QStringLiteral("Mute monitor"));
    btMute->setCheckable(true);
    // The monitor mute button starts hidden. Mutes, tbVolPosChange and UpdateMonitorVolume only
    // honour it while it is visible to the form.
    btMute->setVisible(false);
    row->addWidget(btMute);
    // The volume hint is parented to the form rather than Panel1. It can then float above the
    // slider, and the mouse-move handler positions it in form coordinates.
    pnVolHint = new QLabel(&FForm);
    pnVolHint->setObjectName(QStringLiteral("pnVolHint"));
    pnVolHint->setFrameShape(QFrame::Box);
    pnVolHint->setAutoFillBackground(true);
    pnVolHint->setAlignment(Qt::AlignCenter);
    pnVolHint->setFixedSize(40, 20);
    pnVolHint->setVisible(false);

    // The centre level strip holds its own meter, a second MIC button and a second PTT label. It
    // starts hidden, and while it is shown UpdateMicButtonDisplay hides the row's MicBtn and
    // lbPTT1.
    pnlCenterLevel = new QWidget(Panel1);
    pnlCenterLevel->setObjectName(QStringLiteral("pnlCenterLevel"));
    auto *centre = new QHBoxLayout(pnlCenterLevel);
    centre->setContentsMargins(0, 0, 0, 0);
    MzLevelGraph22 = new TMzLevelGraph2(pnlCenterLevel);
    MzLevelGraph22->setObjectName(QStringLiteral("MzLevelGraph22"));
    MzLevelGraph22->SetBottom_dB(-30);
    MzLevelGraph22->SetMax_dB(0);
    MzLevelGraph22->setMinimumSize(120, 10);
    centre->addWidget(MzLevelGraph22);
    MicBtn2 = micButton(pnlCenterLevel, "MicBtn2");
    centre->addWidget(MicBtn2);
    lbPTT2 = pttIcon(pnlCenterLevel, "lbPTT2");
    centre->addWidget(lbPTT2);
    pnlCenterLevel->setVisible(false);
    row->addWidget(pnlCenterLevel);
    // The cast assumes AParent's layout is a QBoxLayout; any other layout, or none, is not handled
    // here.
    static_cast<QBoxLayout *>(AParent->layout())->addWidget(Panel1);

    mRepeat = new QMenu(&FForm);
    miDisableRptOnNext = checkItem(mRepeat, "miDisableRptOnNext", QStringLiteral("Turn off after Next Track was used"));
    mBreak = new QMenu(&FForm);
    brOneTrack = checkItem(mBreak, "brOneTrack", QStringLiteral("One track only"));
    miSyncManualBreak = checkItem(mBreak, "miSyncManualBreak", QStringLiteral("Synchronize Manual scheduler state"));
    MICPopup = new QMenu(&FForm);
    MICPopup->addAction(QStringLiteral("DSP..."))->setObjectName(QStringLiteral("DSP1"));
    UseBed1 = checkItem(MICPopup, "UseBed1", QStringLiteral("Use Bed"));
    Sidechaincompressor1 = checkItem(MICPopup, "Sidechaincompressor1", QStringLiteral("Sidechain compression"));
    NextAfterMicOff = checkItem(MICPopup, "NextAfterMicOff", QStringLiteral("Play next track after MIC is turned off"));
    BuildLevelPopup();
}

// Builds the level meter popup shared by both meters, with three submenus of mutually exclusive
// choices. The Max choices set the meters' top dB, Type stores RMS or Peak in Profile, and Source
// stores PlayerIni->VisSource and restarts a running level feed.
void TMainTransport::BuildLevelPopup()
{
    LevelPopup = new QMenu(&FForm);
    LevelPopup->setObjectName(QStringLiteral("LevelPopup"));
    QMenu *max = LevelPopup->addMenu(QStringLiteral("Max"));
    QMenu *type = LevelPopup->addMenu(QStringLiteral("Type"));
    QMenu *source = LevelPopup->addMenu(QStringLiteral("Source"));
    // Each submenu receives a single QActionGroup, created on the first radio call for that menu
    // and reused on later calls, so choices inside one submenu exclude each other while different
    // submenus stay independent.
    const auto radio = [this](QMenu *AMenu, const char *AName, const QString &ACaption, int ATag) {
        QAction *a = checkItem(AMenu, AName, ACaption);
        a->setProperty("Tag", ATag);
        auto *group = AMenu->findChild<QActionGroup *>();
        if (!group)
            group = new QActionGroup(AMenu);
        group->addAction(a);
        return a;
    };
    N0dB1 = radio(max, "N0dB1", QStringLiteral("0 dB"), 0);
    N3dB1 = radio(max, "N3dB1", QStringLiteral("3 dB"), 3);
    Peak1 = radio(type, "Peak1", QStringLiteral("Peak"), 0);
    RMS1 = radio(type, "RMS1", QStringLiteral("RMS"), 1);
    for (QAction *a : {N0dB1, N3dB1})
        connect(a, &QAction::triggered, this, [this, a] { LevelMaxClick(a); });
    // Both Type items store whether RMS is checked. Because the group is exclusive, picking Peak
    // stores false and picking RMS stores true.
    for (QAction *a : {Peak1, RMS1})
        connect(a, &QAction::triggered, this, [this] {
            if (Profile)
                Profile->LevelMeterRMS = RMS1->isChecked();
        });
    const QStringList sources{QStringLiteral("Audio Mix"), QStringLiteral("Input 1"), QStringLiteral("Input 2"),
                              QStringLiteral("Input 3")};
    const char *names[] = {"AudioMix1", "Input11", "Input12", "Input13"};
    // The loop index is the item's Tag and is cast directly to TNPVisSource, so the order of
    // sources and names has to follow that enum's order.
    for (int i = 0; i < sources.size(); ++i) {
        QAction *a = radio(source, names[i], sources.at(i), i);
        connect(a, &QAction::triggered, this, [this, i] {
            if (PlayerIni)
                PlayerIni->VisSource = TNPVisSource(i);
            if (FForm.LevelFeed && FForm.LevelFeed->Running())
                FForm.LevelFeed->Start(); // the thread reads the source when it starts
        });
    }
    // These are the startup checks: 0 dB, Peak and the first source. Nothing here reads the stored
    // Profile or PlayerIni values back into the menu.
    N0dB1->setChecked(true);
    Peak1->setChecked(true);
    source->actions().value(0)->setChecked(true);
}

// Takes the dB value from the item's Tag and applies it to the left panel's meter and the centre
// meter together. For example, choosing "3 dB" gives both meters SetMax_dB(3) and stores 3 in
// Profile->LevelMeterMax. FForm.LeftPanel must already exist.
void TMainTransport::LevelMaxClick(QAction *AItem)
{
    const int db = AItem->property("Tag").toInt();
    for (TMzLevelGraph2 *meter : {FForm.LeftPanel->MzLevelGraph21, MzLevelGraph22})
        meter->SetMax_dB(db);
    if (Profile)
        Profile->LevelMeterMax = db;
}

// Wires every control built by BuildTransport, together with the left panel's meter. It must run
// after both exist, and only once, because each call adds another set of connections and event
// hooks.
void TMainTransport::ConnectTransport()
{
    connect(SpeedButton2, &TMzButton::OnClick, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &TMzButton::OnClick, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &TMzButton::OnClick, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton4, &TMzButton::OnDblClick, this, [this] { SpeedButton4DblClick(); });
    connect(SpeedButton8, &TMzButton::OnClick, this, [this] { SpeedButton8Click(); });
    connect(btPrevTrack, &TMzButton::OnClick, this, [this] { btPrevTrackClick(); });
    // Repeat and Break share btRepeatClick, while Shuffle and Repeat list share btShuffleClick;
    // each pair keeps its two options mutually consistent.
    for (TMzButton *b : {btRepeat, btBreak, btShuffle, btRepeatList}) {
        if (b == btRepeat || b == btBreak)
            connect(b, &TMzButton::OnClick, this, [this, b] { btRepeatClick(b); });
        else
            connect(b, &TMzButton::OnClick, this, [this, b] { btShuffleClick(b); });
        // Any change to Down on an option button, whatever caused it, is pushed into the player's
        // options by btBreakDownChange.
        connect(b, &TMzButton::OnDownChange, this, [this, b] { btBreakDownChange(b); });
        // Suppressing the context menu lets a right click reach the mouse-up handler, which opens
        // mRepeat or mBreak itself.
        b->setContextMenuPolicy(Qt::PreventContextMenu);
        // The button's mouse-up signal comes after its Down changed; the hook tells which button it was.
        new TEventHook(b, QEvent::MouseButtonRelease, [b](QEvent *AEvent) {
            b->setProperty("releasedButton", int(static_cast<QMouseEvent *>(AEvent)->button()));
        });
        connect(b, &TMzButton::OnMouseUp, this, [this, b](int, int) {
            btBreakMouseUp(b, Qt::MouseButton(b->property("releasedButton").toInt()));
        });
    }
    connect(brOneTrack, &QAction::triggered, this, [this] { brOneTrackClick(); });
    connect(miSyncManualBreak, &QAction::triggered, this, [this](bool AOn) {
        if (Profile)
            Profile->SyncManualWithBreak = AOn;
    });
    // Both MIC buttons run the same MicBtnClick, which toggles MicBtn and mirrors the result onto
    // MicBtn2.
    for (TMzButton2 *b : {MicBtn, MicBtn2}) {
        connect(b, &TMzButton2::OnClick, this, [this] { MicBtnClick(); });
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this,
                [this, b](const QPoint &APos) { MICPopup->popup(b->mapToGlobal(APos)); });
    }
    // Use Bed is refreshed from SystemIni each time the popup opens. The sidechain and
    // next-after-mic items are only written on click and are not refreshed here.
    connect(MICPopup, &QMenu::aboutToShow, this, [this] { UseBed1->setChecked(SystemIni && SystemIni->MicUseBed); });
    connect(UseBed1, &QAction::triggered, this, [](bool AOn) {
        if (SystemIni)
            SystemIni->MicUseBed = AOn;
    });
    connect(Sidechaincompressor1, &QAction::triggered, this, [](bool AOn) {
        if (SystemIni)
            SystemIni->MicSidechain = AOn;
    });
    connect(NextAfterMicOff, &QAction::triggered, this, [](bool AOn) {
        if (Profile)
            Profile->NextTrackAfterMicOff = AOn;
    });
    connect(tbVol, &TMzTrack::OnPosChange, this, [this] { tbVolPosChange(); });
    // The value hint appears only for users who hold playback permission; the release handler
    // hides it again in every case.
    connect(tbVol, &TMzTrack::OnMouseDown, this, [this](int, int) {
        if (UACHasPerm(ucPlayback, false))
            pnVolHint->setVisible(true);
    });
    // Keeps the hint centred over the cursor but inside the slider. With a hint 40 wide and a
    // slider 140 wide, AX=5 clamps to 20, giving left = at.x + 20 − 20 − 1 = at.x − 1. AX=200
    // clamps to 120, giving left = at.x + 99. The hint sits directly above the slider.
    connect(tbVol, &TMzTrack::OnMouseMove, this, [this](int AX, int) {
        pnVolHint->setText(QString::number(SliderToVolumeRounded(tbVol->Position())));
        const int w = pnVolHint->width();
        const int x = std::clamp(AX, w / 2, std::max(w / 2, tbVol->width() - w / 2));
        const QPoint at = tbVol->mapTo(&FForm, QPoint(0, 0));
        pnVolHint->move(at.x() + x - RoundHalfEven(w / 2.0) - 1, at.y() - pnVolHint->height());
        pnVolHint->raise();
    });
    connect(tbVol, &TMzTrack::OnMouseUp, this, [this](int, int) { pnVolHint->setVisible(false); });
    connect(btMute, &QToolButton::clicked, this, [this] { btMuteClick(); });
    // Releasing the mouse over the volume label toggles the main mute.
    new TEventHook(imgVolume, QEvent::MouseButtonRelease, [this](QEvent *) { ToggleMainMute(); });
    // Holding a push-to-talk icon keeps the microphone on.
    for (QLabel *ptt : {lbPTT1, lbPTT2}) {
        // Down is preset to the opposite of the wanted state because MicBtnClick toggles it: a
        // press forces the microphone on and a release forces it off, whatever state it was in
        // before.
        new TEventHook(ptt, QEvent::MouseButtonPress, [this](QEvent *) {
            MicBtn->SetDown(false);
            MicBtnClick();
        });
        new TEventHook(ptt, QEvent::MouseButtonRelease, [this](QEvent *) {
            MicBtn->SetDown(true);
            MicBtnClick();
        });
    }
    // Both level meters open the same LevelPopup, so a change there reaches both through
    // LevelMaxClick.
    for (TMzLevelGraph2 *meter : {FForm.LeftPanel->MzLevelGraph21, MzLevelGraph22}) {
        meter->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(meter, &QWidget::customContextMenuRequested, this,
                [this, meter](const QPoint &APos) { LevelPopup->popup(meter->mapToGlobal(APos)); });
    }
}

TMainTransport::TMainTransport(TForm1 &AForm) : FForm(AForm)
{
}

// ---- volume state

TMuteState TMainTransport::Mutes() const
{
    // Gathers the mute flags that OutputVolume combines with the slider. The monitor button counts
    // only while it is visible and checked.
    TMuteState m;
    m.Muting = FMuting;
    m.PrelistenMute = FPrelistenMute;
    m.MonitorButtonDown = btMute->isVisibleTo(&FForm) && btMute->isChecked();
    m.PrelistenMuteMonitor = FPrelistenMuteMonitor;
    return m;
}

// Sends one output slot the volume that OutputVolume derives from the slider position and the
// current mutes; without Audio nothing happens.
void TMainTransport::ApplyVolume(int ASlot)
{
    if (Audio)
        Audio->SetVolume(ASlot, OutputVolume(ASlot, tbVol->Position(), Mutes()));
}

// The prelisten mute affects only the main slot, while TogglePrelistenMuteMonitor affects only the
// monitor slot.
void TMainTransport::TogglePrelistenMute()
{
    FPrelistenMute = !FPrelistenMute;
    ApplyVolume(osMain);
}

void TMainTransport::TogglePrelistenMuteMonitor()
{
    FPrelistenMuteMonitor = !FPrelistenMuteMonitor;
    ApplyVolume(osMonitor);
}

// ---- transport

void TMainTransport::SpeedButton2Click()
{
    // When the player is paused and PlayButtonFunction is 0, Play resumes through DoPause(-1).
    // Otherwise it makes the visible page the current playlist and plays only if that switch took
    // effect. Without a PageControl the page index is −1.
    if (!UACHasPerm(ucPlayback, true) || !MainPlayer || !PlaybackControl)
        return;
    if (MainPlayer->PlaybackState() == psPause && Profile && Profile->PlayButtonFunction == 0) {
        PlaybackControl->DoPause(-1);
        return;
    }
    const int active = PlaybackControl->PageControl ? PlaybackControl->PageControl->ActivePage() : -1;
    PlaybackControl->SetCurPlaylistIdx(active);
    if (PlaybackControl->CurPlaylistIdx() == active)
        PlaybackControl->DoPlay();
}

void TMainTransport::SpeedButton3Click()
{
    if (UACHasPerm(ucPlayback, true) && PlaybackControl)
        PlaybackControl->DoPause(-1);
}

void TMainTransport::SpeedButton4Click()
{
    if (UACHasPerm(ucPlayback, true) && PlaybackControl)
        PlaybackControl->DoStop(msWhenPlaying, -1);
}

// A double click stops with msNone and 0, while a single click uses msWhenPlaying and −1.
void TMainTransport::SpeedButton4DblClick()
{
    if (UACHasPerm(ucPlayback, true) && PlaybackControl)
        PlaybackControl->DoStop(msNone, 0);
}

void TMainTransport::SpeedButton8Click()
{
    // The entry is written before the permission check, so a refused click is logged as well.
    WriteLog(QStringLiteral("Next track"), rtPlayback);
    if (UACHasPerm(ucPlayback, true) && PlaybackControl)
        PlaybackControl->DoNextTrack();
}

void TMainTransport::btPrevTrackClick()
{
    WriteLog(QStringLiteral("Prev track"), rtPlayback);
    if (UACHasPerm(ucPlayback, true) && PlaybackControl)
        PlaybackControl->DoPrevTrack();
}

// ---- option buttons

void TMainTransport::SetOptionDown(TMzButton *AButton, bool ADown)
{
    // SetDown is called only when the wanted state differs from the current one.
    if (AButton->Down() != ADown)
        AButton->SetDown(ADown);
}

void TMainTransport::btRepeatClick(TMzButton *ASender)
{
    // Takes a snapshot of all four option states and lets ReleaseExcludedOption adjust it for the
    // option the sender stands for. Only the partner button is then written back; the sender keeps
    // the state its own click gave it.
    TOptionButtons o{btRepeat->Down(), btBreak->Down(), btShuffle->Down(), btRepeatList->Down()};
    ReleaseExcludedOption(o, ASender == btRepeat ? obRepeat : obBreak);
    SetOptionDown(btRepeat == ASender ? btBreak : btRepeat, ASender == btRepeat ? o.Break : o.Repeat);
}

void TMainTransport::btShuffleClick(TMzButton *ASender)
{
    TOptionButtons o{btRepeat->Down(), btBreak->Down(), btShuffle->Down(), btRepeatList->Down()};
    ReleaseExcludedOption(o, ASender == btShuffle ? obShuffle : obRepeatList);
    SetOptionDown(btShuffle == ASender ? btRepeatList : btShuffle, ASender == btShuffle ? o.RepeatList : o.Shuffle);
}

void TMainTransport::btBreakDownChange(TMzButton *ASender)
{
    // The player's options are updated on every Down change. When SyncManualWithBreak is on, a
    // change on Break also sets the scheduler's manual mode to match.
    UpdatePlaybackOptions();
    if (ASender == btBreak && Profile && Profile->SyncManualWithBreak)
        if (ISchedulerServices *s = orvanta::SchedulerServices())
            s->SetManual(btBreak->Down());
}

void TMainTransport::btBreakMouseUp(TMzButton *ASender, Qt::MouseButton AButton)
{
    // A right click opens the option menu under Repeat or Break. Shuffle and Repeat list have no
    // menu, so for them a right click does nothing and logs nothing. Any other button logs the
    // hint followed by one of two language strings, chosen by the Down state.
    if (AButton == Qt::RightButton) {
        QMenu *menu = ASender == btRepeat ? mRepeat : ASender == btBreak ? mBreak : nullptr;
        if (menu)
            menu->popup(ASender->mapToGlobal(QPoint(0, ASender->height())));
        return;
    }
    WriteLog(ASender->Hint() + QStringLiteral(": ") + (ASender->Down() ? LangStrings[7] : LangStrings[8]), rtNone);
}

void TMainTransport::brOneTrackClick()
{
    // In one-track mode the Break button shows "1" as its caption.
    btBreak->SetCaption(brOneTrack->isChecked() ? QStringLiteral("1") : QString());
    if (Profile)
        Profile->Break1 = brOneTrack->isChecked();
}

// While FSkipUpdateOptions is set, which happens during LoadOptionButtons, setting the buttons
// from the player does not write partial option sets back into it.
void TMainTransport::UpdatePlaybackOptions()
{
    if (FSkipUpdateOptions || !MainPlayer)
        return;
    MainPlayer->Options().SetOptions(btRepeat->Down(), btShuffle->Down(), btRepeatList->Down(), btBreak->Down());
}

void TMainTransport::LoadOptionButtons()
{
    if (!MainPlayer)
        return;
    // The Reset guard clears FSkipUpdateOptions when the function leaves by any path, so the flag
    // cannot stay set.
    FSkipUpdateOptions = true;
    const struct Reset {
        bool &Flag;
        ~Reset() { Flag = false; }
    } reset{FSkipUpdateOptions};
    TPlaybackOptions &o = MainPlayer->Options();
    // All four options are read before any button changes.
    const bool repeat = o.RepeatTrack(), brk = o.Break(), shuffle = o.Shuffle(), list = o.RepeatList();
    btRepeat->SetDown(repeat);
    btBreak->SetDown(brk);
    btShuffle->SetDown(shuffle);
    btRepeatList->SetDown(list);
}

bool TMainTransport::GetMicButtonState() const
{
    return MicBtn->Down();
}

// Down is preset to the inverse so that MicBtnClick's toggle lands on AState. For example, AState
// true sets Down false, then the click turns it true and starts the microphone.
void TMainTransport::SetMicButtonState(bool AState)
{
    MicBtn->SetDown(!AState);
    MicBtnClick();
}

void TMainTransport::MicBtnClick()
{
    // With both MIC buttons hidden, which happens when no input is configured, the click is
    // ignored entirely.
    if (MicBtn->isHidden() && MicBtn2->isHidden())
        return;
    MicBtn->SetDown(!MicBtn->Down());
    MicBtn2->SetDown(MicBtn->Down());
    const bool on = MicBtn->Down();
    // The mic-only stream archive is switched together with the button, and reverted further down
    // if the microphone fails to start.
    if (PlayerIni && PlayerIni->StreamArchiveOn && PlayerIni->StreamArchiveMicOnly)
        if (IStreamArchive *a = orvanta::StreamArchive())
            a->SetArchiveMode(on, true, false);
    // Microphone 0 is created on first use.
    if (Audio && !Audio->GetMic(0))
        Audio->InitMic(0, 0);
    bool started = false;
    if (on)
        started = Microphone && Microphone->Start();
    else if (Microphone)
        Microphone->Stop();
    // Failure leaves both buttons up, the archive reverted and an error in the log, and returns
    // before any music ramp or next-track logic runs.
    if (on && !started) {
        // Nothing went on air: a lit button would tell the operator otherwise.
        MicBtn->SetDown(false);
        MicBtn2->SetDown(false);
        if (PlayerIni && PlayerIni->StreamArchiveOn && PlayerIni->StreamArchiveMicOnly)
            if (IStreamArchive *a = orvanta::StreamArchive())
                a->SetArchiveMode(false, true, false);
        WriteLog(QStringLiteral("The microphone could not be switched on: no input device"), rtError);
        return;
    }
    // Turning the mic on without sidechain ramps the mic attenuation from its current value to
    // MicMusicVol over MicMusicFadeOut. Turning it off, or turning it on with sidechain enabled,
    // ramps it to 0 over MicMusicFade.
    if (MainPlayer && SystemIni) {
        TVolumeSlider *ramp = MainPlayer->VolSliderMic();
        const double from = MainPlayer->StreamMicAtt();
        if (on && !SystemIni->MicSidechain) {
            if (started)
                ramp->StartSlider(from, SystemIni->MicMusicVol, SystemIni->MicMusicFadeOut);
        } else {
            ramp->StartSlider(from, 0, SystemIni->MicMusicFade);
        }
        // Advancing after mic off requires the setting, an actual play state and playback
        // permission.
        if (!on && Profile && Profile->NextTrackAfterMicOff && MainPlayer->PlaybackState() == psPlay
            && UACHasPerm(ucPlayback, false)) {
            WriteLog(QStringLiteral("Next track after mic off"), rtPlayback);
            if (PlaybackControl)
                PlaybackControl->DoNextTrack();
        }
    }
    // The monitor is silenced while the mic is on. On mic off it gets the plain slider volume
    // through SliderToVolume, so the mute flags used by OutputVolume are not applied at that
    // point.
    if (Profile && Profile->MuteMonitorWhenMicOn && Audio)
        Audio->SetVolume(osMonitor, on ? 0 : SliderToVolume(tbVol->Position()));
}

void TMainTransport::UpdateMicButtonDisplay()
{
    // The mic counts as missing when SystemIni is absent, no inputs are configured, or the first
    // input's Method is negative.
    const bool noMic = !SystemIni || SystemIni->Inputs->Count() == 0 || SystemIni->Inputs->Items(0)->Method < 0;
    const bool ptt = Profile && Profile->MicPushToTalk;
    MicBtn->setVisible(!noMic);
    MicBtn2->setVisible(!noMic);
    lbPTT1->setVisible(!noMic && ptt);
    lbPTT2->setVisible(!noMic && ptt);
    // While the centre strip is shown, only its MIC button and PTT label are visible, so a single
    // set of mic controls appears on screen.
    if (!pnlCenterLevel->isHidden()) {
        MicBtn->setVisible(false);
        lbPTT1->setVisible(false);
    }
}

void TMainTransport::UpdatePTTLabels()
{
    if (!Profile)
        return;
    // This checks only the push-to-talk setting and the centre strip, not whether a microphone
    // exists.
    lbPTT1->setVisible(Profile->MicPushToTalk && pnlCenterLevel->isHidden());
    lbPTT2->setVisible(Profile->MicPushToTalk);
}

// ---- volume

void TMainTransport::tbVolPosChange()
{
    // A user move stops a running volume ramp. CustomSliderChanged sets the suppression flag, so
    // positions set by the ramp itself do not stop it.
    if (!FSliderChangeSuppressed && MainPlayer)
        MainPlayer->VolSliderCustom()->Stop();
    // The main-slot volume is calculated only for the status text below; each output gets its own
    // value through ApplyVolume.
    const int volume = OutputVolume(osMain, tbVol->Position(), Mutes());
    if (Audio)
        for (int i = 0; i < Audio->Outputs().size(); ++i)
            if (!(i == osMonitor && btMute->isVisibleTo(&FForm) && btMute->isChecked()))
                ApplyVolume(i);
    FForm.MainStatus->lbStatus0->setText(QStringLiteral("Volume: %1").arg(volume));
}

// The ramp's callback. The flag only protects the ramp if OnPosChange fires synchronously inside
// SetPosition.
void TMainTransport::CustomSliderChanged(double AValue)
{
    FSliderChangeSuppressed = true;
    tbVol->SetPosition(int(AValue));
    FSliderChangeSuppressed = false;
}

// The ramp starts from the slider's current position and ends at AToValue.
void TMainTransport::SlideMainVol(int AToValue, int ATimeMS)
{
    if (MainPlayer)
        MainPlayer->VolSliderCustom()->StartSlider(tbVol->Position(), AToValue, ATimeMS);
}

void TMainTransport::ToggleMainMute()
{
    FMuting = !FMuting;
    // Index 4 and "Off" show the muted state, and tbVolPosChange then reapplies every output with
    // the new flag.
    imgVolume->setProperty("ImageIndex", FMuting ? 4 : 3);
    imgVolume->setText(FMuting ? QStringLiteral("Off") : QStringLiteral("Vol"));
    tbVolPosChange();
}

void TMainTransport::btMuteClick()
{
    // Without permission, the checked state toggled by the click is flipped back and nothing else
    // changes.
    if (!UACHasPerm(ucPlayback, true)) {
        btMute->setChecked(!btMute->isChecked());
        return;
    }
    if (Profile)
        Profile->MutePressed = btMute->isChecked();
    UpdateMonitorVolume();
}

void TMainTransport::UpdateMonitorVolume()
{
    // The monitor is managed here only while its mute button is visible. It is silent when that
    // button is checked or the prelisten monitor mute is on, and follows the rounded slider volume
    // otherwise.
    if (!Audio || !btMute->isVisibleTo(&FForm))
        return;
    Audio->SetVolume(osMonitor, btMute->isChecked() || FPrelistenMuteMonitor ? 0 : SliderToVolumeRounded(tbVol->Position()));
}

// Only acts when MutePlaybackOnPrelistenSecondary is set. An AWParam of 1 unmutes, and any other
// value mutes; for example, 0 sets FPrelistenMute true. A repeat of the current state is ignored,
// so the main volume is reapplied only on a real change.
void TMainTransport::WMPrelistenMute(qint64 AWParam)
{
    if (!PlayerIni || !PlayerIni->MutePlaybackOnPrelistenSecondary)
        return;
    const bool muted = AWParam != 1;
    if (FPrelistenMute == muted)
        return;
    FPrelistenMute = muted;
    ApplyVolume(osMain);
}

