// The DTMF decoder listening to one hour of 44.1 kHz stereo input (a key pressed every minute over a quiet
// programme), as CPU time against one hour of real time; the reference run in the same command only pulls
// the same input, so the difference is the decoder's own work (mixing to 16 kHz, the delay line, the FFTs).

#include "common/bench_process.h"

#include "platform/soundlib/soundlib.h"
#include "scheduler/dtmf/dtmf_checker.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>
#include <vector>

using namespace orvanta::dtmf;

namespace {

constexpr int kInRate = 44100;
constexpr double kHour = 3600.0;
constexpr std::int64_t kFrames = std::int64_t(kHour * kInRate);

// One minute of input, looped: quiet noise-like music, and the key "5" held 150 ms at 10 s.
std::vector<float> oneMinute()
{
    std::vector<float> m(std::size_t(60 * kInRate) * 2);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < m.size() / 2; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float(seed >> 9) / float(1u << 23) - 0.5f) * 0.02f;
        const double t = double(i) / kInRate;
        float v = noise + 0.1f * float(std::sin(2 * std::numbers::pi * 220 * t));
        if (t >= 10.0 && t < 10.15)
            v += float(0.3 * std::sin(2 * std::numbers::pi * 770 * t) + 0.3 * std::sin(2 * std::numbers::pi * 1336 * t));
        m[i * 2] = v;
        m[i * 2 + 1] = v;
    }
    return m;
}

sl::Handle hourStream(const std::vector<float> &AMinute)
{
    auto pos = std::make_shared<std::int64_t>(0);
    const std::int64_t loop = std::int64_t(AMinute.size() / 2);
    return sl::streamCreate(kInRate, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float,
                            [&AMinute, pos, loop](void *buffer, std::uint32_t bytes) -> std::uint32_t {
                                auto *out = static_cast<float *>(buffer);
                                const std::int64_t want = std::min<std::int64_t>(bytes / 8, kFrames - *pos);
                                for (std::int64_t i = 0; i < want; ++i) {
                                    const std::int64_t f = (*pos + i) % loop;
                                    out[i * 2] = AMinute[std::size_t(f) * 2];
                                    out[i * 2 + 1] = AMinute[std::size_t(f) * 2 + 1];
                                }
                                *pos += want;
                                const auto n = std::uint32_t(want * 8);
                                return *pos >= kFrames ? (n | sl::StreamProcEnd) : n;
                            });
}

double cpuNow()
{
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return orvanta::bench::rusageSeconds(ru);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<float> minute = oneMinute();

    // Reference: the same hour pulled in 0.1 s blocks, nothing else.
    double c0 = cpuNow();
    {
        const sl::Handle src = hourStream(minute);
        std::vector<float> buf(std::size_t(kInRate / 10) * 2);
        while (sl::channelGetData(src, buf.data(), std::uint32_t(buf.size() * 4)) > 0) {
        }
        sl::channelFree(src);
    }
    const double reference = cpuNow() - c0;

    TDigitBuffer digits;
    TDelayLine delay;
    delay.Resize(16000); // a 1 s delay, as a station would set
    TDtmfSettings settings;
    settings.ChannelMode = 2;
    c0 = cpuNow();
    const auto w0 = std::chrono::steady_clock::now();
    TDTMFChecker checker(hourStream(minute), QString(), settings, digits, delay);
    checker.Start();
    while (!checker.Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    checker.Stop();
    const double cpu = cpuNow() - c0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();

    const std::vector<TDet> got = digits.All();
    std::printf("DTMF decoder over one hour of 44.1 kHz stereo: %.2f s CPU (%.1f s wall), %.0f s analysed, %zu digits\n",
                cpu, wall, checker.AnalysedSeconds(), got.size());
    std::printf("reference (pulling the input only): %.2f s CPU\n", reference);
    std::printf("share of one hour: decoder %.3f%%, its own work %.3f%% (target below 0.5%%)\n", 100.0 * cpu / kHour,
                100.0 * std::max(0.0, cpu - reference) / kHour);
    std::size_t fives = 0;
    for (const TDet &d : got)
        fives += d.c == '5' ? 1 : 0;
    if (fives != 60 || got.size() != 60) {
        std::printf("error: expected the key 5 sixty times\n");
        return 1;
    }
    return 0;
}
