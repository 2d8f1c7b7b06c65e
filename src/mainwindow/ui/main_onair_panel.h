#pragma once

// The main window's on-air panel: the last, now-playing and next bars with their titles, the upcoming-event
// bar, the intro countdown, the time-to-end and elapsed counters, the clock labels; the main timer with its
// model and the flash timers that drive them. Its widgets live in the window's tree; the window places the
// panel and hands it the main player's events. Main thread only.

#include "mainwindow/onair/main_timer.h"

#include <QDateTime>
#include <QObject>

#include <functional>

class QLabel;
class QTimer;
class QWidget;
class TForm1;
class TMzProgressBar;
class TNowPlayingBar;
class TPlaylistItem;

class TMainOnAirPanel : public QObject
{
    Q_OBJECT
public:
    explicit TMainOnAirPanel(TForm1 &AForm);

    // The top panel: the three bars, the logo and the clock.
    QWidget *pnTopBars = nullptr;
    QWidget *Panel15 = nullptr;
    QWidget *pnLastTrack = nullptr;
    QWidget *pnNowPlaying = nullptr;
    QWidget *pnNextTrack = nullptr;
    QWidget *Splitter3 = nullptr;
    QWidget *Splitter4 = nullptr;
    QLabel *Label11 = nullptr; // "Last track"
    QLabel *Label36 = nullptr;
    QLabel *Label21 = nullptr; // "Coming up next"
    TNowPlayingBar *NPBar = nullptr;
    TNowPlayingBar *lbLastPlayed = nullptr;
    TNowPlayingBar *lNextTrack = nullptr;
    TNowPlayingBar *lScheduleEvent = nullptr;
    QLabel *lScheduleEventToStart = nullptr;
    TMzProgressBar *pbIntro = nullptr;
    QLabel *EdToEnd = nullptr;
    QLabel *edToEnd2 = nullptr;
    QLabel *lbIntro = nullptr;
    QLabel *lbAutoIntro = nullptr;
    QLabel *lbTimeDisplay = nullptr;
    QLabel *lbThisHour = nullptr;
    QLabel *lbTodayDate = nullptr;
    QTimer *maintimer = nullptr;
    QTimer *TrackEndFlashTmr = nullptr;
    QTimer *ScheduleEventFlash = nullptr;

    // State.
    bool FIntroCaptured = false;
    // The broadcast title set for the playing track after it started (cleared at every start).
    QString CurrentBroadcastTitle;
    // The main timer's model; its clock may be replaced (tests).
    TMainTimerModel TimerModel;
    // The station clock the time labels show (StationNow by default).
    std::function<QDateTime()> StationClock;

    // The top panel goes at the end of AParent's box layout.
    void BuildOnAirPanel(QWidget *AParent);
    // The timers to their handlers.
    void ConnectOnAir();
    void UpdateTimeLabels();
    void UpdatePlayingTitle(bool AOnlyBar);
    void SetNowPlaying(const QString &ATitle);
    void ShowStopped();
    void UpdateNPBarMarkers();
    void ShowIntroBar(int AIntroMs);
    void pbIntroPosChange();
    void NPBarEnter();
    void NPBarMouseUp(Qt::MouseButton AButton, int AX);
    void maintimerTimer();
    void TrackEndFlashTmrTimer();
    void ScheduleEventFlashTimer();
    // The playing track started: its title, selection, waveform, cue figures and intro bar.
    void TrackStarted();
    // The outro of the playing track: the next track's intro bar.
    void IntroCapture();
    void SelectAfterBreak();
    TPlaylistItem *CurrentTrackItem() const;

private:
    TForm1 &FForm;
    int FScheduleFlashPhase = 0;
};
