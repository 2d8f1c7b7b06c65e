#pragma once

// The audio path of a connected output. The copying DSP runs on the audio thread and must never wait: it
// writes each block into the output's preallocated ring (TFeedRing) through a table of taps read with
// atomics only, and wakes the feed thread. The feed thread moves the ring into the output's push stream,
// caps the backlog and pulls the output's mixer, which drives the encoder.

#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct TEncoderNotifyData;

namespace orvanta::broadcast {

// Single producer (the audio thread), single consumer (the feed thread); interleaved float samples.
class TFeedRing
{
public:
    TFeedRing(std::uint32_t AChannels, std::uint32_t ARate, std::size_t ASamples);
    // Audio thread: all or nothing; false (block dropped) when full or of another channel count.
    bool Write(const float *ASamples, std::size_t ACount, std::uint32_t AChannels);
    // Feed thread: up to ACount samples.
    std::size_t Read(float *ADest, std::size_t ACount);
    std::size_t Available() const;
    std::uint32_t Channels() const { return FChannels; }
    std::uint32_t Rate() const { return FRate; }
    std::uint64_t Dropped() const { return FDropped.load(std::memory_order_relaxed); }

private:
    const std::uint32_t FChannels;
    const std::uint32_t FRate;
    std::vector<float> FData;
    std::atomic<std::size_t> FHead{0}, FTail{0};
    std::atomic<std::uint64_t> FDropped{0};
};

// The copying DSP's procedure body: every published tap gets the block.
void FeedTaps(const float *ASamples, std::uint32_t AFrames, std::uint32_t AChannels);
// Switches the copying on and off (mirrors bEnableBroadcast for the audio thread).
void SetTapsEnabled(bool AOn);
// Seconds of programme waiting in the fullest ring of the connected outputs (0 when none); any thread. A
// source rendered faster than real time waits on it, as a device-less render must not outrun the encoders.
double LargestFeedBacklog();

class TBroadcastFeedEncoderThrd : public QThread
{
    Q_OBJECT
public:
    TBroadcastFeedEncoderThrd(quint32 AMixChan, quint32 ASrcChan, TEncoderNotifyData *ANotify);
    ~TBroadcastFeedEncoderThrd() override;

    // Main thread (under the broadcast lock): a new push stream in the source's format.
    void SetSrcChan(quint32 ASrcChan);
    // Asks the thread to end and wakes it; it frees itself.
    void Stop();
    void Wake();
    TEncoderNotifyData *NotifyObj() const { return FNotify; }

    // Seconds above which the backlog is cut, and how much is dropped then.
    static constexpr double kMaxBacklogSec = 30.0;
    static constexpr double kDropSec = 20.0;

protected:
    void run() override;

private:
    void Publish(quint32 ASrcChan);
    void Unpublish();
    void Pump();
    void CapBacklog(quint32 ASrc, std::uint32_t ARate);

    const quint32 FMixChan;
    std::atomic<quint32> FSrcChan;
    std::atomic<quint32> FNewSrcChan{0};
    TEncoderNotifyData *const FNotify;
    std::atomic<bool> FTerminated{false};
    std::atomic<std::uint32_t> FEvent{0};
    int FSlot = -1;
    std::unique_ptr<TFeedRing> FRing;
    std::vector<float> FBuf;
    std::vector<char> FMixBuf;
};

} // namespace orvanta::broadcast
