#pragma once

// The no-device mixer pump. With no real sound device on Main or Monitor nothing would pull the main
// mixer, and the whole engine (tracks, syncs, encoder splits) would stand still. This thread
// ("StreamReaderNS") reads the main mixer through its own split in real time and throws the audio
// away: at most one 100 ms block per 50 ms, so after a delay it catches up at up to twice real time,
// and a mixer that yields nothing is not chased. Its clock stops while the computer sleeps.

#include <QThread>

#include <atomic>

class TAudio;

// Milliseconds of a clock that does not count while the computer sleeps.
qint64 UnbiasedMilliseconds();

class TStreamReadTimer : public QThread
{
    Q_OBJECT
public:
    explicit TStreamReadTimer(TAudio *AAudio);

    int BytesPerSec() const { return FBytesPerSec; }
    // Bytes read from the main mixer so far.
    qint64 BytesConsumed() const { return FConsumed.load(std::memory_order_relaxed); }

protected:
    void run() override;

private:
    quint32 FMainMixer;
    int FBytesPerSec = 0;
    std::atomic<qint64> FConsumed{0};
};

// Starts the one pump on AAudio's main mixer (stopping a previous one first).
void StartStreamReadTimer(TAudio *AAudio);
// Stops it, waiting at most 1000 ms; a slow thread is freed later in the background.
void StopStreamReadTimer();
// The running pump, or nullptr.
TStreamReadTimer *StreamReadTimer();
