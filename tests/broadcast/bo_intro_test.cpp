// The station intro on connection: what the encoder receives, read back as the raw PCM a custom encoder
// program (dd) writes to a file.

#include "bo_test_env.h"

#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_formats.h"
#include "core/settings/broadcast_outputs.h"
#include "sl_test_util.h"
#include "stream_test_server.h"
#include "wait.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace botest;

namespace {

// A constant level, so that every sample tells which source it came from and at what gain.
QString LevelFile(const QString &ADir, const char *AName, int AFrames, float ALevel)
{
    const QString path = ADir + QLatin1String(AName);
    sltest::writeWav(path, std::vector<float>(std::size_t(AFrames) * 2, ALevel), 44100, 2);
    return path;
}

// Left-channel samples of the s16le stereo PCM the encoder received, as floats.
std::vector<float> CapturedLeft(const QString &AFile)
{
    QFile f(AFile);
    std::vector<float> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray raw = f.readAll();
    const auto *s = reinterpret_cast<const std::int16_t *>(raw.constData());
    for (qsizetype i = 0; i + 1 < raw.size() / 2; i += 2)
        out.push_back(float(s[i]) / 32767.0f);
    return out;
}

// "start:level" of the first runs of equal levels (two decimals), for failure messages.
std::string IntroRuns(const std::vector<float> &ASamples)
{
    std::string out;
    int runs = 0;
    for (std::size_t i = 0; i < ASamples.size() && runs < 12; ++i) {
        if (i == 0 || std::lround(ASamples[i] * 100) != std::lround(ASamples[i - 1] * 100)) {
            out += std::to_string(i) + ":" + std::to_string(std::lround(ASamples[i] * 100)) + " ";
            ++runs;
        }
    }
    return out;
}

struct IntroCase {
    const char *Name;
    const char *Intro; // "" = none set; "missing"; "empty"; "level"
    bool Plays;
};

TEST(StationIntro, PlaysBeforeTheProgrammeWhichFadesIn)
{
    constexpr int kIntroFrames = 20011; // no multiple of any block size
    constexpr int kRampFrames = 256;
    constexpr float kIntroLevel = 0.5f, kProgLevel = 0.25f;
    const IntroCase cases[] = {
        {"intro plays first", "level", true},
        {"intro file missing", "missing", false},
        {"intro file empty", "empty", false},
        {"no intro set", "", false},
    };
    for (const IntroCase &c : cases) {
        SCOPED_TRACE(c.Name);
        World w(QStringLiteral("intro_%1").arg(QLatin1String(c.Intro)));
        const QString pcm = w.Dir + QStringLiteral("received.raw");
        TCustomEncoder *e = w.Settings.CustomEncoders->Add();
        e->CommandLine = QStringLiteral("dd of=%1 status=none").arg(pcm);
        e->ContentType = QStringLiteral("audio/x-raw");
        const QString intro = QLatin1String(c.Intro);
        w.Settings.PlayIntro = !intro.isEmpty();
        if (intro == QLatin1String("level"))
            w.Settings.IntroFile = LevelFile(w.Dir, "intro.wav", kIntroFrames, kIntroLevel);
        else if (intro == QLatin1String("missing"))
            w.Settings.IntroFile = w.Dir + QStringLiteral("none.wav");
        else if (intro == QLatin1String("empty"))
            w.Settings.IntroFile = LevelFile(w.Dir, "empty.wav", 0, kIntroLevel);
        w.Prog->Play(LevelFile(w.Dir, "programme.wav", 44100 * 30, kProgLevel));
        w.AddOutput(QStringLiteral("[IL]:%1").arg(FreePort()), {}, orvanta::fmtCustom);
        StartEncoder(0);
        ASSERT_TRUE(w.WaitConnected(1, 5000)) << w.Log.All().join('\n').toStdString();
        // Intro plus the one-second fade and some programme after it.
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return QFile(pcm).size() >= 44100 * 4 * 3; }, 10000));
        StopEncoder(0);

        const std::vector<float> got = CapturedLeft(pcm);
        ASSERT_GE(got.size(), std::size_t(44100 * 3));
        const float tol = 2.0f / 32767.0f;
        if (c.Plays) {
            // The intro from the first sample on (after the mixer's 5 ms ramp-in), whole, and nothing of the
            // programme under it.
            for (int i = 1; i < kRampFrames; ++i)
                ASSERT_GE(got[std::size_t(i)], got[std::size_t(i - 1)]) << "frame " << i << ", runs " << IntroRuns(got);
            for (int i = kRampFrames; i < kIntroFrames; ++i)
                ASSERT_NEAR(got[std::size_t(i)], kIntroLevel, tol) << "frame " << i << ", runs " << IntroRuns(got);
            // Then the programme, from silence up to its level over one second, linearly.
            const std::size_t p = kIntroFrames;
            EXPECT_NEAR(got[p], 0.0f, 0.01f);
            EXPECT_NEAR(got[p + 22050], kProgLevel / 2, 0.01f);
            EXPECT_NEAR(got[p + 33075], kProgLevel * 3 / 4, 0.01f);
            for (std::size_t i = p + 44100; i < p + 44100 + 4096; ++i)
                ASSERT_NEAR(got[i], kProgLevel, tol) << "frame " << i << ", runs " << IntroRuns(got);
        } else {
            // The programme at once (after the ramp-in), at full level.
            for (std::size_t i = kRampFrames; i < 44100; ++i)
                ASSERT_NEAR(got[i], kProgLevel, tol) << "frame " << i << ", runs " << IntroRuns(got);
        }
    }
}

} // namespace
