/*
 * Runs an automatic gain stage on an engine's channel. TAutoAmpShared holds the running state in
 * atomics, and its process method, called by a DSP callback on the channel, updates that state for
 * each block of samples. TAutoAmp works on the main thread: it installs and removes the callback,
 * copies preset levels into the shared state, seeds the starting gain with a prescan of a file,
 * and reads snapshots. The callback holds its own shared_ptr to the state, so the DSP can keep
 * running after the TAutoAmp object is gone.
 */
#include "audio/engine/audio_autoamp.h"

#include "audio/engine/audio_engine.h"
#include "core/items/ov_filetypes.h"
#include "platform/soundlib/soundlib.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <vector>

// The samples are one flat interleaved run. Each sample is multiplied by the gain m. While the
// output stays under the target, hi tracks the loudest output, and every delay_b bytes the gain
// steps up. When the output reaches the target, the sample is clipped and the gain steps down at
// once. For example, with rate 0.02, target 0.9 and an output of 1.2, m drops by 0.02*2*1.2/0.9,
// about 0.053, on that single sample.
void orvanta::TAutoAmpShared::process(float *samples, std::uint32_t n)
{
    // The state is loaded into locals so the loop works on plain values. Only multiplier, high,
    // count and quiet are written back at the end; the levels and delay_b are only read here.
    float m = multiplier.load(std::memory_order_relaxed);
    const std::int32_t delayB = delay_b.load(std::memory_order_relaxed);
    std::int32_t cnt = count.load(std::memory_order_relaxed);
    std::int32_t q = quiet.load(std::memory_order_relaxed);
    float hi = high.load(std::memory_order_relaxed);
    const float target = target_lev.load(std::memory_order_relaxed);
    const float quietLev = quiet_lev.load(std::memory_order_relaxed);
    const float r = rate.load(std::memory_order_relaxed);
    for (std::uint32_t i = 0; i < n; ++i) {
        const float x = samples[i];
        // The downward step can push m below zero, so it is floored here before the next sample
        // uses it.
        if (m < 0)
            m = 0;
        float y = x * m;
        const float a = std::fabs(y);
        // q counts consecutive input samples below the quiet level; any louder sample sets it back
        // to zero.
        if (quietLev > std::fabs(x))
            ++q;
        else
            q = 0;
        if (target > a) {
            if (a > hi)
                hi = a;
            // count advances 4 per sample so it can be compared with delay_b, which is measured in
            // bytes.
            cnt += 4;
            if (cnt >= delayB) {
                // If the input has been quiet for longer than the delay, the gain eases toward 1
                // instead of chasing the target. Otherwise it rises in proportion to target/hi. If
                // hi is 0, every output in the window was zero, and the gain is set to 1.
                if (q > delayB)
                    m = m + r * 10 * (1 - m);
                else if (hi != 0)
                    m = m + r * target / hi;
                else
                    m = 1.0f;
                hi = 0;
                cnt = 0;
            }
        } else {
            // Only output at or above the target is clipped to ±1. Quieter samples pass through
            // already scaled.
            y = std::clamp(y, -1.0f, 1.0f);
            m = m - r * 2 * a / target;
            hi = 0;
            cnt = 0;
        }
        samples[i] = y;
    }
    // The fields are stored separately and with relaxed order, so a StateData snapshot can mix
    // values from different blocks.
    multiplier.store(m, std::memory_order_relaxed);
    high.store(hi, std::memory_order_relaxed);
    count.store(cnt, std::memory_order_relaxed);
    quiet.store(q, std::memory_order_relaxed);
}

TAutoAmp::TAutoAmp(TPlaybackEngine *AEngine)
    : FStateData(std::make_shared<orvanta::TAutoAmpShared>()), FEngine(AEngine)
{
}

TAutoAmp::~TAutoAmp()
{
    Delete();
}

void TAutoAmp::ResetState()
{
    FStateData->multiplier = 1.0f;
    FStateData->count = 0;
    FStateData->high = 0;
    FStateData->quiet = 0;
}

// Does nothing when the stage is already on or when the engine plays with replay gain. The delay
// is converted to bytes: if one second of the channel is 352800 bytes, a delay of 0.7 gives
// 246960.
void TAutoAmp::Add()
{
    if (FIsAutoAmp || FEngine->HasReplayGain())
        return;
    ResetState();
    FChan = FEngine->StreamHandle();
    FStateData->delay_b = std::int32_t(double(sl::channelSecondsToBytes(FChan, 1.0)) * Preset.delay);
    // Holds the state by value so that it outlives this object while the channel may still run it.
    auto state = FStateData;
    FhAutoAmp = sl::channelSetDsp(
        FChan, [state](sl::Handle, sl::Handle, float *s, std::uint32_t frames, std::uint32_t ch) {
            // The library passes frames and a channel count; process sees frames*ch interleaved
            // samples.
            state->process(s, frames * ch);
        },
        100);
    // A failed install leaves the handle at 0, so the stage stays off and Add can be called again.
    FIsAutoAmp = FhAutoAmp != 0;
}

// Clears the flag and removes the DSP. A second call finds the handle already at 0 and does
// nothing more.
void TAutoAmp::Delete()
{
    FIsAutoAmp = false;
    if (FhAutoAmp)
        sl::channelRemoveDsp(FChan, FhAutoAmp);
    FhAutoAmp = 0;
}

// Only the three levels are copied. A changed delay takes effect at the next Add, which recomputes
// delay_b.
void TAutoAmp::Update()
{
    FStateData->target_lev = Preset.target_lev;
    FStateData->quiet_lev = Preset.quiet_lev;
    FStateData->rate = Preset.rate;
}

// Reads 10 s of decoded float samples starting at 20 s and takes the peak p. The starting gain is
// 1/p clamped to [0.1, 14]: a peak of 0.25 gives 4.0, and a peak of 0.05 gives 20, which is capped
// at 14. A video file, a failed open, a failed seek or pure silence leaves 1.0.
void TAutoAmp::Prescan(const QString &FN)
{
    QElapsedTimer t;
    t.start();
    double result = 1.0;
    if (!IsVideoFile(FN)) {
        const sl::Handle s = sl::streamCreateFile(FN.toStdString(), 0, 0x200000,
                                                  sl::StreamFlag::Decode | sl::StreamFlag::Float);
        if (s) {
            const std::int64_t n = sl::channelSecondsToBytes(s, 10.0);
            if (sl::channelSetPosition(s, sl::channelSecondsToBytes(s, 20.0)) && n > 0) {
                // n counts bytes, and float samples are 4 bytes each, so the buffer holds n/4
                // floats.
                std::vector<float> buf(size_t(n / 4));
                const std::int64_t got = sl::channelGetData(s, buf.data(), std::uint32_t(n));
                float p = 0;
                // Only the bytes actually returned are scanned; a result under 4 leaves p at 0 and
                // the gain at 1.0.
                for (std::int64_t i = 0; i < got / 4; ++i)
                    p = std::max(p, std::fabs(buf[size_t(i)]));
                if (p != 0)
                    result = std::clamp(1.0 / p, 0.1, 14.0);
            }
            sl::channelFree(s);
        }
    }
    qDebug().noquote() << QStringLiteral("AutoAmp prescan took %1 ms").arg(t.elapsed());
    // Add calls ResetState, which sets the multiplier back to 1, so a prescan only takes effect if
    // it runs after Add.
    FStateData->multiplier = float(result);
}

// Copies each atomic on its own and adds Preset.delay, which is not part of the shared state.
AUTOAMPSTUFF TAutoAmp::StateData() const
{
    AUTOAMPSTUFF r;
    r.multiplier = FStateData->multiplier;
    r.delay_b = FStateData->delay_b;
    r.count = FStateData->count;
    r.quiet = FStateData->quiet;
    r.high = FStateData->high;
    r.target_lev = FStateData->target_lev;
    r.quiet_lev = FStateData->quiet_lev;
    r.rate = FStateData->rate;
    r.delay = Preset.delay;
    return r;
}
