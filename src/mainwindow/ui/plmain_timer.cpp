// The main window's periodic displays: the 100 ms main timer, the blinking time-to-end label, the clock and
// the slower labels, the music level and the upcoming-event bar.

#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_status_bar.h"

#include "audio/engine/audio_autoamp.h"
#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_preamp.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/tracklistbase.h"
#include "controls/now_playing_bar.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "mainwindow/onair/time_texts.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "scheduler/engine/scheduler.h"
#include "services/scheduler/scheduler_services.h"
#include "scheduler/ui/fr_scheduler.h"

#include <QLabel>
#include <QTimer>

namespace {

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
    for (int i = 0; i < AServices.EventCount(); ++i)
        if (TSchedule *e = AServices.EventAt(i); e && e->Flashing)
            return e;
    return nullptr;
}

} // namespace

void TForm1::maintimerTimer()
{
    const TMainTimerDuties d = TimerModel.BeginTick();
    if (!d.Ran)
        return;
    const TMainTimerTickGuard guard(TimerModel);
    TPlaybackEngine *engine = MainPlayer ? MainPlayer->MainStream() : nullptr;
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
        if (ProfileScheduler && s && firstFlashingEvent(*s))
            ProfileScheduler->State().InvalidateAll();
    }
    if (d.GainLabel) {
        Label14->setText(AutoAmpText(AutoAmpParams.AutoAmpOn, engine != nullptr,
                                     engine && engine->AutoAmp() ? engine->AutoAmp()->StateData().multiplier : 1.0));
        if (engine && PlayerIni && PlayerIni->ReplayGainType > 0 && engine->HasReplayGain())
            Label14->setText(ReplayGainText(engine->Preamp()->GetByIndex(TPreampValues::ReplayGain)));
    }

    TTransportSnapshot snap;
    snap.State = MainPlayer ? MainPlayer->PlaybackState() : psNone;
    snap.HasEngine = engine != nullptr;
    snap.Pos = engine ? engine->GetPlaybackPos() : 0;
    snap.End = MainPlayer ? MainPlayer->PlaybackEndPos() : 0;
    snap.Len = engine ? engine->GetPlaybackLen() : 0;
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
    const bool running = snap.State == psPlay || snap.State == psPause;
    if (running)
        EdToEnd->setVisible(t.ToEndVisible);
    if (!running || t.ToEndVisible) {
        EdToEnd->setText(t.ToEnd);
        if (t.FlashTimerOn) {
            if (!TrackEndFlashTmr->isActive())
                TrackEndFlashTmr->start();
        } else {
            TrackEndFlashTmr->stop();
            setLabelFlash(EdToEnd, false);
        }
        NPBar->SetPos(t.BarPos);
    }
    edToEnd2->setText(t.Elapsed);
}

void TForm1::TrackEndFlashTmrTimer()
{
    const bool on = !EdToEnd->autoFillBackground();
    setLabelFlash(EdToEnd, on);
}

void TForm1::UpdateTimeLabels()
{
    TimerModel.TimeLabelsUpdated();
    const QDateTime now = StationClock ? StationClock() : QDateTime::currentDateTime();
    lbTimeDisplay->setText(ClockText(now, Profile && Profile->ForceClock24h));
    lbTodayDate->setText(TodayDateText(now));
    if (Profile && Profile->MainWindowInfo == 0)
        lbThisHour->setText(ThisHourText(now));
    MainStatus->UpdateTimedPanels();
    if (dmPlayer)
        dmPlayer->UpdateTrayHint(NPBar->Title());

    // Playing time left: the current track's rest and every item after it.
    TPlaylist *pl = MainPlayer ? MainPlayer->CurrentPlaylist() : nullptr;
    bool show = pl && MainPlayer && !MainPlayer->Options().Shuffle() && !MainPlayer->Options().RepeatTrack()
                && !MainPlayer->Options().RepeatList();
    if (show) {
        qint64 rest = 0;
        int i = 0;
        if (const TPlaylistItem *cur = pl->CurrentTrack()) {
            rest = qMax<qint64>(0, TPlaybackControl::GetItemDuration(*cur, true) - MainPlayer->PlaybackPos());
            i = pl->IndexOf(cur) + 1;
        }
        show = pl->Count() - i <= 2000;
        if (show) {
            for (int j = i; j < pl->Count(); ++j)
                rest += TPlaybackControl::GetItemDuration(*pl->GetPlaylistItem(j), j != pl->Count() - 1);
            Label29->setText(PlayingTimeLeftText(LangStrings[22], rest, LangStrings[51]));
        }
    }
    Label29->setVisible(show);

    // The events' run-in times and flashing, then the upcoming event's run-in time.
    if (ISchedulerServices *s = orvanta::SchedulerServices())
        s->UpdateRunIn();
    if (ISchedulerServices *s = orvanta::SchedulerServices(); s && lScheduleEventToStart->isVisible()) {
        const int idx = lScheduleEventToStart->property("eventIndex").toInt();
        if (TSchedule *e = s->EventAt(idx))
            lScheduleEventToStart->setText(e->TimeToStart);
    }
}

void TForm1::tmrSlidersTimer()
{
    const double att = MainPlayer ? MainPlayer->StreamMicAtt() : 0;
    const double gain = MainPlayer ? MainPlayer->StreamGain() : 0;
    QPalette p = lbcmgain->palette();
    p.setColor(QPalette::WindowText, MusicLevelAlert(att) ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    lbcmgain->setPalette(p);
    lbcmgain->setText(MusicLevelText(att, gain));
}

void TForm1::PlaylistStatsUpdated(const QString &AStats)
{
    lbTracks->setText(AStats);
    lbTracks->setVisible(!AStats.isEmpty());
}

void TForm1::ScheduleEventFlashTimer()
{
    ISchedulerServices *s = orvanta::SchedulerServices();
    TSchedule *e = nullptr;
    int idx = -1;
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
        FScheduleFlashPhase = 1 - FScheduleFlashPhase;
        const QString name = e->TaskName.isEmpty() ? e->FileName : e->TaskName;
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
