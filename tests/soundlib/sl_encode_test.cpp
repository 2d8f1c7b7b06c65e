#include "sl_test_util.h"
#include "wait.h"
#include "require_service.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

using namespace sl;
using namespace sltest;

namespace {

// The 16-bit sample the feed makes of a float one.
std::int16_t pcm16(float AValue)
{
    return std::int16_t(std::lrint(std::clamp(AValue, -1.0f, 1.0f) * 32767.0f));
}

long pipeMaxSize()
{
    std::ifstream f("/proc/sys/fs/pipe-max-size");
    long v = 0;
    f >> v;
    return v;
}

} // namespace

// A program that reads nothing for a while and then everything gets every sample once, in order, whatever
// the pull size: more than the pipe holds, so the feed waits for room in between.
TEST(SoundlibEncode, SlowProgramGetsEverySampleOnce)
{
    constexpr int kFrames = 8 * kRate; // 1.4 MB of 16-bit stereo: more than the pipe
    constexpr float kStep = 1.0f / 524288.0f;
    for (const int pull : {1, 441, 4096}) {
        SCOPED_TRACE(pull);
        QTemporaryDir dir;
        const std::string out = dir.filePath(QStringLiteral("feed.pcm")).toStdString();
        const Handle ramp = rampStream(kRate, 2, kStep);
        // The shell stays, its output open, as an encoder's stays until it ends: the feed gives up on a program
        // whose output has ended, and an exec would end it while cat still reads.
        const Handle enc = encodeStart(ramp, {"sh", "-c", "sleep 0.3; cat > \"$0\"", out}, 0);
        ASSERT_NE(enc, 0u);
        std::vector<float> buf(std::size_t(pull) * 2);
        for (int done = 0; done < kFrames;) {
            const int n = std::min(pull, kFrames - done);
            ASSERT_EQ(channelGetData(ramp, buf.data(), std::uint32_t(n * 8)), n * 8);
            done += n;
        }
        ASSERT_TRUE(encodeFinish(enc, 20000));
        ASSERT_TRUE(orvanta::test::settleUntil([] { return encodeFinishing() <= 0; }, 30000));
        QFile f(QString::fromStdString(out));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_EQ(bytes.size(), qsizetype(kFrames) * 4);
        const auto *s = reinterpret_cast<const std::int16_t *>(bytes.constData());
        int wrong = 0;
        for (int i = 0; i < kFrames; ++i)
            for (int c = 0; c < 2; ++c)
                wrong += s[2 * i + c] != pcm16(float(i) * kStep);
        EXPECT_EQ(wrong, 0);
        channelFree(ramp);
    }
}

// A render runs ahead of its encoder: the pipe takes seconds of audio, so the feed goes on while the program
// is busy instead of waiting for each page it reads.
TEST(SoundlibEncode, PipeHoldsSecondsWhileTheProgramIsBusy)
{
    if (pipeMaxSize() < (1 << 20))
        GTEST_SKIP() << "fs.pipe-max-size is below 1 MiB here";
    const Handle ramp = rampStream(kRate, 2, 1.0f / 524288.0f);
    const Handle enc = encodeStart(ramp, {"sh", "-c", "exec sleep 60"}, 0);
    ASSERT_NE(enc, 0u);
    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        std::vector<float> buf(4096 * 2);
        for (int done = 0; done < 5 * kRate; done += 4096) // 5 s: 0.88 MB
            channelGetData(ramp, buf.data(), std::uint32_t(buf.size() * 4));
        fed = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fed && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fed.load()) << "the feed waited for a program that reads nothing";
    ASSERT_TRUE(encodeStop(enc)); // ends the program: a waiting feed sees its pipe closed
    feeder.join();
    channelFree(ramp);
}

// An encoder reading through stdio takes its input in large reads (through the default 4 KiB buffer a render's
// lame read its full pipe twice per frame and woke the feed each time); its output stays unbuffered.
TEST(SoundlibEncode, ProgramGetsLargeInputAndUnbufferedOutput)
{
    ORVANTA_REQUIRE_SERVICE(::access("/usr/libexec/coreutils/libstdbuf.so", R_OK) == 0
                                || ::access("/usr/lib/coreutils/libstdbuf.so", R_OK) == 0,
                            "no coreutils stdbuf library here");
    QTemporaryDir dir;
    const std::string out = dir.filePath(QStringLiteral("env.txt")).toStdString();
    const Handle ramp = rampStream(kRate, 2, 1.0f / 524288.0f);
    const Handle enc = encodeStart(ramp,
                                   {"sh", "-c",
                                    "printf '%s %s' \"$_STDBUF_I\" \"$_STDBUF_O\" > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"; "
                                    "exec cat > /dev/null",
                                    out},
                                   0);
    ASSERT_NE(enc, 0u);
    QFile f(QString::fromStdString(out));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!f.exists() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("65536 0"));
    ASSERT_TRUE(encodeStop(enc));
    channelFree(ramp);
}
