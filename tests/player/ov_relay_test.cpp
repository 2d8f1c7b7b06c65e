#include "player/ov_relay.h"

#include "audio/playback/audio_playback.h"
#include "audio/stream/netstream_reader.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "platform/soundlib/soundlib.h"
#include "audio/playlist/playlist.h"
#include "engine_test_util.h"
#include "player/ov_overlay_list.h"
#include "player_env.h"
#include "stream_test_server.h"
#include "test_env.h"
#include "wait.h"
#include "require_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

using namespace streamtest;

namespace {

// The programme: a decoding mixer pulled in real time by a thread, as the main output would.
class Programme
{
public:
    Programme()
        : Mixer(sl::mixerCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop)),
          FThread([this] { run(); })
    {
    }
    ~Programme()
    {
        FStop = true;
        FThread.join();
        sl::channelFree(Mixer);
    }
    // Loudest sample of the next AMs of programme.
    float peakOver(int AMs)
    {
        FPeak = 0;
        orvanta::test::settleUntil([] { return false; }, AMs);
        return FPeak.load();
    }
    const sl::Handle Mixer;

private:
    void run()
    {
        std::vector<float> buf(441 * 2);
        while (!FStop) {
            const auto got = sl::channelGetData(Mixer, buf.data(), std::uint32_t(buf.size() * 4));
            float p = 0;
            for (std::int64_t i = 0; i < got / 4; ++i)
                p = std::max(p, std::fabs(buf[size_t(i)]));
            FPeak = std::max(FPeak.load(), p);
            QThread::msleep(10);
        }
    }
    std::atomic<bool> FStop{false};
    std::atomic<float> FPeak{0};
    std::thread FThread;
};

class RelayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The relay log is switched on by its marker file, looked for when the relay first logs.
        const QString dir = orvanta::test::makeScratchDir(QStringLiteral("relaydata"));
        QDir().mkpath(dir + QStringLiteral("/Log"));
        DataFolder = dir + QStringLiteral("/");
        QFile marker(DataFolder + QStringLiteral("relaylog"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }

    void SetUp() override
    {
        FIni = std::make_unique<TPlayerIni>();
        FIni->NetBuffer = 2000;
        FIni->NetReadTimeout = 3000;
        FIni->StreamStallTimeout = 1000;
        FIni->RelayFadeIn = 100;
        FIni->RelayPlaylistVolume = 20;
        FIni->RelayPlaylistFadeout = 200;
        FIni->RelayPlaylistFadeIn = 200;
        FIni->RelaySilenceDuration = 1000;
        FOld = PlayerIni;
        PlayerIni = FIni.get();
        FMusic = sl::mixerCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
        FPlayer = std::make_unique<TPlayback>(FMusic, nullptr, [] { return 46000.5; });
        FPlayer->PlayerSettings = FIni.get();
        TRelayEnvironment env;
        env.MainPlayer = FPlayer.get();
        env.MainMixer = FProgramme.Mixer;
        env.MusicMixer = FMusic;
        env.WriteSystemLog = [this](const QString &S) { FSystemLog << S; };
        SetRelayEnvironment(env);
        SetRelayStateCallback([this](int ACode) {
            EXPECT_TRUE(QThread::currentThread() == QCoreApplication::instance()->thread());
            FStates.push_back(ACode);
        });
        SetRelayTitleCallback([this](const QString &T) { FTitles << T; });
    }
    void TearDown() override
    {
        StopRelay(false);
        SetRelayEnvironment({});
        SetRelayStateCallback(nullptr);
        SetRelayTitleCallback(nullptr);
        FPlayer.reset();
        sl::channelFree(FMusic);
        PlayerIni = FOld;
    }

    int count(int AState) const { return int(std::count(FStates.begin(), FStates.end(), AState)); }

    static QString relayLog()
    {
        orvanta::test::settleUntil([] { return false; }, 300); // the log writer's batch
        QFile f(DataFolder + QStringLiteral("Log/relay.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    std::unique_ptr<TPlayerIni> FIni;
    TPlayerIni *FOld = nullptr;
    Programme FProgramme;
    sl::Handle FMusic = 0;
    std::unique_ptr<TPlayback> FPlayer;
    std::vector<int> FStates;
    QStringList FTitles, FSystemLog;
};

} // namespace

// A stream relay from a real icecast2 mount: goes on air over the ducked playlist, follows the titles,
// goes off air when the source drops, comes back when it returns, and logs its steps.
TEST_F(RelayTest, StreamRelayGoesOnAirRecoversFromADroppedSourceAndLogs)
{
    IcecastServer ice;
    ORVANTA_REQUIRE_SERVICE(ice.start(), ice.error());
    ASSERT_GT(ice.startSource("/relay"), 0);
    ASSERT_TRUE(ice.waitMount("/relay", 10000));
    const QString url = QString::fromStdString(ice.mountUrl("/relay"));

    StartRelay(0, url);
    EXPECT_EQ(FStates, std::vector<int>{rsActivated});
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return count(rsConnected) == 1; }, 20000)) << qPrintable(GetRelayStatusText());
    EXPECT_TRUE(RelayExists());
    EXPECT_TRUE(IsRelayActive());
    EXPECT_EQ(sl::mixerOf(CurrentRelay()->RelayChan()), FProgramme.Mixer);
    EXPECT_EQ(OverlayList().GetPlaylistVolume(nullptr), 20);
    EXPECT_TRUE(GetRelayStatusText().startsWith(QStringLiteral("Relaying ") + url + QStringLiteral(" - ")))
        << qPrintable(GetRelayStatusText());
    EXPECT_GT(FProgramme.peakOver(600), 0.05f);
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return std::fabs(FPlayer->StreamVolume() - 20) < 1; }, 3000)) << FPlayer->StreamVolume();

    ASSERT_TRUE(ice.setTitle("/relay", "Live From Elsewhere"));
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return FTitles.contains(QStringLiteral("Live From Elsewhere")); }, 10000))
        << qPrintable(FTitles.join(QStringLiteral(" | ")));

    SetRelayMute(true);
    orvanta::test::settleUntil([] { return false; }, 300); // the 150 ms fade
    EXPECT_LT(FProgramme.peakOver(500), 0.01f);
    SetRelayMute(false);
    EXPECT_GT(FProgramme.peakOver(500), 0.05f);

    // The source drops: off air, the playlist comes back; it returns: on air again.
    ice.stopSources();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return count(rsDisconnected) == 1; }, 20000)) << qPrintable(GetRelayStatusText());
    EXPECT_FALSE(IsRelayActive());
    EXPECT_EQ(OverlayList().GetPlaylistVolume(nullptr), 100);
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return std::fabs(FPlayer->StreamVolume() - 100) < 1; }, 3000));
    EXPECT_LT(FProgramme.peakOver(300), 0.01f);
    orvanta::test::settleUntil([] { return false; }, 1500); // a few failed reconnections
    EXPECT_TRUE(GetRelayStatusText().contains(QStringLiteral("Error code = ")) ||
                GetRelayStatusText().endsWith(QStringLiteral(" - connecting")))
        << qPrintable(GetRelayStatusText());

    ASSERT_GT(ice.startSource("/relay"), 0);
    ASSERT_TRUE(ice.waitMount("/relay", 10000));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return count(rsConnected) == 2; }, 30000)) << qPrintable(GetRelayStatusText());
    EXPECT_GT(FProgramme.peakOver(600), 0.05f);

    StopRelay(true);
    EXPECT_FALSE(RelayExists());
    EXPECT_EQ(FStates, (std::vector<int>{rsActivated, rsConnected, rsDisconnected, rsConnected, rsDeactivated}));
    EXPECT_EQ(OverlayList().Count(), 0);
    const QString log = relayLog();
    for (const char *line : {"Start 1", "Stop", "Start 2", "ES = True", "ES = False", "StopRelay", "StopOverlay",
                             "Mute: -1", "Mute: 0", "Destroy"})
        EXPECT_TRUE(log.contains(QLatin1String(line))) << line;
    EXPECT_FALSE(log.contains(QStringLiteral("srcpass")));
}

// A line-input relay: on air while its input sounds, off air (channel kept in the mix at volume 0) after
// the set duration of silence; "relaystart 2" over a running relay stops that one without notice.
TEST_F(RelayTest, LineInputRelayGoesOffAirOnSilence)
{
    std::atomic<bool> sounding{true};
    const sl::Handle input = sl::streamCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float,
                                              [&sounding, n = 0](void *buf, std::uint32_t bytes) mutable {
                                                  auto *f = static_cast<float *>(buf);
                                                  for (std::uint32_t i = 0; i < bytes / 8; ++i, ++n)
                                                      f[2 * i] = f[2 * i + 1] =
                                                          sounding ? 0.3f * float(std::sin(n * 0.0627)) : 0.0f;
                                                  return bytes;
                                              });
    ASSERT_NE(input, 0u);
    StartRelay(0, QStringLiteral("http://127.0.0.1:1/nothing"));
    StartRelay(input, QString());
    EXPECT_EQ(FStates, (std::vector<int>{rsActivated, rsActivated}));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return count(rsConnected) == 1; }, 5000));
    EXPECT_EQ(GetRelayStatusText(), QStringLiteral("Relaying - active"));
    EXPECT_GT(FProgramme.peakOver(500), 0.2f);

    sounding = false;
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return count(rsDisconnected) == 1; }, 8000));
    EXPECT_TRUE(FSystemLog.contains(QStringLiteral("Relay: silence detected")));
    EXPECT_EQ(sl::mixerOf(input), FProgramme.Mixer);
    float vol = 1;
    sl::channelGetAttribute(input, sl::Attribute::Volume, vol);
    EXPECT_EQ(vol, 0.0f);
    EXPECT_EQ(OverlayList().GetPlaylistVolume(nullptr), 100);
    StopRelay(true);
    EXPECT_EQ(FStates.back(), rsDeactivated);
    EXPECT_EQ(count(rsDeactivated), 1);
}

namespace {

// The main player plays a 300 Hz track into the programme mixer the test pulls (441 or 4,096 frames a block, in
// about real time); a line-input relay of a 1 kHz tone is started while the track plays, with "wait for
// current track to finish" on.
class RelayWaitsForTheTrack : public ::testing::TestWithParam<int>
{
protected:
    struct TWaitRender
    {
        int FirstRelayFrame = -1; // first block where the relay sounds (-1: never)
        qint64 FirstRelayMs = -1; // and when it was heard, since the relay was started
        int LastTrackFrame = -1;  // last block where the track sounds
        bool Together = false;    // a block where both sound
    };

    void SetUp() override
    {
        FEnv.Player->RelayWaitSongToFinish = true;
        FEnv.Player->RelayFadeIn = 0;
        FEnv.Player->RelayPlaylistFadeout = 0;
        FEnv.Player->RelayPlaylistVolume = 20;
        TRelayEnvironment env;
        env.MainPlayer = FMain.Main.get();
        env.MainMixer = env.MusicMixer = FMain.Mixer;
        SetRelayEnvironment(env);
    }
    void TearDown() override
    {
        StopRelay(false);
        SetRelayEnvironment({});
        FList.SetPlayback(nullptr);
    }

    TWaitRender render(double ATrackSeconds, int AMaxWaitMs, int ARenderMs)
    {
        FEnv.Player->RelayMaxWaitSong = AMaxWaitMs;
        auto item = std::make_unique<TPlaylistItem>();
        item->FN = item->T.Filename = playertest::toneFile(QStringLiteral("waittrack"), 300, ATrackSeconds);
        FList.AddItem(std::move(item));
        FMain.Main->SetCurrentPlaylist(&FList);
        FList.SetCurrentTrack(FList.GetPlaylistItem(0));
        FMain.Main->Play(0, true);
        const sl::Handle input = sl::streamCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float,
                                                  [n = 0](void *buf, std::uint32_t bytes) mutable {
                                                      auto *f = static_cast<float *>(buf);
                                                      for (std::uint32_t i = 0; i < bytes / 8; ++i, ++n)
                                                          f[2 * i] = f[2 * i + 1] =
                                                              0.3f * float(std::sin(n * 0.142476));
                                                      return bytes;
                                                  });
        EXPECT_NE(input, 0u);
        QElapsedTimer started;
        started.start();
        StartRelay(input, QString());
        TWaitRender r;
        // Pulled in the size under test, at about the pace a card pulls it.
        const int block = GetParam();
        const int napMs = std::max(1, int(qint64(block) * 850 / enginetest::kRate));
        for (int frame = 0; frame < ARenderMs * enginetest::kRate / 1000; frame += block) {
            const std::vector<float> part = enginetest::pump(FMain.Mixer, block, block);
            const bool track = enginetest::toneLevel(part, 0, block, 300) > 0.01;
            const bool relay = enginetest::toneLevel(part, 0, block, 1000) > 0.05;
            if (relay && r.FirstRelayFrame < 0) {
                r.FirstRelayFrame = frame;
                r.FirstRelayMs = started.elapsed();
            }
            if (track)
                r.LastTrackFrame = frame;
            r.Together = r.Together || (track && relay);
            QCoreApplication::processEvents();
            QThread::msleep(napMs);
            QCoreApplication::processEvents();
        }
        return r;
    }

    playertest::Env FEnv{QStringLiteral("relaywait")};
    playertest::MainOnMixer FMain;
    TPlaylist FList;
};

} // namespace

TEST_P(RelayWaitsForTheTrack, ARelayGoesOnAirWhenThePlayingTrackEnds)
{
    const TWaitRender r = render(1.5, 60000, 3500);
    ASSERT_GE(r.FirstRelayFrame, 0);
    // The player leaves the track at its mix point, a moment before its last sample: the relay may overlap
    // that tail, nothing earlier.
    EXPECT_GE(r.FirstRelayFrame, int(1.0 * enginetest::kRate));
    EXPECT_GE(r.FirstRelayFrame, r.LastTrackFrame - enginetest::kRate / 2);
}

TEST_P(RelayWaitsForTheTrack, ALongTrackIsWaitedForAtMostTheLongestWait)
{
    const TWaitRender r = render(60, 1000, 4000);
    ASSERT_GE(r.FirstRelayFrame, 0);
    // On air over the ducked track, once the longest wait (wall-clock time) has passed, long before the track
    // ends (a loaded machine may be late by some blocks, never by the track's length).
    EXPECT_TRUE(r.Together);
    EXPECT_GE(r.FirstRelayMs, 1000);
    EXPECT_LT(r.FirstRelayMs, 30000);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, RelayWaitsForTheTrack, ::testing::Values(441, 4096));
