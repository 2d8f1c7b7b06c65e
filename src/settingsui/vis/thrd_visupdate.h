#pragma once

// The visualisation thread ("VisUpdate"): taps the programme (or a line input) through a decoding mixer
// of its own, measures levels and a spectrum about 30 times a second and hands them to the main window's
// meters and spectrum (IVisSink). It reads only what the main mixer already produced (slave splits), so it
// never drives the on-air sound, and runs at a lower priority.

#include "core/items/basetype.h"

#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace orvanta {
class TRealFft;
}

struct TVisLevels
{
    float Left = 0;
    float Right = 0;
};

// FFT length for the main mixer's rate: 512 below 50400 Hz, 1024 up to 96000 Hz, 2048 above.
int VisFftSize(quint32 ARate);

// The measuring side of one thread's life, usable on any one thread. AMainMixer gives the format and,
// when ASource is 0 and AUseProgramme is set, the programme; AMicMixer 0 for none.
class TVisMeter
{
public:
    TVisMeter(quint32 AMainMixer, quint32 AMicMixer, quint32 ASource, bool AUseProgramme);
    ~TVisMeter();
    TVisMeter(const TVisMeter &) = delete;
    TVisMeter &operator=(const TVisMeter &) = delete;

    bool Valid() const { return FMixer != 0; }
    int FftCount() const { return int(FFFTData.size()); }
    // The microphone counts while it is muted locally (it then never reaches the programme).
    void SetMicIncluded(bool AOn);
    // The spectrum of the next samples; zeros when they cannot be read.
    const std::vector<float> &ReadFft();
    // Peak or RMS over the next 0.03 s; zeros when the read fails.
    TVisLevels ReadLevels(bool ARms);
    // Both taps restart at the live edge: the next read gets what arrives from now on.
    void ResetSplits();

private:
    quint32 FMixer = 0;
    quint32 FSourceSplit = 0;
    quint32 FMicSplit = 0;
    bool FMicIn = false;
    quint32 FChannels = 2;
    quint32 FLevelFrames = 0;
    std::unique_ptr<orvanta::TRealFft> FFft;
    std::vector<float> FFFTData;
    std::vector<float> FBuffer, FMono;
};

class TVisTimer : public QThread
{
    Q_OBJECT
public:
    // ASource: a decoding channel of a line input owned (and freed) here; 0 with AUseProgramme for the
    // programme, 0 without it for a line input that could not be opened (the meters stay at 0).
    TVisTimer(quint32 AMainMixer, quint32 AMicMixer, quint32 ASource, bool AUseProgramme);
    ~TVisTimer() override;

    // Passes made so far (tests wait on it).
    int Passes() const { return FPasses.load(); }

protected:
    void run() override;

private:
    void HandOverLevels(TVisLevels ALevels);
    void HandOverSpectrum(const std::vector<float> &AValues);

    quint32 FMainMixer, FMicMixer, FSrcChan;
    bool FUseProgramme;
    // Written by the level hand-over on the main thread, read here.
    std::atomic<bool> FMicLocalMute{false};
    std::atomic<int> FVisMode{visNone};
    std::atomic<int> FPasses{0};
};

// Stops a running thread, then starts one on the programme or the line input PlayerIni->VisSource names.
void StartVisTimer();
// Ends the thread and waits for it; no hand-over runs after it returns.
void StopVisTimer();
// Read at every measurement.
void SetLevelMeterRMS(bool ARMS);
TVisTimer *RunningVisTimer();
