#pragma once

// The station's sound library: every sound passes through it.
//
//  sl_types.h   handles (uint32, 0 = none), error codes (the numbers operators see), flags, records
//  sl_config.h  process-wide options (update period, buffers, network, user agent, proxy, volume curve)
//  sl_stream.h  streams: file (FFmpeg), URL (download + decode threads), generator, push, dummy
//  sl_channel.h any channel: info, length, position, exact seek, bytes <-> seconds, data, state,
//               attributes with slides, tags, free; lastError() per thread
//  sl_sync.h    position / end / free / meta / Ogg-change / stall syncs; one-time, mix-time
//  sl_dsp.h     DSP callbacks with priorities; effects: low-pass, high-pass, peaking EQ, compressor,
//               volume
//  sl_mixer.h   mixers and their sources (start, length, envelope, flags)
//  sl_split.h   several readers of one source
//  sl_gain.h    the per-sample gain ramp every gain stage uses
//  sl_device.h  "no sound" device and the seam where sound-card outputs and inputs attach
//
// Threads: consumers pull (channelGetData on the caller's thread, or an output's update thread); the
// pull reads published lists and atomics only, so control calls from any thread never block it. File
// bytes are read ahead on a reader thread, network streams download and decode on their own threads.
// Non-mix-time syncs and auto-free run on one delivery thread.

#include "platform/soundlib/sl_channel.h"
#include "platform/soundlib/sl_config.h"
#include "platform/soundlib/sl_delivery.h"
#include "platform/soundlib/sl_device.h"
#include "platform/soundlib/sl_dsp.h"
#include "platform/soundlib/sl_encode.h"
#include "platform/soundlib/sl_gain.h"
#include "platform/soundlib/sl_hw.h"
#include "platform/soundlib/sl_input.h"
#include "platform/soundlib/sl_mixer.h"
#include "platform/soundlib/sl_output.h"
#include "platform/soundlib/sl_shutdown.h"
#include "platform/soundlib/sl_split.h"
#include "platform/soundlib/sl_stream.h"
#include "platform/soundlib/sl_sync.h"
#include "platform/soundlib/sl_types.h"
