#pragma once

// Process-wide settings of the library.

#include "platform/soundlib/sl_types.h"

#include <string>

namespace sl {

enum class Option {
    UpdatePeriod,    // ms between an output's update pulls (default 20)
    BufferLength,    // ms an output buffers ahead (default 500)
    UpdateThreads,   // update threads of the outputs (default 1)
    FloatDsp,        // 1: DSPs receive float (always so here; kept for callers)
    VolumeCurveLog,  // 1: volume attribute on a logarithmic curve, 0..1 spanning -60..0 dB (0 = linear)
    AsyncFileBuffer, // kept for callers: every file stream decodes ahead (DecodeAhead)
    NetBuffer,       // ms of network data buffered, sized for 320 kbit/s (default 5000)
    NetPrebuffer,    // percent of the network buffer (at most 64 KiB) downloaded before a URL stream opens
    NetReadTimeout,  // ms without data before a network read fails (default 10000; 0 = none)
    DecodeAhead,     // ms a file stream's reader decodes ahead of the pull (default 1500)
    InputLatency,    // ms an input's queue is held at, by slight resampling for clock drift (default 40)
    FileOpenTimeout, // ms a file may take to open before the caller gets a timeout (default 20000)
};

enum class TextOption { UserAgent, Proxy };

bool setConfig(Option o, std::int64_t value);
std::int64_t config(Option o);
// An empty proxy means a direct connection. Proxy form "host:port" or "user:pass@host:port".
bool setConfigText(TextOption o, const std::string &value);
std::string configText(TextOption o);

} // namespace sl
