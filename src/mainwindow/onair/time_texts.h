#pragma once

// The texts and flags of the on-air time displays as functions of the player's state and the clock, so
// that they are computed (and tested) without a window or a running timer.

#include "audio/engine/audio_engine.h"

#include <QString>

class QDateTime;

// What the main timer reads of the main player on one tick.
struct TTransportSnapshot
{
    TPlaybackState State = psNone;
    bool HasEngine = false;
    qint64 Pos = 0;           // the engine's playing position, 0 without one
    qint64 End = 0;           // the player's end position (ms)
    qint64 Len = 0;           // the engine's playback length, 0 without one
    qint64 AJRemain = -1;     // the automatic intro's time left, -1 none
    qint64 AJBeforeStart = -1; // time before the automatic intro starts, -1 none
};

// The time labels of one tick.
struct TTimeTexts
{
    bool ToEndVisible = true;
    QString ToEnd;            // "– mm:ss.t" (en dash and blank) or "00:00.0"
    QString Elapsed;
    bool FlashTimerOn = false; // the time-to-end label blinks
    qint64 BarPos = 0;         // the now-playing bar's position
    bool AutoIntroVisible = false;
    QString AutoIntro;         // empty: the label keeps its text
};

struct TFlashRule
{
    int FlashFinishingTrackMs = 0;
    int FlashFinishingExcludeMs = 0;
};

// The flash rule: the end is near and the track is not excluded by its length.
bool TrackEndFlashes(qint64 AEnd, qint64 APos, const TFlashRule &ARule);
TTimeTexts MainTimerTexts(const TTransportSnapshot &AState, const TFlashRule &ARule);

// Time left in the hour, "mm:ss" (60:00 at the full hour).
QString ThisHourText(const QDateTime &ANow);
// "hh:nn:ss" when forced to 24 h, else the locale's long time format.
QString ClockText(const QDateTime &ANow, bool AForce24h);
// Abbreviated day name and the locale's short date.
QString TodayDateText(const QDateTime &ANow);
// The recording time, "mm:ss" under one hour, "h:mm:ss" from one hour on.
QString RecordingText(qint64 AMs);

// The music level label: the microphone's attenuation plus the gain, "-Inf dB" below -30 dB.
QString MusicLevelText(double AMicAtt, double AGain);
// The label is red while the microphone lowers the music.
bool MusicLevelAlert(double AMicAtt);
// The gain slider's label: "-Inf dB" at -31.
QString GainText(int APosition);
// The AutoAmp label: "off", the engine's factor as "x%.2f", or empty without an engine.
QString AutoAmpText(bool AAutoAmpOn, bool AHasEngine, double AFactor);
// "ReplayGain: +1.5 dB".
QString ReplayGainText(double AGainDb);

// The intro countdown number, seconds with one decimal.
QString IntroSecondsText(qint64 AMax, qint64 APos);
// The silence cut at both ends of a track: "start: %.1fs end: %.1fs".
QString CueSilenceText(int ACueIn, int ALen, int ACueOut);
// Read by screen readers when the now-playing bar takes the focus.
QString RemainingSpokenText(qint64 ARemainMs, int AListeners);
// The playing-time-left label: APrefix + " " + the duration with days (ADaySuffix).
QString PlayingTimeLeftText(const QString &APrefix, qint64 AMs, const QString &ADaySuffix);
