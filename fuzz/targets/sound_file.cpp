// The sound library opening and decoding a file (any bytes under any name).

#include "fuzz_targets.h"

#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_threads.h"
#include "platform/soundlib/soundlib.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <vector>

namespace orvanta::fuzz {

namespace {

// Enough to pass through every packet of a small input without spending the run on a long one.
constexpr int kMaxBlocks = 16;
constexpr std::uint32_t kBlockBytes = 4096 * 8 * 4;

void decodeSome(sl::Handle h)
{
    std::vector<char> buf(kBlockBytes);
    for (int i = 0; i < kMaxBlocks; ++i)
        if (sl::channelGetData(h, buf.data(), kBlockBytes) <= 0)
            break;
}

} // namespace

void runSoundFile(const std::uint8_t *Data, std::size_t Size)
{
    const QString file = scratchFile(QStringLiteral("input.mp3"));
    writeScratch(file, Data, Size);
    const std::string path = file.toStdString();
    using namespace sl::StreamFlag;
    for (const std::uint32_t flags : {Decode | Float | Prescan, Decode | Float | Mono | AsyncFile}) {
        const sl::Handle h = sl::streamCreateFile(path, 0, 0, flags);
        if (!h)
            continue;
        decodeSome(h);
        const std::int64_t length = sl::channelLength(h);
        if (length > 0 && sl::channelSetPosition(h, length / 2))
            decodeSome(h);
        sl::channelTags(h, sl::TagKind::Tags);
        sl::channelFree(h);
    }
    // A freed stream's reader ends on its own; it is waited for here so that its buffers do not count as
    // this input's leak, and a reader that never ends is a finding.
    for (int i = 0; i < 10000 && sl::detail::retiredCount() > 0; ++i) {
        sl::detail::collect();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!sl::detail::joinThreads(10000))
        std::abort();
}

QList<QByteArray> seedsSoundFile()
{
    return {}; // encoded by the ffmpeg program (fuzz/run), since the program has no encoders of its own here
}

} // namespace orvanta::fuzz
