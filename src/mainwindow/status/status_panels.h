#pragma once

// The main window's status-bar panels as data: their fixed layout, and the texts, images and visibility
// each one shows for the state of what it watches (recording, listeners, DTMF decoder, silence detector,
// scheduler), so that every state's text is computed and tested without a window. Main thread only.

#include "core/settings/com_colors.h"
#include "services/scheduler/scheduler_services.h"

#include <QList>
#include <QString>

#include <array>

// The panels by index.
enum TStatusPanelIndex { spHint = 0, spRecording, spListeners, spDtmf, spSilence, spSchedule, spEnd, spCount };

struct TStatusPanelDef
{
    const char *Text;  // initial text
    const char *Hint;  // "" when none
    int ImageIndex;    // index into the status images; -1 none
    int Width;         // pixels at 96 dpi
    bool Stretch;      // takes the spare width
    bool FitText;      // widens to its text
    bool Visible;      // initially
    bool OwnerDraw;
};

const std::array<TStatusPanelDef, spCount> &StatusPanelDefs();

// Images of the status image list.
inline constexpr int siSwitchOff = 0;
inline constexpr int siSwitchOn = 1;
inline constexpr int siRecording = 2;
// The panels' flat border and light grey background before a colour scheme replaces them.
inline constexpr TColor clStatusBorder = clGray;
inline constexpr TColor clStatusPanel = 0xE3E7E9; // red 233, green 231, blue 227
// The relay strip: white on dark blue.
inline constexpr TColor clRelayStrip = 0x802300; // red 0, green 35, blue 128

// Images of the stream-archive tool button.
inline constexpr int iiArchiveIdle = 17;
inline constexpr int iiArchiveRecording = 22;
int ArchiveButtonImage(bool ARecording);

struct TPanelState
{
    bool Visible = false;
    QString Text;
    int ImageIndex = -1;
    bool SetsHint = false; // Hint replaces the panel's hint
    QString Hint;
};

// Recording panel: visible while the archive records, with the time since its start.
TPanelState RecordingPanel(bool ARecording, qint64 AElapsedMs);

// Listener panel text; bars mark the counts, which are drawn in the other weight. The words are values
// (a translated word never becomes a format).
QString ListenerPanelText(const QString &ACurrentWord, int ACurrent, const QString &APeakWord, int APeak);
// Visible exactly while broadcasting is enabled.
TPanelState ListenerPanel(bool ABroadcastEnabled, const QString &ACurrentWord, int ACurrent, const QString &APeakWord,
                          int APeak);

// One run of an owner-drawn panel's text.
struct TTextRun
{
    QString Text;
    bool Bold = false;
    bool operator==(const TTextRun &) const = default;
};
// Splits a panel text at its bars: a part followed by a bar takes the weight opposite to the part before
// it (the first one normal); a part after the last bar keeps the weight before it; a text without bars is
// bold as a whole. Empty parts are kept out.
QList<TTextRun> WeightedRuns(const QString &AText);

// DTMF panel. ASource: PlayerIni.DTMFSource (1 = stream address).
struct TDtmfPanelInput
{
    bool InUse = false;   // some event listens for DTMF
    bool Running = false; // the decoder runs
    int Source = 0;
    QString SourceStatus; // the stream source's status line
};
TPanelState DtmfPanel(const TDtmfPanelInput &AIn);

// Silence-detector panel: "<name>: <on or off word>", image on or off.
TPanelState SilencePanel(const QString &AName, bool AOn, const QString &AOnWord, const QString &AOffWord);
// Scheduler panel: "<caption>: <on or off word> [MAN]" (the last part empty outside manual mode).
TPanelState SchedulePanel(const QString &AMenuCaption, TSchedulerOnState AState, bool AManual, const QString &AOnWord,
                          const QString &AOffWord);
// The scheduler panel's double click: off and suspended become on, on becomes off.
TSchedulerOnState NextSchedulerState(TSchedulerOnState AState);

// The relay strip shows while the relay's status text is not empty.
inline bool RelayStripVisible(const QString &AStatus)
{
    return !AStatus.isEmpty();
}
