/*
 * Holds the library's process-wide settings in one lazily built Config. Each numeric option has
 * its own atomic value indexed by the enum. The user agent and proxy texts are kept behind a
 * mutex. setConfig accepts a value only after inRange checks it for that option, and config reads
 * it back. The text setters reject CR or LF.
 */
#include "platform/soundlib/sl_config_impl.h"

#include "platform/soundlib/sl_core.h"

#include <atomic>
#include <mutex>

namespace sl {

using detail::fail;
using detail::setError;

namespace {

// The option count is derived from the last enumerator, so a new option must stay before or become
// FileOpenTimeout for the arrays and bounds checks to cover it.
constexpr int kOptions = int(Option::FileOpenTimeout) + 1;

struct Config {
    std::atomic<std::int64_t> values[kOptions];
    std::mutex textLock;
    std::string userAgent = "Orvanta";
    std::string proxy;
    Config()
    {
        values[int(Option::UpdatePeriod)] = 20;
        values[int(Option::BufferLength)] = 500;
        values[int(Option::UpdateThreads)] = 1;
        values[int(Option::FloatDsp)] = 1;
        values[int(Option::VolumeCurveLog)] = 0;
        values[int(Option::AsyncFileBuffer)] = 65536;
        values[int(Option::NetBuffer)] = 5000;
        values[int(Option::NetPrebuffer)] = 75;
        values[int(Option::NetReadTimeout)] = 10000;
        values[int(Option::DecodeAhead)] = 1500;
        values[int(Option::InputLatency)] = 40;
        values[int(Option::FileOpenTimeout)] = 20000;
    }
};

Config &cfg()
{
    static Config c;
    return c;
}

// UpdatePeriod allows 0 as well as 5..100 ms. AsyncFileBuffer allows up to 64 << 20, which is
// 67108864 bytes. An option missing from the switch is rejected.
bool inRange(Option o, std::int64_t v)
{
    switch (o) {
    case Option::UpdatePeriod: return v == 0 || (v >= 5 && v <= 100);
    case Option::BufferLength: return v >= 10 && v <= 5000;
    case Option::UpdateThreads: return v >= 0 && v <= 16;
    case Option::FloatDsp:
    case Option::VolumeCurveLog: return v == 0 || v == 1;
    case Option::AsyncFileBuffer: return v >= 4096 && v <= (64 << 20);
    case Option::NetBuffer: return v >= 100 && v <= 600000;
    case Option::NetPrebuffer: return v >= 0 && v <= 100;
    case Option::NetReadTimeout: return v >= 0 && v <= 3600000;
    case Option::DecodeAhead: return v >= 200 && v <= 20000;
    case Option::InputLatency: return v >= 5 && v <= 2000;
    case Option::FileOpenTimeout: return v >= 100 && v <= 3600000;
    }
    return false;
}

} // namespace

namespace detail {
std::int64_t configValue(Option o)
{
    return cfg().values[int(o)].load(std::memory_order_relaxed);
}
} // namespace detail

// The index check comes first, so a value cast from outside the enum is refused before inRange or
// the array sees it.
bool setConfig(Option o, std::int64_t value)
{
    if (int(o) < 0 || int(o) >= kOptions || !inRange(o, value))
        return fail(Error::IllegalParam, false);
    cfg().values[int(o)].store(value, std::memory_order_relaxed);
    setError(Error::Ok);
    return true;
}

std::int64_t config(Option o)
{
    if (int(o) < 0 || int(o) >= kOptions)
        return fail(Error::IllegalParam, std::int64_t(-1));
    setError(Error::Ok);
    return detail::configValue(o);
}

bool setConfigText(TextOption o, const std::string &value)
{
    if (value.find_first_of("\r\n") != std::string::npos)
        return fail(Error::IllegalParam, false); // would split a request header
    std::lock_guard<std::mutex> lock(cfg().textLock);
    (o == TextOption::UserAgent ? cfg().userAgent : cfg().proxy) = value;
    setError(Error::Ok);
    return true;
}

// The copy is taken under the lock so a concurrent setter cannot change the string mid-read.
std::string configText(TextOption o)
{
    std::lock_guard<std::mutex> lock(cfg().textLock);
    setError(Error::Ok);
    return o == TextOption::UserAgent ? cfg().userAgent : cfg().proxy;
}

} // namespace sl
