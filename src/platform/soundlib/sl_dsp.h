#pragma once

// DSP callbacks and built-in effects on a channel. They run on the consuming thread on float samples,
// higher priority first, after decoding and before the consumer applies volume and pan. A DSP of the
// lowest priority on a mixer sees the final mix: that is how an encoder or a meter taps a stream.

#include "platform/soundlib/sl_types.h"

namespace sl {

Handle channelSetDsp(Handle ch, DspProc proc, int priority);
bool channelRemoveDsp(Handle ch, Handle dsp);
// Called from a DSP callback: the channel's position, in frames, of the block's first frame, so that a DSP
// can act from an exact sample on; -1 outside a DSP callback.
std::int64_t dspBlockFrame();

enum class FxType { LowPass, HighPass, PeakEq, Compressor, Volume };

// Biquad low-pass, high-pass and peaking band (RBJ cookbook shapes).
struct FilterParams {
    float centerHz = 1000.0f;
    float q = 0.7071f;        // quality; bandwidth of a peaking band
    float gainDb = 0.0f;      // peaking bands only
    std::int32_t channel = -1; // -1 all channels, else one channel index
};

struct CompressorParams {
    float gainDb = 0.0f;       // make-up gain
    float thresholdDb = -15.0f;
    float ratio = 3.0f;        // 1 = no compression
    float attackMs = 10.0f;
    float releaseMs = 200.0f;
};

struct VolumeParams {
    float volume = 1.0f;       // linear gain, ramped per sample when changed
};

Handle channelSetFx(Handle ch, FxType type, int priority);
bool channelRemoveFx(Handle ch, Handle fx);
bool fxSetParams(Handle fx, const FilterParams &p);
bool fxSetParams(Handle fx, const CompressorParams &p);
bool fxSetParams(Handle fx, const VolumeParams &p);
bool fxGetParams(Handle fx, FilterParams &p);
bool fxGetParams(Handle fx, CompressorParams &p);
bool fxGetParams(Handle fx, VolumeParams &p);

} // namespace sl
