#pragma once

// The debug window's texts: the main player's engines with their marks, volumes and gain stages, the
// streaming outputs' queued audio, and how far the mixer clock has drifted from the system clock.
// Diagnostic snapshots, built from plain values so that they are tested without players.

#include "audio/engine/audio_engine.h"

#include <QList>
#include <QString>

namespace orvanta {

struct TDebugEngine
{
    TPlaybackState State = psNone;
    QString FileName;
    // Marks in seconds; CueOutFromEnd is the length less the cue-out mark.
    double FadeIn = 0, Mix = 0, FadeOut = 0, FadeOutDuration = 0, CueIn = 0, CueOutFromEnd = 0;
    double Volume = 0;  // the engine's volume, -1 when it has none
    double LevelDb = 0; // its total gain
    QString LevelStr;   // its gain stages
};

struct TDebugOutput
{
    qint64 QueuedBytes = 0;
    double QueuedSeconds = 0;
    int LastQMinute = -1;
};

// The volume times 100 without decimals; "X" for an engine without a volume (-1).
QString EngineVolumeText(double AVolume);
// "N = ..." and one block per engine, then the overlays' volume for the playlist and the current and
// previous file types.
QString DebugEnginesText(const QList<TDebugEngine> &AEngines, int AOverlayVolume, int ACurFileType,
                         int APrevFileType);
// One line per output, numbered from 1; empty without outputs.
QString DebugBuffersText(const QList<TDebugOutput> &AOutputs);
// "T = <drift>ms (<drift>s)": the mixer's position less the time since the mixer started.
QString MixerClockText(qint64 AMixerPosMs, qint64 AElapsedMs);

// The figures the debug window shows besides the players, each read from the part that owns it.
class IDebugFigures
{
public:
    virtual ~IDebugFigures() = default;
    // The process's open file descriptors (the handles the program holds); -1 when unknown.
    virtual int OpenHandles() = 0;
    // The DTMF decoder's received digits (not cleared) and its source's status line.
    virtual QString DtmfDigits() = 0;
    virtual QString DtmfSourceStatus() = 0;
    // The processor load of the program since the last call, in percent of one core.
    virtual double CpuLoad() = 0;
};

struct TDebugFigureTexts
{
    QString Handles; // "H = %d"
    QString Dtmf;    // "DTMF = " and the digits
    QString Url;     // "URL = " and the source status
    QString Cpu;     // "CPU = %.1f%"
};
TDebugFigureTexts DebugFigureTexts(IDebugFigures &AFigures);

} // namespace orvanta
