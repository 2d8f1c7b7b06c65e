// The main window's on-air panel: the last, now-playing and next bars, the intro countdown, the counters and
// the clock, and the main timer that keeps them moving.

#include "mainwindow/ui/main_onair_panel.h"

#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/plmain.h"

#include "audio/engine/audio_autoamp.h"
#include "audio/engine/audio_preamp.h"
#include "audio/playlist/tracklistbase.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_stationtime.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/ui/fr_scheduler.h"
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
#include "mainwindow/ui/named_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using orvanta::mainui::named;
using orvanta::mainui::namedTimer;

// Bold, at 1.6 times the inherited point size, so a 9 pt font becomes 14.4 pt. The background
// starts unfilled, which setLabelFlash later uses as the flash state.
QLabel *counterLabel(QWidget *AParent, const char *AName, const QString &AText)
{
    auto *l = named(new QLabel(AText, AParent), AName);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    l->setFont(f);
    l->setAutoFillBackground(false);
    return l;
}

TPlaybackEngine *mainEngine()
{
    return MainPlayer ? MainPlayer->MainStream() : nullptr;
}

// Index 0 is the newest history entry; without the history service the title is empty.
QString lastPlayedTitle(int AIndex)
{
    const IPlayedHistoryTitles *h = orvanta::PlayedHistoryTitles();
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
    // For example, with history [current, A, B] the result is A. After a stop, or before the
    // current item has entered the history, the newest entry (index 0) is used.
    return h->LastPlayedTitle(current && h->LastPlayedItem(0) == current ? 1 : 0);
}


// The label's autoFillBackground flag is the flash state that TrackEndFlashTmrTimer reads back.
// Turning the flash off only stops the fill; the palette keeps the flash colour for the next time
// it is turned on.
void setLabelFlash(QLabel *ALabel, bool AOn)
{
    ALabel->setAutoFillBackground(AOn);
    if (AOn) {
        QPalette p = ALabel->palette();
        p.setColor(QPalette::Window, QColor(0xFF, 0x80, 0x80)); // clTrackEndFlash
        ALabel->setPalette(p);
    }
}

TSchedule *firstFlashingEvent(ISchedulerServices &AServices)
{
    // Looks through the events in index order, skips null entries and returns the first one with
    // Flashing set, or null when none is flashing.
    for (int i = 0; i < AServices.EventCount(); ++i)
        if (TSchedule *e = AServices.EventAt(i); e && e->Flashing)
            return e;
    return nullptr;
}

} // namespace

namespace {

} // namespace

// The timers stay the window's children, so they keep their names in its tree.
TMainOnAirPanel::TMainOnAirPanel(TForm1 &AForm)
    : maintimer(namedTimer(&AForm, "maintimer", 100)), TrackEndFlashTmr(namedTimer(&AForm, "TrackEndFlashTmr", 400)),
      ScheduleEventFlash(namedTimer(&AForm, "ScheduleEventFlash", 750)),
      StationClock([] { return DateTimeToQt(StationNow()); }), FForm(AForm)
{
}

// The handlers use widgets that BuildOnAirPanel creates, so this has to run after it.
void TMainOnAirPanel::ConnectOnAir()
{
    connect(maintimer, &QTimer::timeout, this, [this] { maintimerTimer(); });
    connect(TrackEndFlashTmr, &QTimer::timeout, this, [this] { TrackEndFlashTmrTimer(); });
    connect(ScheduleEventFlash, &QTimer::timeout, this, [this] { ScheduleEventFlashTimer(); });
}

// Builds one row: Panel15 with the last, now-playing and next bars, then the logo, the clock bar
// and the window's NowPlayingBar1. The row is appended to AParent's layout, which has to be a
// QBoxLayout already (see the cast at the end).
void TMainOnAirPanel::BuildOnAirPanel(QWidget *AParent)
{
    pnTopBars = named(new QWidget(AParent), "pnTopBars");
    auto *row = new QHBoxLayout(pnTopBars);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Panel15 = named(new QWidget(AParent), "Panel15");
    auto *bars = new QHBoxLayout(Panel15);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    // Makes a panel with a caption label on top of a vertical layout and returns the label through
    // ALabel; each caller then adds its bar to that layout.
    const auto titled = [this](const char *AName, QLabel *&ALabel, const char *ALabelName, const QString &ACaption) {
        auto *panel = named(new QWidget(Panel15), AName);
        auto *v = new QVBoxLayout(panel);
        v->setContentsMargins(2, 0, 2, 0);
        v->setSpacing(1);
        ALabel = named(new QLabel(ACaption, panel), ALabelName);
        v->addWidget(ALabel);
        return panel;
    };
    pnLastTrack = titled("pnLastTrack", Label11, "Label11", QStringLiteral("Last track"));
    lbLastPlayed = named(new TNowPlayingBar(pnLastTrack), "lbLastPlayed");
    lbLastPlayed->SetLabelMode(true);
    lbLastPlayed->SetBackColor(0xE0E0E0);
    lbLastPlayed->setMinimumHeight(40);
    pnLastTrack->layout()->addWidget(lbLastPlayed);

    pnNowPlaying = titled("pnNowPlaying", Label36, "Label36", QStringLiteral("Now playing"));
    NPBar = named(new TNowPlayingBar(pnNowPlaying), "NPBar");
    NPBar->setMinimumHeight(48);
    NPBar->setFocusPolicy(Qt::StrongFocus);
    pnNowPlaying->layout()->addWidget(NPBar);
    auto *introRow = new QHBoxLayout();
    introRow->setContentsMargins(0, 0, 0, 0);
    edToEnd2 = counterLabel(pnNowPlaying, "edToEnd2", QStringLiteral("00:00.0"));
    introRow->addWidget(edToEnd2);
    lbAutoIntro = named(new QLabel(pnNowPlaying), "lbAutoIntro");
    lbAutoIntro->setVisible(false);
    introRow->addWidget(lbAutoIntro);
    introRow->addStretch(1);
    lbIntro = counterLabel(pnNowPlaying, "lbIntro", QStringLiteral("0.0"));
    lbIntro->setVisible(false);
    introRow->addWidget(lbIntro);
    pbIntro = named(new TMzProgressBar(pnNowPlaying), "pbIntro");
    pbIntro->setFixedSize(120, 10);
    pbIntro->SetProgressColor(0x00C000);
    pbIntro->SetBackColor(0xFFFFFF);
    pbIntro->SetFrameColor(0x808080);
    pbIntro->SetFrameSize(1);
    pbIntro->setVisible(false);
    introRow->addWidget(pbIntro);
    EdToEnd = counterLabel(pnNowPlaying, "EdToEnd", QStringLiteral("- 00:00.0"));
    introRow->addWidget(EdToEnd);
    // The cast holds because titled gave every panel a QVBoxLayout.
    static_cast<QVBoxLayout *>(pnNowPlaying->layout())->addLayout(introRow);

    pnNextTrack = titled("pnNextTrack", Label21, "Label21", QStringLiteral("Coming up next"));
    lNextTrack = named(new TNowPlayingBar(pnNextTrack), "lNextTrack");
    lNextTrack->SetLabelMode(true);
    lNextTrack->SetBackColor(0xF0E8D8);
    lNextTrack->setMinimumHeight(40);
    pnNextTrack->layout()->addWidget(lNextTrack);
    // The upcoming-event bar covers the next-track bar while it shows, wherever the style puts that bar.
    lScheduleEvent = named(new TNowPlayingBar(pnNextTrack), "lScheduleEvent");
    lScheduleEvent->SetLabelMode(true);
    lScheduleEvent->setVisible(false);
    // lScheduleEvent is kept out of the layout. Each time lNextTrack moves or is resized,
    // lScheduleEvent copies its geometry and is raised, so it sits exactly on top of the
    // next-track bar.
    const auto coverNextTrack = [this](QEvent *) {
        lScheduleEvent->setGeometry(lNextTrack->geometry());
        lScheduleEvent->raise();
    };
    new TEventHook(lNextTrack, QEvent::Move, coverNextTrack);
    new TEventHook(lNextTrack, QEvent::Resize, coverNextTrack);
    lScheduleEventToStart = named(new QLabel(pnNextTrack), "lScheduleEventToStart");
    lScheduleEventToStart->setVisible(false);
    pnNextTrack->layout()->addWidget(lScheduleEventToStart);

    // Despite their names, these are plain fixed 4 px gaps between the bars.
    Splitter3 = named(new QWidget(Panel15), "Splitter3");
    Splitter4 = named(new QWidget(Panel15), "Splitter4");
    for (QWidget *s : {Splitter3, Splitter4})
        s->setFixedWidth(4);
    for (QWidget *panel : {pnLastTrack, pnNowPlaying, pnNextTrack})
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bars->addWidget(pnLastTrack, 3);
    bars->addWidget(Splitter3);
    bars->addWidget(pnNowPlaying, 4);
    bars->addWidget(Splitter4);
    bars->addWidget(pnNextTrack, 3);
    row->addWidget(Panel15, 1);
    FForm.BuildLogo(row, AParent);

    // The clock labels are created under AParent; the clock bar's layout reparents them into the
    // bar.
    auto *clock = new QVBoxLayout(FForm.BuildClockBar(AParent));
    clock->setContentsMargins(4, 1, 4, 1);
    clock->setSpacing(0);
    lbTimeDisplay = counterLabel(AParent, "lbTimeDisplay", QStringLiteral("00:00:00"));
    lbTimeDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbThisHour = named(new QLabel(QStringLiteral("60:00"), AParent), "lbThisHour");
    lbThisHour->setToolTip(QStringLiteral("Remaining this hour"));
    lbThisHour->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbTodayDate = named(new QLabel(AParent), "lbTodayDate");
    lbTodayDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    clock->addWidget(lbTimeDisplay);
    clock->addWidget(lbThisHour);
    clock->addWidget(lbTodayDate);
    row->addSpacing(4);
    row->addWidget(FForm.NowPlayingBar1);
    static_cast<QBoxLayout *>(AParent->layout())->addWidget(pnTopBars);

    // A click on a bar scrolls the playlist to the current, previous or next track, depending on
    // which bar was clicked.
    connect(NPBar, &TNowPlayingBar::OnClick, this, [] {
        if (PlaybackControl)
            PlaybackControl->ScrollToTrack(tscCurrent, true, true);
    });
    connect(NPBar, &TNowPlayingBar::OnMouseUp, this,
            [this](Qt::MouseButton AButton, const QPoint &APos) { NPBarMouseUp(AButton, APos.x()); });
    // The window may still move the focus while its widgets outlive the panel.
    new TEventHook(NPBar, QEvent::FocusIn, [panel = QPointer(this)](QEvent *) {
        if (panel)
            panel->NPBarEnter();
    });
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

TPlaylistItem *TMainOnAirPanel::CurrentTrackItem() const
{
    // Null when there is no main player, no current playlist or no current track.
    TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    return pl ? pl->CurrentTrack() : nullptr;
}

void TMainOnAirPanel::TrackStarted()
{
    TPlaylistItem *item = CurrentTrackItem();
    if (item) {
        // The broadcast title is cleared before the titles are rebuilt, so a title from the
        // previous track does not carry over into the new one.
        CurrentBroadcastTitle.clear();
        UpdatePlayingTitle(false);
        IPlaylistFrame *f = PlaybackControl ? PlaybackControl->CurPlaylistFr() : nullptr;
        TPlaylist *pl = MainPlayer->CurrentPlaylist();
        // The index is -1 when the playlist no longer holds the item, and selecting is then
        // skipped.
        const int idx = pl->IndexOf(item);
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
            FForm.LeftPanel->Label10->setText(CueSilenceText(cueIn, e->GetTimeMark(tmLen), e->GetTimeMark(tmCueOut)));
            // When IntroCapture has already set a countdown for this track, that countdown keeps
            // running; otherwise the track's own intro and cue-in set it. Voice tracks get no
            // intro bar.
            if (!FIntroCaptured && !MainPlayer->VoicetrackNow())
                ShowIntroBar(TrackStartIntroMs(item->T.Intro, cueIn));
        }
    }
}

void TMainOnAirPanel::IntroCapture()
{
    // Nothing is captured while the player is stopping or in break mode.
    if (!MainPlayer || MainPlayer->StopFlag() || MainPlayer->Options().Break())
        return;
    const TPlaylistItem *next = MainPlayer->NextTrack();
    // Returns once a captured countdown is on screen, and for a next item that is a voice track.
    if (!next || (FIntroCaptured && pbIntro->isVisible()) || IsVoiceTrack(next->FN, &next->T))
        return;
    TPlaybackEngine *e = mainEngine();
    if (!e)
        return;
    // Combines the current engine's outro and mix marks with the next track's intro and cue-in.
    ShowIntroBar(IntroCaptureMs(e->GetTimeMark(tmOutro), e->GetTimeMark(tmMix), next->T.Intro, next->T.CueIn));
    FIntroCaptured = true;
}

void TMainOnAirPanel::SelectAfterBreak()
{
    // Acts only when no other playlist is queued next. It selects the item after the last started
    // one: for example, last started index 4 selects index 5 when the playlist holds more than 5
    // items.
    if (!MainPlayer || (MainPlayer->NextPlaylist() && MainPlayer->NextPlaylist() != MainPlayer->CurrentPlaylist()))
        return;
    TPlaylist *pl = MainPlayer->CurrentPlaylist();
    IPlaylistFrame *f = PlaybackControl ? PlaybackControl->CurPlaylistFr() : nullptr;
    const int i = MainPlayer->LastStarted().Index + 1;
    if (pl && f && i >= 0 && i < pl->Count())
        f->SelectOnly(i);
}

void TMainOnAirPanel::UpdatePlayingTitle(bool AOnlyBar)
{
    const TPlaylistItem *item = CurrentTrackItem();
    if (!item)
        return;
    // The profile setting chooses among the current broadcast title, the item's broadcast title
    // and its track title.
    const QString title = NowPlayingTitle(Profile ? Profile->NowPlayingBarTrackTitle : 0, CurrentBroadcastTitle,
                                          item->BroadcastTitle, item->TrackTitle);
    // With AOnlyBar only the bar's title and hint change. Otherwise SetNowPlaying also refreshes
    // the last-track bar, the waveform, the markers and the tray hint.
    if (AOnlyBar) {
        NPBar->SetTitle(title);
        NPBar->setToolTip(NowPlayingHint(title, LangStrings[46]));
    } else {
        SetNowPlaying(title);
    }
}

void TMainOnAirPanel::SetNowPlaying(const QString &ATitle)
{
    lbLastPlayed->SetTitle(previousPlayedTitle());
    const IPlayedHistoryTitles *h = orvanta::PlayedHistoryTitles();
    lbLastPlayed->setToolTip(h ? h->PlayedHistoryText(4) : QString());
    // Drops the previous track's waveform; TrackStarted refills it afterwards when the bar is in
    // wave mode.
    NPBar->WF.clear();
    NPBar->SetTitle(ATitle);
    NPBar->setToolTip(NowPlayingHint(ATitle, LangStrings[46]));
    // A non-zero paint setting gives average waveforms; zero, or no system ini, gives peak
    // waveforms.
    NPBar->SetWaveformKind(SystemIni && SystemIni->WaveformPaintAlgo != 0 ? wkAvg : wkMax);
    UpdateNPBarMarkers();
    NPBar->NeedRedraw();
    NPBar->update();
    if (dmPlayer)
        dmPlayer->UpdateTrayHint(NPBar->Title());
}

void TMainOnAirPanel::ShowStopped()
{
    const QString empty = PlayerIni ? PlayerIni->StrNowPlayingEmpty : QString();
    SetNowPlaying(empty);
    // Replaces the last-track title that SetNowPlaying chose with history entry 1.
    lbLastPlayed->SetTitle(lastPlayedTitle(1));
    NPBar->Clear();
    IBroadcastServices *b = orvanta::BroadcastServices();
    // The empty cast title is not sent while a relay is active or when the player ini forbids it;
    // the empty now-playing export goes out whenever broadcast services exist.
    if (b && !IsRelayActive() && !(PlayerIni && PlayerIni->DoNotSendEmptyTitleWhenStopped))
        b->SetCastTitle(empty, nullptr);
    if (b) {
        TPlaylistEntry e;
        e.Filename = empty;
        b->ExportNowPlaying(e, nullptr, nullptr);
    }
}

void TMainOnAirPanel::UpdateNPBarMarkers()
{
    const TPlaylistItem *item = CurrentTrackItem();
    TPlaybackEngine *e = mainEngine();
    // With no current track, the last started item is used when the engine still holds that item's
    // file, matched by file name.
    if (!item && e && MainPlayer->LastStarted().Item && e->FN() == MainPlayer->LastStarted().Item->FN)
        item = MainPlayer->LastStarted().Item.get();
    if (!item || !e)
        return;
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

void TMainOnAirPanel::ShowIntroBar(int AIntroMs)
{
    // A zero or negative time hides the countdown and resets the bar's maximum to 1. A positive
    // time that IntroBarShows rejects for this view style leaves the bar as it was.
    if (AIntroMs <= 0) {
        pbIntro->SetMax(1);
        lbIntro->setVisible(false);
        pbIntro->setVisible(false);
    }
    if (IntroBarShows(AIntroMs, Profile ? Profile->NowPlayingViewStyle : 0)) {
        pbIntro->SetMax(AIntroMs);
        pbIntro->GotoMax();
        lbIntro->setVisible(true);
        pbIntro->setVisible(true);
    }
}

void TMainOnAirPanel::pbIntroPosChange()
{
    // Reaching the maximum ends the countdown. Clearing FIntroCaptured here lets IntroCapture set
    // one for the next track. The seconds text changes only while playing, so a pause keeps the
    // last figure on screen.
    if (pbIntro->Pos() >= pbIntro->Max()) {
        lbIntro->setVisible(false);
        pbIntro->setVisible(false);
        pbIntro->SetMax(1);
        FIntroCaptured = false;
    } else if (MainPlayer && MainPlayer->PlaybackState() == psPlay) {
        lbIntro->setText(IntroSecondsText(pbIntro->Max(), pbIntro->Pos()));
    }
}

void TMainOnAirPanel::NPBarEnter()
{
    const TPlaybackState st = MainPlayer ? MainPlayer->PlaybackState() : psNone;
    // The extra title, which shows the remaining time and the listener count, appears only while
    // playing or paused; otherwise it is cleared.
    if (st != psPlay && st != psPause) {
        NPBar->SetAdditionalTitle(QString());
        return;
    }
    IBroadcastServices *b = orvanta::BroadcastServices();
    NPBar->SetAdditionalTitle(RemainingSpokenText(MainPlayer->PlaybackEndPos() - MainPlayer->PlaybackPos(),
                                                  b ? b->GetTotalListeners() : 0));
}

void TMainOnAirPanel::NPBarMouseUp(Qt::MouseButton AButton, int AX)
{
    if (!Profile || !Profile->CanChangeTrackPos || !MainPlayer)
        return;
    // A right-click seeks to the clicked point, but only when the profile allows position changes
    // and the user has playback permission. Start times are then recalculated and the intro
    // countdown is hidden.
    if (AButton == Qt::RightButton) {
        const TPlaybackState st = MainPlayer->PlaybackState();
        if ((st != psPlay && st != psPause) || !UACHasPerm(ucPlayback, true))
            return;
        NPBar->SetPos(TNowPlayingBar::posAtX(NPBar->Len(), AX, NPBar->width()));
        MainPlayer->SetPlaybackPos(int(NPBar->Pos()));
        MainPlayer->UpdateStartTime(MainPlayer->CurrentPlaylist(), -1, false);
        ShowIntroBar(0);
    } else if (AButton == Qt::MiddleButton) {
        // The visual mode cycles through none, wave and spectrum, then back to none; the choice is
        // stored in the player ini.
        const TNPVisMode next = NPBar->VisMode() == visNone ? visWave : NPBar->VisMode() == visWave ? visSpectrum : visNone;
        NPBar->SetVisMode(next);
        if (next == visWave)
            if (const TPlaylistItem *item = CurrentTrackItem())
                StartTrackWaveform(item->FN, NPBar);
        if (PlayerIni)
            PlayerIni->NowPlayingVis = next;
    }
}

void TMainOnAirPanel::maintimerTimer()
{
    // The timer model decides which duties run on this tick; when it reports that the tick did not
    // run, nothing is updated.
    const TMainTimerDuties d = TimerModel.BeginTick();
    if (!d.Ran)
        return;
    // The guard lives to the end of the function, so the model sees the tick finish on every path
    // below.
    const TMainTimerTickGuard guard(TimerModel);
    TPlaybackEngine *engine = MainPlayer ? MainPlayer->MainStream() : nullptr;
    // The state is saved only when the track list is a TTrackListCommon.
    if (d.SaveTrackListState && MainPlayer)
        if (auto *tl = dynamic_cast<TTrackListCommon *>(MainPlayer->TrackList()))
            tl->SaveState(true);
    if (d.TimeLabels)
        UpdateTimeLabels();
    if (d.SchedulerQueue && dmPlayer)
        dmPlayer->SchedulerCheckQueue();
    if (d.ResumePoint && dmPlayer)
        dmPlayer->SetPlaylistResumePoint(false);
    if (d.RunningTime)
        SaveRunningTime();
    if (d.Flash) {
        orvanta::scheduler::TSchedulerFr::SetFlashColor(TimerModel.FlashColor());
        // Only a flashing event's row changes with the colour.
        ISchedulerServices *s = orvanta::SchedulerServices();
        if (FForm.ProfileScheduler && s && firstFlashingEvent(*s))
            FForm.ProfileScheduler->State().InvalidateAll();
    }
    if (d.GainLabel) {
        // The AutoAmp text is written first; when ReplayGain is enabled and the engine has a
        // ReplayGain value, that text replaces it.
        FForm.LeftPanel->Label14->setText(AutoAmpText(AutoAmpParams.AutoAmpOn, engine != nullptr,
                                     engine && engine->AutoAmp() ? engine->AutoAmp()->StateData().multiplier : 1.0));
        if (engine && PlayerIni && PlayerIni->ReplayGainType > 0 && engine->HasReplayGain())
            FForm.LeftPanel->Label14->setText(ReplayGainText(engine->Preamp()->GetByIndex(TPreampValues::ReplayGain)));
    }

    TTransportSnapshot snap;
    snap.State = MainPlayer ? MainPlayer->PlaybackState() : psNone;
    snap.HasEngine = engine != nullptr;
    snap.Pos = engine ? engine->GetPlaybackPos() : 0;
    snap.End = MainPlayer ? MainPlayer->PlaybackEndPos() : 0;
    snap.Len = engine ? engine->GetPlaybackLen() : 0;
    // Both AJ figures read -1 when there is no engine.
    snap.AJRemain = engine ? engine->GetAJRemain() : -1;
    snap.AJBeforeStart = engine ? engine->GetAJBeforeStart() : -1;
    TFlashRule rule;
    if (Profile) {
        rule.FlashFinishingTrackMs = Profile->FlashFinishingTrackMs;
        rule.FlashFinishingExcludeMs = Profile->FlashFinishingExcludeMs;
    }
    const TTimeTexts t = MainTimerTexts(snap, rule);
    lbAutoIntro->setVisible(t.AutoIntroVisible);
    if (!t.AutoIntro.isEmpty())
        lbAutoIntro->setText(t.AutoIntro);
    // The countdown's visibility is changed only while playing or paused. While running with the
    // countdown hidden, its text, the flash and the bar position are left untouched.
    const bool running = snap.State == psPlay || snap.State == psPause;
    if (running)
        EdToEnd->setVisible(t.ToEndVisible);
    if (!running || t.ToEndVisible) {
        EdToEnd->setText(t.ToEnd);
        if (t.FlashTimerOn) {
            // The timer is started only when idle, because calling start() again would restart its
            // 400 ms phase.
            if (!TrackEndFlashTmr->isActive())
                TrackEndFlashTmr->start();
        } else {
            // Stopping the timer also removes the flash fill, so the label cannot stay
            // highlighted.
            TrackEndFlashTmr->stop();
            setLabelFlash(EdToEnd, false);
        }
        NPBar->SetPos(t.BarPos);
    }
    edToEnd2->setText(t.Elapsed);
}

void TMainOnAirPanel::TrackEndFlashTmrTimer()
{
    // Flips the fill on each 400 ms tick, using the fill flag itself as the state.
    const bool on = !EdToEnd->autoFillBackground();
    setLabelFlash(EdToEnd, on);
}

void TMainOnAirPanel::UpdateTimeLabels()
{
    TimerModel.TimeLabelsUpdated();
    // Without a station clock, the local system time is used.
    const QDateTime now = StationClock ? StationClock() : QDateTime::currentDateTime();
    lbTimeDisplay->setText(ClockText(now, Profile && Profile->ForceClock24h));
    lbTodayDate->setText(TodayDateText(now));
    // The time left in this hour is written only when the main-window info setting is 0.
    if (Profile && Profile->MainWindowInfo == 0)
        lbThisHour->setText(ThisHourText(now));
    FForm.MainStatus->UpdateTimedPanels();
    if (dmPlayer)
        dmPlayer->UpdateTrayHint(NPBar->Title());

    // Playing time left: the current track's rest and every item after it.
    TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    // The total time left is shown only when shuffle and both repeat modes are off.
    bool show = pl && MainPlayer && !MainPlayer->Options().Shuffle() && !MainPlayer->Options().RepeatTrack()
                && !MainPlayer->Options().RepeatList();
    if (show) {
        qint64 rest = 0;
        int i = 0;
        if (const TPlaylistItem *cur = pl->CurrentTrack()) {
            // The rest of the current item is its duration minus the position, clamped at 0. For
            // example, 180000 ms at position 60000 leaves 120000; two later items of 200000 ms
            // each bring the total to 520000. When the current item is not in the playlist,
            // IndexOf gives -1 and the count starts at index 0.
            rest = qMax<qint64>(0, TPlaybackControl::GetItemDuration(*cur, true) - MainPlayer->PlaybackPos());
            i = pl->IndexOf(cur) + 1;
        }
        // With more than 2000 items still to come, the label is hidden and the sum is skipped.
        show = pl->Count() - i <= 2000;
        if (show) {
            for (int j = i; j < pl->Count(); ++j)
                rest += TPlaybackControl::GetItemDuration(*pl->GetPlaylistItem(j), j != pl->Count() - 1);
            FForm.Label29->setText(PlayingTimeLeftText(LangStrings[22], rest, LangStrings[51]));
        }
    }
    FForm.Label29->setVisible(show);

    // The events' run-in times and flashing, then the upcoming event's run-in time.
    if (ISchedulerServices *s = orvanta::SchedulerServices())
        s->UpdateRunIn();
    if (ISchedulerServices *s = orvanta::SchedulerServices(); s && lScheduleEventToStart->isVisible()) {
        // ScheduleEventFlashTimer stores the index of the event shown; -1 means no event.
        const int idx = lScheduleEventToStart->property("eventIndex").toInt();
        if (TSchedule *e = s->EventAt(idx))
            lScheduleEventToStart->setText(e->TimeToStart);
    }
}

void TMainOnAirPanel::ScheduleEventFlashTimer()
{
    ISchedulerServices *s = orvanta::SchedulerServices();
    TSchedule *e = nullptr;
    int idx = -1;
    // While the scheduler is on, finds the first flashing event and its index; while it is off,
    // every event's Flashing flag is cleared.
    if (s && s->SchedulerOn() != sosOff) {
        e = firstFlashingEvent(*s);
        for (int i = 0; e && i < s->EventCount(); ++i)
            if (s->EventAt(i) == e)
                idx = i;
    } else if (s) {
        for (int i = 0; i < s->EventCount(); ++i)
            if (TSchedule *ev = s->EventAt(i))
                ev->Flashing = false;
    }
    const int style = Profile ? Profile->NowPlayingViewStyle : 0;
    if (e) {
        // The phase alternates between 0 and 1 on each 750 ms tick, and the event bar shows only
        // in phase 0, so it blinks over the next-track bar.
        FScheduleFlashPhase = 1 - FScheduleFlashPhase;
        const QString name = e->TaskName.isEmpty() ? e->FileName : e->TaskName;
        // View style 0 adds a prefix and shows the time-to-start label; other styles show the
        // event name alone.
        lScheduleEvent->SetTitle(style == 0 ? QStringLiteral("Upcoming Event: ") + name : name);
        lScheduleEventToStart->setVisible(style == 0);
        lScheduleEventToStart->setProperty("eventIndex", idx);
        lScheduleEvent->setVisible(FScheduleFlashPhase == 0);
    } else if (!lNextTrack->isVisible() || lScheduleEvent->isVisible() || lScheduleEventToStart->isVisible()) {
        lScheduleEvent->setVisible(false);
        lScheduleEventToStart->setVisible(false);
        lScheduleEventToStart->setProperty("eventIndex", -1);
        pnNextTrack->update();
    }
}
