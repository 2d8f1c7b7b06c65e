/*
 * An auxiliary player that fills a playlist-tab page. Its rows are a toolbar with playlist file
 * commands and a history menu, a now-playing bar, the playlist view, transport buttons with
 * elapsed and remaining times, and a volume slider. It owns its own TPlayback on an output chosen
 * per tab, the playlist model FList and the attenuation helper FAtt. The constructor only builds
 * widgets. Init must follow with Tab already set, because it creates the player, binds the
 * TPlaylistFr view and applies the tab's settings. Tab state comes in through LoadSettings and
 * ApplyAuxTabSettings and goes back out through SaveSettings. The free functions at the end let
 * the work zones create, save and load a frame from either the frame itself or its page.
 */
#include "frames/ui/fr_auxplayer.h"

#include "audio/device/audio_device.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "controls/bar.h"
#include "controls/color_ref.h"
#include "controls/dpi_scale.h"
#include "controls/dm_common.h"
#include "controls/mz_button.h"
#include "controls/mz_track.h"
#include "controls/now_playing_bar.h"
#include "core/items/basetype.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_filetypes.h"
#include "core/settings/com_font.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_dialogs.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/auxplayer/aux_player.h"
#include "frames/edit/playlist_editing.h"
#include "frames/ui/fr_playlist.h"
#include "frames/ui/page_fill.h"
#include "frames/ui/frm_auxsettings.h"
#include "frames/ui/frm_progress.h"
#include "frames/ui/playlist_item_model.h"
#include "frames/ui/playlist_tree.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/output_device.h"
#include "player/core/player_globals.h"
#include "player/core/secondary_env.h"
#include "player/ui/style/button_style.h"
#include "player/ui/style/transport_pictures.h"
#include "player/tracklist.h"
#include "services/remote/uac.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvanta;

namespace {

// The main window's transport pictures: the long hints stay hints and never crowd the row.
TMzButton *transportButton(QWidget *AParent, const char *AName, const char *AHint, bool ACheck,
                           TTransportGlyph AGlyph, const QString &AText = QString())
{
    auto *b = new TMzButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setHint(QLatin1String(AHint));
    b->setCheckButton(ACheck);
    // This is only a starting size: LoadButtonStyles later lifts the minimum and maximum and lets
    // the style loader size the buttons.
    b->setFixedSize(40, 32);
    WearTransportPictures(*b, AGlyph, AText);
    return b;
}

bool playingOrPaused(const TPlayback *AP)
{
    // A null player counts as stopped, so callers can pass FPlayback.get() before the first
    // CreateAuxPlayback.
    return AP && (AP->PlaybackState() == psPlay || AP->PlaybackState() == psPause);
}

} // namespace

// Builds four stacked rows: the toolbar with the now-playing bar, the playlist host MzPanel1 (the
// only row that stretches), transport with times, and volume. Only the playback timer starts here;
// the attenuation timer waits until a tab turns that option on.
TAuxPlayerFr::TAuxPlayerFr(QWidget *AParent)
    : QWidget(AParent), FList(std::make_unique<TAuxPlaylistFrame>()), FAtt(std::make_unique<TAuxAttenuation>())
{
    setObjectName(QStringLiteral("AuxPlayerFr"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);

    auto *panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *row1 = new QHBoxLayout(panel1);
    row1->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(panel1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each toolbar command is an icon-only action whose hint also serves as its text and tooltip.
    const auto tool = [this](const char *AName, const char *AHint, QStyle::StandardPixmap AIcon) {
        QAction *a = ToolBar1->addAction(style()->standardIcon(AIcon), QLatin1String(AHint));
        a->setObjectName(QLatin1String(AName));
        a->setToolTip(QLatin1String(AHint));
        return a;
    };
    ToolButton3 = tool("ToolButton3", "New playlist", QStyle::SP_FileIcon);
    ToolButton4 = tool("ToolButton4", "Open playlist", QStyle::SP_DialogOpenButton);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    ToolButton4->setMenu(PopupMenu2);
    // In MenuButtonPopup mode a click on the button still triggers the open action, and its arrow
    // shows the history menu.
    if (auto *b = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(ToolButton4)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    ToolButton6 = tool("ToolButton6", "Save playlist", QStyle::SP_DialogSaveButton);
    ToolBar1->addSeparator();
    ToolButton1 = tool("ToolButton1", "Add track", QStyle::SP_FileLinkIcon);
    ToolButton2 = tool("ToolButton2", "Add folder", QStyle::SP_DirIcon);
    ToolBar1->addSeparator();
    ToolButton7 = tool("ToolButton7", "Settings", QStyle::SP_FileDialogDetailedView);
    row1->addWidget(ToolBar1);
    NowPlayingBar1 = new TNowPlayingBar(panel1);
    NowPlayingBar1->setObjectName(QStringLiteral("NowPlayingBar1"));
    NowPlayingBar1->SetLabelMode(false);
    NowPlayingBar1->SetBackColor(0xB3FFB1);
    NowPlayingBar1->SetFrameColor(0x969696);
    NowPlayingBar1->SetTextWhiteAlpha(128);
    NowPlayingBar1->setMinimumHeight(28);
    row1->addWidget(NowPlayingBar1, 1);
    root->addWidget(panel1);

    MzPanel1 = new QWidget(this);
    MzPanel1->setObjectName(QStringLiteral("MzPanel1"));
    auto *mid = new QVBoxLayout(MzPanel1);
    mid->setContentsMargins(0, 0, 0, 0);
    root->addWidget(MzPanel1, 1);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *row3 = new QHBoxLayout(Panel3);
    row3->setContentsMargins(4, 2, 4, 2);
    btPlay = transportButton(Panel3, "btPlay", "Play", false, tgPlay);
    btNext = transportButton(Panel3, "btNext", "Next track", false, tgNext);
    btStop = transportButton(Panel3, "btStop", "Stop", false, tgStop);
    btRepeat = transportButton(Panel3, "btRepeat", "Loop", true, tgText, QStringLiteral("RPT"));
    btPause = transportButton(Panel3, "btPause", "Pause", false, tgPause);
    btBreak = transportButton(Panel3, "btBreak", "Stop after playing track", true, tgText, QStringLiteral("BRK"));
    // It has no action of its own: shown only where a centred style asks for it.
    btPrevTrack = transportButton(Panel3, "btPrevTrack", "Prev track", false, tgPrev);
    btPrevTrack->hide();
    // btPrevTrack stays out of the row here; LoadButtonStyles rebuilds the row and adds it in the
    // centred order.
    for (TMzButton *b : {btPlay, btNext, btPause, btStop, btRepeat, btBreak})
        row3->addWidget(b);
    row3->addStretch();
    pnTime = new QWidget(Panel3);
    pnTime->setObjectName(QStringLiteral("pnTime"));
    auto *times = new QHBoxLayout(pnTime);
    times->setContentsMargins(0, 0, 0, 0);
    // Both time labels start hidden; tmrPlaybackTimer shows them while the player is playing or
    // paused.
    edToEnd2 = new QLabel(QStringLiteral("- 00:00.0"), pnTime);
    edToEnd2->setObjectName(QStringLiteral("edToEnd2"));
    EdToEnd = new QLabel(QStringLiteral("- 00:00.0"), pnTime);
    EdToEnd->setObjectName(QStringLiteral("EdToEnd"));
    for (QLabel *l : {edToEnd2, EdToEnd}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(70);
        l->hide();
        times->addWidget(l);
    }
    row3->addWidget(pnTime);
    root->addWidget(Panel3);

    MzPanel2 = new QWidget(this);
    MzPanel2->setObjectName(QStringLiteral("MzPanel2"));
    auto *row4 = new QHBoxLayout(MzPanel2);
    row4->setContentsMargins(4, 0, 4, 2);
    tbVol = new TMzTrack(MzPanel2);
    tbVol->setObjectName(QStringLiteral("tbVol"));
    tbVol->setMinimumHeight(20);
    // This is only a starting position; ApplyAuxTabSettings replaces it with the tab's clamped
    // volume.
    tbVol->SetPosition(999);
    row4->addWidget(tbVol);
    root->addWidget(MzPanel2);

    tmrPlayback = new QTimer(this);
    // Position and times refresh every 100 ms. Attenuation is re-checked every 50 ms, but only
    // while the tab's main-playlist attenuation is on.
    tmrPlayback->setInterval(100);
    tmrPlaylistAtt = new QTimer(this);
    tmrPlaylistAtt->setInterval(50);

    connect(btPlay, &TMzButton::OnClick, this, [this] { btPlayClick(); });
    connect(btPause, &TMzButton::OnClick, this, [this] { btPauseClick(); });
    connect(btStop, &TMzButton::OnClick, this, [this] { btStopClick(); });
    connect(btNext, &TMzButton::OnClick, this, [this] { btNextClick(); });
    connect(btRepeat, &TMzButton::OnClick, this, [this] { RepeatClick(btRepeat); });
    connect(btBreak, &TMzButton::OnClick, this, [this] { RepeatClick(btBreak); });
    // Repeat and Break reach the player when either button latches or releases. The click itself
    // comes before the latch.
    connect(btRepeat, &TMzButton::OnDownChange, this, [this] { ApplyAuxRepeatBreak(); });
    connect(btBreak, &TMzButton::OnDownChange, this, [this] { ApplyAuxRepeatBreak(); });
    connect(tbVol, &TMzTrack::OnPosChange, this, [this] { tbVolPosChange(); });
    connect(NowPlayingBar1, &TNowPlayingBar::OnClick, this, [this] { NowPlayingBar1Click(); });
    // Only the x of the release point is passed on, and NowPlayingBar1MouseUp uses it to seek.
    connect(NowPlayingBar1, &TNowPlayingBar::OnMouseUp, this,
            [this](Qt::MouseButton AButton, const QPoint &APos) { NowPlayingBar1MouseUp(AButton, APos.x()); });
    connect(ToolButton3, &QAction::triggered, this, [this] { ToolButton3Click(); });
    connect(ToolButton4, &QAction::triggered, this, [this] { ToolButton4Click(); });
    connect(ToolButton6, &QAction::triggered, this, [this] { ToolButton6Click(); });
    connect(ToolButton1, &QAction::triggered, this, [this] { ToolButton1Click(); });
    connect(ToolButton2, &QAction::triggered, this, [this] { ToolButton2Click(); });
    connect(ToolButton7, &QAction::triggered, this, [this] { ToolButton7Click(); });
    connect(tmrPlayback, &QTimer::timeout, this, [this] { tmrPlaybackTimer(); });
    connect(tmrPlaylistAtt, &QTimer::timeout, this, [this] { tmrPlaylistAttTimer(); });
    tmrPlayback->start();
    // This registration is paired with UnregisterAuxPlayer in the destructor.
    RegisterAuxPlayer(this);
}

TAuxPlayerFr::~TAuxPlayerFr()
{
    UnregisterAuxPlayer(this);
    FAtt->Release();
    // The player's callbacks capture this, so they are cleared before the frame's members are
    // destroyed.
    if (FPlayback) {
        FPlayback->OnAfterPlay = nullptr;
        FPlayback->OnStop = nullptr;
    }
    // The view goes before the player it is bound to, the player before the playlist it plays.
    delete FFrame;
    FFrame = nullptr;
    // The playlist is detached first, so it never points at the TPlayback that is about to be
    // freed.
    FList->Playlist()->SetPlayback(nullptr);
    FPlayback.reset();
}

bool TAuxPlayerFr::Attenuating() const
{
    return FAtt->Held();
}

// Rebuilds the player from scratch on the output the tab chooses. The old player is unhooked and
// destroyed, then a new one on the chosen mixer is bound to the playlist, repeat/break and volume.
// It is called from Init and again after the settings dialog changes the output.
void TAuxPlayerFr::CreateAuxPlayback()
{
    // A frame without a tab uses aoMain. A negative slot means no device of its own, and
    // FPlaybackMixer becomes 0.
    const int slot = AuxOutputSlot(Tab ? Tab->AuxOutput : aoMain);
    if (slot < 0)
        FPlaybackMixer = 0;
    else
        InitOutputDevice(FPlaybackMixer, 0, slot, true);
    // A slot that could not be opened leaves the player on the main mix rather than on a dead handle.
    if (FPlaybackMixer == kFailedMixer)
        FPlaybackMixer = 0;
    // A mixer of 0 stands for the environment's music mixer. Both a negative slot and a failed
    // open end up here.
    const std::uint32_t mixer = FPlaybackMixer ? FPlaybackMixer : EnvMusicMixer();
    // The old player is taken down in the same order as in the destructor: release the attenuation
    // hold, clear the callbacks that capture this, detach the playlist, then reset.
    FAtt->Release();
    if (FPlayback) {
        FPlayback->OnAfterPlay = nullptr;
        FPlayback->OnStop = nullptr;
    }
    FList->Playlist()->SetPlayback(nullptr);
    FPlayback.reset();
    FPlayback = std::make_unique<TPlayback>(mixer, MainTrackList, [] { return StationNow(); });
    BindAuxPlayback();
    // This is only set up when PlaybackControl exists. The lambda reads that global each time it
    // is called.
    if (PlaybackControl)
        FPlayback->SetOnGetStreamType(
            [](const QString &AFN, TPlaybackEngineFactory &AType) { PlaybackControl->OnGetStreamType(AFN, AType); });
    FPlayback->OnAfterPlay = [this](TPlayback *, bool AError) { OnAfterPlay(AError); };
    FPlayback->OnStop = [this](TPlayback *, bool) { OnStop(); };
    // A stop command is deferred to the next event-loop turn with a zero-delay timer, so the stop
    // runs after the player's own callback has returned.
    FPlayback->ExternalProcs().Init(
        [this](const QString &ACmd, int) {
            // Only "stop" means something in an aux list; every other command is skipped.
            if (ParseCommandKind(ACmd) == ckStop && FPlayback)
                QTimer::singleShot(0, this, [this] {
                    // Checked again because CreateAuxPlayback may have replaced the player by
                    // then. The timer's context is this, so it is dropped if the frame is gone.
                    if (FPlayback)
                        FPlayback->Stop(Profile ? Profile->StopFadeDuration : 0);
                });
            return TScheduleCmdRes{};
        },
        nullptr);
    FPlayback->ExternalProcs().SetIsSecondary();
    FList->Playlist()->SetPlayback(FPlayback.get());
    // The new player starts without the button states, so repeat/break and the slider volume are
    // pushed into it here.
    ApplyAuxRepeatBreak();
    tbVolPosChange();
}

// Re-applies the settings, file types, input manager and callbacks on every call. Transport
// handlers call it first, so the player picks up whatever Profile and PlayerIni hold at that
// moment.
void TAuxPlayerFr::BindAuxPlayback()
{
    if (!FPlayback)
        return;
    FPlayback->PlayerSettings = PlayerIni;
    FPlayback->ProfileSettings = Profile;
    FPlayback->FileTypes = Profile ? Profile->FileTypes : nullptr;
    FPlayback->FInputManager = Audio;
    FPlayback->MarkAsPlayed = false;
    FPlayback->OnReportEvent = [](const QString &AMsg, int AType) { ReportPlayback(QStringLiteral("AUX: ") + AMsg, AType); };
    // The title changes only when the current playlist has a current track; otherwise the bar
    // keeps its last title.
    FPlayback->OnPlayingTitleUpdate = [this](TPlayback *AP) {
        if (AP->CurrentPlaylist() && AP->CurrentPlaylist()->CurrentTrack()) {
            const QString title = AP->CurrentPlaylist()->CurrentTrack()->TrackTitle;
            NowPlayingBar1->SetTitle(title);
            NowPlayingBar1->setToolTip(title);
        }
    };
    FPlayback->SetCurrentPlaylist(FList->Playlist());
}

void TAuxPlayerFr::ApplyAuxRepeatBreak()
{
    if (!FPlayback)
        return;
    BindAuxPlayback();
    FPlayback->UseProfileBreak1 = false;
    // Repeat and Break come from the two buttons alone, and the two middle options are always
    // false.
    FPlayback->Options().SetOptions(btRepeat->Down(), false, false, btBreak->Down());
}

void TAuxPlayerFr::Init()
{
    // The player must exist first: the view's Init gets FPlayback, and the double-click handler
    // plays through it.
    CreateAuxPlayback();
    FFrame = new TPlaylistFr(MzPanel1, *FList);
    FFrame->setObjectName(QStringLiteral("FFrame"));
    MzPanel1->layout()->addWidget(FFrame);
    FFrame->IsAux = true;
    // Selection made in the view is pushed into FList, and btPlayClick reads it from there.
    FFrame->OnSelectionPush = [this](const QVector<int> &ARows, int AFocused) { FList->SelectRows(ARows, AFocused); };
    FFrame->OnPlaylistDoubleClick = [this](TPlaylistFr *) {
        if (UACHasPerm(ucPlayback, true) && !FList->SelectedRows().isEmpty())
            btPlayClick();
    };
    FList->OnViewChange = [this] {
        if (FFrame)
            FFrame->RefreshView(false);
    };
    FList->OnScrollRequest = [this](int ARow) {
        // Rows outside the model are ignored, so a stale row from FList scrolls nothing.
        if (FFrame && ARow >= 0 && ARow < FFrame->Model()->rowCount())
            FFrame->FLV->scrollTo(FFrame->Model()->index(ARow, 0), QAbstractItemView::PositionAtCenter);
    };
    FFrame->Init(FPlayback.get());
    FPlayback->SetCurrentPlaylist(FList->Playlist());
    // Number, title and duration; a stored layout may change it.
    for (int c = 0; c < FFrame->Model()->columnCount(); ++c)
        FFrame->FLV->setColumnHidden(c, c > 2);
    UpdateColors();
    TranslateCaptions(this, QStringLiteral("Aux.Captions"), false);
    RebuildHistoryMenu();
    LoadVolumeSliderImages(*tbVol);
    if (Profile && Profile->CountersFont)
        for (QLabel *l : {edToEnd2, EdToEnd})
            l->setFont(orvanta::toQFont(*Profile->CountersFont));
    // Without a tab, the widgets keep their built-in defaults.
    if (Tab)
        ApplyAuxTabSettings();
    // The main window restyles every aux transport when its style changes; a new tab starts styled.
    LoadButtonStyles(false);
}

void TAuxPlayerFr::UpdateColors()
{
    if (!Profile)
        return;
    QPalette p = ToolBar1->palette();
    p.setColor(QPalette::Window, orvanta::toQColor(orvanta::ColorRef(Profile->WindowColor)));
    // The palette's Window colour is only painted when the background is auto-filled, so both are
    // set.
    ToolBar1->setAutoFillBackground(true);
    ToolBar1->setPalette(p);
}

void TAuxPlayerFr::UpdateAutoAmp(const TFXParams &AParams)
{
    if (FPlayback)
        FPlayback->UpdateAutoAmp(AParams);
}

// Pushes the tab's volume, attenuation, output and button states into the widgets, then into the
// player. With aoNone the transport row and now-playing bar are hidden, and btPlayClick refuses to
// play.
void TAuxPlayerFr::ApplyAuxTabSettings()
{
    if (!Tab)
        return;
    // The stored volume is clamped before the slider takes it, and tbVolPosChange then sends the
    // resulting percentage to the player.
    tbVol->SetPosition(ClampAuxVolume(Tab->AuxVolume));
    tbVolPosChange();
    if (Tab->AuxAttMainPlaylist)
        tmrPlaylistAtt->start();
    else
        tmrPlaylistAtt->stop();
    // Called at once so the change takes effect without waiting for the 50 ms timer, which is
    // stopped when the option is off.
    FollowAttenuation();
    const bool out = Tab->AuxOutput != aoNone;
    Panel3->setVisible(out);
    NowPlayingBar1->setVisible(out);
    btRepeat->SetDown(Tab->AuxRepeat);
    // Break is forced up when Repeat is down, keeping the two exclusive just as RepeatClick does.
    btBreak->SetDown(Tab->AuxBreak && !Tab->AuxRepeat);
    ApplyAuxRepeatBreak();
}

void TAuxPlayerFr::LoadSettings()
{
    if (!Tab)
        return;
    if (FFrame)
        FFrame->LoadColumns(*Tab->Cols);
    ApplyAuxTabSettings();
    FList->LoadText(Tab->PlaylistContents);
}

// Output and attenuation settings are not written here; the settings dialog stores them in Tab
// directly.
void TAuxPlayerFr::SaveSettings()
{
    if (!Tab)
        return;
    if (FFrame)
        FFrame->SaveColumns(*Tab->Cols);
    Tab->AuxRepeat = btRepeat->Down();
    Tab->AuxBreak = btBreak->Down();
    Tab->PlaylistContents = FList->SaveText();
    Tab->AuxVolume = tbVol->Position();
}

// ---- transport

void TAuxPlayerFr::btPlayClick()
{
    // Nothing plays without a player, a tab, an output, the playback permission or any tracks.
    if (!FPlayback || !Tab || Tab->AuxOutput == aoNone || !UACHasPerm(ucPlayback, true))
        return;
    TPlaylist *list = FList->Playlist();
    if (list->Count() == 0)
        return;
    const QVector<int> sel = FList->SelectedRows();
    // The first entry of the selection starts playing, or row 0 when nothing is selected. For
    // example, a selection of {3, 5} starts row 3.
    const int row = sel.isEmpty() ? 0 : sel.first();
    FPlayback->SetCurrentPlaylist(list);
    list->SetCurrentTrack(list->GetPlaylistItem(row));
    FPlayback->Play(Profile ? Profile->NextTrackFadeOut : 0, true);
    // Attenuation follows the new playing state right away.
    FollowAttenuation();
}

void TAuxPlayerFr::btPauseClick()
{
    if (!FPlayback || !UACHasPerm(ucPlayback, true))
        return;
    BindAuxPlayback();
    const int fade = PlayerIni ? PlayerIni->PauseFadeOut : 0;
    // When the player is neither playing nor paused, the handler returns before the start time or
    // attenuation is touched.
    if (FPlayback->PlaybackState() == psPlay)
        FPlayback->Pause(fade);
    else if (FPlayback->PlaybackState() == psPause)
        FPlayback->Unpause(fade);
    else
        return;
    FPlayback->UpdateStartTime(FList->Playlist(), 0, true);
    FollowAttenuation();
}

void TAuxPlayerFr::btStopClick()
{
    if (!FPlayback || !UACHasPerm(ucPlayback, true))
        return;
    TPlaylist *list = FList->Playlist();
    // The current row is read before Stop, so the row after it can be selected afterwards.
    const int was = list->CurrentTrack() ? list->IndexOf(list->CurrentTrack()) : -1;
    BindAuxPlayback();
    // The selection moves only when something was playing or paused and no stop was already
    // pending.
    const bool active = playingOrPaused(FPlayback.get()) && !FPlayback->StopFlag();
    FPlayback->Stop(Profile ? Profile->StopFadeDuration : 0);
    // OnStop is also called here, so the bar clears and attenuation updates at once.
    OnStop();
    if (active) {
        // Stopping while row 4 is current selects row 5 if the list has at least 6 rows. With no
        // current track, the last started row is selected instead.
        const int next = was >= 0 ? was + 1 : FPlayback->LastStartedIndex();
        if (next >= 0 && next < list->Count()) {
            FList->SelectOnly(next);
            if (FFrame)
                FFrame->FLV->setFocus();
        }
    }
}

void TAuxPlayerFr::btNextClick()
{
    if (!FPlayback || !UACHasPerm(ucPlayback, true))
        return;
    BindAuxPlayback();
    FPlayback->Next(Profile ? Profile->NextTrackFadeOut : 0);
}

void TAuxPlayerFr::RepeatClick(TMzButton *AClicked)
{
    // The click comes before the button latches: a button still up is going down.
    if (AClicked->Down())
        return;
    // Repeat and Break exclude each other: turning one on releases the other.
    TMzButton *other = AClicked == btRepeat ? btBreak : btRepeat;
    other->SetDown(false);
}

void TAuxPlayerFr::tbVolPosChange()
{
    if (!FPlayback)
        return;
    BindAuxPlayback();
    FPlayback->SetStreamVolume(AuxVolumePercent(tbVol->Position()));
}

void TAuxPlayerFr::NowPlayingBar1Click()
{
    TPlaylist *list = FList->Playlist();
    // With no current track there is nothing to select or scroll to.
    if (!list->CurrentTrack())
        return;
    const int row = list->IndexOf(list->CurrentTrack());
    FList->SelectOnly(row);
    FList->ScrollIntoView(row);
}

void TAuxPlayerFr::NowPlayingBar1MouseUp(Qt::MouseButton AButton, int AX)
{
    // Seeking happens only on a right-button release while the player is playing or paused.
    if (AButton != Qt::RightButton || !playingOrPaused(FPlayback.get()) || !UACHasPerm(ucPlayback, true))
        return;
    // posAtX maps the x of the release across the bar's width onto the track length. The bar moves
    // first, so it shows the new place before the next timer tick.
    const qint64 pos = TNowPlayingBar::posAtX(NowPlayingBar1->Len(), AX, NowPlayingBar1->width());
    NowPlayingBar1->SetPos(pos);
    FPlayback->SetPlaybackPos(int(pos));
    FPlayback->UpdateStartTime(FList->Playlist(), 0, true);
}

void TAuxPlayerFr::OnAfterPlay(bool AError)
{
    // The current AutoAmp parameters are pushed to the player after each play.
    FPlayback->UpdateAutoAmp(AutoAmpParams);
    if (!AError && FPlayback->CurrentPlaylist() && FPlayback->CurrentPlaylist()->CurrentTrack()) {
        NowPlayingBar1->SetTitle(FPlayback->CurrentPlaylist()->CurrentTrack()->TrackTitle);
        // The length is 0 without a main stream, and tmrPlaybackTimer then keeps the remaining
        // time hidden.
        NowPlayingBar1->SetLen(FPlayback->MainStream() ? FPlayback->PlaybackLen() : 0);
    }
    FollowAttenuation();
}

void TAuxPlayerFr::OnStop()
{
    NowPlayingBar1->SetTitle(QString());
    NowPlayingBar1->SetPos(0);
    NowPlayingBar1->SetFadeOut(0);
    FollowAttenuation();
}

void TAuxPlayerFr::FollowAttenuation()
{
    // FAtt gets two facts: whether the tab wants the main playlist attenuated, and whether this
    // player is playing. Paused and stopped both count as not playing.
    FAtt->Follow(Tab && Tab->AuxAttMainPlaylist, FPlayback && FPlayback->PlaybackState() == psPlay);
}

void TAuxPlayerFr::tmrPlaybackTimer()
{
    if (!FPlayback)
        return;
    const bool active = playingOrPaused(FPlayback.get());
    const qint64 pos = FPlayback->MainStream() ? FPlayback->PlaybackPos() : 0;
    const qint64 len = FPlayback->MainStream() ? FPlayback->PlaybackLen() : 0;
    // The elapsed label shows while playing or paused. The remaining label also needs a known
    // length.
    edToEnd2->setVisible(active);
    edToEnd2->setText(FormatDuration(pos, QString()));
    EdToEnd->setVisible(active && len > 0);
    // The max keeps the remaining time from going negative. With length 2000, position 650 shows a
    // duration of 1350 and position 2100 shows 0.
    EdToEnd->setText(QStringLiteral("– ") + FormatDuration(std::max<qint64>(0, len - pos), QString()));
    NowPlayingBar1->SetPos(len > 0 ? pos : 0);
}

void TAuxPlayerFr::tmrPlaylistAttTimer()
{
    FollowAttenuation();
}

// ---- toolbar

void TAuxPlayerFr::RebuildHistoryMenu()
{
    PopupMenu2->clear();
    if (!Profile)
        return;
    for (int i = 0; i < Profile->AuxPlaylistHistory.size(); ++i) {
        // Entries get the accelerators &1 to &9, and every entry from the tenth on is labelled &0.
        // With 12 entries, the last three all read 0.
        QAction *a = PopupMenu2->addAction(QStringLiteral("&%1 %2").arg(i < 9 ? QString::number(i + 1) : QStringLiteral("0"),
                                                                       Profile->AuxPlaylistHistory.at(i)));
        // The index is captured rather than the name, and mLoadHistoryListClick checks it against
        // the history again at click time.
        connect(a, &QAction::triggered, this, [this, i] { mLoadHistoryListClick(i); });
    }
}

void TAuxPlayerFr::ToolButton3Click()
{
    if (!UACHasPerm(ucEditPlaylist, true))
        return;
    const int answer =
        MyMessageBox(AuxNewPlaylistQuestion(), QStringLiteral("Orvanta"), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return;
    // Yes saves first, and a cancelled or failed save keeps the list. No clears without saving.
    if (answer == IDYES && !ToolButton6Click())
        return;
    FList->Playlist()->ClearPlaylist(cfAll);
    // The saved file name is forgotten, so the next file dialog is prepared without it.
    FCurPlaylist.clear();
}

void TAuxPlayerFr::ToolButton4Click()
{
    if (!UACHasPerm(ucEditPlaylist, true))
        return;
    QFileDialog dlg(this);
    dlg.setDefaultSuffix(QStringLiteral("m3u8"));
    dlg.setNameFilter(QStringLiteral("M3U Playlist (*.m3u *.m3u8)"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(&dlg, FCurPlaylist, false);
    // Only a chosen file reaches OpenAuxPlaylist, which also records it in the history.
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        OpenAuxPlaylist(dlg.selectedFiles().first(), true);
}

void TAuxPlayerFr::OpenAuxPlaylist(const QString &AFileName, bool AAddToHistory)
{
    FList->LoadFromPlaylist(AFileName, false);
    // Entries opened from the history menu pass false, so they are not recorded again.
    if (AAddToHistory && Profile) {
        RecordAuxHistory(Profile->AuxPlaylistHistory, AFileName);
        RebuildHistoryMenu();
    }
}

void TAuxPlayerFr::mLoadHistoryListClick(int AIndex)
{
    // An index outside the current history does nothing.
    if (Profile && AIndex >= 0 && AIndex < Profile->AuxPlaylistHistory.size())
        OpenAuxPlaylist(Profile->AuxPlaylistHistory.at(AIndex), false);
}

// Returns whether a file was written, and ToolButton3Click uses that to decide whether to clear.
bool TAuxPlayerFr::ToolButton6Click()
{
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("m3u8"));
    dlg.setNameFilters({QStringLiteral("M3U Playlist (UTF-8) (*.m3u8)"), QStringLiteral("M3U Playlist (*.m3u)")});
    PrepareFileDialog(&dlg, FCurPlaylist, false);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    const QString name = dlg.selectedFiles().first();
    if (!FList->SavePlaylist(name)) {
        MyMessageBox(QStringLiteral("The playlist could not be saved: %1").arg(name), QStringLiteral("Error"),
                     MB_ICONERROR);
        return false;
    }
    // The name is kept only after a successful save, and it prepares the next open or save dialog.
    FCurPlaylist = name;
    return true;
}

void TAuxPlayerFr::ToolButton1Click()
{
    if (!UACHasPerm(ucEditPlaylist, true))
        return;
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QString(), QString(), BuildPlayableFileFilter() + QStringLiteral(";;Line Input (line.in)"));
    if (!files.isEmpty())
        TPlaylistEditing(*FList).InsertAfterSelected(files, QString());
}

void TAuxPlayerFr::ToolButton2Click()
{
    if (!UACHasPerm(ucEditPlaylist, true))
        return;
    QString folder;
    if (!SelectFolder(this, folder))
        return;
    // The folder is scanned behind a progress window that shows LangStrings[44]. The files found
    // are inserted after the current selection.
    ScanFolderWithProgress(
        LangStrings[44], folder,
        [this](const QStringList &AFiles) { TPlaylistEditing(*FList).InsertAfterSelected(AFiles, QString()); }, this);
}

void TAuxPlayerFr::ToolButton7Click()
{
    TAuxSettingsFrm dlg(this);
    // The dialog's index is the AuxOutput value itself, so a value out of range leaves the
    // dialog's default choice.
    if (Tab && Tab->AuxOutput >= 0 && Tab->AuxOutput < dlg.chOutIdx->count())
        dlg.chOutIdx->setCurrentIndex(Tab->AuxOutput);
    dlg.chAttMainPlaylist->setChecked(Tab && Tab->AuxAttMainPlaylist);
    // Without a tab the level shows 100, and nothing is stored when OK is pressed.
    dlg.tbPlaylistVol->setValue(Tab ? Tab->AuxAttMainPlaylistLevel : 100);
    if (dlg.exec() != QDialog::Accepted || !Tab)
        return;
    Tab->AuxOutput = dlg.chOutIdx->currentIndex();
    Tab->AuxAttMainPlaylist = dlg.chAttMainPlaylist->isChecked();
    Tab->AuxAttMainPlaylistLevel = dlg.tbPlaylistVol->value();
    // The settings are applied before the player is rebuilt. The view is then re-initialised,
    // because the player it held has been destroyed.
    ApplyAuxTabSettings();
    CreateAuxPlayback();
    if (FFrame)
        FFrame->Init(FPlayback.get());
}

void TAuxPlayerFr::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    // Whether the times fit depends on the frame's width, so it is recomputed on every resize.
    UpdateTimeVisibility();
}

void TAuxPlayerFr::UpdateTimeVisibility()
{
    // The buttons' room comes from their sizes, not from where the last layout pass happened to put them.
    auto *box = static_cast<QBoxLayout *>(Panel3->layout());
    int right = box->contentsMargins().left();
    // Adds each shown button's width plus spacing to the left margin. The times show only if they
    // fit with 5 DPI-scaled pixels to spare. With margin 4, six 40-pixel buttons and spacing 6,
    // the buttons take 4 + 6*46 = 280, so a 90-pixel time panel needs a frame wider than 375 at
    // base scale.
    for (TMzButton *b : {btBreak, btPrevTrack, btPause, btPlay, btStop, btNext, btRepeat})
        if (!b->isHidden())
            right += b->sizeHint().expandedTo(b->minimumSize()).width() + box->spacing();
    pnTime->setVisible(right + pnTime->sizeHint().width() + scaleToDpi(5, this) < width());
}

// Rebuilds the transport row from the current button style; AAlignOnly skips loading pictures and
// only repositions. Centred styles show btPrevTrack and put Play fourth of seven buttons, while
// the other styles use six buttons in the default order.
void TAuxPlayerFr::LoadButtonStyles(bool AAlignOnly)
{
    TButtonStyleLoader loader(widgetPpi(this));
    loader.Init();
    btBreak->setShiftCaption(loader.ShiftCaption());
    const bool centred = loader.CenterAlign();
    btPrevTrack->setVisible(centred);
    QList<TMzButton *> buttons;
    QStringList names;
    if (centred) {
        buttons = {btBreak, btPrevTrack, btPause, btPlay, btStop, btNext, btRepeat};
        names = {QStringLiteral("break"), QStringLiteral("prev"), QStringLiteral("pause"), QStringLiteral("play"),
                 QStringLiteral("stop"),  QStringLiteral("next"), QStringLiteral("repeat")};
    } else {
        buttons = {btPlay, btNext, btPause, btStop, btRepeat, btBreak};
        names = {QStringLiteral("play"), QStringLiteral("next"),   QStringLiteral("pause"),
                 QStringLiteral("stop"), QStringLiteral("repeat"), QStringLiteral("break")};
    }
    if (!AAlignOnly)
        loader.LoadImages(buttons, names);
    // The sizes are saved and the limits lifted, so the loader can size the buttons. KeepSizes
    // then gets the saved sizes.
    QList<QSize> before;
    for (TMzButton *b : buttons) {
        before << b->size();
        b->setMinimumSize(0, 0);
        b->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (centred) {
        const int left = scaleToDpi(6, this);
        // The centred area runs from a 6-pixel scaled margin to the time panel's left edge, and is
        // at least 1 pixel wide.
        loader.AlignCenter(QRect(left, 0, std::max(1, pnTime->x() - left), Panel3->height()), buttons, names,
                           AAlignOnly, true);
    } else {
        loader.AlignLeft(scaleToDpi(4, this), scaleToDpi(26, this), buttons, names);
    }
    TButtonStyleLoader::KeepSizes(buttons, before);
    auto *box = static_cast<QBoxLayout *>(Panel3->layout());
    // Deleting a taken QLayoutItem does not delete its widget. The buttons and pnTime therefore
    // survive to be re-added in the loader's order, while the old stretches are discarded.
    while (QLayoutItem *item = box->takeAt(0))
        delete item;
    box->setSpacing(loader.Spacing());
    // The leading stretch is added only when centred, so the buttons sit between two stretches.
    // Otherwise they stay left and the trailing stretch pushes the times to the right.
    if (centred)
        box->addStretch(1);
    for (TMzButton *b : buttons)
        box->addWidget(b, 0, Qt::AlignVCenter);
    box->addStretch(1);
    box->addWidget(pnTime);
    UpdateTimeVisibility();
}

// ---- the work zones' seam

TAuxPlayerFr *CreateAuxTabFrame(QWidget *APage, TPlaylistTab *ATab)
{
    auto *fr = new TAuxPlayerFr(APage);
    // Tab is set before Init, which reads it for the output, columns and settings.
    fr->Tab = ATab;
    fr->Init();
    FillPage(APage, fr);
    return fr;
}

namespace {

TAuxPlayerFr *auxFrameOf(QWidget *AFrameOrPage)
{
    if (auto *fr = qobject_cast<TAuxPlayerFr *>(AFrameOrPage))
        return fr;
    // Accepts either the frame itself or a page holding one; findChild searches recursively, and a
    // null argument gives null.
    return AFrameOrPage ? AFrameOrPage->findChild<TAuxPlayerFr *>() : nullptr;
}

} // namespace

void SaveAuxTabState(QWidget *AFrameOrPage, TPlaylistTab *ATab)
{
    if (TAuxPlayerFr *fr = auxFrameOf(AFrameOrPage)) {
        // Tab is re-pointed before saving, so the state goes into ATab even if the frame held
        // another tab.
        fr->Tab = ATab;
        fr->SaveSettings();
    }
}

void LoadAuxTabState(QWidget *AFrameOrPage, TPlaylistTab *ATab)
{
    if (TAuxPlayerFr *fr = auxFrameOf(AFrameOrPage)) {
        fr->Tab = ATab;
        fr->LoadSettings();
    }
}
