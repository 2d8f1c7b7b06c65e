/*
 * Mixes decoding channels ("sources") into one float stream that a consumer pulls through produce.
 * The sources sit in a copy-on-write SourceList: control-side calls build a new list under
 * sourcesWrite and publish it, and the pull reads whichever list is current without locking.
 * produce works in blocks of kBlock frames. In each block, mixSource handles a source's pause
 * ramps, start delays and length limit, pullSource reads the source at its current frequency
 * (through libswresample when that differs from the mixer rate), and accumulate applies volume,
 * envelope, pan and channel mapping into the output. Resamplers for a new frequency are built off
 * the pull in prepareResamplers and handed over through the atomic spare slot, while replaced ones
 * go to spent slots that the control side frees. A thread-local chain of nested mixers lets
 * callerFrame turn a sync caller's frame into this mixer's position.
 */
#include "platform/soundlib/sl_mixer_impl.h"

#include "platform/soundlib/sl_config_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_reclaim.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sl {
namespace detail {

Source::Source() = default;

// Frees the envelope and every resampler the source can hold: the current one, the spare, the
// spent slots listed and the one kept in mLost.
Source::~Source()
{
    delete envelope.load();
    for (SwrContext *c : {swr, spare.load(), spent[0].load(), spent[1].load(), spent[2].load(), spent[3].load(), mLost})
        if (c)
            swr_free(&c);
}

// The scratch buffers are allocated once. The per-frame gain, pan and envelope arrays hold one
// block, which is enough because produce never hands mixSource, and so accumulate, more than
// kBlock frames.
Mixer::Mixer(std::uint32_t rate, std::uint32_t channels, std::uint32_t flags)
    : Channel(CodecType::Mixer, rate, channels, flags)
{
    mScratch = std::make_unique_for_overwrite<float[]>(kScratchSamples);
    mScratchIn = std::make_unique_for_overwrite<float[]>(kScratchInSamples);
    mGain.resize(kBlock);
    mPan.resize(kBlock);
    mEnv.resize(kBlock);
}

Mixer::~Mixer()
{
    delete sources.load();
}

// Clearing each source's mixer handle lets that channel be added to another mixer. The empty list
// published afterwards means a pull that is still running sees no sources from then on.
void Mixer::shutdown()
{
    // Sources of a freed mixer become free-standing channels again.
    std::lock_guard<std::mutex> lock(sourcesWrite);
    if (const SourceList *l = sources.load())
        for (const auto &s : *l)
            s->ch->mixer.store(0, std::memory_order_release);
    publish(sources, static_cast<const SourceList *>(new SourceList));
}

namespace {
// Mixers being pulled on this thread, innermost last.
thread_local Mixer *tlInnermost = nullptr;
} // namespace

// Maps frame `at` of channel ch, counted in the channel's own frames, to a frame of this mixer.
// `here` is the block's base plus the offset of the source being mixed, clamped to 0 while
// mCurOffset is -1. With a resampler, fed counts input frames since it started and taken counts
// output frames handed out. For example, fed 441 and into 0 at 44100 Hz into a 48000 Hz mixer give
// k = 480; with taken 470 the result is here + 10.
std::int64_t Mixer::frameOf(const Channel *ch, std::int64_t at) const
{
    const std::int64_t here = mBlockBase + std::max<std::int64_t>(0, mCurOffset.load(std::memory_order_relaxed));
    const Source *s = mCur;
    if (!s || !ch || s->ch != ch)
        return here;
    const std::int64_t into = at - ch->readStartFrame();
    if (!s->swr)
        return here + into;
    // Output frame k of a resampler is input time k * in / out from its first input frame.
    const auto k = std::int64_t(std::llround(double(std::int64_t(s->fed) + into) * info.rate / s->swrInRate));
    return here + k - s->taken;
}

// Only works on the thread currently running this mixer's produce. Each mixer in the chain
// converts the child's position into its own frame, and that frame becomes the child position for
// the next mixer outward. The returned frame has ahead added once. -1 means this mixer is not in
// the chain.
std::int64_t Mixer::callerFrame(std::int64_t ahead) const
{
    if (mPuller.load(std::memory_order_acquire) != std::this_thread::get_id())
        return -1;
    // Walk out from the innermost mixer, carrying the position of the channel each one pulls.
    const SyncCaller &caller = mixTimeSyncCaller();
    const Channel *ch = caller.ch;
    std::int64_t at = caller.frame + ahead;
    for (const Mixer *m = tlInnermost; m; m = m->mOuter) {
        std::int64_t f = m->frameOf(ch, at);
        // frameOf returned `here` and ignored `at`, so the lookahead has to be added here
        // directly.
        if (m == tlInnermost && (!m->mCur || m->mCur->ch != ch))
            f += ahead; // not called from a sync of the pulled source: the caller's frames are taken as ours
        if (m == this)
            return f;
        ch = m;
        at = f;
    }
    return -1;
}

// The offset in the current block of the source being mixed. It is -1 between sources or off the
// pulling thread, and that value stops mixerAddChannel from shifting the start.
std::int64_t Mixer::addOffsetForCaller() const
{
    if (mPuller.load(std::memory_order_acquire) != std::this_thread::get_id())
        return -1;
    return mCurOffset.load(std::memory_order_relaxed);
}

// The exchange makes finish act only once per end, even though mixSource can reach it on several
// paths.
void Mixer::finish(Source &s)
{
    if (s.done.exchange(true))
        return;
    if (s.flags.load(std::memory_order_relaxed) & SourceFlag::AutoFree)
        postFree(s.handle);
}

namespace {

// Interleaved float in and out, with the default layout for the channel count and the same layout
// on both sides. Returns null if allocation or swr_init fails.
SwrContext *makeResampler(std::uint32_t channels, std::uint32_t inRate, std::uint32_t outRate)
{
    SwrContext *swr = swr_alloc();
    if (!swr)
        return nullptr;
    AVChannelLayout lay;
    av_channel_layout_default(&lay, int(channels));
    av_opt_set_chlayout(swr, "in_chlayout", &lay, 0);
    av_opt_set_chlayout(swr, "out_chlayout", &lay, 0);
    av_channel_layout_uninit(&lay);
    av_opt_set_int(swr, "in_sample_rate", inRate, 0);
    av_opt_set_int(swr, "out_sample_rate", outRate, 0);
    av_opt_set_sample_fmt(swr, "in_sample_fmt", AV_SAMPLE_FMT_FLT, 0);
    av_opt_set_sample_fmt(swr, "out_sample_fmt", AV_SAMPLE_FMT_FLT, 0);
    if (swr_init(swr) < 0)
        swr_free(&swr);
    return swr;
}

} // namespace

namespace {
// The input rate a resampler was built for. takeSpare and prepareResamplers use it to tell whether
// the spare suits the wanted rate.
std::uint32_t inRateOf(SwrContext *swr)
{
    std::int64_t r = 0;
    av_opt_get_int(swr, "in_sample_rate", 0, &r);
    return std::uint32_t(r);
}
} // namespace

// Control side, serialised by prepareLock. It first frees the resamplers the pull has buried, then
// makes sure a spare exists for the rate the frequency is heading to. It returns false only when a
// resampler cannot be built.
bool Source::prepareResamplers(std::uint32_t outRate, bool adding)
{
    std::lock_guard<std::mutex> lock(prepareLock);
    for (auto &slot : spent)
        if (SwrContext *old = slot.exchange(nullptr, std::memory_order_acq_rel))
            swr_free(&old);
    const std::uint32_t sch = ch->info.channels;
    const auto wanted = std::uint32_t(std::lround(ch->freq.target()));
    if (adding) { // not pulled yet: the pull's own fields are still the control side's
        // Output buffer of four blocks per channel. Its size per channel is the capFrames that
        // pullResampled converts into.
        resampled.resize(std::size_t(Mixer::kBlock) * 4 * sch);
        swrInRate = wanted;
        if (wanted != outRate && !(swr = makeResampler(sch, wanted, outRate)))
            return false;
    }
    if (wanted == outRate)
        return true; // mixed as it is
    if (SwrContext *cur = spare.load(std::memory_order_acquire); cur && inRateOf(cur) == wanted)
        return true;
    SwrContext *fresh = makeResampler(sch, wanted, outRate);
    if (!fresh)
        return false;
    // The pull takes the spare by exchange: whatever comes back here, the pull never got.
    if (SwrContext *back = spare.exchange(fresh, std::memory_order_acq_rel))
        swr_free(&back);
    return true;
}

// The pull never frees a resampler itself. It parks the old one in the first empty spent slot
// (claimed by compare-exchange), and prepareResamplers frees it later on the control side.
void Source::bury(SwrContext *old)
{
    for (auto &slot : spent) {
        SwrContext *empty = nullptr;
        if (slot.compare_exchange_strong(empty, old, std::memory_order_acq_rel))
            return;
    }
    if (!mLost)
        mLost = old; // every slot full (the control side frees them at each seek): kept until the source goes
}

// Pull side. A spare built for another rate is put back, but only if the control side has not
// installed a newer one meanwhile. A matching spare replaces the current resampler and restarts
// its bookkeeping. fed and taken must restart because frameOf counts from the new resampler's
// first input frame.
bool Source::takeSpare(std::uint32_t inRate)
{
    SwrContext *fresh = spare.exchange(nullptr, std::memory_order_acq_rel);
    if (!fresh)
        return false;
    if (inRateOf(fresh) != inRate) { // made for another rate: back where it was, unless replaced
        SwrContext *empty = nullptr;
        if (!spare.compare_exchange_strong(empty, fresh, std::memory_order_acq_rel))
            bury(fresh);
        return false;
    }
    if (swr)
        bury(swr);
    swr = fresh;
    swrInRate = inRate;
    resampledFrames = 0;
    flushed = false;
    fed = 0;
    taken = 0;
    return true;
}

std::uint32_t Mixer::pullResampled(Source &s, float *dst, std::uint32_t frames, std::uint32_t inRate)
{
    const std::uint32_t sch = s.ch->info.channels;
    // A frequency change plays on at the old rate until the control side's resampler for it is there.
    if ((s.swrInRate != inRate || !s.swr) && !s.takeSpare(inRate) && inRate == info.rate && s.swr) {
        s.bury(s.swr); // back at the mixer's rate: no resampler needed
        s.swr = nullptr;
        s.swrInRate = inRate;
    }
    if (!s.swr)
        return s.ch->read(dst, frames);
    const std::uint32_t rate = s.swrInRate;
    const std::uint32_t capFrames = std::uint32_t(s.resampled.size() / sch);
    // Loops until a block's worth of output is buffered or the filter tail has been drained.
    while (s.resampledFrames < frames && !s.flushed) {
        const std::uint32_t need = frames - s.resampledFrames;
        // Estimates the input needed, plus one frame for rounding: 480 output frames at 44100 into
        // 48000 Hz ask for 441 + 1 = 442. The estimate is then capped by the scratch input and by
        // the next sync, so the sync fires at its own sample.
        std::uint32_t inFrames = std::uint32_t(std::uint64_t(need) * rate / info.rate) + 1;
        inFrames = std::min<std::uint32_t>(inFrames, std::uint32_t(kScratchInSamples / sch));
        inFrames = s.ch->framesToNextSync(inFrames);
        const std::uint32_t seeks = s.ch->seekCount();
        const std::uint32_t got = s.ch->read(mScratchIn.get(), inFrames);
        // A changed seek count means the read jumped. fed > 0 means the resampler already holds
        // history from the old position.
        if (s.ch->seekCount() != seeks && s.fed > 0) {
            // The source jumped (a seek applies at the start of a read): the resampler's history and
            // output belong to the old position. A fresh one was made off the pull when the seek was
            // asked for; without one, the old one goes on with a short blend of the two positions.
            if (!s.takeSpare(rate))
                s.resampledFrames = 0;
        }
        s.fed += got;
        std::uint8_t *outp = reinterpret_cast<std::uint8_t *>(s.resampled.data() + std::size_t(s.resampledFrames) * sch);
        const std::uint8_t *inp = reinterpret_cast<const std::uint8_t *>(mScratchIn.get());
        // Output room is the buffer capacity minus the frames already waiting. Anything that does
        // not fit stays inside the resampler for the next call.
        const int room = int(capFrames - s.resampledFrames);
        int made;
        if (got > 0) {
            made = swr_convert(s.swr, &outp, room, &inp, int(got));
        } else if (s.ch->ended()) {
            made = swr_convert(s.swr, &outp, room, nullptr, 0); // drain the filter tail
            s.flushed = true;
        } else {
            break; // stalled
        }
        if (made > 0)
            s.resampledFrames += std::uint32_t(made);
        // A short read from a channel that has not ended means no more input is available now; the
        // loop stops with what is buffered.
        if (got < inFrames && !s.ch->ended())
            break;
    }
    // Hands out at most `frames`, then moves the remainder to the front. taken grows by what was
    // handed out, which frameOf relies on.
    const std::uint32_t n = std::min(frames, s.resampledFrames);
    std::memcpy(dst, s.resampled.data(), std::size_t(n) * sch * sizeof(float));
    std::memmove(s.resampled.data(), s.resampled.data() + std::size_t(n) * sch,
                 std::size_t(s.resampledFrames - n) * sch * sizeof(float));
    s.resampledFrames -= n;
    s.taken += n;
    return n;
}

// freq.advance over one frame gives the channel's current frequency. When it is sliding, the value
// is written to mGain, which is only used here as scratch before accumulate fills it. The rounded
// rate picks direct reading or resampling.
std::uint32_t Mixer::pullSource(Source &s, float *dst, std::uint32_t frames)
{
    float steady;
    if (!s.ch->freq.advance(s.ch->info.rate, 1, mGain.data(), steady))
        steady = mGain[0];
    const std::uint32_t inRate = std::uint32_t(std::lround(steady));
    if (inRate == info.rate && !s.swr)
        return s.ch->read(dst, frames);
    return pullResampled(s, dst, frames, inRate);
}

namespace {

// Number of envelope nodes at or before mixer frame p.
std::size_t nodesUpTo(const Envelope &env, std::int64_t p)
{
    return std::size_t(std::upper_bound(env.pos.begin(), env.pos.end(), p) - env.pos.begin());
}

// True when the envelope keeps one value over [p, p + frames), given in `value`: before the first node,
// after the last, or on a level stretch.
bool envelopeFlat(const Envelope &env, std::int64_t p, std::uint32_t frames, float &value)
{
    const std::size_t e = nodesUpTo(env, p);
    if (nodesUpTo(env, p + frames - 1) != e)
        return false;
    if (e == 0 || e == env.pos.size()) {
        value = e == 0 ? env.value.front() : env.value.back();
        return true;
    }
    value = env.value[e - 1];
    return env.value[e] == value;
}

// Multiplies per-frame gains by the envelope over [p, p + frames), one segment at a time (one division
// per segment, none per frame).
void applyEnvelope(const Envelope &env, std::int64_t p, std::uint32_t frames, float *gains)
{
    std::size_t e = nodesUpTo(env, p);
    for (std::uint32_t i = 0; i < frames;) {
        const std::int64_t at = p + i;
        // Steps past every node at or before `at`, so env.pos[e] is always the next node strictly
        // ahead.
        while (e < env.pos.size() && env.pos[e] <= at)
            ++e;
        const std::uint32_t n = e < env.pos.size() ? std::uint32_t(std::min<std::int64_t>(frames - i, env.pos[e] - at))
                                                   : frames - i;
        if (e == 0 || e == env.pos.size() || env.value[e - 1] == env.value[e]) {
            const float v = e == 0 ? env.value.front() : env.value[e - 1];
            for (std::uint32_t k = 0; k < n; ++k)
                gains[i + k] *= v;
        } else {
            const double slope = (double(env.value[e]) - env.value[e - 1]) / double(env.pos[e] - env.pos[e - 1]);
            const double base = env.value[e - 1] + slope * double(at - env.pos[e - 1]);
            // A block's offsets fit an int, whose conversion to double vectorises (a 64-bit one does not).
            float *__restrict g = gains + i;
            for (int k = 0; k < int(n); ++k)
                g[k] *= float(base + slope * double(k));
        }
        i += n;
    }
}

} // namespace

// Adds the source's frames into the mix at `out` and advances played by frames. played is the
// envelope's time base and what the length limit counts.
void Mixer::accumulate(Source &s, const float *src, float *out, std::uint32_t frames)
{
    if (frames == 0)
        return;
    const std::uint32_t sch = s.ch->info.channels, mch = info.channels;
    // Gain per frame: volume (with its slide), envelope and ramp-in. Where each is steady over the block,
    // the block takes one gain.
    float vol;
    const bool volSteady = s.ch->volume.advance(info.rate, frames, mGain.data(), vol);
    float panSteadyV;
    const bool panSteady = s.ch->pan.advance(info.rate, frames, mPan.data(), panSteadyV);
    const Envelope *env = s.envelope.load(std::memory_order_acquire);
    if (env && env->pos.empty())
        env = nullptr;
    float envValue = 1.0f;
    const bool envVaries = env && !envelopeFlat(*env, s.played, frames, envValue);
    const bool logCurve = configValue(Option::VolumeCurveLog) != 0;
    // A log curve forces per-frame gains even when the volume is steady, because only the
    // per-frame path applies the curve.
    const bool perFrame = !volSteady || envVaries || !s.pauseGain.unity() || logCurve;
    if (perFrame) {
        if (volSteady)
            std::fill_n(mGain.data(), frames, vol);
        if (logCurve) {
            for (std::uint32_t i = 0; i < frames; ++i) {
                const float v = mGain[i];
                // Volumes from 0 to 1 map to 10^(3(v−1)): 1 stays 1, and 0.5 gives about 0.032.
                // Values above 1 pass through linearly, and 0 or less is silence.
                mGain[i] = v <= 0.0f ? 0.0f : std::pow(10.0f, 3.0f * (std::min(v, 1.0f) - 1.0f)) * std::max(v, 1.0f);
            }
        }
        if (envVaries)
            applyEnvelope(*env, s.played, frames, mGain.data());
        else if (envValue != 1.0f)
            for (std::uint32_t i = 0; i < frames; ++i)
                mGain[i] *= envValue;
        s.pauseGain.scale(mGain.data(), frames);
    } else {
        vol *= envValue;
    }
    // Pan applies only to a stereo mix with a non-zero pan.
    const bool usePan = mch == 2 && !(panSteady && panSteadyV == 0.0f);
    if (usePan && panSteady)
        std::fill_n(mPan.data(), frames, panSteadyV);

    if (sch == mch && !usePan) { // the common case: same layout, no pan
        // The mix, the source's block and the gains never overlap: saying so lets these loops be vectorised
        // without run-time overlap checks.
        float *__restrict o = out;
        const float *__restrict in = src;
        const float *__restrict g = mGain.data();
        const std::size_t n = std::size_t(frames) * mch;
        if (!perFrame) {
            for (std::size_t k = 0; k < n; ++k)
                o[k] += in[k] * vol;
        } else if (mch == 2) {
            for (std::size_t i = 0; i < frames; ++i) {
                o[2 * i] += in[2 * i] * g[i];
                o[2 * i + 1] += in[2 * i + 1] * g[i];
            }
        } else {
            for (std::size_t i = 0; i < frames; ++i)
                for (std::uint32_t c = 0; c < mch; ++c)
                    o[i * mch + c] += in[i * mch + c] * g[i];
        }
        s.played += frames;
        return;
    }
    const bool downmix = s.flags.load(std::memory_order_relaxed) & SourceFlag::Downmix;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float g = perFrame ? mGain[i] : vol;
        const float *in = src + std::size_t(i) * sch;
        float *o = out + std::size_t(i) * mch;
        float gl = g, gr = g;
        if (usePan) {
            const float p = mPan[i];
            // Pan only attenuates the opposite side: with p = 0.5, left gets half the gain and
            // right keeps all of it.
            gl = p > 0 ? g * (1 - p) : g;
            gr = p < 0 ? g * (1 + p) : g;
        }
        if (sch == mch) {
            if (mch == 2) {
                o[0] += in[0] * gl;
                o[1] += in[1] * gr;
            } else {
                for (std::uint32_t c = 0; c < mch; ++c)
                    o[c] += in[c] * g;
            }
        } else if (sch == 1) {
            for (std::uint32_t c = 0; c < mch; ++c)
                o[c] += in[0] * (mch == 2 ? (c == 0 ? gl : gr) : g);
        } else if (mch == 1) {
            float sum = 0;
            for (std::uint32_t c = 0; c < sch; ++c)
                sum += in[c];
            o[0] += sum * g / float(sch);
        } else {
            // The shared channels map one-to-one. When the source has fewer channels than the mix,
            // the remaining mix channels get nothing from it.
            const std::uint32_t direct = std::min(sch, mch);
            for (std::uint32_t c = 0; c < direct; ++c)
                o[c] += in[c] * (mch == 2 ? (c == 0 ? gl : gr) : g);
            if (downmix && sch > mch) {
                // Extra channels fold onto c % mch, scaled by one over the number of channels
                // sharing a slot. For 6 channels into 2, fold is 1/3 and channels 2 to 5 go to 0,
                // 1, 0, 1.
                const float fold = 1.0f / float((sch + mch - 1) / mch);
                for (std::uint32_t c = mch; c < sch; ++c)
                    o[c % mch] += in[c] * g * fold;
            }
        }
    }
    s.played += frames;
}

// Returns whether the source still counts as active for MixerEnd. false means it ended, reached
// its length limit, or stays finished.
bool Mixer::mixSource(Source &s, float *out, std::uint32_t frames)
{
    if (s.done.load(std::memory_order_relaxed)) {
        // A source kept after its end plays on once it is set to a new position (a looping track).
        if ((s.flags.load(std::memory_order_relaxed) & SourceFlag::AutoFree)
            || !(s.ch->seekPending() || !s.ch->ended()))
            return false;
        s.done.store(false, std::memory_order_relaxed);
        s.flushed = false;
    }
    // Pausing ramps out (the source moves on by that much), resuming ramps in, unless NoRampIn; a ramp
    // goes on across blocks of any size.
    const std::uint32_t flags = s.flags.load(std::memory_order_acquire);
    const bool noRamp = flags & SourceFlag::NoRampIn;
    const std::uint32_t ramp = noRamp ? 0 : gainRampFrames(info.rate);
    std::uint32_t end = frames;
    // Pausing before anything has played, or without a ramp, stops at once. Otherwise only the
    // frames left in the ramp-out are mixed this block.
    if (flags & SourceFlag::Paused) {
        if (!s.playing)
            return true;
        if (s.played == 0 || noRamp) {
            s.playing = false;
            s.pauseGain.reset(0.0f);
            return true;
        }
        s.pauseGain.setTarget(0.0f, ramp);
        end = std::min(frames, s.pauseGain.framesLeft());
        if (end == 0) {
            s.playing = false;
            return true;
        }
    } else if (!s.playing) {
        s.playing = true;
        s.pauseGain.setTarget(1.0f, ramp); // also the ramp-in at the start
    }
    std::uint32_t offset = 0;
    // The start delay is spent inside the block. A wait of 1000 frames over 512-frame blocks
    // leaves 488 after the first block, and the next block starts mixing at offset 488.
    if (s.wait > 0) {
        const std::int64_t skip = std::min<std::int64_t>(s.wait, frames);
        s.wait -= skip;
        offset = std::uint32_t(skip);
        if (s.wait > 0)
            return true;
    }
    const std::uint32_t sch = s.ch->info.channels;
    while (offset < end) {
        std::uint32_t want = end - offset;
        // lengthLimit counts frames played, so the read is clipped to what remains of it.
        if (s.lengthLimit > 0) {
            const std::int64_t left = s.lengthLimit - s.played;
            if (left <= 0) {
                finish(s);
                return false;
            }
            want = std::uint32_t(std::min<std::int64_t>(want, left));
        }
        want = std::min<std::uint32_t>(want, std::uint32_t(kScratchSamples / sch));
        // Split at the source's next sync so that whatever its mix-time callback changes applies from
        // that sample on.
        if (!s.swr && std::lround(s.ch->freq.current()) == long(s.ch->info.rate))
            want = s.ch->framesToNextSync(want);
        // mCur and mCurOffset let a sync fired during this read find its place through frameOf and
        // addOffsetForCaller. Both are cleared afterwards.
        mCurOffset.store(offset, std::memory_order_relaxed);
        mCur = &s;
        const std::uint32_t got = pullSource(s, mScratch.get(), want);
        mCur = nullptr;
        if (got)
            accumulate(s, mScratch.get(), out + std::size_t(offset) * info.channels, got);
        offset += got;
        // mWritten is the furthest frame any source wrote in this block; MixerEnd ends the output
        // there.
        mWritten = std::max(mWritten, offset);
        // A short read from an ended channel whose resampler still holds output loops again to
        // drain it.
        if (got < want) {
            const bool drained = s.swr ? (s.flushed && s.resampledFrames == 0) : true;
            if (s.ch->ended() && drained) {
                finish(s);
                return false;
            }
            if (!s.ch->ended())
                return true; // stalled: silence for the rest of the block
        }
    }
    if (s.lengthLimit > 0 && s.played >= s.lengthLimit) {
        finish(s);
        return false;
    }
    // Once the ramp-out has run out, later blocks return early until the source is resumed.
    if ((flags & SourceFlag::Paused) && !s.pauseGain.ramping())
        s.playing = false;
    return true;
}

// Registers this thread as the puller and pushes this mixer onto the thread-local chain, saving
// the previous innermost mixer in mOuter. It then zeroes the output and mixes block by block. It
// returns fewer frames than asked only when MixerEnd stops the mix.
std::uint32_t Mixer::produce(float *out, std::uint32_t frames)
{
    mPuller.store(std::this_thread::get_id(), std::memory_order_release);
    mOuter = tlInnermost;
    tlInnermost = this;
    std::memset(out, 0, std::size_t(frames) * info.channels * sizeof(float));
    std::uint32_t done = 0;
    mExhausted = false;
    while (done < frames) {
        const std::uint32_t n = std::min(kBlock, frames - done);
        float *dst = out + std::size_t(done) * info.channels;
        // The new block number marks which sources have been mixed in this block, so a source is
        // never mixed twice in one block.
        ++mBlockNo;
        mBlockBase = mPos.load(std::memory_order_relaxed) + done;
        bool anyActive = false;
        mWritten = 0;
        // Sources added by a mix-time sync during this block join it at their frame.
        for (int pass = 0; pass < 8; ++pass) {
            const SourceList *list = sources.load(std::memory_order_acquire);
            bool fresh = false;
            if (list) {
                for (const auto &sp : *list) {
                    Source &s = *sp;
                    if (s.block == mBlockNo) {
                        anyActive |= !s.done.load(std::memory_order_relaxed);
                        continue;
                    }
                    s.block = mBlockNo;
                    fresh = true;
                    if (s.startAt >= 0) {
                        // An absolute start becomes a wait from this block's start: startAt 10000
                        // with the block at 9600 waits 400 frames, and a start already past waits
                        // 0.
                        s.wait = std::max<std::int64_t>(0, s.startAt - (mPos.load(std::memory_order_relaxed) + done));
                        s.startAt = -1;
                    }
                    anyActive |= mixSource(s, dst, n);
                }
            }
            if (!fresh)
                break;
        }
        // -1 marks that no source is being mixed, so later caller lookups get no offset.
        mCurOffset.store(-1, std::memory_order_relaxed);
        if (!anyActive && (info.flags & StreamFlag::MixerEnd)) {
            // The mix ends where its last source ended.
            done += mWritten;
            mExhausted = true;
            break;
        }
        done += n;
    }
    // Restores the previous innermost mixer and clears the puller, so callerFrame and
    // addOffsetForCaller return -1 outside the pull.
    tlInnermost = mOuter;
    mOuter = nullptr;
    mPuller.store(std::thread::id(), std::memory_order_release);
    return done;
}

} // namespace detail

using namespace detail;

namespace {

bool validFormat(std::uint32_t rate, std::uint32_t channels)
{
    return rate >= 1000 && rate <= 384000 && channels >= 1 && channels <= 8;
}

// Null unless the handle names a mixer.
Mixer *mixerOfHandle(Handle h)
{
    Channel *c = lookup(h);
    return c && c->info.codec == CodecType::Mixer ? static_cast<Mixer *>(c) : nullptr;
}

// The source entry of `src` in its mixer (under a ReadGuard).
std::shared_ptr<Source> findSource(Channel *src, Mixer **owner)
{
    Mixer *m = mixerOfHandle(src->mixer.load(std::memory_order_acquire));
    if (!m)
        return nullptr;
    if (owner)
        *owner = m;
    if (const SourceList *l = m->sources.load(std::memory_order_acquire))
        for (const auto &s : *l)
            if (s->ch == src)
                return s;
    return nullptr;
}

} // namespace

// Builds the spare resampler for the source's current frequency target, but only if the source is
// in a mixer.
void detail::prepareSourceResamplers(Channel *src)
{
    Mixer *m = nullptr;
    if (auto s = findSource(src, &m))
        s->prepareResamplers(m->info.rate, false);
}

Handle mixerCreate(std::uint32_t rate, std::uint32_t channels, std::uint32_t flags)
{
    if (!validFormat(rate, channels))
        return fail(Error::Format, Handle(0));
    // The mix is produced as float, so Float is always set.
    if (!(flags & StreamFlag::Decode))
        return fail(Error::Device, Handle(0)); // playing channels need an output device
    flags |= StreamFlag::Float;
    const Handle h = registerChannel(std::make_unique<Mixer>(rate, channels, flags));
    if (h)
        setError(Error::Ok);
    return h;
}

// Byte options become mixer frames through the mixer's frame size: with stereo float, 8 bytes, a
// startBytes of 4000 waits 500 frames. An absolute startAtBytes replaces the relative wait.
bool mixerAddChannel(Handle mixer, Handle source, const SourceOptions &o)
{
    ReadGuard g;
    Mixer *m = mixerOfHandle(mixer);
    Channel *src = lookup(source);
    if (!m || !src || src == m)
        return fail(Error::Handle, false);
    if (!(src->info.flags & StreamFlag::Decode))
        return fail(Error::Decode, false);
    if (o.startBytes < 0 || o.lengthBytes < 0)
        return fail(Error::IllegalParam, false);
    if (src->info.channels > 8)
        return fail(Error::Format, false);
    auto s = std::make_shared<Source>();
    s->ch = src;
    s->handle = source;
    s->flags.store(o.flags);
    const std::int64_t fb = m->frameBytes();
    s->wait = o.startBytes / fb;
    if (o.startAtBytes >= 0) {
        s->startAt = o.startAtBytes / fb;
        s->wait = 0;
    }
    s->lengthLimit = o.lengthBytes / fb;
    // Called from a mix-time sync inside this mixer's pull: start at the frame being mixed.
    const std::int64_t here = m->addOffsetForCaller();
    if (here > 0 && s->startAt < 0)
        s->wait += here;
    // The resamplers are ready before the source is published, because a pull may mix it as soon
    // as it is.
    if (!s->prepareResamplers(m->info.rate, true))
        return fail(Error::Format, false);
    {
        std::lock_guard<std::mutex> lock(m->sourcesWrite);
        Handle expected = 0;
        // Claiming src->mixer under the lock rejects a source that is already in a mixer. On that
        // path the unused entry's resamplers are freed with it.
        if (!src->mixer.compare_exchange_strong(expected, mixer))
            return fail(Error::Already, false);
        const SourceList *cur = m->sources.load(std::memory_order_acquire);
        auto *next = cur ? new SourceList(*cur) : new SourceList;
        next->push_back(std::move(s));
        publish(m->sources, static_cast<const SourceList *>(next));
    }
    setError(Error::Ok);
    return true;
}

// Publishes a list without the source and clears its mixer handle, so it can be added again.
bool mixerRemoveChannel(Handle source)
{
    ReadGuard g;
    Channel *src = lookup(source);
    if (!src)
        return fail(Error::Handle, false);
    Mixer *m = mixerOfHandle(src->mixer.load(std::memory_order_acquire));
    if (!m)
        return fail(Error::NotAvail, false);
    {
        std::lock_guard<std::mutex> lock(m->sourcesWrite);
        const SourceList *cur = m->sources.load(std::memory_order_acquire);
        auto *next = new SourceList;
        if (cur)
            for (const auto &s : *cur)
                if (s->ch != src)
                    next->push_back(s);
        publish(m->sources, static_cast<const SourceList *>(next));
        src->mixer.store(0, std::memory_order_release);
    }
    collect();
    setError(Error::Ok);
    return true;
}

Handle mixerOf(Handle source)
{
    ReadGuard g;
    Channel *src = lookup(source);
    if (!src)
        return fail(Error::Handle, Handle(0));
    const Handle m = src->mixer.load(std::memory_order_acquire);
    setError(m ? Error::Ok : Error::NotAvail);
    return m;
}

// Replaces only the masked bits, atomically against concurrent changes. With cur 0101, mask 0011
// and flags 0010, the result is 0110, which is also what is returned.
std::int64_t mixerSourceFlags(Handle source, std::uint32_t flags, std::uint32_t mask)
{
    ReadGuard g;
    Channel *src = lookup(source);
    if (!src)
        return fail(Error::Handle, std::int64_t(-1));
    auto s = findSource(src, nullptr);
    if (!s)
        return fail(Error::NotAvail, std::int64_t(-1));
    std::uint32_t cur = s->flags.load();
    std::uint32_t next;
    do {
        next = (cur & ~mask) | (flags & mask);
    } while (!s->flags.compare_exchange_weak(cur, next));
    setError(Error::Ok);
    return next;
}

// Position in bytes of the sync caller, plus aheadFrames. It is -1 outside a sync on the pulling
// thread.
std::int64_t mixerCallerPosition(Handle mixer, std::int64_t aheadFrames)
{
    ReadGuard g;
    const Mixer *m = mixerOfHandle(mixer);
    if (!m)
        return -1;
    const std::int64_t f = m->callerFrame(aheadFrames);
    return f < 0 ? -1 : f * m->frameBytes();
}

int mixerSourceCount(Handle mixer)
{
    ReadGuard g;
    Mixer *m = mixerOfHandle(mixer);
    if (!m)
        return fail(Error::Handle, -1);
    int n = 0;
    if (const SourceList *l = m->sources.load(std::memory_order_acquire))
        for (const auto &s : *l)
            // An auto-free source that ended is on its way out.
            if (!(s->done.load() && (s->flags.load() & SourceFlag::AutoFree)))
                ++n;
    setError(Error::Ok);
    return n;
}

// Node positions are in bytes and become mixer frames. Frames must not decrease, and values must
// be finite and non-negative. An empty node list publishes null, which removes the envelope.
bool mixerSetEnvelope(Handle source, const std::vector<EnvelopeNode> &nodes)
{
    ReadGuard g;
    Channel *src = lookup(source);
    if (!src)
        return fail(Error::Handle, false);
    Mixer *m = nullptr;
    auto s = findSource(src, &m);
    if (!s)
        return fail(Error::NotAvail, false);
    Envelope *e = nullptr;
    if (!nodes.empty()) {
        e = new Envelope;
        std::int64_t last = -1;
        for (const auto &n : nodes) {
            const std::int64_t f = n.pos / m->frameBytes();
            if (f < last || n.pos < 0 || !std::isfinite(n.value) || n.value < 0) {
                delete e;
                return fail(Error::IllegalParam, false);
            }
            last = f;
            e->pos.push_back(f);
            e->value.push_back(n.value);
        }
    }
    publish(s->envelope, static_cast<const Envelope *>(e));
    setError(Error::Ok);
    return true;
}

} // namespace sl
