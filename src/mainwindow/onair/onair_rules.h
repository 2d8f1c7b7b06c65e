#pragma once

// Small rules of the on-air console that need no window: the option buttons' exclusions, the intro bar,
// the now-playing title, the now-playing bar's marks and the jingle slots' texts.

#include <QString>

// The four option buttons' Down states.
struct TOptionButtons
{
    bool Repeat = false;
    bool Break = false;
    bool Shuffle = false;
    bool RepeatList = false;
};
enum TOptionButton { obRepeat, obBreak, obShuffle, obRepeatList };

// A click on AButton, whose Down is about to toggle: repeat track and stop after the track release each
// other, and so do shuffle and repeat list. The clicked button itself is left as it is.
void ReleaseExcludedOption(TOptionButtons &AButtons, TOptionButton AButton);

// Intros of 500 ms or less never show; neither does any intro unless the view style is 0.
bool IntroBarShows(int AIntroMs, int AViewStyle);
// At the outro of the current track: from the outro to the end of the next track's intro. AOutro and AMix
// count from the track's end; a negative cue-in counts as 0.
int IntroCaptureMs(int AOutro, int AMix, int ANextIntro, int ANextCueIn);
// The intro bar at the track's start: the item's intro from the engine's cue-in.
int TrackStartIntroMs(int AIntro, int ACueIn);

// The title of the now-playing bar. AMode 0: the track title; otherwise the current broadcast title, else
// the item's broadcast title, else the track title.
QString NowPlayingTitle(int AMode, const QString &ACurrentBroadcastTitle, const QString &AItemBroadcastTitle,
                        const QString &ATrackTitle);
// The bar's hint: the title, a blank line and the mouse help.
QString NowPlayingHint(const QString &ATitle, const QString &AHelp);

// The marks the now-playing bar shows, from the engine's marks (ms) and the item's intro and outro.
struct TBarMarks
{
    int Len = 0;
    int MixPoint = 0;
    int FadeOut = 0;
    int Intro = 0;
    int Outro = 0;
};
TBarMarks NowPlayingBarMarks(int ACueOut, int AMix, int AFadeOut, int AEndSilence, int AItemIntro, int AItemOutro);

// A jingle's duration: "mm:ss" under one hour, "h:mm:ss" from one hour on, "––:––" when unknown (<= 0).
QString JingleDurationText(qint64 AMs);
// The jingle button's hint: AFormat with its number placeholder ("%d", "%1" or "%s") replaced by the slot
// number and ": " and the description appended. The format is a translated text: it is never used as a
// format string, so a bad translation cannot break anything.
QString JingleHint(const QString &AFormat, int ASlot, const QString &ADescription);
// "<title> (<duration>)".
QString JingleDescription(const QString &ATitle, qint64 ADurationMs);
// The menu caption: the digit key ((slot + 1) mod 10) and the file name.
QString JingleMenuCaption(int ASlot, const QString &AFileName);
