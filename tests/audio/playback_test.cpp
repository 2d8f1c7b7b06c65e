#include "audio/playback/audio_playback.h"
#include "audio/playback/audio_playback_debuglog.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/util/mz_utils_thread.h"
#include "audio/playlist/playlist.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "engine_test_util.h"
#include "playback_fixture.h"
#include "sl_test_util.h"
#include "test_env.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using namespace enginetest;

constexpr int kBlock = 441;
// How late a start served from a mix event may land behind the mix mark. The engine starts it on the mark's
// own frame; one rendered block here would mean the start waited for the message delivery.
constexpr int kMixStartLatencyFrames = 0;

template <int Hz>
float tone(int i)
{
    return 0.25f * float(std::cos(2 * std::numbers::pi * Hz * i / kRate));
}

class PlaybackTest : public PlaybackFixture
{
protected:
    void configure(TPlayerIni &AIni) override { AIni.PreloadTime = 1000; }
    void hook(TPlayback &APlayer) override
    {
        APlayer.OnReportEvent = [this](const QString &AMsg, int AType) { FReports.append({AMsg, AType}); };
        APlayer.OnStop = [this](TPlayback *, bool ABreak) { FStops.append(ABreak); };
        APlayer.OnAfterPlay = [this](TPlayback *, bool) { FStarts.append(FPlayer->CurrentTrack()->FN); };
        APlayer.OnBeforeCreateStream = [this](TPlayback *) { ++FCreated; };
    }

    TPlaylistItem *add(const QString &AFN, int AMix = -1)
    {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = AFN;
        it->T.Filename = AFN;
        it->Mix = AMix;
        TPlaylistItem *p = it.get();
        FPlaylist->AddItem(std::move(it));
        return p;
    }

    void start(int AIndex = 0)
    {
        FPlaylist->SetCurrentTrack(FPlaylist->GetPlaylistItem(AIndex));
        FPlayer->Play(-1, false);
    }

    // Renders while letting real time pass, so the player's timers run; waits for preloads in flight.
    std::vector<float> render(int AFrames, int ASleepMs = 0)
    {
        return pump(FMixer, AFrames, kBlock, [&](int) {
            if (ASleepMs > 0)
                QThread::msleep(ASleepMs);
            waitForPreloads();
        });
    }

    void waitForPreloads()
    {
        orvanta::test::settleUntil([&] { return !FPlayer || !FPlayer->PreloadPending(); }, 5000);
    }

    // A new player and playlist, on a player mixer of ARate.
    void renew(int ARate = kRate)
    {
        FPlaylist->SetPlayback(nullptr);
        FPlayer.reset();
        settle();
        FPlaylist = std::make_unique<TPlaylist>();
        sl::ChannelInfo mi;
        if (!sl::channelInfo(FMixer, mi) || int(mi.rate) != ARate) {
            sl::channelFree(FMixer);
            FMixer = sl::mixerCreate(std::uint32_t(ARate), 2,
                                     sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
        }
        FReports.clear();
        FStops.clear();
        FStarts.clear();
        FCreated = 0;
        makePlayer();
    }

    int errorReports() const
    {
        int n = 0;
        for (const auto &r : FReports)
            n += r.first.startsWith(QStringLiteral("Unable to play! Error code ")) && r.second == 0;
        return n;
    }

    QList<QPair<QString, int>> FReports;
    QList<bool> FStops;
    QStringList FStarts;
    int FCreated = 0;
};

// First frame in [AFrom, ATo] at which the output, less the known outgoing signal, is the incoming track's
// first samples; -1 when none.
int findStart(const std::vector<float> &AOut, int AFrom, int ATo, const std::function<float(int)> &AOutgoing,
              float (*AIncoming)(int))
{
    for (int n = std::max(0, AFrom); n <= ATo; ++n) {
        bool ok = true;
        for (int k = 0; k < 64 && ok; ++k)
            ok = std::fabs(AOut[size_t(2 * (n + k))] - AOutgoing(n + k) - AIncoming(k)) < 1e-4f;
        if (ok)
            return n;
    }
    return -1;
}

TEST_F(PlaybackTest, EachTrackStartsAtTheMixMarkOfTheOneBefore)
{
    constexpr int len = 2 * kRate;
    constexpr int mixMs = 500;
    float (*tones[])(int) = {tone<300>, tone<500>, tone<700>, tone<900>};
    for (int k = 0; k < 4; ++k)
        add(wavOf(QStringLiteral("t%1.wav").arg(k), len, tones[k]), mixMs);
    start();
    const auto out = render(4 * len);

    ASSERT_EQ(FStarts.size(), 4);
    // The first plays from frame 0; each next one from the mix mark of the one before.
    int prev = 0;
    for (int k = 1; k < 4; ++k) {
        const int expected = prev + len - mixMs * kRate / 1000;
        auto outgoing = [&, prev, k](int n) { return n - prev < len ? tones[k - 1](n - prev) : 0.0f; };
        const int at = findStart(out, expected - 2, expected + kMixStartLatencyFrames + 2, outgoing, tones[k]);
        ASSERT_GE(at, expected) << "track " << k;
        EXPECT_LE(at - expected, kMixStartLatencyFrames) << "track " << k;
        prev = at;
    }
    // Every next track came from its preload, prepared off the main thread.
    EXPECT_EQ(FCreated, 1);
    EXPECT_EQ(errorReports(), 0);
    // After the last track: silence and a stop.
    // The last mix event is the fourth within a second: its stop comes through the timer.
    for (int i = 0; i < 300 && FStops.isEmpty(); ++i)
        render(kBlock, 5);
    EXPECT_EQ(FStops, QList<bool>{false});
}

TEST_F(PlaybackTest, PauseItemHoldsSilenceAndStopItemStops)
{
    const int len = kRate / 2;
    add(wavOf(QStringLiteral("a.wav"), len, tone<400>));
    add(QStringLiteral("pause #1"));
    add(wavOf(QStringLiteral("b.wav"), len, tone<800>));
    add(QStringLiteral("stop.command"));
    add(wavOf(QStringLiteral("c.wav"), len, tone<1200>));
    QStringList cmds;
    FPlayer->ExternalProcs().ExecCmd = [&](const QString &ACmd, int) {
        cmds.append(ACmd);
        return TScheduleCmdRes{1, {}, {}};
    };
    start();
    const auto out = render(len + kRate + len + kRate, 1);

    // b starts after a and one second of pause, each start at most one delivery late.
    const int expected = len + kRate;
    const int at = findStart(out, expected - 2, expected + 2 * kMixStartLatencyFrames + 2, [](int) { return 0.0f; },
                             tone<800>);
    ASSERT_GE(at, expected);
    for (int n = len + 2 * kMixStartLatencyFrames; n < expected; ++n)
        ASSERT_EQ(out[size_t(2 * n)], 0.0f) << n;
    EXPECT_EQ(cmds, QStringList{QStringLiteral("stop")});
    EXPECT_EQ(FStops, QList<bool>{false});
    EXPECT_FALSE(FStarts.contains(FPlaylist->GetPlaylistItem(4)->FN));
    EXPECT_LT(toneLevel(out, at + len + 2 * kBlock, kRate / 2, 1200), 1e-4);
}

TEST_F(PlaybackTest, MissingAndCorruptFilesAreSkippedWithBoundedSilence)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("bad"));
    const QString corrupt = QDir(dir).filePath(QStringLiteral("corrupt.mp3"));
    {
        QFile f(corrupt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5a'));
    }
    add(QDir(dir).filePath(QStringLiteral("missing.wav")));
    add(corrupt);
    add(wavOf(QStringLiteral("good.wav"), kRate, tone<600>));
    start();
    const auto out = render(2 * kRate, 2);
    EXPECT_EQ(errorReports(), 2);
    const QRegularExpression line(QStringLiteral("^Unable to play! Error code \\d+ \\(.+\\)\\.$"));
    for (const auto &r : FReports) {
        if (r.second == 0) {
            EXPECT_TRUE(line.match(r.first).hasMatch()) << r.first.toStdString();
        }
    }
    // The good track sounds within a second of output.
    const int at = findStart(out, 0, kRate, [](int) { return 0.0f; }, tone<600>);
    ASSERT_GE(at, 0);
    EXPECT_EQ(FStarts.size(), 1);
}

TEST_F(PlaybackTest, BreakStopsAtTheTrackEnd)
{
    const int len = kRate;
    add(wavOf(QStringLiteral("a.wav"), len, tone<400>), 500);
    add(wavOf(QStringLiteral("b.wav"), len, tone<800>));
    FPlayer->Options().SetBreak(true);
    start();
    const auto out = render(2 * len, 1);
    EXPECT_EQ(FStops, QList<bool>{true});
    EXPECT_FALSE(FPlayer->ExpectedPlaying());
    EXPECT_EQ(FPlaylist->CurrentTrack(), nullptr);
    EXPECT_EQ(FStarts.size(), 1);
    EXPECT_LT(toneLevel(out, len + kBlock, len / 2, 800), 1e-4);
}

TEST_F(PlaybackTest, SecondStopCutsTheFade)
{
    add(wavOf(QStringLiteral("a.wav"), 3 * kRate, tone<400>));
    start();
    render(kRate / 2);
    FPlayer->Stop(2000);
    const auto fading = render(kRate / 4);
    EXPECT_GT(toneLevel(fading, kBlock, kRate / 8, 400), 0.05);
    EXPECT_TRUE(FPlayer->StopFlag());
    FPlayer->Stop(2000);
    const auto cut = render(kRate / 4);
    for (int n = 0; n < kRate / 4; ++n)
        ASSERT_EQ(cut[size_t(2 * n)], 0.0f) << n;
    EXPECT_EQ(FStops.size(), 2);
}

TEST_F(PlaybackTest, PrevOnTheFirstItemFadesOutAndStartsNothing)
{
    add(wavOf(QStringLiteral("a.wav"), 3 * kRate, tone<400>));
    add(wavOf(QStringLiteral("b.wav"), 3 * kRate, tone<800>));
    start();
    render(kRate / 2);
    FPlayer->Prev(100);
    const auto out = render(kRate / 2);
    EXPECT_EQ(FStarts.size(), 1);
    for (int n = kRate / 4; n < kRate / 2; ++n)
        ASSERT_EQ(out[size_t(2 * n)], 0.0f) << n;
}

TEST_F(PlaybackTest, FourthMixEventWithinOneSecondWaitsForTheSecondToPass)
{
    const int len = kRate / 10;
    for (int k = 0; k < 5; ++k)
        add(wavOf(QStringLiteral("s%1.wav").arg(k), len, tone<500>));
    FIni->Preload = false;
    QList<qint64> at;
    QElapsedTimer clock;
    clock.start();
    FPlayer->OnAfterPlay = [&](TPlayback *, bool) { at.append(clock.elapsed()); };
    start();
    for (int i = 0; i < 400 && at.size() < 5; ++i)
        render(kBlock, 5);
    ASSERT_EQ(at.size(), 5);
    // Starts 2 to 4 came from three mix events served at once; the fifth start, from the fourth event, waited.
    EXPECT_LT(at[3] - at[1], 1000);
    EXPECT_GE(at[4] - at[3], 900);
}

TEST_F(PlaybackTest, PreloadForAnItemThatNoLongerFollowsIsNotUsed)
{
    const int len = 2 * kRate;
    add(wavOf(QStringLiteral("a.wav"), len, tone<400>), 500);
    TPlaylistItem *b = add(wavOf(QStringLiteral("b.wav"), len, tone<800>));
    add(wavOf(QStringLiteral("c.wav"), len, tone<1200>));
    start();
    // The preload of b is made at 0.5 s; then b leaves the playlist.
    render(kRate * 3 / 4);
    ASSERT_TRUE(FPlayer->Preloaded().Check(b->FN, b->ItemId));
    FPlaylist->DelTrack(1);
    settle();
    render(kRate, 2);
    ASSERT_EQ(FStarts.size(), 2);
    EXPECT_TRUE(FStarts[1].endsWith(QStringLiteral("c.wav")));
    EXPECT_EQ(FCreated, 2);
}

TEST_F(PlaybackTest, PlayerGoneWhilePreloadIsPreparedIsSafe)
{
    add(wavOf(QStringLiteral("a.wav"), kRate, tone<400>), 200);
    add(wavOf(QStringLiteral("b.wav"), kRate, tone<800>));
    start();
    // The preload is due at once (the track is shorter than the preload time before its mix).
    deliver();
    FPlayer.reset();
    settle();
    EXPECT_EQ(FPlaylist->Playback(), nullptr);
}

TEST_F(PlaybackTest, DebugLogCarriesTheTags)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("dbglog"));
    TPlayback::EnableDebugLog(dir);
    FPlayer.reset();
    makePlayer();
    add(wavOf(QStringLiteral("a.wav"), kRate, tone<400>), 300);
    add(wavOf(QStringLiteral("b.wav"), kRate, tone<800>));
    FPlayer->Options().SetShuffle(false);
    FPlayer->Options().SetRepeatList(false);
    FPlayer->Options().SetRepeatTrack(false);
    FPlayer->Options().SetOptions(false, false, false, false);
    start();
    render(kRate, 1);
    // The playlist's track-information loader writes to the same log.
    FPlaylist->LoadTrackInfo();
    orvanta::test::settleFor(400);
    FPlayer->PlaybackQueue()->Add(FPlaylist.get(), FPlaylist->GetPlaylistItem(0));
    FPlayer->Pause(0);
    FPlayer->Unpause(0);
    FPlayer->Next(0);
    FPlayer->Prev(0);
    FPlayer->Options().SetBreak(true);
    FPlayer->Stop(0);
    TPlaylist other;
    FPlayer->SetCurrentPlaylist(&other);
    FPlayer->SetCurrentPlaylist(FPlaylist.get());
    FPlayer->PlaylistChanged(FPlaylist.get());
    FPlayer->ResetPlaylists();
    FPlayer.reset();
    orvanta::DisablePlaybackDebugLog();
    QFile f(QDir(dir).filePath(QStringLiteral("playbackdebuglog.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    for (const char *tag : {"PlaybackInit", "PlaybackDone", "Play", "Next", "Prev", "Stop", "Pause", "Unpause",
                            "InvNextTrack", "ENTIn", "ENTOut(2)", "NextTrackUpdated", "PkNextTrack", "SNT", "QueueUpd",
                            "RstPl", "ChangeCurrentPlaylist", "CurPlUpd", "MixUpdate", "Opt:Brk", "Opt:Rpl", "Opt:Rpt",
                            "Opt:Shf", "Opt:All"})
        EXPECT_TRUE(log.contains(QStringLiteral("] %1\r\n").arg(QLatin1StringView(tag)))
                    || log.contains(QStringLiteral("] %1\n").arg(QLatin1StringView(tag))))
            << tag;
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("\\] StartIL\\[\\d+\\]\\r?\\n")))) << log.toStdString();
}

} // namespace

namespace {

// A WAV of `ms` milliseconds of a quiet tone in the voice-tracks folder (which makes it a voice track).
QString voiceTrack(const QString &AName, int AMs)
{
    const QString dir = GetVoiceTracksFolder();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(AName);
    std::vector<float> s(size_t(AMs) * kRate / 1000 * 2, 0.1f);
    sltest::writeWav(path, s, kRate, 2);
    return path;
}

TEST_F(PlaybackTest, VoiceTrackMixesIntoTheIntroOfTheNextSong)
{
    FIni->VTMargin = 1000;
    add(voiceTrack(QStringLiteral("vt1.wav"), 3000));
    TPlaylistItem *song = add(wavOf(QStringLiteral("song.wav"), 10 * kRate, tone<400>));
    song->T.Intro = 5000;
    start();
    FPlayer->EvalNextTrack();
    TPlaybackEngine *e = FPlayer->MainStream();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsVoicetrack());
    EXPECT_EQ(e->GetTimeMark(tmFadeIn), 150);
    // The song starts so that the voice ends one margin before the end of its intro.
    EXPECT_EQ(e->GetTimeMark(tmMix), 4000);
    EXPECT_EQ(e->GetTimeMark(tmFadeOut), 150);
    EXPECT_EQ(e->GetTimeMark(tmFadeOutDuration), 150);
}

TEST_F(PlaybackTest, SongBeforeAVoiceTrackMixesSoTheVoiceEndsInTheNextIntro)
{
    FIni->VTMargin = 500;
    TPlaylistItem *a = add(wavOf(QStringLiteral("a.wav"), 4 * kRate, tone<400>));
    a->T.Outro = 3000;
    TPlaylistItem *v = add(voiceTrack(QStringLiteral("vt2.wav"), 3000));
    v->T.Duration = 3000;
    v->InfoLoaded = true;
    TPlaylistItem *s = add(wavOf(QStringLiteral("s.wav"), 4 * kRate, tone<800>));
    s->T.Intro = 2500;
    start();
    FPlayer->EvalNextTrack();
    // 3000 ms of voice must end 500 ms before the end of the 2500 ms intro: the voice starts 1000 ms early.
    EXPECT_EQ(FPlayer->MainStream()->GetTimeMark(tmMix), 1000);
}

} // namespace

namespace {

TEST_F(PlaybackTest, NextCutsTheTrackAndStartsTheNextOneAtOnce)
{
    add(wavOf(QStringLiteral("a.wav"), 3 * kRate, tone<400>));
    add(wavOf(QStringLiteral("b.wav"), 3 * kRate, tone<800>));
    start();
    render(kRate / 4);
    FPlayer->Next(0);
    const auto out = render(kRate / 4);
    ASSERT_EQ(FStarts.size(), 2);
    EXPECT_EQ(FPlaylist->CurrentTrackIndex(), 1);
    EXPECT_GT(toneLevel(out, 0, kRate / 10, 800), 0.2);
    EXPECT_LT(toneLevel(out, kBlock, kRate / 10, 400), 1e-3);
}

} // namespace

namespace {

TEST_F(PlaybackTest, LatePreloadIsDroppedAndTheStartFallsBackToTheFile)
{
    const int len = 2 * kRate;
    add(wavOf(QStringLiteral("a.wav"), len, tone<400>), 500);
    const QString slow = wavOf(QStringLiteral("slow.wav"), len, tone<800>);
    add(slow);
    // The tags of the second file take a second to read: its preload is still on the worker at the mix.
    orvanta::setTrackInfoReaders(
        [slow](const QString &AFN, TPlaylistEntry &) {
            if (AFN == slow && !orvanta::IsMainThread())
                QThread::msleep(1000);
            return 0;
        },
        {});
    struct ReaderReset
    {
        ~ReaderReset() { orvanta::setTrackInfoReaders({}, {}); }
    } readerReset;
    start();
    const auto out = pump(FMixer, len, kBlock);
    ASSERT_EQ(FStarts.size(), 2);
    EXPECT_EQ(FCreated, 2);
    const int mix = len - kRate / 2;
    EXPECT_EQ(findStart(out, mix, mix, [](int n) { return tone<400>(n); }, tone<800>), mix);
    QElapsedTimer t;
    t.start();
    while (FPlayer->PreloadPending() && t.elapsed() < 5000)
        deliver();
    EXPECT_FALSE(FPlayer->PreloadPending());
    EXPECT_EQ(FPlayer->Preloaded().E, nullptr);
}

} // namespace

namespace {

// The outgoing item's fade-out from its mark, the next item from the mix mark with its fade-in: every one on
// its exact sample, whatever the pull size, with the main thread handling messages only every 250 ms.
TEST_F(PlaybackTest, FadesAndTheNextItemSitOnTheirMarksWhateverThePullSize)
{
    FIni->CrossfadeCurve = csLine;
    const QString a = constantWav(QStringLiteral("ca.wav"), 2 * kRate, 0.25f);
    const QString b = constantWav(QStringLiteral("cb.wav"), 2 * kRate, 0.5f);
    for (const int pull : kPullSizes) {
        SCOPED_TRACE(pull);
        renew();
        add(a, 500)->FadeOut = 500;
        add(b)->FadeIn = 200;
        start();
        const int total = 2 * kRate + kRate / 2;
        const auto out = pumpPaced(FMixer, total, pull, kRate / 4, [&](int) { waitForPreloads(); });
        ASSERT_EQ(FStarts.size(), 2);
        const int mark = 2 * kRate - kRate / 2;
        for (int n = 0; n < total; ++n) {
            const double outgoing = n < 2 * kRate ? 0.25 * (n < mark ? 1.0 : lineGain(1, 0, 500, n - mark)) : 0.0;
            const double incoming = n >= mark ? 0.5 * lineGain(0, 1, 200, n - mark) : 0.0;
            ASSERT_NEAR(out[size_t(2 * n)], outgoing + incoming, 1e-6) << n;
        }
        EXPECT_EQ(out[size_t(2 * (mark - 1))], 0.25f);
        EXPECT_EQ(out[size_t(2 * mark)], 0.25f);
        EXPECT_GT(out[size_t(2 * (2 * kRate - 1))], 0.5f);
        EXPECT_EQ(out[size_t(2 * 2 * kRate)], 0.5f);
        EXPECT_EQ(errorReports(), 0);
    }
}

// Items that cannot be opened (missing, empty, not audio) between two good ones: the good one after them
// still starts on the first one's mix mark.
TEST_F(PlaybackTest, ItemAfterFailedItemsStartsOnTheMixMark)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("failing"));
    const QString empty = QDir(dir).filePath(QStringLiteral("empty.wav"));
    const QString text = QDir(dir).filePath(QStringLiteral("notes.wav"));
    for (const auto &[path, bytes] : {std::pair{empty, QByteArray()}, std::pair{text, QByteArray("not a sound\n")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    add(constantWav(QStringLiteral("fa.wav"), 2 * kRate, 0.25f), 500);
    add(QDir(dir).filePath(QStringLiteral("missing.wav")));
    add(empty);
    add(text);
    add(constantWav(QStringLiteral("fb.wav"), kRate, 0.5f));
    start();
    // A main thread that keeps up: once an item failed, the run of failures is over before the next pull.
    const auto out = pumpPaced(FMixer, 3 * kRate, 1024, 1024, [&](int) {
        waitForPreloads();
        orvanta::test::settleUntil([&] { return errorReports() == 0 || FStarts.size() >= 2; }, 5000);
    });
    EXPECT_EQ(errorReports(), 3);
    ASSERT_EQ(FStarts.size(), 2);
    const int mark = 2 * kRate - kRate / 2;
    EXPECT_EQ(out[size_t(2 * (mark - 1))], 0.25f);
    EXPECT_EQ(out[size_t(2 * mark)], 0.75f);
    EXPECT_EQ(out[size_t(2 * 2 * kRate)], 0.5f);
}

// A 44.1 kHz item on a 48 kHz player mixer: the next item starts on the mixer frame nearest to the mark.
TEST_F(PlaybackTest, NextItemStartsOnTheMarkOfAResampledItem)
{
    constexpr int kMixerRate = 48000;
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("rates"));
    const QString b = QDir(dir).filePath(QStringLiteral("b48.wav"));
    sltest::writeWav(b, std::vector<float>(size_t(kMixerRate) * 2, 0.5f), kMixerRate, 2);
    const QString a = constantWav(QStringLiteral("a44.wav"), 2 * kRate, 0.25f);
    for (const int pull : kPullSizes) {
        SCOPED_TRACE(pull);
        renew(kMixerRate);
        add(a, 497);
        add(b);
        start();
        const auto out = pumpPaced(FMixer, 2 * kMixerRate + kMixerRate / 2, pull, 441, [&](int) { waitForPreloads(); });
        ASSERT_EQ(FStarts.size(), 2);
        // 1503 ms of the source is frame 66 282; in the mixer's frames 72 143.67.
        const std::int64_t mark = 1503 * std::int64_t(kRate) / 1000;
        const auto at = size_t(std::llround(double(mark) * kMixerRate / kRate));
        EXPECT_NEAR(out[2 * (at - 1)], 0.25f, 1e-4);
        EXPECT_NEAR(out[2 * at], 0.75f, 1e-4);
    }
}


// The hand-over on every path the outgoing item can take to the player mixer: straight at the same rate,
// resampled (44.1 kHz into 48 kHz, the nearest mixer frame), and through the engine's own mixer (a silent
// bed), which the incoming item then plays through too: it sounds at full level from its first sample.
// The mark falls inside a pull block of every size, as it does on air.
TEST_F(PlaybackTest, IncomingItemStartsOnTheMarkOnEveryPath)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("handover"));
    const QString bed = constantWav(QStringLiteral("silent_bed.wav"), kRate, 0.0f);
    struct Case
    {
        const char *path;
        int mixerRate;
        int lenMs, mixMs;
        bool bed;
    };
    // 8 s: frame 352,800, the mark as it was reported late; 2,503 ms: frame 110,382.3, on no block edge.
    const Case cases[] = {{"same rate", kRate, 8200, 200, false},
                          {"same rate", kRate, 2800, 297, false},
                          {"resampled", 48000, 2800, 297, false},
                          {"nested", kRate, 2800, 297, true},
                          {"nested, resampled", 48000, 2800, 297, true}};
    TFileTypesArray types;
    types.Add();
    TPlFileType *general = types.Add();
    general->UseBed = true;
    general->BedFilename = bed;
    general->BedLevel = 0;
    for (const Case &c : cases) {
        const QString a = constantWav(QStringLiteral("out%1.wav").arg(c.lenMs), c.lenMs * kRate / 1000, 0.25f);
        const QString b = QDir(dir).filePath(QStringLiteral("in%1.wav").arg(c.mixerRate));
        sltest::writeWav(b, std::vector<float>(size_t(c.mixerRate) * 2, 0.5f), c.mixerRate, 2);
        for (const int pull : {1, 441, 4096}) {
            SCOPED_TRACE(testing::Message() << c.path << ", mark " << c.lenMs - c.mixMs << " ms, pull " << pull);
            renew(c.mixerRate);
            FPlayer->FileTypes = c.bed ? &types : nullptr;
            add(a, c.mixMs);
            add(b);
            start();
            const std::int64_t markFrame = std::int64_t(c.lenMs - c.mixMs) * kRate / 1000;
            const auto mark = size_t(std::llround(double(markFrame) * c.mixerRate / kRate));
            const auto out = pumpPaced(FMixer, int(mark) + c.mixerRate / 10, pull, 441, [&](int) { waitForPreloads(); });
            ASSERT_EQ(FStarts.size(), 2);
            EXPECT_NEAR(out[2 * (mark - 1)], 0.25f, 1e-4);
            EXPECT_NEAR(out[2 * mark], 0.75f, 1e-4);
            if (c.mixerRate == kRate) {
                EXPECT_EQ(out[2 * (mark - 1)], 0.25f);
                EXPECT_EQ(out[2 * mark], 0.75f);
            }
            EXPECT_EQ(errorReports(), 0);
        }
    }
}

} // namespace
