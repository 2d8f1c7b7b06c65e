// The DTMF decoder: the tone-pair test on single frames, the digit buffer's 1.5 s life, and the decoder
// fed through the sound library by generated tone files and by a stream a local server sends, with the
// delay line, the channel modes, the threshold and the twist limit.

#include "player_env.h"
#include "sched_http_server.h"
#include "sl_test_util.h"

#include "core/schedule/schedule.h"
#include "core/settings/com_playerini.h"
#include "platform/soundlib/soundlib.h"
#include "scheduler/dtmf/dtmf_service.h"
#include "scheduler/events/schedule_list.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <unistd.h>

using namespace orvanta::dtmf;

namespace {

// Standard DTMF frequencies in Hz: rows are the low group and columns the high group. keyTones
// returns the index into each array.
constexpr int kRowHz[4] = {697, 770, 852, 941};
constexpr int kColHz[4] = {1209, 1336, 1477, 1633};

// A key's tone pair: column index and row index of kDigitTable.
void keyTones(char AKey, int &ACol, int &ARow)
{
    // Index i of kDigitTable maps to column i / 4 and row i % 4, so the table runs column by
    // column. Index 6 gives column 1 and row 2, which is 852 Hz with 1336 Hz, the pair the "key 8"
    // case expects. A key not in the table leaves both outputs as they were. A key listed twice
    // takes its last place.
    for (int i = 0; i < 16; ++i)
        if (kDigitTable[i] == AKey) {
            ACol = i / 4;
            ARow = i % 4;
        }
}

// One 512-sample frame at 16 kHz with the given tones.
std::vector<float> dtmfFrame(const std::vector<std::pair<double, double>> &AToneAmps, int AOffset = 0)
{
    // Each sample is the sum of the given sines, so an empty list gives a silent frame. AOffset
    // moves the time origin by that many samples, so the tones start at a phase other than zero.
    std::vector<float> f(kFftSize);
    for (int i = 0; i < kFftSize; ++i)
        for (const auto &[hz, amp] : AToneAmps)
            f[std::size_t(i)] += float(amp * std::sin(2 * std::numbers::pi * hz * (i + AOffset) / kRate));
    return f;
}

// One press in a generated file. The two amplitudes can be set apart to test the threshold and the
// twist. Either channel can be left silent for the channel-mode test.
struct KeyPress
{
    char Key;
    double At;      // seconds
    double Length;  // seconds
    double RowAmp = 0.3, ColAmp = 0.3;
    bool Left = true, Right = true;
};

// 44.1 kHz stereo float WAV of the presses over silence.
QString dtmfWav(const QString &AFolder, const QString &AName, double ASeconds, const std::vector<KeyPress> &APresses)
{
    const int rate = 44100;
    // The stereo is interleaved, so frame i sits at 2i (left) and 2i + 1 (right). For example, 5 s
    // at 44.1 kHz takes 220500 frames and 441000 floats, all zero until presses are added.
    std::vector<float> s(std::size_t(ASeconds * rate) * 2);
    for (const KeyPress &p : APresses) {
        int col = 0, row = 0;
        keyTones(p.Key, col, row);
        // Press times become frame indices. At 1.0 with Length 0.15 covers frames 44100 up to, but
        // not including, 50715.
        const int from = int(p.At * rate), to = int((p.At + p.Length) * rate);
        // The second condition cuts off a press that would run past the end of the file.
        for (int i = from; i < to && std::size_t(i) * 2 + 1 < s.size(); ++i) {
            // Time comes from the absolute frame index, so a press's phase depends on where it
            // sits in the file.
            const double t = double(i) / rate;
            const float v = float(p.RowAmp * std::sin(2 * std::numbers::pi * kRowHz[row] * t) +
                                  p.ColAmp * std::sin(2 * std::numbers::pi * kColHz[col] * t));
            // Presses add into the buffer rather than overwrite it, so overlapping presses mix.
            if (p.Left)
                s[std::size_t(i) * 2] += v;
            if (p.Right)
                s[std::size_t(i) * 2 + 1] += v;
        }
    }
    // AFolder is joined without a separator, so it must end with one.
    const QString path = AFolder + QStringLiteral("dtmf_") + AName + QStringLiteral(".wav");
    sltest::writeWav(path, s, rate, 2);
    return path;
}

class DtmfDecoder : public ::testing::Test
{
protected:
    // Decodes the file to its end; the digits with the analysed position of each.
    std::vector<TDet> decodeFile(const QString &APath)
    {
        // The stream is opened for decoding with float samples, so the service reads it without
        // playing it. A zero handle fails the check, but the decode is still attempted.
        const std::uint32_t ch = sl::streamCreateFile(APath.toStdString(), 0, 0, sl::StreamFlag::Decode | sl::StreamFlag::Float);
        EXPECT_NE(ch, 0u);
        // The fixture keeps one service for every file a test decodes. The buffer is cleared first
        // so the result holds only this file's digits.
        FService.DigitBuffer().Clear();
        FService.Start(ch, QString());
        QElapsedTimer t;
        t.start();
        // Polls every 5 ms until the checker reports the end of the stream, and gives up after 20
        // s.
        while (!FService.Checker()->Finished() && t.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(FService.Checker()->Finished());
        FService.Stop();
        return FService.DigitBuffer().All();
    }
    // Joins the detected characters in order, so they can be compared with an expected string.
    static QString digits(const std::vector<TDet> &ADets)
    {
        QString s;
        for (const TDet &d : ADets)
            s += QLatin1Char(d.c);
        return s;
    }

    // Supplies the folder for the generated files and the player settings (delay, channel mode,
    // source) that the tests change between decodes.
    playertest::Env FEnv{QStringLiteral("dtmf")};
    TDtmfService FService;
};

TEST(DtmfTones, OneFrameGivesAPairOnlyWhenItIsClean)
{
    // Only "key 1", "key D" and "key 8" give a pair. A row of 0.15 against a column of 0.3 (ratio
    // 2) is accepted. A ratio of 0.12 to 0.3 (2.5) is refused in either direction. A second column
    // of like strength is refused, and so are tones of 0.05.
    TFft512 fft;
    float mag[kBins];
    const struct
    {
        const char *What;
        std::vector<std::pair<double, double>> Tones;
        int Col, Row;
    } cases[] = {
        {"key 1", {{697, 0.3}, {1209, 0.3}}, 0, 0},
        {"key D", {{941, 0.2}, {1633, 0.25}}, 3, 3},
        {"key 8, row weaker within the twist", {{852, 0.15}, {1336, 0.3}}, 1, 2},
        {"two columns of like strength", {{697, 0.3}, {1209, 0.3}, {1336, 0.2}}, -1, -1},
        {"column 2.5 times the row", {{697, 0.12}, {1209, 0.3}}, -1, -1},
        {"row 2.5 times the column", {{697, 0.3}, {1209, 0.12}}, -1, -1},
        {"below the threshold", {{697, 0.05}, {1209, 0.05}}, -1, -1},
        {"one tone only", {{697, 0.3}}, -1, -1},
        {"silence", {}, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // The 441-sample offset starts every tone mid-phase.
        const std::vector<float> f = dtmfFrame(c.Tones, 441);
        fft.Magnitudes(f.data(), mag);
        // A result of -1 in both fields means no pair was found.
        const TTonePair p = DetectTonePair(mag, 0.05);
        EXPECT_EQ(p.Col, c.Col);
        EXPECT_EQ(p.Row, c.Row);
    }
    // A full-scale sine on a bin's centre reads half its amplitude there.
    const std::vector<float> f = dtmfFrame({{1000.0, 0.8}});
    fft.Magnitudes(f.data(), mag);
    EXPECT_NEAR(mag[32], 0.4, 0.01);
}

TEST(DtmfTones, HeldKeyGivesOneDigitAndTwoPressesTwo)
{
    // Unlike DetectTonePair, the detector keeps state from frame to frame. It reports a held key
    // once, and needs a frame without the pair before it reports that key again.
    TToneDetector det(0.05);
    const std::vector<float> one = dtmfFrame({{697, 0.3}, {1209, 0.3}});
    const std::vector<float> quiet(kFftSize, 0.0f);
    QString got;
    // Three frames of key 1, then one silent frame, then two more frames of key 1. The silent
    // frame is what splits them into two presses.
    for (const auto *frame : {&one, &one, &one, &quiet, &one, &one})
        if (const char c = det.Frame(frame->data()))
            got += QLatin1Char(c);
    EXPECT_EQ(got, QStringLiteral("11"));
}

TEST(DtmfTones, DigitsLiveForOneAndAHalfSeconds)
{
    // The first field of each entry acts as a time in milliseconds, compared against the now
    // passed to Digits.
    TDigitBuffer b;
    b.Add({1000, 0, '1'});
    b.Add({1500, 0, '2'});
    b.Add({2000, 0, '3'});
    // An entry exactly 1500 ms old (2500 - 1000) still counts. One millisecond later it is
    // dropped.
    EXPECT_EQ(b.Digits(2500, false), QStringLiteral("123"));
    EXPECT_EQ(b.Digits(2501, false), QStringLiteral("23"));
    EXPECT_EQ(b.Digits(3001, false), QStringLiteral("3"));
    // With true, the remaining digits are returned and also taken out of the buffer, so the same
    // call with false then gives an empty string.
    EXPECT_EQ(b.Digits(3001, true), QStringLiteral("3"));
    EXPECT_EQ(b.Digits(3001, false), QString());
}

TEST(DtmfTones, DelayLineHearsTheSourceLate)
{
    TDelayLine line;
    // A 3-sample line: each output is the input from three samples earlier, with zeros until the
    // line has filled. The last three inputs (3, 4, 5) stay held for the next call.
    line.Resize(3);
    float s[5] = {1, 2, 3, 4, 5};
    line.Process(s, 5);
    EXPECT_EQ(std::vector<float>(s, s + 5), (std::vector<float>{0, 0, 0, 1, 2}));
    // A zero length keeps the line's length, emptied.
    line.Resize(0);
    EXPECT_EQ(line.Length(), 3u);
    float t[4] = {7, 8, 9, 10};
    line.Process(t, 4);
    EXPECT_EQ(std::vector<float>(t, t + 4), (std::vector<float>{0, 0, 0, 7}));
}

TEST_F(DtmfDecoder, GeneratedFileIsHeardWithTheConfiguredDelay)
{
    // Presses are 0.4 s apart and 0.15 s long, leaving 0.25 s of silence between them, so the two
    // presses of 3 give two digits. The "#" at 0.04 per tone is under the 0.05 threshold, and the
    // "5" has its column 2.5 times its row.
    const QString wav = dtmfWav(FEnv.Dir, QStringLiteral("delay"), 5.0,
                                {{'1', 1.0, 0.15}, {'2', 1.4, 0.15}, {'3', 1.8, 0.15}, {'3', 2.2, 0.15},
                                 {'#', 2.6, 0.3, 0.04, 0.04}, {'5', 2.9, 0.15, 0.12, 0.3}});
    // The same file is decoded once with no delay and once with 2 s. Each position should move by
    // exactly the delay, within 0.12 s.
    for (const double delay : {0.0, 2.0}) {
        SCOPED_TRACE(delay);
        // This is set before decodeFile starts the service, so each pass runs with its own delay.
        FEnv.Player->DTMFDelay = delay;
        const std::vector<TDet> dets = decodeFile(wav);
        // The quiet "#" and the twisted "5" are no digits.
        ASSERT_EQ(digits(dets), QStringLiteral("1233"));
        // Pos is in seconds: the press start plus the configured delay.
        EXPECT_NEAR(dets[0].Pos, 1.0 + delay, 0.12);
        EXPECT_NEAR(dets[1].Pos, 1.4 + delay, 0.12);
        EXPECT_NEAR(dets[2].Pos, 1.8 + delay, 0.12);
    }
    QFile::remove(wav);
}

TEST_F(DtmfDecoder, ChannelModesPickOrCancelTheChannels)
{
    // One file carries the tone on both channels, the other only on the right channel.
    const QString both = dtmfWav(FEnv.Dir, QStringLiteral("both"), 1.5, {{'7', 0.5, 0.2}});
    const QString right = dtmfWav(FEnv.Dir, QStringLiteral("right"), 1.5, {{'9', 0.5, 0.2, 0.3, 0.3, false, true}});
    const struct
    {
        int Mode;
        // A reference to the local strings above, which live until the test ends.
        const QString &File;
        const char *Digits;
    } cases[] = {
        {0, both, "7"}, {0, right, ""}, {1, right, "9"}, {2, right, "9"}, {3, both, ""}, {3, right, "9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Mode);
        FEnv.Player->DTMFChannelMode = c.Mode;
        EXPECT_EQ(digits(decodeFile(c.File)), QString::fromLatin1(c.Digits));
    }
    QFile::remove(both);
    QFile::remove(right);
}

TEST_F(DtmfDecoder, ServedStreamIsDecodedAndTheDecoderFollowsTheEvents)
{
    // The presses are served over HTTP as audio/wav. With the 1 s delay set below, the presses at
    // 0.6 s and 1.4 s are expected at 1.6 s and 2.4 s.
    const QString wav = dtmfWav(FEnv.Dir, QStringLiteral("stream"), 3.0, {{'4', 0.6, 0.15}, {'5', 1.0, 0.15}, {'6', 1.4, 0.15}});
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    schedtest::CannedHttpServer server;
    server.set("/live", {200, "audio/wav", f.readAll()});
    f.close();
    FEnv.Player->DTMFSource = 1;
    FEnv.Player->DTMFUrl = server.base() + QStringLiteral("live");
    FEnv.Player->DTMFDelay = 1.0;

    orvanta::scheduler::TScheduleList events;
    // A default event has DTMF off, so Update leaves the decoder stopped. Setting DTMFOn on the
    // event and updating again starts it.
    events.Add(std::make_unique<TSchedule>());
    FService.Update(events);
    EXPECT_FALSE(FService.IsRunning());
    events.At(0).DTMFOn = true;
    FService.Update(events);
    ASSERT_TRUE(FService.IsRunning());
    EXPECT_TRUE(FService.InUse());
    QElapsedTimer t;
    t.start();
    // Polls every 10 ms until three digits are buffered or 20 s have passed.
    while (FService.DigitBuffer().All().size() < 3 && t.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<TDet> dets = FService.DigitBuffer().All();
    ASSERT_GE(dets.size(), 3u);
    // Only the first three digits are compared, since more may arrive while polling.
    EXPECT_EQ(digits(dets).left(3), QStringLiteral("456"));
    EXPECT_NEAR(dets[0].Pos, 1.6, 0.12);
    EXPECT_NEAR(dets[2].Pos, 2.4, 0.12);
    // The server's request log shows that the decoder fetched the configured path.
    EXPECT_TRUE(server.requests().contains(QStringLiteral("/live")));

    events.At(0).DTMFOn = false;
    FService.Update(events);
    EXPECT_FALSE(FService.IsRunning());
    // Once stopped, the source status reads "undefined".
    EXPECT_EQ(FService.SourceStatus(), QStringLiteral("undefined"));
    QFile::remove(wav);
}

// A stream that never answers must not hold up a stop for the read time-out (10 s): the main thread stops
// the decoder when the events change.
TEST_F(DtmfDecoder, StopWhileTheStreamIsConnectingReturnsPromptly)
{
    int port = 0;
    // listenLoopback fills port with the port it listens on. The descriptor is closed at the end
    // of the test.
    const int fd = sltest::listenLoopback(port); // connects, never answers
    ASSERT_GE(fd, 0);
    FEnv.Player->DTMFSource = 1;
    FEnv.Player->DTMFUrl = QStringLiteral("http://127.0.0.1:%1/live").arg(port);
    orvanta::scheduler::TScheduleList events;
    events.Add(std::make_unique<TSchedule>());
    events.At(0).DTMFOn = true;
    FService.Update(events);
    ASSERT_TRUE(FService.IsRunning());
    // The 300 ms pause lets the decoder reach its wait on the silent server before Stop is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QElapsedTimer t;
    t.start();
    FService.Stop();
    // The stop must finish well inside the 10 s read time-out.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(FService.IsRunning());
    ::close(fd);
}

} // namespace
