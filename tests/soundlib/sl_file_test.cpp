#include "sl_test_util.h"

#include "test_env.h"

#include "platform/soundlib/sl_reader.h"

#include <QElapsedTimer>

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace sl;
using namespace sltest;

namespace {


// 12 s of stereo: a quiet tone (so codecs keep it) with loud clicks at known frames.
struct Fixture {
    QString dir = orvanta::test::makeScratchDir("slfile");
    std::vector<int> clickAt{44100, 3 * 44100 + 17, 7 * 44100 + 1001, 10 * 44100 + 5};
    int frames = 12 * kRate;
    QString wav = dir + "/src.wav";

    Fixture()
    {
        auto s = sine(frames, 2, kRate, 440, 0.05f);
        for (int f : clickAt)
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 8; ++k) // an 8-sample burst survives lossy codecs
                    s[std::size_t(f + k) * 2 + c] = 0.95f;
        writeWav(wav, s, kRate, 2);
    }

    QString make(const QString &name, const QStringList &args)
    {
        const QString out = dir + "/" + name;
        if (!QFile::exists(out)) {
            EXPECT_TRUE(encode(wav, out, args)) << name.toStdString();
        }
        return out;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

struct Format {
    const char *name;
    QStringList args;
    CodecType codec;
    float tolerance; // sample difference allowed between sequential and sought decoding
};

const std::vector<Format> &formats()
{
    static const std::vector<Format> f{
        {"a.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}, CodecType::Mp3, 1e-4f},
        {"b.mp3", {"-c:a", "libmp3lame", "-q:a", "4"}, CodecType::Mp3, 1e-4f}, // VBR
        {"c.ogg", {"-c:a", "libvorbis", "-q:a", "4"}, CodecType::Vorbis, 1e-4f},
        {"d.flac", {"-c:a", "flac"}, CodecType::Flac, 0.0f},
        {"e.wav", {"-c:a", "pcm_s16le"}, CodecType::Pcm, 0.0f},
    };
    return f;
}

} // namespace

// Every format: exact length, clicks at their frames, and a seek lands exactly where sequential decoding
// has the same sample (MP3 included, VBR too: the layer seeks exactly, pre-roll is the caller's).
TEST(SoundlibFile, DecodesAndSeeksExactlyInEveryFormat)
{
    Fixture &fx = fixture();
    for (const Format &f : formats()) {
        SCOPED_TRACE(f.name);
        const QString path = fx.make(f.name, f.args);
        const Handle h = streamCreateFile(path.toStdString(), 0, 0, kDec | StreamFlag::AsyncFile);
        ASSERT_NE(h, 0u) << errorName(lastError());
        ChannelInfo info;
        ASSERT_TRUE(channelInfo(h, info));
        EXPECT_EQ(info.codec, f.codec);
        EXPECT_EQ(info.rate, 44100u);
        EXPECT_EQ(info.channels, 2u);
        EXPECT_EQ(channelLength(h), std::int64_t(fx.frames) * 8);
        const auto all = render(h, fx.frames + 1000, 2);
        EXPECT_EQ(all.size(), std::size_t(fx.frames) * 2);
        EXPECT_EQ(channelState(h), ChannelState::Stopped);
        for (int c : fx.clickAt)
            EXPECT_NEAR(firstAbove(all, 2, 0.5f, c - 2000), c, f.codec == CodecType::Vorbis ? 2 : 1);
        for (int target : {0, 1000, 3 * kRate - 7, 7 * kRate, 10 * kRate + 3, 11 * kRate + 999}) {
            SCOPED_TRACE(target);
            ASSERT_TRUE(channelSetPosition(h, std::int64_t(target) * 8));
            EXPECT_EQ(channelPosition(h), std::int64_t(target) * 8);
            const auto part = render(h, 2048, 2);
            ASSERT_EQ(part.size(), std::min<std::size_t>(2048, std::size_t(fx.frames - target)) * 2);
            float worst = 0;
            for (std::size_t i = 0; i < part.size(); ++i)
                worst = std::max(worst, std::fabs(part[i] - all[std::size_t(target) * 2 + i]));
            EXPECT_LE(worst, f.tolerance);
            EXPECT_EQ(channelPosition(h), std::int64_t(target) * 8 + std::int64_t(part.size()) * 4);
        }
        EXPECT_FALSE(channelSetPosition(h, std::int64_t(fx.frames + 1) * 8));
        EXPECT_EQ(lastError(), Error::Position);
        EXPECT_TRUE(channelFree(h));
    }
}

// A file opened while it is open already (a playlist plays a track and reads its length and marks through a
// second opening) takes the packet index of the first opening instead of reading the whole file again; once
// no opening holds it the index is gone, and bytes written over the file are indexed afresh.
TEST(SoundlibFile, SecondOpeningSharesTheIndexOfTheFirst)
{
    Fixture &fx = fixture();
    const QString cbr = fx.make("a.mp3", formats()[0].args), vbr = fx.make("b.mp3", formats()[1].args);
    const QString path = fx.dir + "/reopened.mp3";
    struct Seen {
        std::int64_t length = -1;
        std::vector<float> samples; // after seeks forward and back
        bool operator==(const Seen &) const = default;
    };
    auto open = [&](const QString &file) {
        Seen seen;
        const Handle h = streamCreateFile(file.toStdString(), 0, 0, kDec);
        EXPECT_NE(h, 0u) << errorName(lastError());
        seen.length = channelLength(h);
        for (int target : {10 * kRate + 3, 2 * kRate - 7, 6 * kRate + 441}) {
            EXPECT_TRUE(channelSetPosition(h, std::int64_t(target) * 8));
            const auto part = render(h, 1024, 2);
            seen.samples.insert(seen.samples.end(), part.begin(), part.end());
        }
        channelFree(h);
        return seen;
    };
    auto sharedIndex = [&] {
        const auto source = detail::FileSource::open(path.toStdString(), 0, 0);
        return source ? detail::findPacketIndex(*source->identity()) : nullptr;
    };
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(cbr, path));
    const Seen alone = open(path);
    EXPECT_EQ(alone.length, std::int64_t(fx.frames) * 8);
    // A freed stream's reader lets its decoder go on its own thread: the index goes with it, soon.
    const auto freedBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sharedIndex() && std::chrono::steady_clock::now() < freedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(sharedIndex());

    const Handle playing = streamCreateFile(path.toStdString(), 0, 0, kDec);
    ASSERT_NE(playing, 0u);
    const auto index = sharedIndex();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->length, fx.frames);
    EXPECT_TRUE(open(path) == alone);
    EXPECT_EQ(sharedIndex(), index);

    // Written over in place while still open: same file, same name, other packets (variable bit rate).
    QFile in(vbr), out(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(in.readAll()), in.size());
    out.close();
    EXPECT_FALSE(sharedIndex());
    const Seen rewritten = open(path);
    EXPECT_TRUE(rewritten == open(vbr));
    EXPECT_FALSE(rewritten == alone);
    channelFree(playing);
}

// The 3-second pre-roll of a cue-in is the caller's: seek 3 s early, decode and drop 3 s, and the next
// sample is the one at the cue-in, as with a direct seek.
TEST(SoundlibFile, Mp3PreRollBeforeCueInLandsOnTheCue)
{
    Fixture &fx = fixture();
    const std::string path = fx.make("a.mp3", formats()[0].args).toStdString();
    const Handle h = streamCreateFile(path, 0, 0, kDec);
    ASSERT_NE(h, 0u);
    const std::int64_t cue = channelSecondsToBytes(h, 10.0);
    const std::int64_t pre = channelSecondsToBytes(h, 3.0);
    ASSERT_TRUE(channelSetPosition(h, cue - pre));
    std::vector<float> scratch(std::size_t(pre / 4));
    EXPECT_EQ(channelGetData(h, scratch.data(), std::uint32_t(pre)), pre);
    EXPECT_EQ(channelPosition(h), cue);
    const auto viaPreroll = render(h, 1024, 2);
    ASSERT_TRUE(channelSetPosition(h, cue));
    const auto direct = render(h, 1024, 2);
    ASSERT_EQ(viaPreroll.size(), direct.size());
    for (std::size_t i = 0; i < direct.size(); ++i)
        ASSERT_NEAR(viaPreroll[i], direct[i], 1e-4) << i;
    EXPECT_DOUBLE_EQ(channelBytesToSeconds(h, cue), 10.0);
    channelFree(h);
}

// A window of a file, 16-bit output, mono folding, looping and container tags.
TEST(SoundlibFile, WindowFormatLoopAndTags)
{
    Fixture &fx = fixture();
    const QString flac = fx.dir + "/tagged.flac";
    ASSERT_TRUE(runFfmpeg({"-i", fx.wav, "-t", "1", "-metadata", "TITLE=Zebra", "-c:a", "flac", flac}));
    const Handle h = streamCreateFile(flac.toStdString(), 0, 0, StreamFlag::Decode | StreamFlag::Mono);
    ASSERT_NE(h, 0u);
    ChannelInfo info;
    channelInfo(h, info);
    EXPECT_EQ(info.channels, 1u);
    EXPECT_EQ(info.bytesPerSample, 2u);
    EXPECT_EQ(channelLength(h), 44100 * 2);
    const auto tags = channelTags(h, TagKind::Ogg);
    EXPECT_NE(std::find(tags.begin(), tags.end(), "TITLE=Zebra"), tags.end());
    std::vector<std::int16_t> pcm(44100);
    EXPECT_EQ(channelGetData(h, pcm.data(), 44100 * 2), 44100 * 2);
    EXPECT_EQ(channelGetData(h, pcm.data(), 100), -1);
    EXPECT_EQ(lastError(), Error::Ended);
    channelFree(h);

    // A WAV inside a bigger file: offset and length select it.
    QFile whole(fx.make("e.wav", formats()[4].args));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray wavBytes = whole.readAll();
    QFile packed(fx.dir + "/packed.bin");
    ASSERT_TRUE(packed.open(QIODevice::WriteOnly));
    packed.write(QByteArray(4096, 'x'));
    packed.write(wavBytes);
    packed.write(QByteArray(1000, 'y'));
    packed.close();
    const Handle w = streamCreateFile(packed.fileName().toStdString(), 4096, std::uint64_t(wavBytes.size()),
                                      kDec | StreamFlag::Loop);
    ASSERT_NE(w, 0u) << errorName(lastError());
    EXPECT_EQ(channelLength(w), std::int64_t(fx.frames) * 8);
    std::atomic<int> loops{0};
    channelSetSync(w, SyncType::End, 0, SyncFlag::MixTime, [&](Handle, Handle, std::uint32_t looping) {
        loops += int(looping);
    });
    const auto looped = render(w, fx.frames + 500, 2);
    EXPECT_EQ(looped.size(), std::size_t(fx.frames + 500) * 2); // looping never ends
    EXPECT_EQ(loops.load(), 1);
    EXPECT_EQ(channelPosition(w), 500 * 8);
    channelFree(w);
}

// A looping file shorter than what the reader gathers before a stream counts as opened (a short bed) opens
// at once and loops sample for sample.
TEST(SoundlibFile, ShortLoopingFileOpensAtOnce)
{
    Fixture &fx = fixture();
    constexpr int kLen = 4410;
    std::vector<float> s(size_t(kLen) * 2);
    for (int i = 0; i < kLen; ++i)
        s[size_t(2 * i)] = s[size_t(2 * i + 1)] = float(i + 1) / 8192.0f;
    const QString path = fx.dir + "/short-loop.wav";
    writeWav(path, s, 44100, 2);
    QElapsedTimer t;
    t.start();
    const Handle h = streamCreateFile(path.toStdString(), 0, 0, kDec | StreamFlag::Loop);
    ASSERT_NE(h, 0u) << errorName(lastError());
    EXPECT_LT(t.elapsed(), 3000);
    const auto out = render(h, 3 * kLen + 7, 2);
    for (int i = 0; i < 3 * kLen + 7; ++i)
        ASSERT_EQ(out[size_t(2 * i)], s[size_t(2 * (i % kLen))]) << i;
    channelFree(h);
}

// Broken input gives an error code, never a crash; a truncated file plays what it has.
TEST(SoundlibFile, CorruptAndTruncatedFiles)
{
    Fixture &fx = fixture();
    const QString mp3 = fx.make("a.mp3", formats()[0].args);
    QFile src(mp3);
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray bytes = src.readAll();
    auto write = [&](const QString &name, const QByteArray &data) {
        QFile f(fx.dir + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return (fx.dir + "/" + name).toStdString();
    };
    QByteArray noise(200000, 0);
    quint32 x = 12345;
    for (char &c : noise)
        c = char((x = x * 1103515245u + 12345u) >> 24);
    struct Case {
        std::string path;
        Error expect;
    };
    const std::vector<Case> failing{
        {(fx.dir + "/missing.mp3").toStdString(), Error::FileOpen},
        {fx.dir.toStdString(), Error::FileOpen}, // a folder
        {write("empty.mp3", QByteArray()), Error::FileFormat},
        {write("noise.mp3", noise), Error::FileFormat},
        {write("text.ogg", QByteArray("this is not audio\n").repeated(100)), Error::FileFormat},
    };
    for (const Case &c : failing) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(streamCreateFile(c.path, 0, 0, kDec), 0u);
        EXPECT_EQ(lastError(), c.expect) << errorName(lastError());
    }
    EXPECT_EQ(streamCreateFile(mp3.toStdString(), std::uint64_t(bytes.size()) + 10, 0, kDec), 0u);
    EXPECT_EQ(lastError(), Error::FileOpen);

    // Truncated halfway, and damaged in the middle: both open and decode to their end.
    QByteArray damaged = bytes;
    for (int i = damaged.size() / 3; i < damaged.size() / 3 + 5000; ++i)
        damaged[i] = char(i * 7);
    for (const auto &path : {write("half.mp3", bytes.left(bytes.size() / 2)), write("damaged.mp3", damaged),
                             write("half.flac", [&] {
                                 QFile f(fx.make("d.flac", formats()[3].args));
                                 f.open(QIODevice::ReadOnly);
                                 return f.readAll().left(30000);
                             }())}) {
        SCOPED_TRACE(path);
        const Handle h = streamCreateFile(path, 0, 0, kDec | StreamFlag::AsyncFile);
        ASSERT_NE(h, 0u) << errorName(lastError());
        const auto all = render(h, fx.frames * 2, 2);
        EXPECT_GT(all.size(), 0u);
        EXPECT_LE(all.size(), std::size_t(fx.frames) * 2);
        EXPECT_EQ(channelState(h), ChannelState::Stopped);
        ASSERT_TRUE(channelSetPosition(h, 0)); // seeking back works after the end
        EXPECT_EQ(render(h, 1000, 2).size(), 2000u);
        channelFree(h);
    }
}

// A chained Ogg file (two logical streams one after the other) reports the change of stream.
TEST(SoundlibFile, ChainedOggReportsTheNextStream)
{
    Fixture &fx = fixture();
    QByteArray chained;
    for (const char *title : {"One", "Two"}) {
        const QString out = fx.dir + "/" + title + ".ogg";
        ASSERT_TRUE(runFfmpeg({"-i", fx.wav, "-t", "1", "-metadata", QString("TITLE=") + title, "-c:a", "libvorbis", out}));
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        chained += f.readAll();
    }
    QFile f(fx.dir + "/chained.ogg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(chained);
    f.close();
    const Handle h = streamCreateFile(f.fileName().toStdString(), 0, 0, kDec);
    ASSERT_NE(h, 0u);
    std::atomic<int> changes{0};
    channelSetSync(h, SyncType::OggChange, 0, 0, [&](Handle, Handle, std::uint32_t) { ++changes; });
    const auto all = render(h, 3 * kRate, 2);
    EXPECT_NEAR(double(all.size()) / 2 / kRate, 2.0, 0.05);
    ASSERT_TRUE(waitSyncDelivery());
    EXPECT_EQ(changes.load(), 1);
    channelFree(h);
}
