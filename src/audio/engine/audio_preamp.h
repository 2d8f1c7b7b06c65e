#pragma once

// Gain stages of one engine and the volume ramps that move player-wide levels.

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <vector>

// The stages are written on the main thread and read by the audio path; the audio path reads only the
// atomic multiplier, which each write recomputes, so it never takes the lock.
class TPreampValues
{
public:
    enum : int { Gain = 0, Mic = 1, FileType = 2, ReplayGain = 3, TagLevel = 4, SegueLevel = 5, Volume = 6, Gain2 = 7 };

    TPreampValues();

    double GetByIndex(int AIndex) const;
    // Fires OnChange after the lock is released.
    void SetByIndex(int AIndex, double AValue);
    bool GetMute() const;
    void SetMute(bool AValue);

    double GetLevel() const;
    double GetLevelForMixed() const;
    QString GetLevelStr() const;
    // Lock-free: safe on the audio path.
    double GetSampleMultiplier() const { return FMultiplier.load(std::memory_order_acquire); }

    std::function<void()> OnChange;

private:
    double levelLocked() const;
    void recompute();

    mutable std::shared_mutex FSync;
    double FStages[8] = {0, 0, 0, 0, 0, 0, 100.0, 0};
    bool FMute = false;
    std::atomic<double> FMultiplier{1.0};
};

class TSliderUpdateThread;

class TVolumeSlider
{
public:
    using TVolumeSliderEvent = std::function<void(TVolumeSlider *ASender)>;

    // ADuration in ms; one step per 50 ms. Raises without an update thread.
    void StartSlider(double AStart, double ATarget, int ADuration);
    void Stop();
    void SetUpdateThread(QThread *AThread);
    // One step (slider thread); then OnSliderUpdate runs on the main thread.
    void Advance();

    bool Active() const;
    double Position() const;

    TVolumeSliderEvent OnSliderUpdate;

private:
    mutable std::shared_mutex FSync;
    bool FActive = false;
    double FPosition = 0;
    double FTarget = 0;
    double FStep = 0;
    // Changed by every start and stop: a step computed before one of them is not delivered after it.
    quint64 FRun = 0;
    TSliderUpdateThread *FUpdateThread = nullptr;
};

using TVolumeSliderArr = std::vector<TVolumeSlider *>;

// Advances its sliders every 50 ms while one is active, else sleeps in 10 s waits.
class TSliderUpdateThread : public QThread
{
public:
    explicit TSliderUpdateThread(const TVolumeSliderArr &ASliders);
    ~TSliderUpdateThread() override;

    void Wake();
    void Stop();

protected:
    void run() override;

private:
    TVolumeSliderArr FSliders;
    std::mutex FLock;
    std::condition_variable FEvent;
    bool FSignalled = false;
    std::atomic<int> FDelay{0};
    std::atomic<bool> FTerminated{false};
};
