// The main window's on-air panel: the last, now-playing and next bars, the intro countdown, and the
// window's reactions to the main player's events.

#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/main_transport.h"

#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_streammanager.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist.h"
#include "services/broadcast/broadcast_services.h"
#include "controls/mz_button.h"
#include "controls/mz_progress_bar.h"
#include "controls/now_playing_bar.h"
#include "controls/thrd_waveform.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_text.h"
#include "services/frames/playlist_frame.h"
#include "mainwindow/onair/dtmf_exit.h"
#include "mainwindow/onair/time_texts.h"
#include "services/mainwindow/played_history.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/view/view_rules.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/ov_relay.h"
#include "player/overlay/ov_overlay.h"
#include "services/remote/uac.h"
#include "services/settingsui/settings_windows.h"
#include "services/scheduler/scheduler_services.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

template <typename T> T *onAirNamed(T *AWidget, const char *AName)
{
    // Sets the object name and hands back the same pointer, so a widget can be created, named and
    // stored in one expression.
    AWidget->setObjectName(QLatin1String(AName));
    return AWidget;
}

QLabel *counterLabel(QWidget *AParent, const char *AName, const QString &AText)
{
    // Counter labels use a bold font 1.6 times the inherited size (a 9 pt font becomes 14.4 pt),
    // and they draw no background of their own so the panel shows through.
    auto *l = onAirNamed(new QLabel(AText, AParent), AName);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    l->setFont(f);
    l->setAutoFillBackground(false);
    return l;
}

TPlaybackEngine *mainEngine()
{
    // Null when there is no main player, so every caller checks the result before using it.
    return MainPlayer ? MainPlayer->MainStream() : nullptr;
}

QString lastPlayedTitle(int AIndex)
{
    const IPlayedHistoryTitles *h = orvanta::PlayedHistoryTitles();
    // Without the played-history service this gives an empty title.
    return h ? h->LastPlayedTitle(AIndex) : QString();
}

// The item played before the current one: a track enters the history as it starts, so while it plays the
// newest entry is its own and the one before it is the last track.
QString previousPlayedTitle()
{
    const IPlayedHistoryTitles *h = orvanta::PlayedHistoryTitles();
    if (!h)
        return QString();
    const TPlaylist *played = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    const TPlaylistItem *current = played ? played->CurrentTrack() : nullptr;
    // Uses entry 1 only when entry 0 is the very item now current. Otherwise, for example with no
    // current track or a current track not yet in the history, entry 0 is already the previous
    // one.
    return h->LastPlayedTitle(current && h->LastPlayedItem(0) == current ? 1 : 0);
}

} // namespace

void TForm1::BuildOnAirPanel(QWidget *AParent)
{
    // Builds the top strip from left to right: the three title panels inside Panel15, the logo,
    // the clock bar and NowPlayingBar1. It ends by adding the strip to AParent's layout.
    pnTopBars = onAirNamed(new QWidget(AParent), "pnTopBars");
    auto *row = new QHBoxLayout(pnTopBars);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Panel15 = onAirNamed(new QWidget(AParent), "Panel15");
    auto *bars = new QHBoxLayout(Panel15);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    // Each titled panel is a child of Panel15 with a vertical layout and its caption label on top.
    // The label is written back through ALabel, so the bar each caller adds next sits below the
    // caption.
    const auto titled = [this](const char *AName, QLabel *&ALabel, const char *ALabelName, const QString &ACaption) {
        auto *panel = onAirNamed(new QWidget(Panel15), AName);
        auto *v = new QVBoxLayout(panel);
        v->setContentsMargins(2, 0, 2, 0);
        v->setSpacing(1);
        ALabel = onAirNamed(new QLabel(ACaption, panel), ALabelName);
        v->addWidget(ALabel);
        return panel;
    };
    pnLastTrack = titled("pnLastTrack", Label11, "Label11", QStringLiteral("Last track"));
    lbLastPlayed = onAirNamed(new TNowPlayingBar(pnLastTrack), "lbLastPlayed");
    // The last-played and next-track bars are in label mode with their own background colours.
    // Only the centre bar takes focus and carries the intro counters.
    lbLastPlayed->SetLabelMode(true);
    lbLastPlayed->SetBackColor(0xE0E0E0);
    lbLastPlayed->setMinimumHeight(40);
    pnLastTrack->layout()->addWidget(lbLastPlayed);

    pnNowPlaying = titled("pnNowPlaying", Label36, "Label36", QStringLiteral("Now playing"));
    NPBar = onAirNamed(new TNowPlayingBar(pnNowPlaying), "NPBar");
    NPBar->setMinimumHeight(48);
    NPBar->setFocusPolicy(Qt::StrongFocus);
    pnNowPlaying->layout()->addWidget(NPBar);
    // The row under the now-playing bar holds edToEnd2 on the left and the auto-intro label, then
    // a stretch. The intro seconds, the intro progress bar and EdToEnd follow on the right.
    // lbIntro and pbIntro stay hidden until ShowIntroBar shows them.
    auto *introRow = new QHBoxLayout();
    introRow->setContentsMargins(0, 0, 0, 0);
    edToEnd2 = counterLabel(pnNowPlaying, "edToEnd2", QStringLiteral("00:00.0"));
    introRow->addWidget(edToEnd2);
    lbAutoIntro = onAirNamed(new QLabel(pnNowPlaying), "lbAutoIntro");
    lbAutoIntro->setVisible(false);
    introRow->addWidget(lbAutoIntro);
    introRow->addStretch(1);
    lbIntro = counterLabel(pnNowPlaying, "lbIntro", QStringLiteral("0.0"));
    lbIntro->setVisible(false);
    introRow->addWidget(lbIntro);
    pbIntro = onAirNamed(new TMzProgressBar(pnNowPlaying), "pbIntro");
    pbIntro->setFixedSize(120, 10);
    pbIntro->SetProgressColor(0x00C000);
    pbIntro->SetBackColor(0xFFFFFF);
    pbIntro->SetFrameColor(0x808080);
    pbIntro->SetFrameSize(1);
    pbIntro->setVisible(false);
    introRow->addWidget(pbIntro);
    EdToEnd = counterLabel(pnNowPlaying, "EdToEnd", QStringLiteral("- 00:00.0"));
    introRow->addWidget(EdToEnd);
    // The cast is sound because titled gave this panel a QVBoxLayout, and addLayout is not
    // available on plain QLayout.
    static_cast<QVBoxLayout *>(pnNowPlaying->layout())->addLayout(introRow);

    pnNextTrack = titled("pnNextTrack", Label21, "Label21", QStringLiteral("Coming up next"));
    lNextTrack = onAirNamed(new TNowPlayingBar(pnNextTrack), "lNextTrack");
    lNextTrack->SetLabelMode(true);
    lNextTrack->SetBackColor(0xF0E8D8);
    lNextTrack->setMinimumHeight(40);
    pnNextTrack->layout()->addWidget(lNextTrack);
    // The upcoming-event bar covers the next-track bar while it shows, wherever the style puts that bar.
    lScheduleEvent = onAirNamed(new TNowPlayingBar(pnNextTrack), "lScheduleEvent");
    lScheduleEvent->SetLabelMode(true);
    // lScheduleEvent is never added to pnNextTrack's layout, so only the hook below places it.
    lScheduleEvent->setVisible(false);
    const auto coverNextTrack = [this](QEvent *) {
        // Both bars are children of pnNextTrack, so copying the geometry puts them in the same
        // place. raise keeps the event bar above the next-track bar after each move or resize.
        lScheduleEvent->setGeometry(lNextTrack->geometry());
        lScheduleEvent->raise();
    };
    new TEventHook(lNextTrack, QEvent::Move, coverNextTrack);
    new TEventHook(lNextTrack, QEvent::Resize, coverNextTrack);
    lScheduleEventToStart = onAirNamed(new QLabel(pnNextTrack), "lScheduleEventToStart");
    lScheduleEventToStart->setVisible(false);
    pnNextTrack->layout()->addWidget(lScheduleEventToStart);

    Splitter3 = onAirNamed(new QWidget(Panel15), "Splitter3");
    Splitter4 = onAirNamed(new QWidget(Panel15), "Splitter4");
    // The two 4 px spacer widgets between the panels are subtracted again in AutoPanelSize.
    for (QWidget *s : {Splitter3, Splitter4})
        s->setFixedWidth(4);
    for (QWidget *panel : {pnLastTrack, pnNowPlaying, pnNextTrack})
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Starting split is 3:4:3. For about 1000 px of free width that gives roughly 300, 400 and 300
    // px, until AutoPanelSize sets factors from the profile.
    bars->addWidget(pnLastTrack, 3);
    bars->addWidget(Splitter3);
    bars->addWidget(pnNowPlaying, 4);
    bars->addWidget(Splitter4);
    bars->addWidget(pnNextTrack, 3);
    // Stretch 1 gives Panel15 all the width the logo, clock and NowPlayingBar1 leave over.
    row->addWidget(Panel15, 1);
    BuildLogo(row, AParent);

    // The clock labels are created on AParent, but adding them to this layout moves them onto the
    // clock bar widget.
    auto *clock = new QVBoxLayout(BuildClockBar(AParent));
    clock->setContentsMargins(4, 1, 4, 1);
    clock->setSpacing(0);
    lbTimeDisplay = counterLabel(AParent, "lbTimeDisplay", QStringLiteral("00:00:00"));
    lbTimeDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbThisHour = onAirNamed(new QLabel(QStringLiteral("60:00"), AParent), "lbThisHour");
    lbThisHour->setToolTip(QStringLiteral("Remaining this hour"));
    lbThisHour->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbTodayDate = onAirNamed(new QLabel(AParent), "lbTodayDate");
    lbTodayDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    clock->addWidget(lbTimeDisplay);
    clock->addWidget(lbThisHour);
    clock->addWidget(lbTodayDate);
    row->addSpacing(4);
    // NowPlayingBar1 is not created here, so it must already exist when this runs.
    row->addWidget(NowPlayingBar1);
    // AParent must already have a box layout, or this cast is invalid.
    static_cast<QBoxLayout *>(AParent->layout())->addWidget(pnTopBars);

    // Clicking the centre, last and next bars scrolls the playlist to the current, previous and
    // next track. PlaybackControl is checked on each click because it can be null.
    connect(NPBar, &TNowPlayingBar::OnClick, this, [] {
        if (PlaybackControl)
            PlaybackControl->ScrollToTrack(tscCurrent, true, true);
    });
    connect(NPBar, &TNowPlayingBar::OnMouseUp, this,
            [this](Qt::MouseButton AButton, const QPoint &APos) { NPBarMouseUp(AButton, APos.x()); });
    // Gaining focus refreshes the remaining-time and listeners line each time.
    new TEventHook(NPBar, QEvent::FocusIn, [this](QEvent *) { NPBarEnter(); });
    connect(lbLastPlayed, &TNowPlayingBar::OnClick, this, [] {
        if (PlaybackControl)
            PlaybackControl->ScrollToTrack(tscPrev, true, true);
    });
    connect(lNextTrack, &TNowPlayingBar::OnClick, this, [] {
        if (PlaybackControl)
            PlaybackControl->ScrollToTrack(tscNext, true, true);
    });
    connect(pbIntro, &TMzProgressBar::OnPosChange, this, [this] { pbIntroPosChange(); });
}

void TForm1::ConnectPlayer()
{
    // Each callback is installed only if its owner exists, so this must run after the player and
    // playback control are made. A second call replaces the callbacks. Transport is used inside
    // the slider callback, so it must exist before the first slider change.
    if (MainPlayer)
        MainPlayer->OnCustomSlider = [this](TPlayback *, double APos) { Transport->CustomSliderChanged(APos); };
    if (PlaybackControl) {
        PlaybackControl->OnStatsUpdate = [this](const QString &AText) { PlaylistStatsUpdated(AText); };
        PlaybackControl->OnPlaybackEvent = [this](TPlaybackControl *AControl, TPlaybackNotifyType AEvent) {
            DoPlaybackEvent(AControl, AEvent);
        };
        PlaybackControl->OnCurPlaylistChange = [this](int AIndex) { CurPlaylistChanged(AIndex); };
    }
}

TPlaylistItem *TForm1::CurrentTrackItem() const
{
    // Null when there is no player, no current playlist or no current track in it.
    TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    return pl ? pl->CurrentTrack() : nullptr;
}

void TForm1::DoPlaybackEvent(TPlaybackControl *, TPlaybackNotifyType AEvent)
{
    // The first switch does the work for one event. The second refreshes the playlist view for the
    // events that change what plays or which list is current, after that work is done.
    switch (AEvent) {
    case plnPlay:
        // With "disable repeat on next" checked, a new track releases the repeat button, so a
        // repeat lasts only one track.
        if (Transport->miDisableRptOnNext->isChecked() && Transport->btRepeat->Down())
            Transport->btRepeat->SetDown(false);
        // Clears the capture flag so the new track can show an intro bar again.
        FIntroCaptured = false;
        break;
    case plnAfterPlay:
        TrackStarted();
        break;
    case plnStop:
        ShowStopped();
        FIntroCaptured = false;
        // Zero hides the intro counter and resets its maximum.
        ShowIntroBar(0);
        StopTrackWaveform();
        break;
    case plnPause:
        // The intro countdown pauses and resumes with the track.
        pbIntro->Pause();
        break;
    case plnUnpause:
        pbIntro->Unpause();
        break;
    case plnSelectionChange:
        if (PlaybackControl && PlaybackControl->PlaylistFr()) {
            IPlaylistFrame *f = PlaybackControl->PlaylistFr();
            const int row = f->FocusedRow();
            // The focused row can be -1 or past the end, so it is bounds-checked before its file
            // name goes to the status bar and the notes window.
            if (f->Playlist() && row >= 0 && row < f->Playlist()->Count())
            {
                MainStatus->lbStatus0->setText(f->Playlist()->GetPlaylistItem(row)->FN);
                if (ISettingsWindows *w = orvanta::SettingsWindows())
                    w->SetNotesTrack(f->Playlist()->GetPlaylistItem(row)->FN);
            }
        }
        // start() on a running QTimer restarts it, so quick selection changes keep pushing the tag
        // update back.
        tmrUpdateTagInfo->start();
        break;
    case plnNextTrackUpdated:
        UpdateNPBarMarkers();
        if (PlaybackControl) {
            lNextTrack->SetTitle(PlaybackControl->GetNextTrackTitle());
            // The tooltip repeats the title so a title cut short in the bar can still be read.
            lNextTrack->setToolTip(lNextTrack->Title());
        }
        break;
    case plnPlayingTitleUpdate:
        if (CurrentTrackItem())
            UpdatePlayingTitle(true);
        break;
    case plnPlaylistChanged:
        // A playlist change asks for a profile save, updates the active-list index, then reapplies
        // the profile's last tab index.
        Profiles->RequestProfileAutoSave();
        if (PlaybackControl)
            PlaybackControl->UpdateActiveListIdx();
        if (Profile)
            CurPlaylistChanged(Profile->LastPlaylistTabIndex);
        break;
    case plnOutro:
        // The outgoing track's outro is when the next track's intro is shown in advance.
        IntroCapture();
        break;
    case plnCurrentPlaylistChange:
        if (Profile)
            CurPlaylistChanged(Profile->LastPlaylistTabIndex);
        break;
    case plnTrackEnd:
        // Copies the player's break option onto the Break button, only when they differ.
        if (MainPlayer && Transport->btBreak->Down() != MainPlayer->Options().Break())
            Transport->btBreak->SetDown(MainPlayer->Options().Break());
        break;
    case plnBreak:
        SelectAfterBreak();
        break;
    case plnStreamInfoUpdate:
        // Stream info only matters while a current track is playing on an engine. Then the list is
        // repainted and the bar markers are recomputed.
        if (CurrentTrackItem() && mainEngine()) {
            if (IPlaylistFrame *f = PlaybackControl ? PlaybackControl->CurPlaylistFr() : nullptr)
                f->RepaintTree();
            UpdateNPBarMarkers();
        }
        break;
    default:
        break;
    }
    switch (AEvent) {
    case plnPlay:
    case plnAfterPlay:
    case plnStop:
    case plnPlaylistChanged:
    case plnTrackEnd:
    case plnCurrentPlaylistChange:
        RefreshPlaylistView();
        break;
    default:
        break;
    }
}

void TForm1::TrackStarted()
{
    // Nothing changes when there is no current track.
    TPlaylistItem *item = CurrentTrackItem();
    if (item) {
        // The stream title is cleared before the title is rebuilt, so the last track's stream
        // title is not shown for this one.
        CurrentBroadcastTitle.clear();
        UpdatePlayingTitle(false);
        IPlaylistFrame *f = PlaybackControl ? PlaybackControl->CurPlaylistFr() : nullptr;
        // MainPlayer is non-null here because item came from its current playlist.
        TPlaylist *pl = MainPlayer->CurrentPlaylist();
        const int idx = pl->IndexOf(item);
        // idx is -1 when the item is not in the list, and then nothing is selected.
        if (Profile && Profile->SelectionFollowsPlayback && f && idx >= 0)
            f->SelectOnly(idx);
        if (f)
            f->RepaintTree();
        if (Profile && Profile->CenterList && PlaybackControl)
            PlaybackControl->ScrollToTrack(tscCurrent, false, false);
        if (NPBar->VisMode() == visWave)
            StartTrackWaveform(item->FN, NPBar);
        if (ISettingsWindows *w = orvanta::SettingsWindows())
            w->SetNotesTrack(item->FN);
        if (TPlaybackEngine *e = mainEngine()) {
            const int cueIn = e->GetTimeMark(tmCueIn);
            // Label10 shows the cue and silence text built from the engine's cue-in, length and
            // cue-out marks.
            Label10->setText(CueSilenceText(cueIn, e->GetTimeMark(tmLen), e->GetTimeMark(tmCueOut)));
            // The intro bar is shown at start only if no intro was captured for this track and it
            // is not a voice track.
            if (!FIntroCaptured && !MainPlayer->VoicetrackNow())
                ShowIntroBar(TrackStartIntroMs(item->T.Intro, cueIn));
        }
    }
}

void TForm1::IntroCapture()
{
    // No intro is captured while stopping or with break on, since no next track will start from
    // this outro.
    if (!MainPlayer || MainPlayer->StopFlag() || MainPlayer->Options().Break())
        return;
    const TPlaylistItem *next = MainPlayer->NextTrack();
    // A bar that is still showing from a capture is kept. Once it has hidden itself (see
    // pbIntroPosChange) a new capture is allowed.
    if (!next || (FIntroCaptured && pbIntro->isVisible()) || IsVoiceTrack(next->FN, &next->T))
        return;
    TPlaybackEngine *e = mainEngine();
    if (!e)
        return;
    // The length shown comes from the current track's outro and mix marks together with the next
    // track's intro and cue-in.
    ShowIntroBar(IntroCaptureMs(e->GetTimeMark(tmOutro), e->GetTimeMark(tmMix), next->T.Intro, next->T.CueIn));
    FIntroCaptured = true;
}

void TForm1::SelectAfterBreak()
{
    // Does nothing when a different playlist is queued to play next.
    if (!MainPlayer || (MainPlayer->NextPlaylist() && MainPlayer->NextPlaylist() != MainPlayer->CurrentPlaylist()))
        return;
    TPlaylist *pl = MainPlayer->CurrentPlaylist();
    IPlaylistFrame *f = PlaybackControl ? PlaybackControl->CurPlaylistFr() : nullptr;
    // The row after the last started track is selected, if it exists. If index 4 was last, row 5
    // is selected when the list has at least six rows.
    const int i = MainPlayer->LastStarted().Index + 1;
    if (pl && f && i >= 0 && i < pl->Count())
        f->SelectOnly(i);
}

void TForm1::UpdatePlayingTitle(bool AOnlyBar)
{
    const TPlaylistItem *item = CurrentTrackItem();
    if (!item)
        return;
    // Without a profile the title mode is 0.
    const QString title = NowPlayingTitle(Profile ? Profile->NowPlayingBarTrackTitle : 0, CurrentBroadcastTitle,
                                          item->BroadcastTitle, item->TrackTitle);
    // AOnlyBar only retitles the centre bar, for title changes during a track. Otherwise
    // SetNowPlaying also updates the last-played bar, the markers and the tray hint.
    if (AOnlyBar) {
        NPBar->SetTitle(title);
        NPBar->setToolTip(NowPlayingHint(title, LangStrings[46]));
    } else {
        SetNowPlaying(title);
    }
}

void TForm1::SetNowPlaying(const QString &ATitle)
{
    // The last-played bar is refreshed together with each new now-playing title.
    lbLastPlayed->SetTitle(previousPlayedTitle());
    const IPlayedHistoryTitles *h = orvanta::PlayedHistoryTitles();
    lbLastPlayed->setToolTip(h ? h->PlayedHistoryText(4) : QString());
    NPBar->WF.clear();
    NPBar->SetTitle(ATitle);
    NPBar->setToolTip(NowPlayingHint(ATitle, LangStrings[46]));
    // A non-zero paint setting selects wkAvg. Zero, or no SystemIni at all, selects wkMax.
    NPBar->SetWaveformKind(SystemIni && SystemIni->WaveformPaintAlgo != 0 ? wkAvg : wkMax);
    UpdateNPBarMarkers();
    NPBar->NeedRedraw();
    NPBar->update();
    if (dmPlayer)
        dmPlayer->UpdateTrayHint(NPBar->Title());
}

void TForm1::ShowStopped()
{
    // Without PlayerIni the stopped title is an empty string.
    const QString empty = PlayerIni ? PlayerIni->StrNowPlayingEmpty : QString();
    SetNowPlaying(empty);
    // Replaces the title SetNowPlaying chose with history entry 1.
    lbLastPlayed->SetTitle(lastPlayedTitle(1));
    NPBar->Clear();
    IBroadcastServices *b = orvanta::BroadcastServices();
    // The stopped title goes to the cast only when no relay is active and the ini does not forbid
    // sending an empty title. The now-playing export happens whenever the service exists.
    if (b && !IsRelayActive() && !(PlayerIni && PlayerIni->DoNotSendEmptyTitleWhenStopped))
        b->SetCastTitle(empty, nullptr);
    if (b) {
        TPlaylistEntry e;
        e.Filename = empty;
        b->ExportNowPlaying(e, nullptr, nullptr);
    }
}

void TForm1::UpdateNPBarMarkers()
{
    const TPlaylistItem *item = CurrentTrackItem();
    TPlaybackEngine *e = mainEngine();
    // When no current track is found but the engine still plays the last started item's file, that
    // item supplies the intro and outro.
    if (!item && e && MainPlayer->LastStarted().Item && e->FN() == MainPlayer->LastStarted().Item->FN)
        item = MainPlayer->LastStarted().Item.get();
    if (!item || !e)
        return;
    // Engine marks give the end, mix and fade points. The item gives the intro and outro.
    const TBarMarks m = NowPlayingBarMarks(e->GetTimeMark(tmCueOut), e->GetTimeMark(tmMix), e->GetTimeMark(tmFadeOut),
                                           e->GetTimeMark(tmEndSilence), item->T.Intro, item->T.Outro);
    NPBar->SetLen(m.Len);
    NPBar->SetMixPoint(m.MixPoint);
    NPBar->SetFadeOut(m.FadeOut);
    NPBar->SetIntro(m.Intro);
    NPBar->SetOutro(m.Outro);
    NPBar->SetVOPos(e->VOPos());
    NPBar->SetVOLen(e->VOLen());
    NPBar->NeedRedraw();
    NPBar->update();
}

void TForm1::ShowIntroBar(int AIntroMs)
{
    // A length of zero or less hides the counter and resets the maximum to 1.
    if (AIntroMs <= 0) {
        pbIntro->SetMax(1);
        lbIntro->setVisible(false);
        pbIntro->setVisible(false);
    }
    // A positive length the style does not allow leaves the bar as it was.
    if (IntroBarShows(AIntroMs, Profile ? Profile->NowPlayingViewStyle : 0)) {
        pbIntro->SetMax(AIntroMs);
        // The bar is set to the full intro length in ms and moved to its maximum.
        pbIntro->GotoMax();
        lbIntro->setVisible(true);
        pbIntro->setVisible(true);
    }
}

void TForm1::pbIntroPosChange()
{
    // Reaching the maximum hides the counter, resets it and clears the capture flag, so a later
    // outro can capture again.
    if (pbIntro->Pos() >= pbIntro->Max()) {
        lbIntro->setVisible(false);
        pbIntro->setVisible(false);
        pbIntro->SetMax(1);
        FIntroCaptured = false;
    } else if (MainPlayer && MainPlayer->PlaybackState() == psPlay) {
        // The seconds text is only updated while playing.
        lbIntro->setText(IntroSecondsText(pbIntro->Max(), pbIntro->Pos()));
    }
}

void TForm1::AutoPanelSize()
{
    // Keyed on the window width, not Panel15's, and skipped when it has not changed or there is no
    // profile.
    if (width() == FLastAutoPanelSizeWidth || !Profile)
        return;
    FLastAutoPanelSizeWidth = width();
    // The three panels ignore their size hints, so their stretch factors are their widths: the window can
    // still be made narrower, and the next resize splits it again.
    const int w = Panel15->width() - Splitter3->width() - Splitter4->width();
    // Worked example: Panel15 at 1008 px less two 4 px spacers gives w = 1000. With proportions
    // 0.25 and 0.3, last = 250, next = 300 and centre = 450.
    const int last = int(w * Profile->NPPanelProp0);
    const int next = int(w * Profile->NPPanelProp1);
    const int centre = w - last - next;
    auto *bars = static_cast<QBoxLayout *>(Panel15->layout());
    // Each factor is at least 1, because a zero stretch would make the layout fall back to size
    // hints.
    bars->setStretchFactor(pnLastTrack, std::max(last, 1));
    bars->setStretchFactor(pnNowPlaying, std::max(centre, 1));
    bars->setStretchFactor(pnNextTrack, std::max(next, 1));
    // edToEnd2 shows only when the centre panel gets at least 120 px and the style is not minimal.
    edToEnd2->setVisible(centre >= 120 && FTopPanelStyle != orvanta::view::npsMinimal);
}

void TForm1::NPBarEnter()
{
    const TPlaybackState st = MainPlayer ? MainPlayer->PlaybackState() : psNone;
    // Outside play and pause the extra line is cleared.
    if (st != psPlay && st != psPause) {
        NPBar->SetAdditionalTitle(QString());
        return;
    }
    IBroadcastServices *b = orvanta::BroadcastServices();
    // The remaining time is end position minus current position. The listener count is 0 without
    // the broadcast service.
    NPBar->SetAdditionalTitle(RemainingSpokenText(MainPlayer->PlaybackEndPos() - MainPlayer->PlaybackPos(),
                                                  b ? b->GetTotalListeners() : 0));
}

void TForm1::NPBarMouseUp(Qt::MouseButton AButton, int AX)
{
    // Nothing happens unless the profile allows changing the track position.
    if (!Profile || !Profile->CanChangeTrackPos || !MainPlayer)
        return;
    if (AButton == Qt::RightButton) {
        const TPlaybackState st = MainPlayer->PlaybackState();
        // Seeking needs a track that is playing or paused and the playback permission.
        if ((st != psPlay && st != psPause) || !UACHasPerm(ucPlayback, true))
            return;
        // posAtX turns the click's x into a position along the bar's length.
        NPBar->SetPos(TNowPlayingBar::posAtX(NPBar->Len(), AX, NPBar->width()));
        MainPlayer->SetPlaybackPos(int(NPBar->Pos()));
        // After the jump the start times in the current playlist are recomputed. The intro bar is
        // hidden because its countdown no longer matches the position.
        MainPlayer->UpdateStartTime(MainPlayer->CurrentPlaylist(), -1, false);
        ShowIntroBar(0);
    } else if (AButton == Qt::MiddleButton) {
        // The middle button cycles none, wave, spectrum, then back to none. Switching to wave
        // starts the waveform for the current track.
        const TNPVisMode next = NPBar->VisMode() == visNone ? visWave : NPBar->VisMode() == visWave ? visSpectrum : visNone;
        NPBar->SetVisMode(next);
        if (next == visWave)
            if (const TPlaylistItem *item = CurrentTrackItem())
                StartTrackWaveform(item->FN, NPBar);
        if (PlayerIni)
            PlayerIni->NowPlayingVis = next;
    }
}

void TForm1::ProcessDTMFExit(const QString &DE)
{
    // Overlays get the code first, whether or not a playlist is current.
    if (OverlayManager)
        OverlayManager->CloseByDtmf(DE);
    TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    if (!pl)
        return;
    // MainPlayer is used in the lambda without a check. It is non-null here because pl came from
    // it. Without a profile the fade-out is 0.
    const TDtmfExitResult r = ProcessDtmfExitOn(*pl, DE, [] {
        MainPlayer->Play(Profile ? Profile->NextTrackFadeOut : 0, false);
    });
    if (r.NeedNextTrack() && PlaybackControl)
        PlaybackControl->DoNextTrack();
    if (r.Logged())
        WriteLog(QStringLiteral("Event ended by DTMF [%1]").arg(DE), rtScheduler);
}

void TForm1::SchedulerStateChanged()
{
    // The caption is updated on every change. The log line is skipped while maintimer is inactive,
    // the scheduler service is missing or the scheduler is suspended.
    UpdateCaption();
    const ISchedulerServices *s = orvanta::SchedulerServices();
    if (!maintimer->isActive() || !s || s->SchedulerOn() == sosSuspended)
        return;
    WriteLog(QStringLiteral("%1: %2").arg(ScheduleItemCaption(),
                                          s->SchedulerOn() == sosOn ? LangStrings[7] : LangStrings[8]),
             rtScheduler);
}
