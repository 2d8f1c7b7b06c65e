/*
 * Tests the playback engines by pulling the player mixer in decode mode and checking the output
 * sample by sample, with stereo frames interleaved so index 2 * n is the left channel of frame n.
 * The fixture swaps the global PlayerIni for a fresh one, so settings a test changes (curve,
 * preload time, voice-track attenuation) do not reach the next test, and it frees its mixer before
 * putting the old settings back. The engine() helper gives each file engine its marks in one fixed
 * order before a test plays it. The last two tests check the stream manager's engine choice and
 * cleanup, and the pause engine on its own.
 */
#include "audio/engine/audio_streammanager.h"
#include "audio/engine/audio_autoamp.h"
#include "audio/engine/audio_enginebass.h"
#include "audio/engine/audio_preamp.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "engine_test_util.h"
#include "sl_test_util.h"
#include "test_env.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace enginetest;

// Sample n of the source is n / 2^20: every sample tells where it came from.
float counting(int i)
{
    // Dividing by 2^20 stays exact in a float for any index below 2^24, which covers the 5 * kRate
    // frames used here, so ASSERT_EQ can compare output against source frames with no tolerance.
    return float(i) / 1048576.0f;
}

class EngineTest : public ::testing::Test
{
protected:
    // The previous PlayerIni pointer is kept so TearDown can restore it; FIni owns the replacement
    // for the whole test.
    void SetUp() override
    {
        FIni = std::make_unique<TPlayerIni>();
        FOld = PlayerIni;
        PlayerIni = FIni.get();
        FMixer = playerMixer();
    }
    // The mixer is freed while the test's settings are still installed; FIni itself is destroyed
    // later with the fixture.
    void TearDown() override
    {
        sl::channelFree(FMixer);
        PlayerIni = FOld;
    }

    // A file engine with its marks: length, cue-in, cue-out, mix and fade-in.
    std::unique_ptr<TPlaybackEngineFile> engine(const QString &f, int cueIn, int cueOut, int mix = 0, int fadeIn = 0)
    {
        // InitPlayback must run before GetPlaybackLen, because tmLen is filled from the length it
        // measures.
        auto e = std::make_unique<TPlaybackEngineFile>(f, FMixer);
        e->InitPlayback();
        EXPECT_EQ(e->ErrorCode(), 0u);
        // tmLen is set before the cue and mix marks. A mix or fade-in of 0 leaves that mark at
        // zero.
        e->SetTimeMark(tmLen, e->GetPlaybackLen());
        e->SetTimeMark(tmCueIn, cueIn);
        e->SetTimeMark(tmCueOut, cueOut);
        e->SetTimeMark(tmMix, mix);
        e->SetTimeMark(tmFadeIn, fadeIn);
        return e;
    }

    std::unique_ptr<TPlayerIni> FIni;
    TPlayerIni *FOld = nullptr;
    sl::Handle FMixer = 0;
};

// Cue-in 1000 and cue-out 3000 give 2 * kRate frames: output frame i must equal source frame kRate
// + i. After that only silence may follow, with exactly one end event.
TEST_F(EngineTest, PlaysFromCueInToCueOutAtTheExactSamples)
{
    const QString f = wavOf(QStringLiteral("count.wav"), 5 * kRate, counting);
    auto e = engine(f, 1000, 3000);
    int ends = 0;
    e->OnEndEvent = [&](TPlaybackEngine *) { ++ends; };
    e->Play();
    EXPECT_EQ(e->PlaybackState(), psPlay);
    const auto out = pump(FMixer, 3 * kRate, 1000);
    for (int i = 0; i < 2 * kRate; ++i)
        ASSERT_EQ(out[size_t(2 * i)], counting(kRate + i)) << i;
    for (int i = 2 * kRate; i < 3 * kRate; ++i)
        ASSERT_EQ(out[size_t(2 * i)], 0.0f) << i;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(e->PlaybackState(), psEnd);
}

TEST_F(EngineTest, MpegCueInLandsOnTheSameSample)
{
    // The reference is the same mp3 decoded from frame 0, so a cue-in of 4000 ms must reproduce
    // reference frame 4 * kRate + i at output frame i.
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("mp3"));
    const QString wav = wavOf(QStringLiteral("tone.wav"), 6 * kRate, [](int i) {
        return 0.5f * float(std::sin(2 * 3.14159265358979 * 440 * i / kRate));
    });
    const QString mp3 = QDir(dir).filePath(QStringLiteral("tone.mp3"));
    ASSERT_TRUE(sltest::encode(wav, mp3, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                                          QStringLiteral("192k")}));
    // Reference: the decoded file from its start.
    const sl::Handle ref = sl::streamCreateFile(mp3.toStdString(), 0, 0, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    const auto all = sltest::render(ref, 6 * kRate, 2);
    sl::channelFree(ref);

    auto e = engine(mp3, 4000, 5000);
    e->Play();
    const auto out = pump(FMixer, kRate / 2, 1000);
    // Every 97th frame of the half second is compared, within 1e-6.
    for (int i = 0; i < kRate / 2; i += 97)
        ASSERT_NEAR(out[size_t(2 * i)], all[size_t(2 * (4 * kRate + i))], 1e-6) << i;
}

struct CurveCase
{
    // Expected gains at x = 0.25 and 0.5: line gives x; the downward parabola gives 1 - (1 - x)^2,
    // that is 0.4375 and 0.75; the upward parabola gives x^2, that is 0.0625 and 0.25.
    TCrossfadeCurveShape curve;
    double quarter, half; // gain at 1/4 and 1/2 of a fade-in from 0
};

TEST_F(EngineTest, FadeCurvesAtGivenSamples)
{
    const QString f = constantWav(QStringLiteral("dc.wav"), 4 * kRate, 0.5f);
    const CurveCase cases[] = {{csLine, 0.25, 0.5}, {csParabolaDown, 0.4375, 0.75}, {csParabolaUp, 0.0625, 0.25}};
    for (const auto &c : cases) {
        FIni->CrossfadeCurve = c.curve;
        // Each curve gets a new engine with a 1000 ms fade-in from cue-in 0; a constant 0.5 source
        // makes out / 0.5 the gain itself.
        auto e = engine(f, 0, 4000, 0, 1000);
        e->Play();
        const auto in = pump(FMixer, kRate);
        // Sample values count per channel: frame f is value 2f of the ramp of 88 200 values.
        EXPECT_NEAR(in[size_t(2 * (kRate / 4))] / 0.5, c.quarter, 1e-3) << c.curve;
        EXPECT_NEAR(in[size_t(2 * (kRate / 2))] / 0.5, c.half, 1e-3) << c.curve;
        EXPECT_NEAR(e->GetVolume(), 1.0, 1e-3);

        // The fade-out lasts 1000 ms from the moment FadeOut is called.
        e->SetTimeMark(tmFadeOutDuration, 1000);
        bool ended = false;
        e->OnEndEvent = [&](TPlaybackEngine *) { ended = true; };
        e->FadeOut();
        const auto out = pump(FMixer, kRate + 2000);
        const double x = 0.5, S = 1.0;
        // Halfway through the fade-out (x = 0.5), the line gives 0.5, the downward parabola gives
        // 1 - 0.25 = 0.75 and the upward one gives (0.5 - 1)^2 = 0.25.
        const double expected = c.curve == csLine ? 0.5 : c.curve == csParabolaDown ? S - S * x * x : S * (x - 1) * (x - 1);
        EXPECT_NEAR(out[size_t(2 * (kRate / 2))] / 0.5, expected, 1e-3) << c.curve;
        // Frame kRate + 1000 lies past the end of the 1000 ms fade, so it must already be silent.
        EXPECT_EQ(out[size_t(2 * (kRate + 1000))], 0.0f);
        EXPECT_TRUE(ended);
        EXPECT_EQ(e->PlaybackState(), psEnd);
    }
}

// The fade-in from the start and the fade-out from its mark sit on their exact samples, whatever the pull
// size and although no engine message is handled before the end (a busy main thread); straight into the
// player mixer and through the engine's own mixer (a start delay).
TEST_F(EngineTest, FadesRunFromTheirMarksWhateverThePullSize)
{
    FIni->CrossfadeCurve = csLine;
    const QString f = constantWav(QStringLiteral("dc.wav"), kRate, 0.5f);
    // A delay of 100 ms shifts all expected frames by start = 4410. Each pull size is run with a
    // fresh engine.
    for (const int delayMs : {0, 100}) {
        for (const int pull : kPullSizes) {
            SCOPED_TRACE(testing::Message() << "delay " << delayMs << " ms, pull " << pull);
            auto e = engine(f, 0, 1000, 0, 100);
            // With cue-out at 1000 ms, a fade-out mark of 300 puts the fade start at 700 ms, which
            // is what fadeOutAt encodes.
            e->SetTimeMark(tmFadeOut, 300);
            e->SetTimeMark(tmFadeOutDuration, 200);
            e->SetStartDelay(delayMs);
            bool ended = false;
            e->OnEndEvent = [&](TPlaybackEngine *) { ended = true; };
            e->Play();
            const int total = kRate + kRate / 4;
            // The 1.25 s pulled go past the 1 s of music, so the tail checks silence after the
            // track.
            const auto out = pumpPaced(FMixer, total, pull, total);
            const int start = delayMs * kRate / 1000;
            const int fadeOutAt = start + 700 * kRate / 1000;
            for (int n = 0; n < total; ++n) {
                // Expected output is source level, times the fade-in gain, times the fade-out
                // gain, for every frame.
                const double music = n >= start && n < start + kRate ? 0.5 : 0.0;
                const double fadeOut = n < fadeOutAt ? 1.0 : lineGain(1, 0, 200, n - fadeOutAt);
                ASSERT_NEAR(out[size_t(2 * n)], music * lineGain(0, 1, 100, n) * fadeOut, 1e-6) << n;
            }
            // The first and last samples of each fade.
            if (start == 0) {
                // The 100 ms fade-in is 4410 frames: frame 0 is still 0, frame 4410 is just below
                // full level, and 4411 is the first frame at 0.5.
                EXPECT_EQ(out[0], 0.0f);
                EXPECT_GT(out[2], 0.0f);
                EXPECT_LT(out[size_t(2 * 4410)], 0.5f);
                EXPECT_EQ(out[size_t(2 * 4411)], 0.5f);
            }
            // The frame at the fade-out mark is still at full level. The 200 ms fade spans 8820
            // frames, so frame fadeOutAt + 8821 is the first one that is silent.
            EXPECT_EQ(out[size_t(2 * (fadeOutAt - 1))], 0.5f);
            EXPECT_EQ(out[size_t(2 * fadeOutAt)], 0.5f);
            EXPECT_LT(out[size_t(2 * (fadeOutAt + 1))], 0.5f);
            EXPECT_GT(out[size_t(2 * (fadeOutAt + 8820))], 0.0f);
            EXPECT_EQ(out[size_t(2 * (fadeOutAt + 8821))], 0.0f);
            // The events still come, after the fact.
            EXPECT_TRUE(ended);
            EXPECT_EQ(e->PlaybackState(), psEnd);
        }
    }
}

// Every curve ends its fade-in on its own frame whatever block that frame falls in: from the next frame on
// the music plays at full level until the track ends, and on the way up the level never falls back.
TEST_F(EngineTest, FadeInEndsAtFullLevelOnItsFrameForEveryCurve)
{
    for (const TCrossfadeCurveShape curve : {csLine, csParabolaDown, csParabolaUp}) {
        FIni->CrossfadeCurve = curve;
        for (const int pull : {1, 441, 4096}) {
            for (const int fadeMs : {10, 100, 2000}) {
                SCOPED_TRACE(testing::Message() << "curve " << curve << ", pull " << pull << ", fade " << fadeMs);
                // 300 ms of full level follow each fade, so the check after endFrame has frames to
                // look at.
                const int lenMs = fadeMs + 300;
                const QString f = constantWav(QStringLiteral("dc%1.wav").arg(lenMs), lenMs * kRate / 1000, 0.5f);
                auto e = engine(f, 0, lenMs, 0, fadeMs);
                e->Play();
                const int total = lenMs * kRate / 1000;
                const auto out = pumpPaced(FMixer, total, pull, total);
                // For example, a 10 ms fade gives endFrame = 441, and a 2000 ms fade gives 88200.
                const int endFrame = fadeMs * kRate / 1000;
                // Up to endFrame the gain must never drop, across any block boundary of the chosen
                // pull size.
                for (int n = 1; n <= endFrame; ++n)
                    ASSERT_GE(out[size_t(2 * n)], out[size_t(2 * (n - 1))]) << n;
                // Both channels are checked, because the level after the fade must be exactly 0.5
                // in each.
                for (int n = endFrame + 1; n < total; ++n) {
                    ASSERT_EQ(out[size_t(2 * n)], 0.5f) << n;
                    ASSERT_EQ(out[size_t(2 * n + 1)], 0.5f) << n;
                }
            }
        }
    }
}

TEST_F(EngineTest, MixEventComesAheadWithTheExactFrameOfTheMixMark)
{
    const QString f = constantWav(QStringLiteral("dc.wav"), 4 * kRate, 0.25f);
    // With a mix mark 1000 ms before cue-out 4000, the mix frame is 3 * kRate. A preload time of
    // 1000 puts the preload event at about 2 * kRate.
    FIni->PreloadTime = 1000;
    auto e = engine(f, 0, 4000, 1000);
    std::vector<std::pair<char, int>> events;
    // now holds the frames pulled before the block whose events are running, so each event time is
    // known to within one 441-frame pull.
    int now = 0;
    // A value of -2 shows whether the mix event ever read MixTargetFrame.
    std::int64_t target = -2;
    e->OnMixEvent = [&](TPlaybackEngine *s) {
        events.push_back({'m', now});
        target = s->MixTargetFrame();
    };
    e->OnPreloadEvent = [&](TPlaybackEngine *) { events.push_back({'p', now}); };
    e->OnEndEvent = [&](TPlaybackEngine *) { events.push_back({'e', now}); };
    e->Play();
    pump(FMixer, 5 * kRate, 441, [&](int done) { now = done; });
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].first, 'p');
    EXPECT_EQ(events[1].first, 'm');
    EXPECT_EQ(events[2].first, 'e');
    EXPECT_GE(events[0].second, 2 * kRate);
    EXPECT_LE(events[0].second, 2 * kRate + 441);
    // The mix event must arrive kMixLeadMs before the mix frame, yet it still reports that exact
    // frame as the target.
    const int lead = TPlaybackEngineBass::kMixLeadMs * kRate / 1000;
    EXPECT_GE(events[1].second, 3 * kRate - lead);
    EXPECT_LE(events[1].second, 3 * kRate - lead + 441);
    EXPECT_EQ(target, 3 * kRate);
    EXPECT_GE(events[2].second, 4 * kRate);
}

// The next engine queued at the outgoing one's mix frame sounds from exactly that sample, whether the
// outgoing source plays straight into the player mixer or through a mixer of its own (start delay), and
// when the player mixer resamples it (44.1 kHz into 48 kHz: the mark lands on the nearest frame), whatever
// the pull size.
TEST_F(EngineTest, NextEngineStartsOnTheMixMarkSample)
{
    const QString a = constantWav(QStringLiteral("a.wav"), 3 * kRate, 0.25f);
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("mixrates"));
    struct Case
    {
        int mixerRate, delayMs, pull, mixMs;
    };
    // The mix mark of 997 ms at 48 kHz makes the mark fall between mixer frames. For example,
    // delay 100 gives 2103 ms, that is 92742 source frames, and llround(92742 * 48000 / 44100) =
    // 100944.
    std::vector<Case> cases{{kRate, 0, 512, 1000}, {kRate, 100, 512, 1000}, {48000, 100, 4096, 997}};
    for (const int pull : kPullSizes)
        cases.push_back({48000, 0, pull, 997});
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mixerRate << " Hz, delay " << c.delayMs << " ms, pull " << c.pull);
        const QString b = QDir(dir).filePath(QStringLiteral("b%1.wav").arg(c.mixerRate));
        // The next track is a 2 s stereo file at the mixer's own rate, level 0.5, so it sounds
        // together with a at 0.25 + 0.5 = 0.75.
        sltest::writeWav(b, std::vector<float>(size_t(c.mixerRate) * 2 * 2, 0.5f), c.mixerRate, 2);
        const sl::Handle mixer =
            sl::mixerCreate(std::uint32_t(c.mixerRate), 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
        auto ea = std::make_unique<TPlaybackEngineFile>(a, mixer);
        ea->InitPlayback();
        ea->SetTimeMark(tmLen, ea->GetPlaybackLen());
        ea->SetTimeMark(tmCueOut, 3000);
        ea->SetTimeMark(tmMix, c.mixMs);
        ea->SetStartDelay(c.delayMs);
        std::unique_ptr<TPlaybackEngineFile> eb;
        // The next engine is built and started from inside the mix event, scheduled at the frame
        // the event reports.
        ea->OnMixEvent = [&](TPlaybackEngine *s) {
            eb = std::make_unique<TPlaybackEngineFile>(b, mixer);
            eb->InitPlayback();
            eb->SetTimeMark(tmLen, eb->GetPlaybackLen());
            eb->SetTimeMark(tmCueOut, 2000);
            eb->SetScheduledStart(s->MixTargetFrame());
            eb->Play();
        };
        // Pull a few blocks beyond the start before the first one to be sure the mixer is ahead of the
        // main thread, as it is with a sound card.
        pump(mixer, 1000);
        ea->Play();
        const auto out = pumpPaced(mixer, c.mixerRate * 5 / 2, c.pull, 441);
        // The mark in the source's frames (behind the start delay), then in the player mixer's.
        const std::int64_t mark = (c.delayMs + 3000 - c.mixMs) * std::int64_t(kRate) / 1000;
        const auto mix = size_t(std::llround(double(mark) * c.mixerRate / kRate));
        ASSERT_TRUE(eb);
        EXPECT_EQ(eb->PlaybackState(), psPlay);
        // With resampling only a near match is possible. At equal rates, the lines below require
        // the exact values on both sides of the mark.
        EXPECT_NEAR(out[2 * (mix - 1)], 0.25f, 1e-4);
        EXPECT_NEAR(out[2 * mix], 0.75f, 1e-4);
        if (c.mixerRate == kRate) {
            EXPECT_EQ(out[2 * (mix - 1)], 0.25f);
            EXPECT_EQ(out[2 * mix], 0.75f);
        }
        // Both engines are released before the mixer they feed is freed.
        ea.reset();
        eb.reset();
        sl::channelFree(mixer);
    }
}

TEST_F(EngineTest, FadingAnEngineThatWaitsForItsStartSilencesIt)
{
    const QString b = constantWav(QStringLiteral("b.wav"), kRate, 0.5f);
    auto e = engine(b, 0, 1000);
    // The engine waits until frame kRate / 2 and is faded at kRate / 4, before it has sounded; no
    // sample may come out afterwards.
    e->SetScheduledStart(kRate / 2);
    e->SetTimeMark(tmFadeOutDuration, 300);
    e->Play();
    pump(FMixer, kRate / 4);
    e->FadeOut();
    const auto out = pump(FMixer, kRate);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(e->PlaybackState(), psEnd);
}

TEST_F(EngineTest, FadeOutBeforeTheMixMarkCancelsTheMixEvent)
{
    const QString f = constantWav(QStringLiteral("dc.wav"), 3 * kRate, 0.25f);
    // The mix mark sits at 2 s (3000 - 1000). A 200 ms fade-out starting at 0.5 s ends first, so
    // only the end event may fire.
    auto e = engine(f, 0, 3000, 1000);
    e->SetTimeMark(tmFadeOutDuration, 200);
    int mixes = 0, ends = 0;
    e->OnMixEvent = [&](TPlaybackEngine *) { ++mixes; };
    e->OnEndEvent = [&](TPlaybackEngine *) { ++ends; };
    e->Play();
    pump(FMixer, kRate / 2);
    e->FadeOut();
    pump(FMixer, kRate);
    EXPECT_EQ(mixes, 0);
    EXPECT_EQ(ends, 1);
}

TEST_F(EngineTest, PauseAndUnpauseWithRamps)
{
    const QString f = constantWav(QStringLiteral("dc.wav"), 4 * kRate, 0.5f);
    FIni->CrossfadeCurve = csLine;
    auto e = engine(f, 0, 4000);
    e->Play();
    pump(FMixer, 1000);
    // The pause takes effect at once, and its 100 ms ramp is long over by frame kRate / 4, which
    // must be silent.
    e->Pause(100);
    EXPECT_EQ(e->PlaybackState(), psPause);
    const auto paused = pump(FMixer, kRate / 2);
    EXPECT_EQ(paused[size_t(2 * (kRate / 4))], 0.0f);
    const int pos = e->GetPlaybackPos();
    e->Unpause(100);
    EXPECT_EQ(e->PlaybackState(), psPlay);
    const auto resumed = pump(FMixer, kRate / 2);
    // Frame 2205 is 50 ms into the linear 100 ms ramp, so the gain there is 0.5.
    EXPECT_NEAR(resumed[size_t(2 * 2205)] / 0.5, 0.5, 2e-3); // halfway up the 100 ms fade-in from 0
    EXPECT_NEAR(resumed[size_t(2 * 10000)], 0.5f, 1e-6);
    EXPECT_GT(e->GetPlaybackPos(), pos);
}

TEST_F(EngineTest, VoiceInsertAndBedMixedAtTheirOffsets)
{
    const QString f = constantWav(QStringLiteral("music.wav"), 5 * kRate, 0.25f);
    const QString voDir = orvanta::test::makeScratchDir(QStringLiteral("vo"));
    sltest::writeWav(QDir(voDir).filePath(QStringLiteral("insert.wav")), std::vector<float>(size_t(kRate) * 2, 0.5f),
                     kRate, 2);
    const QString bed = constantWav(QStringLiteral("bed.wav"), kRate / 3, 0.125f);
    // A setting of -6 dB turns into the factor att = 10^(-6/20), about 0.501, applied to the music
    // during the insert.
    FIni->MusicAttForVT = -6;
    FIni->MusicAttForVTFade = 200;

    struct Case
    {
        int voiceIns, position, cueIn;
        int insertFrom; // frame of the output where the insert starts
        int musicFrom;  // frame of the output where the music starts
    };
    // Each case gives the frames, fixed by the test, where the insert and the music begin. In the
    // last case the insert starts at once and the music waits half a second.
    const Case cases[] = {{2000, 0, 0, 2 * kRate, 0}, {2000, 1, 0, kRate, 0}, {1500, 1, 1000, 0, kRate / 2}};
    for (const auto &c : cases) {
        auto e = engine(f, c.cueIn, 5000);
        TPlaylistEntry item;
        item.VoiceIns = c.voiceIns;
        // The parameters are the voice folder, the position and a probability; 100 makes the
        // insert play.
        item.VoiceInsParams = voDir + QStringLiteral("|%1|100").arg(c.position);
        e->SetItem(item);
        e->Bed().Enabled = true;
        e->Bed().FN = bed;
        e->Play();
        const auto out = pump(FMixer, 4 * kRate);
        const float att = float(std::pow(10.0, -6 / 20.0));
        // Before the insert: music and bed, or the bed alone before the delayed music.
        const int probe = std::min(c.insertFrom, c.musicFrom);
        if (probe > 0) {
            EXPECT_NEAR(out[size_t(2 * (probe - 1))], 0.125f + (c.musicFrom == 0 ? 0.25f : 0.0f), 1e-5);
        }
        // The insert comes in at its offset (with the mixer's few-ms ramp-in of a new source).
        if (c.insertFrom > 0) {
            // Across the start frame the mixer's ramp-in keeps the jump under 1e-3. 441 frames
            // later the insert has reached its full 0.5.
            EXPECT_NEAR(out[size_t(2 * c.insertFrom)] - out[size_t(2 * (c.insertFrom - 1))], 0.0f, 1e-3);
            EXPECT_NEAR(out[size_t(2 * (c.insertFrom + 441))] - out[size_t(2 * (c.insertFrom - 1))], 0.5f, 0.02f);
        } else {
            EXPECT_NEAR(out[size_t(2 * 441)], 0.125f + 0.5f, 1e-4); // the bed and the insert; the music waits
            EXPECT_NEAR(out[size_t(2 * (c.musicFrom - 1))], 0.125f + 0.5f, 1e-4);
            EXPECT_NEAR(out[size_t(2 * c.musicFrom)], 0.125f + 0.5f + 0.25f * float(std::pow(10.0, -6 / 20.0)), 1e-4);
        }
        // Ducked in the middle of the insert, back up after it.
        const int mid = c.insertFrom + kRate / 2;
        // The ducking check runs only where the music has already begun; otherwise that frame
        // holds no music to duck.
        if (mid > c.musicFrom) {
            EXPECT_NEAR(out[size_t(2 * mid)], 0.125f + 0.5f + 0.25f * att, 1e-4) << c.voiceIns;
        }
        EXPECT_NEAR(out[size_t(2 * (c.insertFrom + kRate + 10))], 0.125f + 0.25f, 1e-4) << c.voiceIns;
        // VOLen reports the insert file's length, which is one second of frames.
        EXPECT_EQ(e->VOLen(), 1000);
        e->Stop();
        // A short pull after Stop runs the stop through the mixer before the next case reuses it.
        pump(FMixer, 100);
    }

    // No insert with inserts switched off or a probability of 0.
    for (int round = 0; round < 2; ++round) {
        // Round 0 switches inserts off, with probability 100. Round 1 switches them on, with
        // probability 0. In both the music must stay at 0.25.
        VoiceInsertsOn = round != 0;
        auto e = engine(f, 0, 5000);
        TPlaylistEntry item;
        item.VoiceIns = 100;
        item.VoiceInsParams = voDir + (round == 0 ? QStringLiteral("|0|100") : QStringLiteral("|0|0"));
        e->SetItem(item);
        e->Play();
        const auto out = pump(FMixer, kRate / 2);
        EXPECT_NEAR(out[size_t(2 * (kRate / 4))], 0.25f, 1e-6);
        e->Stop();
    }
    // VoiceInsertsOn is global, so it is set back for the tests that follow.
    VoiceInsertsOn = true;
}

// A voice insert over the track starts and ends on its own samples, whatever the pull size and with no
// engine message handled meanwhile (the music is not ducked here, so the insert shows alone).
TEST_F(EngineTest, OverlayStartsAndEndsOnItsSamplesWhateverThePullSize)
{
    const QString f = constantWav(QStringLiteral("music.wav"), 2 * kRate, 0.25f);
    const QString voDir = orvanta::test::makeScratchDir(QStringLiteral("vo-exact"));
    sltest::writeWav(QDir(voDir).filePath(QStringLiteral("insert.wav")),
                     std::vector<float>(size_t(kRate) * 3 / 10 * 2, 0.5f), kRate, 2);
    // At 0 dB no ducking happens, so the overlay frames are exactly 0.25 + 0.5.
    FIni->MusicAttForVT = 0;
    // VoiceIns 510 places the insert at 510 ms, that is frame 22491, and its 0.3 s file ends at
    // from + 13230.
    const int from = 510 * kRate / 1000, to = from + kRate * 3 / 10;
    const auto ramp = int(sl::gainRampFrames(kRate));
    for (const int pull : kPullSizes) {
        SCOPED_TRACE(pull);
        auto e = engine(f, 0, 2000);
        TPlaylistEntry item;
        item.VoiceIns = 510;
        item.VoiceInsParams = voDir + QStringLiteral("|0|100");
        e->SetItem(item);
        e->Play();
        const auto out = pumpPaced(FMixer, kRate, pull, kRate);
        EXPECT_EQ(out[size_t(2 * (from - 1))], 0.25f);
        // Past the mixer's gain ramp the sum must be complete. The frame just before from and the
        // frame at to carry no insert at all.
        EXPECT_NEAR(out[size_t(2 * (from + ramp))], 0.75f, 1e-6);
        EXPECT_NEAR(out[size_t(2 * (to - 1))], 0.75f, 1e-6);
        EXPECT_EQ(out[size_t(2 * to)], 0.25f);
        e->Stop();
    }
}

TEST_F(EngineTest, StartDelayPlaysSilenceFirst)
{
    const QString f = constantWav(QStringLiteral("dc.wav"), 2 * kRate, 0.25f);
    auto e = engine(f, 0, 2000);
    // 500 ms of silence come first: frame kRate / 2 - 1 is zero, and frame kRate / 2 is the first
    // music sample.
    e->SetStartDelay(500);
    bool silenceEnded = false;
    e->OnStartSilenceEnd = [&](TPlaybackEngine *) { silenceEnded = true; };
    e->Play();
    // SilenceNow is already true right after Play, before any frame has been pulled.
    EXPECT_TRUE(e->SilenceNow());
    const auto out = pump(FMixer, kRate);
    EXPECT_EQ(out[size_t(2 * (kRate / 2 - 1))], 0.0f);
    EXPECT_EQ(out[size_t(2 * (kRate / 2))], 0.25f);
    EXPECT_TRUE(silenceEnded);
    EXPECT_FALSE(e->SilenceNow());
}

TEST_F(EngineTest, AutoAmpBringsAQuietToneUpWithinItsLimits)
{
    const QString f = wavOf(QStringLiteral("quiet.wav"), 8 * kRate, [](int i) {
        return 0.05f * float(std::sin(2 * 3.14159265358979 * 440 * i / kRate));
    });
    auto e = engine(f, 0, 8000);
    FX_AUTOAMPPRESET p;
    p.target_lev = 0.5f;
    p.quiet_lev = 0.001f;
    p.rate = 0.02f;
    p.delay = 0.1f;
    // The preset must be in place before Update, and Add comes after Play; IsOn then confirms the
    // processing is active.
    e->AutoAmp()->Preset = p;
    e->AutoAmp()->Update();
    e->Play();
    e->AutoAmp()->Add();
    ASSERT_TRUE(e->AutoAmp()->IsOn());
    const auto out = pump(FMixer, 8 * kRate, 4410);
    float peak = 0;
    // Only the last second is measured, after the level has settled.
    for (int i = 7 * kRate; i < 8 * kRate; ++i)
        peak = std::max(peak, std::fabs(out[size_t(2 * i)]));
    EXPECT_GT(peak, 0.2f); // four times the input
    EXPECT_LE(peak, 0.55f);
    // A multiplier above 4 matches the quadrupled peak. The 11 ceiling stays just above the 0.5 /
    // 0.05 = 10 the target would ask for.
    EXPECT_GT(e->AutoAmp()->StateData().multiplier, 4.0f);
    EXPECT_LE(e->AutoAmp()->StateData().multiplier, 11.0f);

    // A track with a replay gain is left alone.
    auto rg = engine(f, 0, 8000);
    // With replay gain marked, Add leaves auto-amp off.
    rg->SetHasReplayGain(true);
    rg->AutoAmp()->Add();
    EXPECT_FALSE(rg->AutoAmp()->IsOn());
}

TEST_F(EngineTest, DurationLimitSumsTheEventsEnginesAndRestartsWithTheEvent)
{
    const QString f = constantWav(QStringLiteral("dc.wav"), 3 * kRate, 0.25f);
    // The total for event 77 is shared by engines and starts from zero here.
    orvanta::ResetDurationLimit(77);
    int limits = 0;
    int firedAt = -1, now = 0;
    {
        auto a = engine(f, 0, 3000);
        a->SetDurationLimit(77, 1);
        a->OnDurationLimit = [&](TPlaybackEngine *) { ++limits; };
        a->Play();
        // Engine a adds 0.6 s, so b reaches the limit of 1 after another 0.4 s. The firing time is
        // checked to within three pulls.
        pump(FMixer, int(0.6 * kRate));
        a->Stop();
    }
    auto b = engine(f, 0, 3000);
    b->SetDurationLimit(77, 1);
    b->OnDurationLimit = [&](TPlaybackEngine *) {
        ++limits;
        firedAt = now;
    };
    b->Play();
    pump(FMixer, kRate, 441, [&](int done) { now = done; });
    EXPECT_EQ(limits, 1);
    EXPECT_GE(firedAt, int(0.4 * kRate));
    EXPECT_LE(firedAt, int(0.4 * kRate) + 3 * 441);
    b->Stop();

    // The event starting again starts its total from 0.
    orvanta::ResetDurationLimit(77);
    auto c = engine(f, 0, 3000);
    c->SetDurationLimit(77, 1);
    int cLimits = 0;
    c->OnDurationLimit = [&](TPlaybackEngine *) { ++cLimits; };
    c->Play();
    pump(FMixer, int(0.8 * kRate));
    EXPECT_EQ(cLimits, 0);
}

TEST(StreamManager, EngineClassesCleanupAndReadOnlyMark)
{
    TStreamManager m(0);
    auto kind = [&](const QString &fn) {
        // A mixer handle of 0 is enough here, since only the class of the engine the factory
        // builds is inspected.
        std::unique_ptr<TPlaybackEngine> e(m.GetEngineClass(fn)(fn, 0));
        if (dynamic_cast<TPlaybackEnginePause *>(e.get()))
            return 'p';
        if (dynamic_cast<TPlaybackEngineDTMF *>(e.get()))
            return 'd';
        if (dynamic_cast<TPlaybackEngineURL *>(e.get()))
            return 'u';
        return 'f';
    };
    EXPECT_EQ(kind(QStringLiteral("pause #5")), 'p');
    EXPECT_EQ(kind(QStringLiteral("DTMF=123")), 'd');
    EXPECT_EQ(kind(QStringLiteral("http://127.0.0.1:1/x")), 'u');
    EXPECT_EQ(kind(QStringLiteral("/music/a.mp3")), 'f');
    // Once set, OnGetStreamType replaces the factory the manager chose, so even an mp3 path gets a
    // pause engine.
    m.OnGetStreamType = [](const QString &, TPlaybackEngineFactory &f) {
        f = [](const QString &fn, std::uint32_t mx) -> TPlaybackEngine * { return new TPlaybackEnginePause(fn, mx); };
    };
    EXPECT_EQ(kind(QStringLiteral("/music/a.mp3")), 'p');
    m.OnGetStreamType = nullptr;

    // Each missing file still makes a stream. The main stream ends at once with an error code, and
    // DoCleanupStreams removes all twelve.
    for (int i = 0; i < 12; ++i)
        m.NewStream(QStringLiteral("/no/such/file%1.wav").arg(i));
    EXPECT_EQ(m.Count(), 12);
    EXPECT_EQ(m.MainStream()->PlaybackState(), psEnd);
    EXPECT_NE(m.MainStream()->ErrorCode(), 0u);
    m.DoCleanupStreams();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_THROW(m.GetStream(0), std::out_of_range);

    TPlaybackEnginePause e(QStringLiteral("pause #10"), 0);
    e.SetTimeMark(tmLen, 10000);
    e.SetTimeMark(tmCueOut, 9500);
    // tmEndSilence is derived from the other marks as length minus cue-out, 10000 - 9500 = 500,
    // and it cannot be set.
    EXPECT_EQ(e.GetTimeMark(tmEndSilence), 500);
    EXPECT_THROW(e.SetTimeMark(tmEndSilence, 1), std::runtime_error);
}

TEST_F(EngineTest, PauseEngineSeeksByOffsetAndEndsAtItsLength)
{
    auto e = std::make_unique<TPlaybackEnginePause>(QStringLiteral("pause #2"), FMixer);
    e->InitPlayback();
    // The number after # is taken in seconds: pause #2 gives 2000 ms.
    EXPECT_EQ(e->GetPlaybackLen(), 2000);
    e->SetTimeMark(tmLen, 2000);
    e->SetTimeMark(tmCueOut, 2000);
    int endedAt = -1, now = 0;
    e->OnEndEvent = [&](TPlaybackEngine *) { endedAt = now; };
    e->Play();
    pump(FMixer, kRate / 2, 441, [&](int d) { now = d; });
    // After 0.5 s of play, seeking to 1000 ms leaves 1 s to go, so the end falls about 1.5 s after
    // Play.
    e->SetPlaybackPos(1000); // the silence goes on; the position and the marks move by 500 ms
    EXPECT_NEAR(e->GetPlaybackPos(), 1000, 1);
    // now keeps counting from the first pull, so endedAt is measured from Play.
    pump(FMixer, kRate * 3 / 2, 441, [&](int d) { now = kRate / 2 + d; });
    EXPECT_GE(endedAt, kRate * 3 / 2);
    EXPECT_LE(endedAt, kRate * 3 / 2 + 2 * 441);
}

} // namespace
