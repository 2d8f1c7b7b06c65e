#include "audio/engine/audio_trackscanner.h"
#include "engine_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using enginetest::kRate;

// 2 s of silence, 3 s of a 440 Hz tone at half scale, 1.5 s of silence.
float gapped(int i)
{
    return i >= 2 * kRate && i < 5 * kRate ? 0.5f * float(std::sin(2 * 3.14159265 * 440 * i / kRate)) : 0.0f;
}

// One analysis block is 65 536 float samples: 32 768 stereo frames.
constexpr double kBlockSec = 32768.0 / kRate;

TEST(TrackScanner, FindsLeadingAndTrailingSilence)
{
    const QString f = enginetest::wavOf(QStringLiteral("gapped.wav"), int(6.5 * kRate), gapped);
    TTrackScanner s(0.0177827941, 0.0070794578, 0, 0, false, 0);
    const TTrackScanData d = s.Scan(f, stSilence | stMix);
    EXPECT_NEAR(d.length_sec, 6.5, 1e-6);
    EXPECT_LT(d.start_sec, 2.0);
    EXPECT_GT(d.start_sec, 2.0 - kBlockSec);
    EXPECT_NEAR(d.start_sec, 1.975, 0.002); // the first loud sample, less 25 ms
    EXPECT_NEAR(d.end_sec, 1.5, kBlockSec);
    EXPECT_NEAR(d.end_sec, 1.5, 0.001);
    EXPECT_NEAR(double(d.DetectedMixPoint), 1500, 1);
    EXPECT_EQ(d.PrescannedLength, -1);
}

TEST(TrackScanner, GivenMarksMissingFileAndLoudStart)
{
    const QString f = enginetest::wavOf(QStringLiteral("gapped.wav"), int(6.5 * kRate), gapped);
    TTrackScanner s(0.0177827941, 0.0070794578, 0, 0, true, 0);
    s.StartSec = 1.5;
    s.EndSec = 6.0;
    TTrackScanData d = s.Scan(f, stSilence);
    EXPECT_DOUBLE_EQ(d.start_sec, 1.5);
    EXPECT_EQ(d.start_bytes, -1);
    EXPECT_NEAR(d.end_sec, 0.5, 1e-6);
    EXPECT_EQ(d.end_bytes, -1);
    EXPECT_GT(d.PrescannedLength, 0);

    d = s.Scan(QStringLiteral("/no/such/file.wav"), stSilence);
    EXPECT_DOUBLE_EQ(d.start_sec, 1.5);
    EXPECT_DOUBLE_EQ(d.end_sec, -6.0); // the given end turned into a tail against a length of 0
    EXPECT_EQ(d.DetectedMixPoint, -1);

    const QString loud = enginetest::constantWav(QStringLiteral("loud.wav"), kRate, 0.5f);
    TTrackScanner l(0.0177827941, 0.0070794578, 0, 0, false, 0);
    d = l.Scan(loud, stSilence);
    EXPECT_EQ(d.start_bytes, 0);
    EXPECT_EQ(d.end_bytes, 0);
}

} // namespace
