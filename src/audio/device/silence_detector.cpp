/*
 * Measures dead air on one channel in three stages. A DSP tap on the mixing thread stores the
 * peaks of each block with a timestamp. A low-priority watchdog thread zeroes that level when the
 * timestamps go stale. A one-second timer on the main thread turns the level into decibels,
 * compares it with the threshold and fires OnSilence or OnReturn when the state changes. The
 * stages share only the SilenceLevels atomics, so the samples are never changed or held up, and
 * Duration and Threshold must be set before any check runs.
 */
#include "audio/device/silence_detector.h"

#include "core/util/mz_utils_thread.h"
#include "core/items/ov_audiohelpers.h"
#include "platform/soundlib/soundlib.h"

#include <QTimer>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace {

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Scales a 0..1 peak to 0..32768 and clamps louder peaks to the top. 32768 still fits in the 16
// bits each channel gets in Lev.
quint32 toLevel(float APeak)
{
    const double v = std::clamp(double(APeak) * 32768.0, 0.0, 32768.0);
    return quint32(v);
}

} // namespace

TSilenceDetectorThrd::TSilenceDetectorThrd(quint32 AChannel)
    : FChannel(AChannel), FLevels(std::make_shared<orvanta::SilenceLevels>())
{
    setObjectName(QStringLiteral("SilenceDetThrd"));
    // Mixing thread: peaks into atomics, the samples untouched.
    FLevDSP = sl::channelSetDsp(
        AChannel,
        [levels = FLevels](sl::Handle, sl::Handle, float *s, std::uint32_t frames, std::uint32_t channels) {
            // Takes the first two samples of each frame, so further channels of a frame are
            // skipped; a mono block copies its peak to the right side.
            float l = 0, r = 0;
            const std::size_t n = std::size_t(frames) * channels;
            if (channels >= 2) {
                for (std::size_t i = 0; i + 1 < n; i += channels) {
                    l = std::max(l, std::fabs(s[i]));
                    r = std::max(r, std::fabs(s[i + 1]));
                }
            } else {
                for (std::size_t i = 0; i < n; ++i)
                    l = std::max(l, std::fabs(s[i]));
                r = l;
            }
            // Example: peaks of 0.5 and 0.25 store 16384 + 8192 * 65536 = 536887296.
            levels->Lev.store(toLevel(l) + toLevel(r) * 65536u, std::memory_order_relaxed);
            levels->LastUpdate.store(nowMs(), std::memory_order_relaxed);
        },
        0);
}

TSilenceDetectorThrd::~TSilenceDetectorThrd()
{
    Stop();
    if (FLevDSP)
        sl::channelRemoveDsp(FChannel, FLevDSP);
}

// FStop is set under the lock so the notify cannot fall between the watchdog's predicate check and
// its wait. wait() then blocks until run() returns, and the second Stop made by the destructor
// returns at once.
void TSilenceDetectorThrd::Stop()
{
    {
        std::lock_guard<std::mutex> lock(FEventLock);
        FStop = true;
    }
    FEvent.notify_all();
    wait();
}

void TSilenceDetectorThrd::run()
{
    orvanta::SetCurrentThreadName(QStringLiteral("SilenceDetThrd"));
    for (int pass = 0;; ++pass) {
        // A channel that stopped delivering reads as silent within about ten seconds.
        if (pass % 10 == 0 && nowMs() - FLevels->LastUpdate.load(std::memory_order_relaxed) > 1000)
            FLevels->Lev.store(0, std::memory_order_relaxed);
        // The wait ends early only on Stop; a spurious wake-up checks FStop again and keeps
        // waiting.
        std::unique_lock<std::mutex> lock(FEventLock);
        if (FEvent.wait_for(lock, std::chrono::milliseconds(1000), [this] { return FStop; }))
            return;
    }
}

TSilenceDetector::TSilenceDetector(quint32 AChannel, ISilenceCheckGate *APlayback)
    : FTimer(new QTimer(this)), FThread(std::make_unique<TSilenceDetectorThrd>(AChannel)), FPlayback(APlayback)
{
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, &TSilenceDetector::TimerTick);
    FTimer->start();
    FThread->start(QThread::LowPriority);
}

TSilenceDetector::~TSilenceDetector()
{
    FTimer->stop();
    FThread->Stop();
}

void TSilenceDetector::Reset() { FSilenceStarted = 0; }

void TSilenceDetector::TimerTick()
{
    try {
        CheckSilence();
    } catch (const std::logic_error &e) {
        // Raised on every tick until the owner sets the parameters; said once.
        if (!FParamErrorShown)
            qCritical("Silence detector: %s", e.what());
        FParamErrorShown = true;
    }
}

void TSilenceDetector::CheckSilence()
{
    // 100 dB and -1 ms mark unset values, so exactly these values cannot serve as real settings.
    if (FDuration == -1 || FThreshold == 100.0)
        throw std::logic_error("Required parameter not set.");
    if (FPlayback && FPlayback->SilenceCheckSuppressed())
        return;
    if (OnBeforeCheck) {
        bool abort = false;
        OnBeforeCheck(this, abort);
        if (abort)
            return;
    }
    // Example: with a threshold of -50 dB, a tick counts as quiet only while both channels are
    // below it, and one loud channel ends the stretch.
    const quint32 lev = FThread->Lev();
    const double left = AmpToDB(double(lev & 0xFFFF), 32768.0);
    const double right = AmpToDB(double(lev >> 16), 32768.0);
    const bool wasSilence = FIsSilence;
    if (FThreshold > left && FThreshold > right) {
        const qint64 now = nowMs();
        // A FSilenceStarted of 0 means no quiet stretch is being timed; the first quiet tick
        // starts one.
        if (FSilenceStarted == 0)
            FSilenceStarted = now;
        // With Duration 5000 and one tick per second, OnSilence fires on the tick about five
        // seconds after the first quiet one. It fires only on that change, not on later quiet
        // ticks.
        if (now - FSilenceStarted >= FDuration) {
            FIsSilence = true;
            if (!wasSilence && OnSilence)
                OnSilence();
        }
    } else {
        FSilenceStarted = 0;
        FIsSilence = false;
        if (wasSilence && OnReturn)
            OnReturn();
    }
}
