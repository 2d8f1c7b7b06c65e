// Loudness, tempo, silence and mix-point analysis of files made by ffmpeg, against ffmpeg's own loudness
// reading and the track scanner of the audio engine.
#include "audio_gen.h"
#include "media_fixture.h"
#include "test_env.h"

#include "audio/engine/audio_trackscanner.h"
#include "library/analysis/decode_pass.h"
#include "library/analysis/level_envelope.h"
#include "library/analysis/ov_bpm.h"
#include "library/analysis/ov_normalize.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One scratch folder serves the whole suite. Dir exists only between SetUpTestSuite and
// TearDownTestSuite, and Path joins file names into it.
class Analysis : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Dir = new QString(orvanta::test::makeScratchDir(QStringLiteral("analysis"))); }
    static void TearDownTestSuite()
    {
        delete Dir;
        Dir = nullptr;
    }
    static QString Path(const QString &AName) { return *Dir + QLatin1Char('/') + AName; }
    static QString *Dir;
};

QString *Analysis::Dir = nullptr;

// As a stop callback, this asks for a stop at the first check, so a reading given {stopAtOnce,
// nullptr} ends before it finishes.
bool stopAtOnce(void *) { return true; }

} // namespace

TEST_F(Analysis, LoudnessAgreesWithFfmpeg)
{
    // The cases vary the container, sample rate, channel count, level and frequency.
    const struct {
        const char *name;
        double seconds, db, freq;
        int rate, channels;
    } cases[] = {
        {"loud.wav", 7.3, -3, 997, 44100, 2},
        {"quiet.flac", 5.1, -30, 440, 48000, 2},
        {"mono.mp3", 6.0, -12, 1500, 44100, 1},
        {"low.ogg", 4.4, -20, 100, 22050, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString fn = MakeTone(Path(QLatin1String(c.name)), c.seconds, c.db, c.freq, c.rate, c.channels);
        ASSERT_FALSE(fn.isEmpty());
        const double reference = FfmpegLoudness(fn);
        ASSERT_TRUE(std::isfinite(reference));
        // 1234 is preset so that a call that never writes the gain would fail the next check.
        double gain = 1234;
        ASSERT_TRUE(GetFileLoudness(fn, -14.0, gain, {}));
        // The gain takes the measured loudness L to the target, gain = -14 - L, so -14 - gain
        // recovers L for the comparison with ffmpeg within 0.1.
        EXPECT_NEAR(-14.0 - gain, reference, 0.1);
    }
}

TEST_F(Analysis, LoudnessFailuresLeaveTheGainAlone)
{
    const QString tone = MakeTone(Path(QStringLiteral("gain.wav")), 3, -9);
    const QString silent = MakeSound(Path(QStringLiteral("silent.wav")), QStringLiteral("0"), 3);
    const QString garbage = Path(QStringLiteral("garbage.mp3"));
    // A file of one repeated byte stands in for a file that no decoder reads.
    WriteAll(garbage, QByteArray(20000, '\x5a'));
    double gain = 77;
    EXPECT_FALSE(GetFileLoudness(garbage, -14, gain, {}));
    EXPECT_FALSE(GetFileLoudness(Path(QStringLiteral("missing.wav")), -14, gain, {}));
    EXPECT_FALSE(GetFileLoudness(silent, -14, gain, {})) << "-inf LUFS gives no level";
    EXPECT_FALSE(GetFileLoudness(tone, -14, gain, {stopAtOnce, nullptr})) << "a stopped reading is no result";
    // After four failed calls, gain still holds its preset 77.
    EXPECT_EQ(gain, 77);
    // Target -14 on a file measuring L gives -14 - L, whatever the target.
    double a = 0, b = 0;
    ASSERT_TRUE(GetFileLoudness(tone, -14, a, {}));
    ASSERT_TRUE(GetFileLoudness(tone, -20, b, {}));
    // (-14 - L) - (-20 - L) = 6, whatever L is.
    EXPECT_NEAR(a - b, 6.0, 1e-9);
    double g = 0;
    EXPECT_TRUE(GainForLoudness(-9, -14, g));
    // GainForLoudness gives target minus level: -14 - (-9) = -5, and -14 - (-20) = 6.
    EXPECT_EQ(g, -5);
    EXPECT_TRUE(GainForLoudness(-20, -14, g));
    EXPECT_EQ(g, 6);
    // A level of -inf or NaN is refused.
    EXPECT_FALSE(GainForLoudness(-HUGE_VAL, -14, g));
    EXPECT_FALSE(GainForLoudness(NAN, -14, g));
}

TEST_F(Analysis, TempoOfClickTracks)
{
    for (const double bpm : {90.0, 120.0, 128.0}) {
        SCOPED_TRACE(bpm);
        // Each click track runs 75 seconds, which is past the minute that tempo needs.
        const QString fn = MakeClickTrack(Path(QStringLiteral("click%1.wav").arg(bpm)), bpm, 75);
        ASSERT_FALSE(fn.isEmpty());
        int found = -1;
        ASSERT_TRUE(GetFileBpm(fn, found, {}));
        EXPECT_NEAR(found, bpm, 1.0);
    }
}

TEST_F(Analysis, TempoNeedsAMinuteAndADecodableFile)
{
    const QString jingle = MakeClickTrack(Path(QStringLiteral("jingle.wav")), 120, 45);
    int bpm = -5;
    // At 45 seconds the jingle is under a minute, so no tempo is found, while loudness has no such
    // minimum.
    EXPECT_FALSE(GetFileBpm(jingle, bpm, {}));
    double gain = 0;
    EXPECT_TRUE(GetFileLoudness(jingle, -14, gain, {})) << "a jingle is still measured";
    const QString garbage = Path(QStringLiteral("garbage.flac"));
    WriteAll(garbage, QByteArray(5000, '\x01'));
    EXPECT_FALSE(GetFileBpm(garbage, bpm, {}));
    EXPECT_EQ(bpm, -5);

    // Halves go to the even neighbour: 120.5 gives 120 and 121.5 gives 122. Zero and negative
    // tempos are refused.
    const struct {
        float in;
        bool ok;
        int out;
    } rounding[] = {{120.5f, true, 120}, {121.5f, true, 122}, {119.4f, true, 119}, {0.0f, false, 0}, {-3.0f, false, 0}};
    for (const auto &r : rounding) {
        int v = -1;
        EXPECT_EQ(RoundBpm(r.in, v), r.ok) << r.in;
        if (r.ok) {
            EXPECT_EQ(v, r.out) << r.in;
        }
    }
}

TEST_F(Analysis, LongFilesAreReadFromHalfAMinuteToFourMinutes)
{
    // Silence over the first 30 s and after 4:00 is never read: the tempo is that of the middle.
    TBpmSink sink;
    // A 300-second file at 44.1 kHz is read from frame 30 × 44100 up to frame 240 × 44100.
    ASSERT_TRUE(sink.Start(44100, 2, 44100LL * 300));
    EXPECT_EQ(sink.FirstFrame(), 44100LL * 30);
    EXPECT_EQ(sink.EndFrame(), 44100LL * 240);
    // A 239-second file is read from its first frame.
    ASSERT_TRUE(sink.Start(48000, 2, 48000LL * 239));
    EXPECT_EQ(sink.FirstFrame(), 0);
    // A 59-second file is refused, as under a minute.
    EXPECT_FALSE(sink.Start(48000, 2, 48000LL * 59));
}

TEST_F(Analysis, SilentHeadAndTailAgreeWithTheTrackScanner)
{
    const QString fn = MakeToneWithSilence(Path(QStringLiteral("cues.flac")), 2.0, 10.0, 3.0);
    ASSERT_FALSE(fn.isEmpty());
    TLevelEnvelopeSink env;
    // 2 s of silence, 10 s of tone and 3 s of silence give 15 s in total.
    const TDecodePassResult pass = DecodeForAnalysis(fn, {&env}, {});
    ASSERT_TRUE(pass.Ok) << pass.Error.toStdString();
    EXPECT_EQ(pass.Frames, 44100 * 15);
    // The dB thresholds are turned into amplitudes: -35 dB for the start and -43 dB for the end.
    const double thrStart = std::pow(10.0, -35.0 / 20), thrEnd = std::pow(10.0, -43.0 / 20);
    // One analysis block of stereo float at 44.1 kHz.
    const double block = double(kAnalysisBlockFloats) / 2 / 44100;
    // Levels of 0, -10 and +12 dB must not move the cues, because the tone's edges are sharp.
    for (const double level : {0.0, -10.0, 12.0}) {
        SCOPED_TRACE(level);
        const TSilenceScan scan = ScanSilence(env, thrStart, thrEnd, level);
        // The start cue lies 25 ms before the tone begins, and the end cue at the tone's end, 12
        // s.
        EXPECT_NEAR(scan.StartSec, 2.0 - 0.025, 0.005);
        EXPECT_NEAR(scan.EndSec, 12.0, 0.005);
        EXPECT_DOUBLE_EQ(scan.LengthSec, 15.0);

        TTrackScanner scanner(thrStart, thrEnd, 0, 0, true, level);
        const TTrackScanData ref = scanner.Scan(fn, stSilence);
        EXPECT_NEAR(scan.StartSec, ref.start_sec, block);
        EXPECT_NEAR(scan.EndSec, ref.length_sec - ref.end_sec, block);
    }
    // A level that takes the whole tone under the thresholds: no audible part at all.
    const TSilenceScan mute = ScanSilence(env, thrStart, thrEnd, -50);
    // With nothing audible, the start comes 25 ms before the end of the file and the end is the
    // file's length.
    EXPECT_NEAR(mute.StartSec, 15.0 - 0.025, 0.001);
    EXPECT_NEAR(mute.EndSec, 15.0, 0.001);
}

TEST_F(Analysis, MixPointAtTheThreshold)
{
    // -6 dBFS for 20 s, then -20 dBFS for 5 s: at -14 dB the mix point is 5 s before the end; at -24 dB
    // the quiet part counts too; a level of +10 dB lifts the quiet part over -14 dB.
    const QString fn = MakeSound(Path(QStringLiteral("mix.wav")),
                                 QStringLiteral("if(lt(t\\,20)\\,0.5\\,0.1)*sin(2*PI*997*t)"), 25);
    ASSERT_FALSE(fn.isEmpty());
    TLevelEnvelopeSink env;
    ASSERT_TRUE(DecodeForAnalysis(fn, {&env}, {}).Ok);
    const double thr14 = std::pow(10.0, -14.0 / 20);
    // The result is in milliseconds before the end: the 5 s quiet tail is under -14 dB, so 5000.
    EXPECT_NEAR(ScanMixPoint(env, thr14, 0), 5000, 3);
    EXPECT_NEAR(ScanMixPoint(env, std::pow(10.0, -24.0 / 20), 0), 0, 3);
    EXPECT_NEAR(ScanMixPoint(env, thr14, 10), 0, 3);
    TTrackScanner scanner(0, 0, 0, thr14, true, 0);
    EXPECT_NEAR(double(ScanMixPoint(env, thr14, 0)), double(scanner.Scan(fn, stMix).DetectedMixPoint), 3);
    // Nothing loud in the last minute: the window's start.
    const QString quiet = MakeSound(Path(QStringLiteral("quiet70.wav")), QStringLiteral("0.01*sin(2*PI*440*t)"), 70, 8000, 1);
    TLevelEnvelopeSink env2;
    ASSERT_TRUE(DecodeForAnalysis(quiet, {&env2}, {}).Ok);
    // A 70-second tone at 0.01 never reaches -14 dB, so the result is 60000, the start of the
    // last-minute window.
    EXPECT_EQ(ScanMixPoint(env2, thr14, 0), 60000);
}

TEST_F(Analysis, EnvelopeKeepsItsPeaksWhenItGrowsCoarser)
{
    // 1,000 frames of silence with one loud frame at 777, in stretches of 4 and at most 16 stretches.
    std::vector<float> mono(1000, 0.0f);
    mono[777] = 0.9f;
    // 1000 frames would need 250 stretches of 4. The stretch grows 4, 8, 16, 32, 64 until 16
    // stretches cover the frames.
    TLevelEnvelopeSink env(4, 16);
    ASSERT_TRUE(env.Start(1000, 1, 1000));
    // The frames are fed in chunks of 441, with a shorter last chunk.
    for (std::size_t at = 0; at < mono.size(); at += 441)
        env.Add(mono.data() + at, std::int64_t(at), std::uint32_t(std::min<std::size_t>(441, mono.size() - at)));
    EXPECT_EQ(env.Frames(), 1000);
    EXPECT_EQ(env.StretchFrames(), 64u);
    // Frame 777 lies in the stretch that covers frames 768 to 832, and that stretch keeps its peak
    // of 0.9.
    EXPECT_EQ(env.FirstAbove(0.5f), 768);
    EXPECT_EQ(env.EndOfLastAbove(0.5f), 832);
    // A level above every peak gives the frame count for the first match and -1 for the last.
    EXPECT_EQ(env.FirstAbove(0.95f), 1000);
    EXPECT_EQ(env.EndOfLastAbove(0.95f), -1);
}

TEST_F(Analysis, ATruncatedFileIsDamaged)
{
    const QString whole = MakeTone(Path(QStringLiteral("whole.flac")), 20, -6);
    const QByteArray bytes = ReadAll(whole);
    const QString cut = Path(QStringLiteral("cut.flac"));
    // Half of a 20-second file is kept, so decoding stops about halfway through.
    WriteAll(cut, bytes.left(bytes.size() / 2));
    TLoudnessSink sink;
    const TDecodePassResult r = DecodeForAnalysis(cut, {&sink}, {});
    EXPECT_FALSE(r.Ok);
    // The error gives the second where the data ends and the full length of 20.0 s.
    EXPECT_TRUE(r.Error.startsWith(QLatin1String("the file ends at 9.")) && r.Error.endsWith(QLatin1String("of its 20.0 s")))
        << r.Error.toStdString();
    // The whole file, read with a fresh sink, decodes without error.
    TLoudnessSink again;
    EXPECT_TRUE(DecodeForAnalysis(whole, {&again}, {}).Ok);
}
