/*
 * Holds one engine's eight gain stages behind a shared_mutex and, after each change, folds them
 * into one atomic sample multiplier that the audio path reads without locking. Volume sliders ramp
 * a value toward a target in 50 ms steps driven by a TSliderUpdateThread. StartSlider wakes that
 * thread; Advance moves one step under the slider's lock and then hands OnSliderUpdate to the main
 * thread. Each start and stop bumps the slider's run counter, and a delivery whose counter no
 * longer matches is dropped.
 */
#include "audio/engine/audio_preamp.h"

#include "core/util/mz_utils_thread.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

TPreampValues::TPreampValues() = default;

double TPreampValues::GetByIndex(int AIndex) const
{
    // Indices outside 0..7 read as 0 here, and SetByIndex ignores them.
    if (AIndex < 0 || AIndex > 7)
        return 0;
    std::shared_lock g(FSync);
    return FStages[AIndex];
}

void TPreampValues::SetByIndex(int AIndex, double AValue)
{
    if (AIndex < 0 || AIndex > 7)
        return;
    {
        std::unique_lock g(FSync);
        FStages[AIndex] = AValue;
        recompute();
    }
    // OnChange runs after the lock is released, so a handler may call the getters without
    // deadlocking on the non-recursive lock.
    if (OnChange)
        OnChange();
}

bool TPreampValues::GetMute() const
{
    std::shared_lock g(FSync);
    return FMute;
}

void TPreampValues::SetMute(bool AValue)
{
    std::unique_lock g(FSync);
    FMute = AValue;
    recompute();
}

// The caller holds FSync. The dB stages are summed, and Volume, a percentage, is left out.
double TPreampValues::levelLocked() const
{
    return FStages[Gain] + FStages[Mic] + FStages[FileType] + FStages[ReplayGain] + FStages[TagLevel] +
           FStages[SegueLevel] + FStages[Gain2];
}

double TPreampValues::GetLevel() const
{
    std::shared_lock g(FSync);
    return levelLocked();
}

double TPreampValues::GetLevelForMixed() const
{
    std::shared_lock g(FSync);
    // This is the negated sum of the three per-item stages.
    return -(FStages[ReplayGain] + FStages[TagLevel] + FStages[SegueLevel]);
}

QString TPreampValues::GetLevelStr() const
{
    std::shared_lock g(FSync);
    auto r = [](double v) { return QString::number(v, 'f', 0); };
    return QStringLiteral("G%1/M%2/F%3/R%4/T%5/S%6/g%7")
        .arg(r(FStages[Gain]), r(FStages[Mic]), r(FStages[FileType]), r(FStages[ReplayGain]), r(FStages[TagLevel]),
             r(FStages[SegueLevel]), r(FStages[Gain2]));
}

void TPreampValues::recompute()
{
    // Example: stages summing to -6 dB give 10^(-6/20) ≈ 0.501, and Volume 50 then makes the
    // multiplier about 0.251. The sum is clamped to -60..50 dB first.
    const double level = std::clamp(levelLocked(), -60.0, 50.0);
    // Mic at -50 dB or below, Gain at -31 dB or below, or mute forces the multiplier to 0,
    // whatever the other stages hold.
    const bool silenced = FStages[Mic] <= -50.0 || FStages[Gain] <= -31.0 || FMute;
    const double m = silenced ? 0.0 : std::pow(10.0, level / 20.0);
    FMultiplier.store(m * FStages[Volume] / 100.0, std::memory_order_release);
}

void TVolumeSlider::StartSlider(double AStart, double ATarget, int ADuration)
{
    if (!FUpdateThread)
        throw std::runtime_error("Slider: update thread not assigned");
    {
        std::unique_lock g(FSync);
        FActive = true;
        FPosition = AStart;
        FTarget = ATarget;
        // The step is per 50 ms tick. For example, start 0, target 100 and duration 1000 ms give a
        // step of 5, reached in 20 ticks. A duration of 0 or less reaches the target in one step.
        FStep = ADuration > 0 ? (ATarget - AStart) / ADuration * 50.0 : ATarget - AStart;
        ++FRun;
    }
    // The thread is woken after the lock is released, so the update thread does not block on it.
    FUpdateThread->Wake();
}

void TVolumeSlider::Stop()
{
    std::unique_lock g(FSync);
    FActive = false;
    ++FRun;
}

void TVolumeSlider::SetUpdateThread(QThread *AThread)
{
    // A null thread detaches the slider; after that, StartSlider throws.
    auto *t = dynamic_cast<TSliderUpdateThread *>(AThread);
    if (AThread && !t)
        throw std::runtime_error("Slider update timer is not of correct type.");
    FUpdateThread = t;
}

void TVolumeSlider::Advance()
{
    quint64 run = 0;
    {
        std::unique_lock g(FSync);
        if (!FActive)
            return;
        // The run counter is captured with the step. The main-thread call below drops the step if
        // a start or stop changed the counter meanwhile.
        run = FRun;
        FPosition += FStep;
        // The summed steps may miss the target by a rounding error.
        const double eps = 1e-9 * std::max(1.0, std::fabs(FTarget));
        if ((FStep <= 0 && FTarget >= FPosition - eps) || (FStep >= 0 && FPosition + eps >= FTarget))
            FActive = false;
        // Snapping to the target makes the last delivered position exactly ATarget.
        if (!FActive)
            FPosition = FTarget;
    }
    if (OnSliderUpdate)
        RunInMainThread([this, run] {
            {
                std::shared_lock g(FSync);
                if (FRun != run)
                    return;
            }
            OnSliderUpdate(this);
        });
}

bool TVolumeSlider::Active() const
{
    std::shared_lock g(FSync);
    return FActive;
}

double TVolumeSlider::Position() const
{
    std::shared_lock g(FSync);
    return FPosition;
}

TSliderUpdateThread::TSliderUpdateThread(const TVolumeSliderArr &ASliders) : FSliders(ASliders)
{
    setObjectName(QStringLiteral("PlaybackSliderUpdater"));
    for (auto *s : FSliders)
        s->SetUpdateThread(this);
}

TSliderUpdateThread::~TSliderUpdateThread()
{
    // Stop sets the flag that run checks between sliders and before each wait. The sliders are
    // detached only afterwards.
    Stop();
    orvanta::StopThread(this, -1);
    for (auto *s : FSliders)
        s->SetUpdateThread(nullptr);
}

void TSliderUpdateThread::Wake()
{
    FDelay.exchange(50);
    std::lock_guard g(FLock);
    FSignalled = true;
    FEvent.notify_one();
}

void TSliderUpdateThread::Stop()
{
    FTerminated = true;
    std::lock_guard g(FLock);
    FSignalled = true;
    FEvent.notify_one();
}

void TSliderUpdateThread::run()
{
    orvanta::SetCurrentThreadName(QStringLiteral("PlaybackSliderUpdater"));
    try {
        while (!FTerminated) {
            bool any = false;
            for (auto *s : FSliders) {
                if (FTerminated)
                    break;
                s->Advance();
                any = any || s->Active();
            }
            // An active slider steps every 50 ms whatever an earlier idle pass stored: a slider started
            // while this pass ran (its Wake set 50 before the pass ended) would otherwise wait 10 s per step.
            FDelay.exchange(any ? 50 : 10000);
            if (FTerminated)
                break;
            std::unique_lock g(FLock);
            // The delay is read when the wait begins. Wake and Stop end the wait early through
            // FSignalled.
            FEvent.wait_for(g, std::chrono::milliseconds(FDelay.load()), [this] { return FSignalled; });
            FSignalled = false;
        }
    } catch (const orvanta::EMainThreadCallAborted &) {
        // Stopped while waiting for the main thread.
    }
}
