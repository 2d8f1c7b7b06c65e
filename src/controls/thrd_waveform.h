#pragma once

#include <QString>
#include <QVector>
#include <QThread>

#include "controls/waveform_peak_source.h"

#include <atomic>
#include <functional>
#include <memory>

class TNowPlayingBar;
class QSemaphore;

// Computes the waveform of one file for a now-playing bar in the background: the file decoded to one float
// channel at its own rate, one signed value (full scale 127) for every fourth sample, handed to the bar's
// WF block by block on the main thread, so the waveform grows while decoding goes on. At most one is
// current: starting one supersedes the one before, whose late blocks are dropped.
class TTrackWaveFormThrd : public QThread
{
    Q_OBJECT
public:
    // Created on the main thread; empties the bar's waveform and takes its length.
    TTrackWaveFormThrd(const QString &AFN, TNowPlayingBar *ANPBar);
    ~TTrackWaveFormThrd() override;

    static constexpr qint64 kBlockSamples = 524288;         // one 2 MiB read of float samples
    static constexpr qint64 kMaxTrackLenMs = 10800000;      // 3 hours
    static constexpr qint64 kMaxByteLen = 2097152000;       // float bytes of one channel
    static constexpr qint64 kRepaintSamples = 1500000;

protected:
    void run() override;

private:
    bool stillWanted() const;
    // Posts values [I2, I2 + count) to the bar; false when the thread was stopped while waiting for room.
    bool handOver(QVector<qint8> values, qint64 wfLen, bool repaint, bool final);

    friend void StartTrackWaveform(const QString &, TNowPlayingBar *);
    struct Mailbox;

    QString FN;
    std::shared_ptr<Mailbox> NPBar; // the bar to fill, not owned; emptied when the bar goes
    qint64 TrackLen;
    double FLevel = 0;
    quint64 FGeneration;
    qint64 I2 = 0;
    std::shared_ptr<QSemaphore> FRoom; // blocks in flight towards the main thread
};

// Stops the current waveform thread and starts one for the file and bar. Main thread only.
void StartTrackWaveform(const QString &FileName, TNowPlayingBar *Bar);
// Asks the current thread to stop and lets it end in the background; never waits. Main thread only.
void StopTrackWaveform();

namespace orvanta {

// The decoder the waveform threads use (the sound library unless replaced).
void setWaveformPeakSourceFactory(WaveformPeakSourceFactory factory);
// Reads a track's stored level correction in dB (the track library installs it; 0 without one).
void setWaveformLevelReader(std::function<double(const QString &FileName)> reader);
// Waits up to timeoutMs for every waveform thread still ending (program exit, tests). Main thread only.
bool waitForWaveformThreads(int timeoutMs);

} // namespace orvanta
