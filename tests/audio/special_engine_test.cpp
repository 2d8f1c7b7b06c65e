/*
 * Tests the special playback engines picked by item text: time announcement from a folder of hour
 * and minute files, line and microphone input, text-to-speech, and the factory
 * GetSpecialEngineClass. SpecialEngineTest::open creates an engine on the fixture mixer, attaches
 * FakePlayer as its playback and only then initialises it, so the engine sees the fake's clock,
 * inputs and reports. playAll sets time marks over the whole length, plays, and pumps the mixer.
 * Results are checked against generated tone files with toneLevel and rmsOf. The last test records
 * a PulseAudio null sink through real inputs and skips when recording is impossible.
 */
#include "audio/device/audio_device.h"
#include "audio/engine/audio_enginespecial.h"
#include "audio/engine/audio_engineteaser.h"
#include "audio/engine/audio_preamp.h"
#include "audio/engine/audio_tts.h"
#include "audio/device/mz_input.h"
#include "core/items/basetype.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "audio_server.h"
#include "audio_test_util.h"
#include "engine_test_util.h"
#include "sl_test_util.h"
#include "test_env.h"
#include "require_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <map>

#include <unistd.h>

namespace {

using namespace enginetest;

using FakePlayer = enginetest::FakeEnginePlayer;

// Records each input index it is asked for, with microphones as 100 + index, and returns null
// every time, so an engine finds no input.
class NoInputs : public TInputManager
{
public:
    TMzInput *GetLineInput(int AInputIdx) override
    {
        Asked << AInputIdx;
        return nullptr;
    }
    TMzInput *GetMicInput(int AInputIdx) override
    {
        Asked << 100 + AInputIdx;
        return nullptr;
    }
    QList<int> Asked;
};

// A day in 2026 at h:m, as a date-time.
double at(int h, int m)
{
    // The hour and minute become a fraction of a day; for example at(14, 5) = 46000 + 845 / 1440 ≈
    // 46000.5868.
    return 46000.0 + (h * 60 + m) / 1440.0;
}

// A sine tone file of `ms` milliseconds at half scale.
void toneFile(const QString &path, double hz, int ms, int rate, int channels)
{
    // Writes rate × ms / 1000 frames; 400 ms at 48 kHz gives 19 200.
    sltest::writeWav(path, sltest::sine(rate * ms / 1000, channels, rate, hz, 0.5f), rate, channels);
}

// RMS of the sample values [from, to).
double rmsOf(const std::vector<float> &s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    // An empty range gives 0 instead of dividing by zero.
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

class SpecialEngineTest : public EngineFixture
{
protected:
    template <class E>
    std::unique_ptr<E> open(const QString &item)
    {
        auto e = std::make_unique<E>(item, FMixer);
        // SetPlayback must come before InitPlayback. Initialisation reads the fake player's Now
        // and Inputs and reports to it.
        e->SetPlayback(&FPlayer);
        e->InitPlayback();
        return e;
    }

    // Plays an opened engine from start to end and returns what it played.
    std::vector<float> playAll(TPlaybackEngine &e)
    {
        // Length and cue-out sit at the playback length, while cue-in and mix sit at 0, so the
        // whole item plays.
        e.SetTimeMark(tmLen, e.GetPlaybackLen());
        e.SetTimeMark(tmCueIn, 0);
        e.SetTimeMark(tmCueOut, e.GetPlaybackLen());
        e.SetTimeMark(tmMix, 0);
        e.Play();
        // Pumps the length in samples plus 100 ms of tail, in 2205-sample blocks. The length is
        // widened to 64 bits before multiplying by kRate. For example, 550 ms at 44 100 Hz gives
        // 24 255 + 4410 samples.
        return pump(FMixer, int(std::int64_t(e.GetPlaybackLen()) * kRate / 1000) + kRate / 10, 2205);
    }

    FakePlayer FPlayer;
};

// ---- time announcement ----

struct SayTimeCase
{
    int h, m;
    // Expected error code of the case, 0 when the item should play.
    std::vector<double> tones; // expected tone of each part, in order; empty: an error
    int err;
};

TEST_F(SpecialEngineTest, TimeAnnouncementRendersHourThenMinuteFiles)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("saytime"));
    // Different rates and channel counts: everything arrives as 44.1 kHz stereo.
    toneFile(dir + QStringLiteral("/h14.wav"), 300, 300, 44100, 2);
    toneFile(dir + QStringLiteral("/h14o.wav"), 500, 400, 48000, 1);
    toneFile(dir + QStringLiteral("/m05.wav"), 800, 250, 22050, 1);
    const std::map<QString, std::pair<double, int>> files = {
        {QStringLiteral("h14"), {300, 300}}, {QStringLiteral("h14o"), {500, 400}}, {QStringLiteral("m05"), {800, 250}}};
    // At 14:05 the hour file is whichever of h14 and h14o the folder lists first: both contain "h" and "14".
    QString firstHour;
    // The unsorted listing order decides which of h14 and h14o counts as the first hour file.
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files, QDir::Unsorted))
        if (firstHour.isEmpty() && fi.baseName().startsWith(QLatin1String("h14")))
            firstHour = fi.baseName();
    // Frequency of that first hour file, either 300 Hz or 500 Hz.
    const double hourAt1405 = files.at(firstHour).first;

    const SayTimeCase cases[] = {
        {14, 0, {500}, 0},            // the full-hour file, not h14
        {14, 5, {hourAt1405, 800}, 0},
        {9, 5, {}, 3002},             // no hour file
        {14, 7, {}, 3003},            // no minute file
        {9, 7, {}, 3003},             // both missing: the minute wins
    };
    for (const SayTimeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m);
        FPlayer.Now = at(c.h, c.m);
        // Spaces after "saytime=" and at the end of the item are tolerated; the folder is still
        // found.
        auto e = open<TPlaybackEngineTimeAnn>(QStringLiteral("saytime= ") + dir + QStringLiteral("  "));
        EXPECT_EQ(int(e->ErrorCode()), c.err);
        if (c.err != 0) {
            EXPECT_EQ(e->PlaybackState(), psEnd);
            EXPECT_EQ(e->StreamHandle(), 0u);
            continue;
        }
        // Maps each expected tone to its file length by frequency. At 14:05 with h14 listed first
        // this gives {300, 250}, for a total of 550 ms.
        std::vector<int> lens;
        for (double hz : c.tones)
            for (const auto &[name, f] : files)
                if (f.first == hz)
                    lens.push_back(f.second);
        int total = 0;
        for (int l : lens)
            total += l;
        EXPECT_NEAR(e->GetPlaybackLen(), total, 2);
        const auto out = playAll(*e);
        int from = 0;
        for (size_t i = 0; i < c.tones.size(); ++i) {
            // n is the part's length in frames. Measurement starts a quarter of the way in and
            // covers the middle half, away from the joins.
            const int n = lens[i] * kRate / 1000;
            // The middle of each part holds its own tone and none of the others.
            const int mid = from + n / 4;
            EXPECT_NEAR(toneLevel(out, mid, n / 2, c.tones[i]), 0.5, 0.05) << i;
            for (double other : {300.0, 500.0, 800.0}) {
                if (other == c.tones[i])
                    continue;
                EXPECT_LT(toneLevel(out, mid, n / 2, other), 0.02) << i << " " << other;
            }
            from += n;
        }
        // Then nothing.
        EXPECT_LT(rmsOf(out, size_t(from + kRate / 50) * 2, out.size()), 1e-4);
        EXPECT_EQ(e->PlaybackState(), psEnd);
    }
}

TEST_F(SpecialEngineTest, TimeAnnouncementFolderThatDoesNotExist)
{
    FPlayer.Now = at(14, 0);
    // A folder that does not exist and an empty folder both give 3002, the code for no hour file,
    // and the engine ends at once.
    for (const QString &item : {QStringLiteral("saytime=/nonexistent/folder"), QStringLiteral("saytime=")}) {
        auto e = open<TPlaybackEngineTimeAnn>(item);
        EXPECT_EQ(e->ErrorCode(), 3002u) << item.toStdString();
        EXPECT_EQ(e->PlaybackState(), psEnd);
    }
}

TEST_F(SpecialEngineTest, TimeAnnouncementUnreadableFileGivesTheLibraryError)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("saytime-bad"));
    // At 08:00 the full-hour file h08o is picked. Because it holds plain text, decoding fails with
    // the library's own code instead of 3002.
    QFile f(dir + QStringLiteral("/h08o.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a sound file at all");
    f.close();
    FPlayer.Now = at(8, 0);
    auto e = open<TPlaybackEngineTimeAnn>(QStringLiteral("saytime=") + dir);
    EXPECT_NE(e->ErrorCode(), 0u);
    EXPECT_NE(e->ErrorCode(), 3002u);
    EXPECT_EQ(e->PlaybackState(), psEnd);
}

// ---- line input ----

TEST_F(SpecialEngineTest, LineInputWithoutAnInputFailsWithMinusOne)
{
    {
        // With no input manager set on the player, the engine fails with −1.
        auto e = open<TPlaybackEngineLineIn>(QStringLiteral("line2.in #60"));
        EXPECT_EQ(e->GetKind(), pkLineInput);
        EXPECT_EQ(int(e->ErrorCode()), -1);
        EXPECT_EQ(e->PlaybackState(), psEnd);
    }
    NoInputs inputs;
    FPlayer.Inputs = &inputs;
    // A folder prefix and a "#60" or " 2" suffix do not change which input is asked for.
    for (const QString &item : {QStringLiteral("/x/line2.in #60"), QStringLiteral("line.in"), QStringLiteral("line3.in 2"),
                                QStringLiteral("mic.in")}) {
        auto e = open<TPlaybackEngineLineIn>(item);
        EXPECT_EQ(int(e->ErrorCode()), -1) << item.toStdString();
    }
    // Line inputs 1..3 are the manager's inputs 0..2; a microphone item is microphone 0.
    EXPECT_EQ(inputs.Asked, (QList<int>{1, 0, 2, 100}));
    FPlayer.Inputs = nullptr;
}

TEST_F(SpecialEngineTest, SpecialEngineClassByItem)
{
    // Returns "-" when the factory gives no engine. Otherwise it builds the engine on mixer 0 and
    // names its class by dynamic_cast.
    auto kind = [](const QString &item) -> QString {
        const TPlaybackEngineFactory f = GetSpecialEngineClass(item);
        if (!f)
            return QStringLiteral("-");
        std::unique_ptr<TPlaybackEngine> e(f(item, 0));
        if (dynamic_cast<TPlaybackEngineTTS *>(e.get()))
            return QStringLiteral("tts");
        if (dynamic_cast<TPlaybackEngineLineIn *>(e.get()))
            return QStringLiteral("line");
        if (dynamic_cast<TPlaybackEngineTimeAnn *>(e.get()))
            return QStringLiteral("time");
        if (dynamic_cast<TPlaybackEngineTeaser *>(e.get()))
            return QStringLiteral("teaser");
        return QStringLiteral("?");
    };
    // Prefixes match in any case (TTS, tts, SayTime). "mic.in #30" gets no special engine,
    // although "line2.in #60" does. Plain files and pause items get none either.
    const std::pair<const char *, const char *> cases[] = {
        {"TTS=+0;Hello", "tts"},   {"tts=-3;x", "tts"},        {"line.in", "line"},
        {"/a/line2.in #60", "line"}, {"mic.in", "line"},       {"SayTime=/a", "time"},
        {"mic.in #30", "-"},       {"/music/a.mp3", "-"},      {"pause #5", "-"},
        {"TEASER=a|b|c|d|1|e|2|f|3|g", "teaser"},
    };
    for (const auto &[item, expected] : cases)
        EXPECT_EQ(kind(QString::fromUtf8(item)), QString::fromUtf8(expected)) << item;
}

// ---- speech ----

// Seconds of a wave file.
double seconds(const QString &path)
{
    // Opens a decode-only float stream to read the file's length. It returns −1 if the file cannot
    // be opened and frees the stream otherwise.
    const sl::Handle s = sl::streamCreateFile(path.toStdString(), 0, 0, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    if (!s)
        return -1;
    const double r = sl::channelBytesToSeconds(s, sl::channelLength(s));
    sl::channelFree(s);
    return r;
}

TEST_F(SpecialEngineTest, SpeechIsNormalisedToFullScaleAndItsFileDeletedWithItsStreams)
{
    QString wav;
    {
        auto e = open<TPlaybackEngineTTS>(QStringLiteral("TTS=+0;Good morning, this is a test."));
        // On failure, the player's collected reports are printed.
        ASSERT_EQ(e->ErrorCode(), 0u) << FPlayer.Reports.join(QLatin1Char('\n')).toStdString();
        wav = e->FN();
        // The speech file name is 32 lowercase hex digits plus ".wav".
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.wav$")).match(QFileInfo(wav).fileName()).hasMatch())
            << wav.toStdString();
        // The file sits in the TTS temp folder. That folder has owner execute but no group or
        // other read permission.
        EXPECT_EQ(QFileInfo(wav).absolutePath(), QFileInfo(orvanta::ttsTempFolder()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo::exists(wav));
        EXPECT_TRUE(QFile(orvanta::ttsTempFolder()).permissions() & QFileDevice::ExeOwner);
        EXPECT_FALSE(QFile(orvanta::ttsTempFolder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup));

        // The spoken text peaks between −30 dB and −0.5 dB.
        const float peak = PeakLevelDb(wav);
        EXPECT_LT(peak, -0.5f);
        EXPECT_GT(peak, -30.0f);
        // The preamp level is the negated peak. A peak of −6 dB gives +6, which lifts the output
        // to about full scale, as checked below.
        EXPECT_NEAR(e->Preamp()->GetByIndex(TPreampValues::TagLevel), -peak, 1e-4);
        EXPECT_GT(e->GetPlaybackLen(), 1000);
        // The engine length matches the wave file within 2 ms.
        EXPECT_NEAR(e->GetPlaybackLen(), seconds(wav) * 1000, 2);

        const auto out = playAll(*e);
        float outPeak = 0;
        for (float v : out)
            outPeak = std::max(outPeak, std::abs(v));
        // Resampling to the mixer's rate may move the peak a little between samples.
        EXPECT_NEAR(outPeak, 1.0f, 0.1f);
        EXPECT_GT(rmsOf(out, 0, out.size()), 0.05);
        // Played to its end, the engine let go of its streams and of the file.
        EXPECT_EQ(e->PlaybackState(), psEnd);
        // Playing to the end removes the temporary wave file.
        EXPECT_FALSE(QFileInfo::exists(wav));
    }
    {
        // Destroying the engine without playing it also removes the file.
        auto e = open<TPlaybackEngineTTS>(QStringLiteral("TTS=+0;Hello"));
        wav = e->FN();
        EXPECT_TRUE(QFileInfo::exists(wav));
    }
    EXPECT_FALSE(QFileInfo::exists(wav)) << "kept after the engine was freed";

    // Freed without ever being opened: nothing is deleted, not even a file named like the item.
    const QString cwdFile = QDir::current().filePath(QStringLiteral("tts=+0;x"));
    {
        QFile f(cwdFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    { TPlaybackEngineTTS e(QStringLiteral("tts=+0;x"), FMixer); }
    EXPECT_TRUE(QFileInfo::exists(cwdFile));
    QFile::remove(cwdFile);
}

TEST_F(SpecialEngineTest, SilentSpeechKeepsAFiniteLevel)
{
    // An all-zero file gives an infinite peak in dB, while a missing file gives 0.
    const QString silent = constantWav(QStringLiteral("silent.wav"), kRate, 0.0f);
    EXPECT_TRUE(std::isinf(PeakLevelDb(silent)));
    EXPECT_EQ(PeakLevelDb(QStringLiteral("/nonexistent.wav")), 0.0f);

    // For text of a single space, the level stays 0 and the sample multiplier stays finite.
    auto e = open<TPlaybackEngineTTS>(QStringLiteral("TTS=+0; "));
    ASSERT_EQ(e->ErrorCode(), 0u);
    EXPECT_EQ(e->Preamp()->GetByIndex(TPreampValues::TagLevel), 0.0);
    EXPECT_TRUE(std::isfinite(e->Preamp()->GetSampleMultiplier()));
}

TEST_F(SpecialEngineTest, SpeechLevelIsMeasuredOverTheWholeText)
{
    // A long text that grows louder after its first 128 000 sample values: the gain must not clip it.
    std::vector<float> samples(size_t(kRate) * 2 * 3, 0.1f);
    samples.insert(samples.end(), size_t(kRate) * 2 / 2, 0.8f);
    const QString path = QDir(orvanta::test::makeScratchDir(QStringLiteral("ttslevel"))).filePath(QStringLiteral("long.wav"));
    sltest::writeWav(path, samples, kRate, 2);
    EXPECT_NEAR(PeakLevelDb(path), 20.0 * std::log10(0.8), 0.05);
}

TEST_F(SpecialEngineTest, SpeechReadsATextFileOnlyFromTheTextFolder)
{
    const QString root = orvanta::test::makeScratchDir(QStringLiteral("tts-files"));
    const QString allowed = root + QStringLiteral("/TTS");
    const QString outside = root + QStringLiteral("/Private");
    ASSERT_TRUE(QDir().mkpath(allowed));
    ASSERT_TRUE(QDir().mkpath(outside));
    // The allowed folder is given with a trailing slash.
    FIni.TTSTextFolder = allowed + QLatin1Char('/');
    auto write = [](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Hi.");
    };
    const QString inside = allowed + QStringLiteral("/news.txt");
    const QString secret = outside + QStringLiteral("/secret.txt");
    write(inside);
    write(secret);
    const QString link = allowed + QStringLiteral("/link.txt");
    // A symlink inside the allowed folder that points outside must still be refused, and so must
    // the "/../" path.
    ASSERT_TRUE(QFile::link(secret, link));
    const QString dotdot = allowed + QStringLiteral("/../Private/secret.txt");

    struct Case
    {
        QString path;
        bool read;
    };
    // "Hi." lasts well under a second; the spoken path itself takes several.
    for (const Case &c : {Case{inside, true}, Case{secret, false}, Case{link, false}, Case{dotdot, false},
                          Case{allowed + QStringLiteral("/missing.txt"), false}}) {
        SCOPED_TRACE(c.path.toStdString());
        FPlayer.Reports.clear();
        QString err, notice;
        // No path gives an error. When a file is not read, its path is spoken instead, which is
        // why refused cases last over 2 s.
        const QString wav = SpeakToWav(c.path, 0, err, &notice);
        ASSERT_TRUE(err.isEmpty()) << err.toStdString();
        const double s = seconds(wav);
        QFile::remove(wav);
        if (c.read) {
            EXPECT_LT(s, 1.0);
            EXPECT_TRUE(notice.isEmpty());
        } else {
            EXPECT_GT(s, 2.0);
        }
        // An existing file outside the folder says why it was not read.
        EXPECT_EQ(!notice.isEmpty(), !c.read && QFileInfo(c.path).isFile()) << notice.toStdString();
    }

    // Through the engine the reason reaches the player's report.
    auto e = open<TPlaybackEngineTTS>(QStringLiteral("TTS=+0;") + secret);
    ASSERT_EQ(e->ErrorCode(), 0u);
    ASSERT_EQ(FPlayer.Reports.size(), 1);
    EXPECT_TRUE(FPlayer.Reports[0].startsWith(QStringLiteral("0:TTS: \"") + secret)) << FPlayer.Reports[0].toStdString();
    EXPECT_GT(e->GetPlaybackLen(), 2000);
}

TEST_F(SpecialEngineTest, SpeechFileThatCannotBeReadIsReportedAsError)
{
    // The test needs a read to fail, which root's access would prevent.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString allowed = orvanta::test::makeScratchDir(QStringLiteral("tts-locked"));
    FIni.TTSTextFolder = allowed;
    const QString locked = allowed + QStringLiteral("/locked.txt");
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Hi.");
    }
    // With only owner write permission, reading fails. The engine ends, and its single report
    // starts "0:TTS Error: Cannot read" and ends with " ()".
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    auto e = open<TPlaybackEngineTTS>(QStringLiteral("TTS=+0;") + locked);
    EXPECT_NE(e->ErrorCode(), 0u);
    EXPECT_EQ(e->PlaybackState(), psEnd);
    ASSERT_EQ(FPlayer.Reports.size(), 1);
    EXPECT_TRUE(FPlayer.Reports[0].startsWith(QStringLiteral("0:TTS Error: Cannot read"))) << FPlayer.Reports[0].toStdString();
    EXPECT_TRUE(FPlayer.Reports[0].endsWith(QStringLiteral(" ()")));
}

// ---- line input over a real recording ----
// A PulseAudio null sink plays a tone; the inputs record its monitor (the server's default source) through
// the plain API.

TEST(SpecialLineInPulse, LineInputPlaysItsDurationAndTheMicrophoneUntilStopped)
{
    sltest::PulseServer server;
    ORVANTA_REQUIRE_SERVICE(server.start(), "PulseAudio cannot start: " + server.error());
    // Finds the index of the null sink the server created. Output device 0 is then set to it
    // below.
    const int sinkIdx = sl::deviceFind(sl::Method::Pulse, false, ":auto", "");
    ASSERT_GE(sinkIdx, 0);
    std::unique_ptr<TSystemIni> ini = audiotest::decodeIni();
    for (const sl::DeviceEntry &e : sl::deviceList(sl::Method::Pulse, false)) {
        if (e.index != sinkIdx)
            continue;
        TOutputDevice *d = ini->OutputDevice->Items(0);
        d->Method = 1;
        d->DevType = TSoundDevice::odMixer;
        d->DeviceID = QString::fromStdString(e.id);
        d->DeviceName2 = QString::fromStdString(e.name);
        d->SampleFreq = audiotest::kDeviceRate;
        d->BufSize = 200;
    }
    // Microphone 0 (entry 0) and line input 2 (entry 2) record the same device.
    for (int entry : {0, 2}) {
        TInputDevice *in = ini->Inputs->Items(entry);
        in->Method = 0;
        in->DeviceID = QString::fromLatin1(kDeviceDefault);
        in->Stereo = true;
    }
    TPlayerIni player;
    QStringList errors;
    // Restored on every way out, skips included.
    struct Restore
    {
        // Captures the previous PlayerIni when the object is made, before it is replaced. On every
        // exit, GTEST_SKIP included, the destructor restores it and clears the input error
        // callback.
        TPlayerIni *Old = PlayerIni;
        ~Restore()
        {
            PlayerIni = Old;
            TMzInput::SetErrorReportCallback({});
        }
    } restore;
    PlayerIni = &player;
    {
        // Errors from the audio object and from the inputs are collected, so they can be shown if
        // recording proves impossible.
        TAudio audio(ini.get(), [&errors](const QString &e) { errors << e; }, &player);
        TMzInput::SetErrorReportCallback([&errors](const QString &e) { errors << e; });
        audio.InitInputs();
        audio.InitMixer();
        audio.InitMainOutputs(0);
        // Inputs, mixer and main output come up in this order, and then a 440 Hz tone at 0.3 plays
        // into the sink whose monitor the inputs record.
        sl::mixerAddChannel(audio.MusicMixer(), audiotest::toneStream(440, 0.3f));

        FakePlayer fake;
        fake.Inputs = &audio;
        const sl::Handle mixer = enginetest::playerMixer();
        auto open = [&](const QString &item) {
            auto e = std::make_unique<TPlaybackEngineLineIn>(item, mixer);
            e->SetPlayback(&fake);
            e->InitPlayback();
            return e;
        };
        // "#1" gives the line input a one-second length. If it cannot record, the test skips and
        // prints the collected errors.
        auto line = open(QStringLiteral("line2.in #1"));
        if (line->ErrorCode() != 0)
            GTEST_SKIP() << "the plain API cannot record from the sound server here: "
                         << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(line->GetPlaybackLen(), 1000);
        auto mic = open(QStringLiteral("mic.in"));
        ASSERT_EQ(mic->ErrorCode(), 0u);
        // A microphone item without a duration has length 0 and plays until it is stopped.
        EXPECT_EQ(mic->GetPlaybackLen(), 0);
        for (auto *e : {line.get(), mic.get()}) {
            e->SetTimeMark(tmLen, e->GetPlaybackLen());
            e->SetTimeMark(tmCueIn, 0);
            e->SetTimeMark(tmCueOut, e->GetPlaybackLen());
            e->SetTimeMark(tmMix, 0);
        }
        int lineEnds = 0;
        line->OnEndEvent = [&](TPlaybackEngine *) { ++lineEnds; };
        line->Play();

        // Pulled at about the recording's pace: 10 ms blocks.
        constexpr int kBlock = enginetest::kRate / 100;
        std::vector<float> out;
        // At most 250 blocks, about 2.5 s, stopping as soon as the line input ends.
        for (int i = 0; i < 250 && line->PlaybackState() != psEnd; ++i) {
            const auto b = enginetest::pump(mixer, kBlock, kBlock);
            out.insert(out.end(), b.begin(), b.end());
            QThread::msleep(10);
        }
        EXPECT_EQ(line->PlaybackState(), psEnd) << "the line input did not end after its duration";
        EXPECT_EQ(lineEnds, 1);
        // It played the recorded tone, never longer than its duration. The recording may begin with a
        // moment of silence, the sound server's latency, so less of it may be tone.
        int heard = 0;
        // Counts the 10 ms blocks of output frames (half the stereo values) where the tone is
        // above 0.1. One second is 100 blocks, so 102 allows a little slack, and 50 allows for the
        // server's latency.
        for (size_t f = 0; f + kBlock <= out.size() / 2; f += kBlock)
            heard += enginetest::toneLevel(out, int(f), kBlock, 440) > 0.1;
        EXPECT_GE(heard, 50);
        EXPECT_LE(heard, 102);

        mic->Play();
        std::vector<float> m;
        // 150 blocks, about 1.5 s, well past the line input's duration.
        for (int i = 0; i < 150; ++i) {
            const auto b = enginetest::pump(mixer, kBlock, kBlock);
            m.insert(m.end(), b.begin(), b.end());
            QThread::msleep(10);
        }
        EXPECT_EQ(mic->PlaybackState(), psPlay) << "a microphone item ended by itself";
        // The tone is measured over the last half second of the microphone's output.
        EXPECT_GT(enginetest::toneLevel(m, int(m.size() / 2) - enginetest::kRate / 2, enginetest::kRate / 2, 440), 0.1);
        mic->Stop();
        // Both engines are released before the mixer they play into is freed.
        line.reset();
        mic.reset();
        sl::channelFree(mixer);
    }
}

} // namespace
