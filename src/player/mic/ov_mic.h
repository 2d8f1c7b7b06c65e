#pragma once

// The operator's microphone: feeds microphone input 0 into the device object's microphone mixer, optionally
// with a music bed under the voice, and with the voice gate on opens and closes the microphone by the level
// of the voice. The gate runs on the mixing thread and measures its attack and release times on the
// microphone's own samples, so they hold however fast the graph is pulled.

#include "core/items/basetype.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>

using TMicStateCallback = std::function<void(int AState)>;

class TMicrophone : public QObject, public TMicrophoneBase
{
    Q_OBJECT
public:
    // Gives a new decoding channel of the microphone (0 when none can be made); frees it.
    using TChannelSource = std::function<quint32(quint32 AFlags)>;
    using TChannelRelease = std::function<void(quint32 AChannel)>;

    TMicrophone();
    ~TMicrophone() override;

    // True when the microphone's channel exists.
    bool Start();
    void Stop();
    void UpdateBedState(bool AMusicPlaying) override;

    // The gate's voice notices (TMicVoice) go to this window (an engine message window handle).
    void SetWnd(quintptr AWnd) { FWnd.store(AWnd); }
    TMicStateCallback StateCallback;
    // Where the channel comes from: by default the device object's microphone input 0.
    void SetChannelSource(TChannelSource ASource, TChannelRelease ARelease);

    bool Active() const { return FActive.load(); }
    quint32 MicChan() const { return FMicChan; }
    quint32 BedChan() const { return FBedChan; }

    // The bed's level factor for a level in dB (clamped to -50..50).
    static float BedLevelFactor(int ALevelDb);

private:
    void CloseMic();
    void StartBed();
    void StopBed();
    void GateBlock(quint32 AChan, const float *ASamples, std::uint32_t AFrames, std::uint32_t AChannels);
    bool HasInput() const;
    quint32 NewChannel(quint32 AFlags);
    void ReleaseChannel(quint32 AChannel);

    std::atomic<bool> FActive{false};
    quint32 FMicChan = 0;
    quint32 FBedChan = 0;
    // Gate clock and timers in ms of the microphone channel's samples (mixing thread only once it runs).
    std::int64_t FGateFrames = 0;
    std::int64_t FSilenceStart = -1;
    std::int64_t FSoundStart = -1;
    std::uint32_t FRate = 48000;
    std::atomic<quintptr> FWnd{0};
    bool FBedState = true;
    TChannelSource FSource;
    TChannelRelease FRelease;
};
