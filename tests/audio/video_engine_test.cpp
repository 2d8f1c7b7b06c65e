// The video engine with libVLC: a generated video plays with its sound in the player mixer; without the
// library the engine ends cleanly with its error code.

#include "engine_test_util.h"
#include "sl_test_util.h"

#include "audio/video/audio_enginevideo.h"
#include "audio/video/vlc_library.h"
#include "core/items/basetype.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "test_env.h"
#include "require_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

class VideoEngine : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        FIni.VideoLog = true;
        FOldData = DataFolder;
        DataFolder = orvanta::test::makeScratchDir(QStringLiteral("videodata")) + QLatin1Char('/');
    }
    void TearDown() override
    {
        EngineFixture::TearDown();
        DataFolder = FOldData;
    }
    std::unique_ptr<TPlaybackEngineVideoVLC> open(const QString &file)
    {
        auto e = std::make_unique<TPlaybackEngineVideoVLC>(file, FMixer);
        e->SetPlayback(&FPlayer);
        e->InitPlayback();
        return e;
    }

    QString FOldData;
    FakeEnginePlayer FPlayer;
};

} // namespace

TEST_F(VideoEngine, PlaysAGeneratedVideoWithItsSoundInTheMixer)
{
    ORVANTA_REQUIRE_SERVICE(orvanta::test::haveLibVlc(), "libVLC is not installed");
    const QString file = orvanta::test::makeTestVideo(QStringLiteral("clip.avi"), 3);
    ASSERT_FALSE(file.isEmpty());
    auto e = open(file);
    ASSERT_EQ(e->ErrorCode(), 0u);
    EXPECT_EQ(e->GetKind(), pkVideo);
    EXPECT_EQ(e->GetPlaybackLen(), 0); // known once VLC plays
    int ends = 0, updates = 0;
    e->OnEndEvent = [&](TPlaybackEngine *) { ++ends; };
    e->OnUpdate = [&](TPlaybackEngine *) { ++updates; };
    e->Play();

    // Pulled at about the pace of a sound card, with the watch running between blocks.
    std::vector<float> out;
    QElapsedTimer t;
    t.start();
    while (ends == 0 && t.elapsed() < 10000) {
        const qint64 due = t.elapsed() * kRate / 1000;
        while (qint64(out.size() / 2) < due) {
            std::vector<float> blk(441 * 2);
            sl::channelGetData(FMixer, blk.data(), std::uint32_t(blk.size() * sizeof(float)));
            out.insert(out.end(), blk.begin(), blk.end());
        }
        deliver();
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_NEAR(e->GetPlaybackLen(), 3000, 100);
    EXPECT_EQ(e->GetTimeMark(tmCueOut), e->GetPlaybackLen());
    EXPECT_GT(e->AudioData().SampleCount.load(), 10);

    // The sound reached the mixer after the 300 ms start buffer and carried the tone at its level.
    const int first = sltest::firstAbove(out, 2, 0.05f);
    ASSERT_GE(first, 0);
    ASSERT_GT(int(out.size() / 2), first + kRate + kRate / 5);
    EXPECT_NEAR(toneLevel(out, first + kRate / 5, kRate, 1000), 0.5, 0.03);
    EXPECT_LT(toneLevel(out, first + kRate / 5, kRate, 3000), 0.01);

    // The video log (the first log of this process lands in this test's data folder).
    const QString expect = QStringLiteral("Enter Play state (Len=%1) %2").arg(e->GetPlaybackLen()).arg(file);
    QString log;
    for (int i = 0; i < 200 && !log.contains(expect); ++i) {
        QThread::msleep(10);
        QFile f(DataFolder + QStringLiteral("Log/video.log"));
        if (f.open(QIODevice::ReadOnly))
            log = QString::fromUtf8(f.readAll());
    }
    EXPECT_TRUE(log.contains(expect)) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("DoCreate In ") + file));
    EXPECT_TRUE(log.contains(QStringLiteral("Ended ") + file));
}

TEST_F(VideoEngine, UnplayableFileSeekAndTheOneMainSurface)
{
    ORVANTA_REQUIRE_SERVICE(orvanta::test::haveLibVlc(), "libVLC is not installed");
    // A file VLC cannot play (here: gone before it plays): Play raises code 4005. Garbage content would
    // do too, but VLC's own stream probes then read past their buffers under the address sanitizer.
    const QString bad = orvanta::test::makeScratchDir(QStringLiteral("video")) + QStringLiteral("/gone.avi");
    auto e = open(bad);
    ASSERT_EQ(e->ErrorCode(), 0u);
    try {
        e->Play();
        ADD_FAILURE() << "Play did not raise";
    } catch (const EAudioException &x) {
        EXPECT_EQ(x.ErrCode(), TPlaybackEngineVideoVLC::errPlayFailed);
    }
    e.reset();

    // A second engine stops the first on the main surface; one of the overlay player plays beside it.
    const QString file = orvanta::test::makeTestVideo(QStringLiteral("short.avi"), 1);
    auto a = open(file);
    ASSERT_NE(a->StreamHandle(), 0u);
    auto b = open(file);
    EXPECT_EQ(a->StreamHandle(), 0u);
    EXPECT_EQ(a->PlaybackState(), psEnd);
    ASSERT_NE(b->StreamHandle(), 0u);
    TPlaybackEngineVideoVLC::SetSecondarySurface(true);
    auto c = open(file);
    EXPECT_NE(b->StreamHandle(), 0u);
    EXPECT_NE(c->StreamHandle(), 0u);

    // Seeking restarts the alignment of the sound.
    b->SetPlaybackPos(500);
    EXPECT_EQ(b->AudioData().SampleCount.load(), 0);
    EXPECT_EQ(b->AudioData().DelayState.load(), 0);
}

TEST(VideoEngineAbsent, WithoutTheLibraryTheEngineEndsWithItsCode)
{
    // A plug-in folder whose libraries are no libraries: loading fails, as on a station without libVLC.
    const QString old = ProgramFolder;
    ProgramFolder = orvanta::test::makeScratchDir(QStringLiteral("novlc")) + QLatin1Char('/');
    ASSERT_TRUE(orvanta::test::writeBrokenLibVlc(ProgramFolder));
    TSystemIni ini;
    TSystemIni *oldIni = SystemIni;
    SystemIni = &ini;
    // The plug-in is there, though broken: videos go to the video engine, which reports the failure.
    EXPECT_TRUE(IsVideoEngineFile(QStringLiteral("/x/clip.mp4")));
    EXPECT_TRUE(GetVideoEngineClass(QStringLiteral("/x/clip.mp4")));
    ini.EnableVideo = false;
    EXPECT_FALSE(IsVideoEngineFile(QStringLiteral("/x/clip.mp4")));
    ini.EnableVideo = true;
    const sl::Handle mixer = playerMixer();
    {
        TPlaybackEngineVideoVLC e(QStringLiteral("/x/clip.mp4"), mixer);
        e.InitPlayback();
        EXPECT_EQ(e.ErrorCode(), std::uint32_t(TPlaybackEngineVideoVLC::errLoadLibrary));
        EXPECT_EQ(e.PlaybackState(), psEnd);
        EXPECT_EQ(e.StreamHandle(), 0u);
    }
    EXPECT_EQ(LibVlc(), nullptr);
    sl::channelFree(mixer);
    SystemIni = oldIni;
    ProgramFolder = old;
}

TEST(VideoAudioCallback, EarlySoundIsPaddedLateSoundDelaysVlc)
{
    const sl::Handle mixer = sl::mixerCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    const sl::Handle push = sl::streamCreatePush(44100, 2, sl::StreamFlag::Decode);
    sl::SourceOptions o;
    o.flags = sl::SourceFlag::Paused;
    ASSERT_TRUE(sl::mixerAddChannel(mixer, push, o));
    const std::vector<std::int16_t> block(441 * 2, 16384);

    // The first block is stamped 250 ms ahead of VLC's clock: 250 ms of silence go first.
    TAudioCallbackData early;
    early.Chan = push;
    PushVideoAudio(early, block.data(), 441, 1250000, 1000000);
    EXPECT_EQ(sl::streamQueued(push), (11025 + 441) * 4);
    EXPECT_EQ(early.DelayState.load(), 0);
    // The sound starts in the mixer once more than 300 ms are queued.
    int blocks = 1;
    while (!early.Mixer.load() && blocks < 100) {
        EXPECT_EQ(sl::mixerSourceFlags(push, 0, 0) & sl::SourceFlag::Paused, sl::SourceFlag::Paused);
        PushVideoAudio(early, block.data(), 441, 0, 0);
        ++blocks;
    }
    EXPECT_EQ(blocks, 6); // 11025 + 6 * 441 frames > 13230
    EXPECT_EQ(sl::mixerSourceFlags(push, 0, 0) & sl::SourceFlag::Paused, 0);
    std::vector<float> out((11025 + 441) * 2);
    sl::channelGetData(mixer, out.data(), std::uint32_t(out.size() * sizeof(float)));
    EXPECT_EQ(sltest::firstAbove(out, 2, 0.25f), 11025);

    // 120 ms late: nothing is padded; VLC gets a delay of -120 ms at the watch's next tick.
    const sl::Handle push2 = sl::streamCreatePush(44100, 2, sl::StreamFlag::Decode);
    TAudioCallbackData late;
    late.Chan = push2;
    PushVideoAudio(late, block.data(), 441, 1000000, 1120000);
    EXPECT_EQ(sl::streamQueued(push2), 441 * 4);
    EXPECT_EQ(late.DelayState.load(), 1);
    EXPECT_EQ(TPlaybackEngineVideoVLC::PendingAudioDelay(), -120);
    sl::channelFree(push2);
    sl::channelFree(mixer);
}
