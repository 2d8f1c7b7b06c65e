#pragma once

// Video files: libVLC decodes once, draws the picture into the video window and hands its sound, 16-bit
// stereo at 44.1 kHz, to a push stream inside the engine, so the sound passes through the player mixer,
// gain stages and fades like any track. The length comes from VLC once it plays; a 50 ms watch on the
// main thread ends the engine when VLC stops.

#include "audio/engine/audio_enginebass.h"

#include <QString>

#include <atomic>
#include <memory>

class QTimer;

// Shared with VLC's audio thread.
struct TAudioCallbackData {
    std::atomic<std::int64_t> SampleCount{0};
    std::atomic<bool> Mixer{false};
    std::atomic<std::uint32_t> Chan{0};
    std::atomic<int> DelayState{0}; // 0 nothing, 1 a delay must be given to VLC, 2 given
};

class TPlaybackEngineVideoVLC : public TPlaybackEngineBass
{
public:
    enum : int {
        errLoadLibrary = 4001,
        errInstance = 4002,
        errMedia = 4003,
        errPlayer = 4004,
        errPlayFailed = 4005,
    };

    TPlaybackEngineVideoVLC(const QString &AFN, std::uint32_t AMixer);
    ~TPlaybackEngineVideoVLC() override;

    TPlayerKind GetKind() const override { return pkVideo; }
    void Play() override;
    void Stop() override;
    void Pause(int AFadeLen) override;
    void Unpause(int AFadeLen) override;
    int GetPlaybackPos() const override;
    void SetPlaybackPos(int Value) override;
    int GetPlaybackLen() const override { return FLength; }

    // The pending audio delay (ms) VLC gets at the next watch tick; one value for the whole process.
    static void SetAudioDelay(int ADelayMS);
    static int PendingAudioDelay();
    // Set by the overlay player before it makes a video engine: that engine plays on the window's
    // secondary surface beside the main one. Read and cleared by the next engine.
    static void SetSecondarySurface(bool AValue);
    // Where libVLC is loaded from: the program folder's "Plugins/vlc-video/", or the system's copy.
    static QString LibraryFolder();

    // The 50 ms watch (public for tests that drive time themselves).
    void VideoTimerTick();
    const TAudioCallbackData &AudioData() const { return *FData; }

protected:
    void DoCreate() override;
    void FreeStreams() override;
    int GetLastError() const override { return FError; }

private:
    void ReleaseVlc();

    std::unique_ptr<QTimer> FTimer;
    void *vlcMediaPlayer = nullptr;
    void *vlcMedia = nullptr;
    int FError = 0;
    bool FPlaying = false;
    std::uint32_t FAudioChan = 0;
    std::unique_ptr<TAudioCallbackData> FData;
    bool FSecondaryHandle = false;
};

// VLC's audio callback on its audio thread: `count` 16-bit stereo frames stamped `pts` (microseconds of
// VLC's clock, which reads `clock` now) into the push stream d.Chan. The first block lines the sound up
// with the picture; the source starts in its mixer once 300 ms are queued.
void PushVideoAudio(TAudioCallbackData &d, const void *samples, unsigned count, std::int64_t pts,
                    std::int64_t clock);

// One line to "Log/video.log" of the data folder when the player setting VideoLog is on.
void VideoLog(const QString &S);

// Video files are played by the video engine when video is enabled and libVLC can be loaded.
bool IsVideoEngineFile(const QString &AFN);
// For the main player's engine-class hook: the video engine for such a file, else empty.
TPlaybackEngineFactory GetVideoEngineClass(const QString &AFN);
