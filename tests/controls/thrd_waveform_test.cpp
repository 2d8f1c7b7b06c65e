/*
 * These tests check that the waveform thread turns a decoded track into the bar's WF values, 8-bit
 * peaks with four floats of bytes per value. They check how the bar's length bounds those values,
 * which items are refused, and how a newer request, Stop or the bar's destruction drops older
 * work. ffmpeg makes one- and two-channel stepped tones once per suite. Tests swap in fake
 * decoders through the peak-source factory and a fixed level reader, and TearDown stops the
 * threads and restores both hooks. After each StartTrackWaveform, settle() waits for the threads
 * and then runs the event loop, because the values only reach the bar through queued delivery.
 */
#include "controls/now_playing_bar.h"
#include "controls/thrd_waveform.h"

#include "test_env.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using orvanta::WaveformPeakSource;

// A tone of 1 kHz whose amplitude steps from 0.25 to 0.5 to 1.0, one second each, made by FFmpeg.
QString makeSteppedTone(const QString &dir, int channels, const QString &name)
{
    // The '|' join gives aevalsrc one expression per channel, so the stereo file has two identical
    // channels. A failed ffmpeg run returns an empty path.
    const QString out = QDir(dir).filePath(name);
    const QString expr = QStringLiteral(
        "(0.25*lt(t,1)+0.5*gte(t,1)*lt(t,2)+1.0*gte(t,2))*sin(2*PI*1000*t)");
    QStringList chans;
    for (int i = 0; i < channels; ++i)
        chans << expr;
    const int rc = QProcess::execute(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc='%1':s=44100:d=3").arg(chans.join(QLatin1Char('|'))), QStringLiteral("-c:a"),
         QStringLiteral("flac"), out});
    return rc == 0 ? out : QString();
}

// Runs the event loop until the waveform threads have ended and their blocks are delivered.
void settle()
{
    // Because this is an ASSERT in a helper, a timeout records a failure and returns from settle
    // only. The calling test keeps running.
    ASSERT_TRUE(orvanta::waitForWaveformThreads(30000));
    QCoreApplication::processEvents();
}

int peakIn(const QVector<qint8> &wf, qsizetype from, qsizetype to)
{
    int peak = 0;
    // The upper bound is clipped to the vector's size, so an empty or out-of-range span gives 0.
    for (qsizetype i = from; i < std::min(to, wf.size()); ++i)
        peak = std::max(peak, std::abs(int(wf[i])));
    return peak;
}

struct WaveformFixture : ::testing::Test
{
    // The tone files are shared by every test in the suite, while each test gets a new bar.
    static QString dir;
    static QString mono;
    static QString stereo;
    static void SetUpTestSuite()
    {
        dir = orvanta::test::makeScratchDir(QStringLiteral("waveform"));
        mono = makeSteppedTone(dir, 1, QStringLiteral("steps.flac"));
        stereo = makeSteppedTone(dir, 2, QStringLiteral("steps-stereo.flac"));
    }
    // Only the mono fixture is checked here. The stereo one is used as made.
    void SetUp() override { ASSERT_FALSE(mono.isEmpty()) << "ffmpeg could not make the fixture"; }
    void TearDown() override
    {
        StopTrackWaveform();
        orvanta::waitForWaveformThreads(30000);
        orvanta::setWaveformPeakSourceFactory(nullptr);
        orvanta::setWaveformLevelReader(nullptr);
    }
    TNowPlayingBar bar;
};
QString WaveformFixture::dir;
QString WaveformFixture::mono;
QString WaveformFixture::stereo;

TEST_F(WaveformFixture, EnvelopeFollowsTheAmplitudeSteps)
{
    orvanta::setWaveformLevelReader([](const QString &) { return -3.0; });
    for (const QString &file : {mono, stereo}) {
        bar.SetLen(3000);
        // Pre-filled values let the test check that a new request clears them at once.
        bar.WF = {1, 2, 3};
        StartTrackWaveform(file, &bar);
        EXPECT_TRUE(bar.WF.isEmpty()) << "emptied at the start";
        settle();
        // 3 s of 44.1 kHz: 132300 samples, 529200 bytes of float, 529200 / 16 + 1 values.
        ASSERT_EQ(bar.WF.size(), 33076) << qPrintable(file);
        const qsizetype second = 11025; // values per second
        const int margin = 200;         // around each step
        // A margin of 200 values, about 18 ms, keeps the step edges out. Amplitudes 0.25, 0.5 and
        // 1.0 are expected near 31, 63 and 127.
        EXPECT_NEAR(peakIn(bar.WF, 0, second - margin), 31, 1) << qPrintable(file);
        EXPECT_NEAR(peakIn(bar.WF, second + margin, 2 * second - margin), 63, 1);
        EXPECT_NEAR(peakIn(bar.WF, 2 * second + margin, 3 * second), 127, 1);
        EXPECT_DOUBLE_EQ(bar.LevelChange(), -3.0);
        EXPECT_TRUE(bar.redrawRequired());
    }
}

TEST_F(WaveformFixture, LengthOfTheBarBoundsTheValues)
{
    // Longer than the file: silence fills the rest.
    bar.SetLen(4000);
    StartTrackWaveform(mono, &bar);
    settle();
    // 4000 ms gives 176400 samples, then 705600 bytes, then 44100 + 1 = 44101 values.
    ASSERT_EQ(bar.WF.size(), 4000 * 44100 / 1000 * 4 / 16 + 1);
    EXPECT_GT(peakIn(bar.WF, 3 * 11025 - 500, 3 * 11025), 100);
    // The tone ends at value 33075. From 50 values later on, only the silence fill remains.
    EXPECT_EQ(peakIn(bar.WF, 3 * 11025 + 50, bar.WF.size()), 0);

    // Shorter than the file: values stop at the length.
    bar.SetLen(1500);
    StartTrackWaveform(mono, &bar);
    settle();
    // The integer result here is 16537 + 1 = 16538 values. Past the first second, only the 0.5
    // step remains, so the peak is 63.
    ASSERT_EQ(bar.WF.size(), 1500 * 44100 / 1000 * 4 / 16 + 1);
    EXPECT_EQ(peakIn(bar.WF, 11025 + 200, bar.WF.size()), 63);

    // A length of 1 ms: 44 samples, 11 values in 12 places.
    bar.SetLen(1);
    StartTrackWaveform(mono, &bar);
    settle();
    EXPECT_EQ(bar.WF.size(), 12);
}

// A decoder that hands out silence at full speed until told to stop, counting what it is asked.
struct EndlessSource : WaveformPeakSource
{
    std::atomic<int> *opened;
    explicit EndlessSource(std::atomic<int> *o) : opened(o) {}
    bool open(const QString &, QString *) override { ++*opened; return true; }
    int sampleRate() const override { return 44100; }
    long long read(float *buffer, long long maxSamples) override
    {
        std::fill(buffer, buffer + maxSamples, 0.5f);
        return maxSamples;
    }
};

TEST_F(WaveformFixture, RefusedItemsOpenNothing)
{
    std::atomic<int> opened{0};
    orvanta::setWaveformPeakSourceFactory([&] { return std::make_unique<EndlessSource>(&opened); });
    struct Case { QString file; qint64 len; };
    // The first three cases are refused by file name, so no file needs to exist. The last is 1 ms
    // over the 10800000 that is still drawn.
    const Case cases[] = {
        {QStringLiteral("/x/line.in"), 1000},
        {QStringLiteral("/x/LINE2.in"), 1000},
        {QStringLiteral("/x/Track01.CDA"), 1000},
        {QStringLiteral("/x/long.flac"), 10800001},
    };
    for (const Case &c : cases) {
        bar.SetLen(c.len);
        StartTrackWaveform(c.file, &bar);
        settle();
        EXPECT_TRUE(bar.WF.isEmpty()) << qPrintable(c.file);
    }
    // Refused items must not even construct a source that gets opened.
    EXPECT_EQ(opened.load(), 0);
    bar.SetLen(10800000); // exactly 3 hours is still drawn
    StartTrackWaveform(QStringLiteral("/x/long.flac"), &bar);
    orvanta::test::settleUntil([&] { return !bar.WF.isEmpty(); }, 10000);
    EXPECT_EQ(opened.load(), 1);
    // The 64-bit literal keeps the expected count, 119070001, from overflowing int.
    EXPECT_EQ(bar.WF.size(), 10800000LL * 44100 / 1000 * 4 / 16 + 1);
    // EndlessSource never runs out, so the request has to be stopped explicitly before settling.
    StopTrackWaveform();
    settle();

    StartTrackWaveform(dir + QStringLiteral("/missing.flac"), &bar);
    orvanta::setWaveformPeakSourceFactory(nullptr);
    // The second request, with the default decoder, overtakes the first. It cannot open the
    // missing file, so it leaves WF empty.
    StartTrackWaveform(dir + QStringLiteral("/missing.flac"), &bar);
    settle();
    EXPECT_TRUE(bar.WF.isEmpty()) << "a file that does not open shows no waveform";
}

// A decoder that waits at its first read until released, so a second request can overtake it.
struct GatedSource : WaveformPeakSource
{
    QSemaphore *gate;
    explicit GatedSource(QSemaphore *g) : gate(g) {}
    bool open(const QString &, QString *) override { return true; }
    int sampleRate() const override { return 44100; }
    long long read(float *buffer, long long maxSamples) override
    {
        gate->acquire();
        std::fill(buffer, buffer + maxSamples, -1.0f);
        return maxSamples;
    }
};

TEST_F(WaveformFixture, ANewerRequestSupersedesTheOlder)
{
    QSemaphore gate;
    orvanta::setWaveformPeakSourceFactory([&] { return std::make_unique<GatedSource>(&gate); });
    bar.SetLen(60000);
    StartTrackWaveform(QStringLiteral("/first.flac"), &bar);
    orvanta::setWaveformPeakSourceFactory(nullptr);
    bar.SetLen(3000);
    StartTrackWaveform(mono, &bar);
    // The first request's reads now succeed at -1.0. Those would show as a peak near 127 in the
    // first second if they were not dropped.
    gate.release(1000); // the first one now reads a full-scale block, too late
    settle();
    ASSERT_EQ(bar.WF.size(), 33076);
    EXPECT_EQ(peakIn(bar.WF, 0, 11025 - 200), 31) << "only the second file's values";

    // Stopping also drops blocks still on their way.
    orvanta::setWaveformPeakSourceFactory([&] { return std::make_unique<GatedSource>(&gate); });
    gate.release(1000);
    StartTrackWaveform(QStringLiteral("/third.flac"), &bar);
    StopTrackWaveform();
    settle();
    // WF may be empty or zero-filled. Either way, no value of the gated source's -1.0 samples may
    // appear.
    EXPECT_TRUE(std::all_of(bar.WF.begin(), bar.WF.end(), [](qint8 v) { return v == 0; }));
}

TEST_F(WaveformFixture, DestroyingTheBarStopsItsThread)
{
    std::atomic<int> opened{0};
    orvanta::setWaveformPeakSourceFactory([&] { return std::make_unique<EndlessSource>(&opened); });
    auto *other = new TNowPlayingBar;
    other->SetLen(10800000);
    StartTrackWaveform(QStringLiteral("/endless.flac"), other);
    // The wait makes sure the endless thread has opened its source before the bar is deleted.
    orvanta::test::settleUntil([&] { return opened.load() != 0; }, 5000);
    delete other;
    // settle only returns once the thread has ended. The open count staying at 1 shows that
    // deleting the bar did not start the request again.
    settle();
    EXPECT_EQ(opened.load(), 1);
}

TEST_F(WaveformFixture, SoundlibSourceMixesDownAtTheFileRate)
{
    auto source = orvanta::makeSoundlibPeakSource();
    QString error;
    ASSERT_TRUE(source->open(stereo, &error)) << qPrintable(error);
    EXPECT_EQ(source->sampleRate(), 44100);
    std::vector<float> buf(50000);
    long long total = 0;
    float peak = 0;
    // Reading in 50000-sample chunks continues until read returns 0 or less. Only samples past 2 s
    // + 100, in the full-amplitude step, count toward the peak.
    for (long long n; (n = source->read(buf.data(), qint64(buf.size()))) > 0;) {
        for (long long i = 0; i < n; ++i)
            if (total + i >= 2 * 44100 + 100)
                peak = std::max(peak, std::abs(buf[size_t(i)]));
        total += n;
    }
    // 132300 samples means two channels are mixed into one stream at the file's rate, not
    // interleaved.
    EXPECT_EQ(total, 3 * 44100);
    EXPECT_NEAR(peak, 1.0f, 0.01f) << "equal channels keep their level";

    auto missing = orvanta::makeSoundlibPeakSource();
    EXPECT_FALSE(missing->open(dir + QStringLiteral("/nothing.flac"), &error));
    // The error text has to name the file that failed to open.
    EXPECT_TRUE(error.contains(QStringLiteral("nothing.flac")));
}

} // namespace
