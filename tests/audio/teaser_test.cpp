/*
 * Tests teaser streams: one mixer channel that plays a start element, short hooks of upcoming
 * tracks with optional transitions, and an end element, each overlapping the one before it by the
 * mix time. The fixture installs its own player settings and a track-info reader that takes hook
 * marks from the Hooks table and can stall on SlowFile until the test releases it, so the
 * background builder can be made to fall behind playback. Most tests render tones of distinct
 * frequencies through the player mixer and measure each tone's level in time windows to prove
 * which element sounds when. TearDown waits for every builder thread to end and fails the test if
 * one is still alive. Later tests cover hook validity, automatic hook choice, title text, the
 * upcoming-track list and the playback engine that wraps the stream.
 */
#include "audio/engine/audio_engineteaser.h"
#include "audio/engine/audio_teaser.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/tracklist.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "engine_test_util.h"
#include "test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

using namespace enginetest;

// A sine of amplitude 0.5 at Hz, sampled at index i and kRate; each element gets its own frequency
// so a level check can tell the elements apart in the mixed output.
template <int Hz>
float teaserTone(int i)
{
    return 0.5f * float(std::sin(2 * std::numbers::pi * Hz * i / kRate));
}

// Stored hook marks by file name, as the track library would read them.
QHash<QString, QPair<int, int>> Hooks;
// Reading this file's information waits until the test lets it go: the builder falls behind the playback.
QString SlowFile;
// Polled by the reader below; while it is false, reading SlowFile keeps the builder waiting.
std::atomic<bool> SlowFileGo{false};

class TeaserTest : public ::testing::Test
{
protected:
    // Points the global PlayerIni at a fresh settings object and keeps the old pointer for
    // TearDown. With a 200 ms mix, an element that ends at 1.0 s lets the next one in at 0.8 s;
    // the exclude limits of 0 and 1000000 let a track of any length through.
    void SetUp() override
    {
        FIni = std::make_unique<TPlayerIni>();
        FOld = PlayerIni;
        PlayerIni = FIni.get();
        FIni->VOFadeIn = 50;
        FIni->VOFadeOut = 50;
        FIni->VOMix = 200;
        FIni->VOExcludeShort = 0;
        FIni->VOExcludeLong = 1000000;
        Hooks.clear();
        SlowFile.clear();
        SlowFileGo = false;
        // The reader runs on the builder's thread; it returns 0 and fills only the hook marks of
        // files listed in Hooks, leaving other entries at their defaults.
        orvanta::setTrackInfoReaders(
            [](const QString &AFile, TPlaylistEntry &AEntry) {
                // Waits at most 5000 × 2 ms, about 10 s, so a test that never releases SlowFile
                // cannot hang the builder.
                for (int n = 0; AFile == SlowFile && !SlowFileGo && n < 5000; ++n)
                    QThread::msleep(2);
                if (Hooks.contains(AFile)) {
                    AEntry.HookIn = Hooks[AFile].first;
                    AEntry.HookOut = Hooks[AFile].second;
                }
                return 0;
            },
            {});
    }
    void TearDown() override
    {
        // The reader is removed before the old settings come back, since it reads test-only
        // globals.
        orvanta::setTrackInfoReaders({}, {});
        PlayerIni = FOld;
        QElapsedTimer t;
        t.start();
        // Waits up to 10 s for the builder threads to finish; one still alive afterwards fails the
        // test.
        while (orvanta::TeaserBuildersAlive() != 0 && t.elapsed() < 10000)
            QThread::msleep(5);
        EXPECT_EQ(orvanta::TeaserBuildersAlive(), 0);
    }

    // Polls every 2 ms for up to 10 s until the builder has prepared every element of the teaser
    // on AMixer.
    static void waitBuilt(sl::Handle AMixer)
    {
        QElapsedTimer t;
        t.start();
        while (!orvanta::TeaserBuilderDone(AMixer) && t.elapsed() < 10000)
            QThread::msleep(2);
        ASSERT_TRUE(orvanta::TeaserBuilderDone(AMixer));
    }

    std::unique_ptr<TPlayerIni> FIni;
    TPlayerIni *FOld = nullptr;
};

// Turns a window in seconds into a start sample and a sample count for toneLevel, e.g. 0.10 to
// 0.70 s becomes start 0.10 × kRate and count 0.60 × kRate.
double level(const std::vector<float> &s, double fromSec, double toSec, double hz)
{
    return toneLevel(s, int(fromSec * kRate), int((toSec - fromSec) * kRate), hz);
}

TEST_F(TeaserTest, ElementsFollowInOrderOverlappingByTheMixTime)
{
    const QString start = wavOf(QStringLiteral("start.wav"), kRate, teaserTone<300>);
    const QString trans = wavOf(QStringLiteral("trans.wav"), kRate / 2, teaserTone<1500>);
    const QString end = wavOf(QStringLiteral("end.wav"), kRate, teaserTone<2500>);
    const QString bad = wavOf(QStringLiteral("bad.wav"), 3 * kRate, teaserTone<4000>);
    const QString a = wavOf(QStringLiteral("a.wav"), 3 * kRate, teaserTone<600>);
    const QString b = wavOf(QStringLiteral("b.wav"), 3 * kRate, teaserTone<900>);
    // The 25 s hook is longer than IsHookValid allows (see HookValidity), so its 4000 Hz tone must
    // never be heard.
    Hooks[bad] = {0, 25000}; // 25 s: refused, the slot takes the next track
    Hooks[a] = {1000, 2000};
    Hooks[b] = {500, 1500};
    // The item names the start, transition and end files, then the teaser's options; the upcoming
    // tracks go in as one newline-separated list.
    const QString item = QStringLiteral("teaser=%1|%2|%3|P|5||2|O|0|O").arg(start, trans, end);
    const sl::Handle teaser =
        CreateTeaserStream(item, sl::StreamFlag::Decode | sl::StreamFlag::Float, QStringList{bad, a, b}.join(u'\n'));
    ASSERT_NE(teaser, 0u) << GetLastTeaserError();
    EXPECT_EQ(GetLastTeaserError(), 0);
    waitBuilt(teaser);

    std::int64_t pos = 0, len = 0;
    // The state call only reports true once the end element is playing.
    EXPECT_FALSE(GetTeaserState(teaser, pos, len)); // the end element has not started yet

    // Start 0-1 s (next at 0.8), hook a 0.8-1.8 (next at 1.6), transition 1.6-2.1 (next at 1.9),
    // hook b 1.9-2.9 (next at 2.7), end 2.7-3.7.
    const sl::Handle player = playerMixer();
    ASSERT_TRUE(sl::mixerAddChannel(player, teaser));
    bool endSeen = false;
    // Renders 4 s in blocks of 441 frames and samples the state at exactly 3.0 s, when the end
    // element that came in at 2.7 s has played 0.3 s.
    const auto out = pump(player, 4 * kRate, 441, [&](int frames) {
        if (frames == int(3.0 * kRate)) {
            endSeen = GetTeaserState(teaser, pos, len);
        }
    });
    EXPECT_TRUE(endSeen);
    EXPECT_EQ(len, 1000); // the end element: from 0 to its 1000 ms
    // 3.0 s minus 2.7 s gives about 300 ms; the tolerance covers the block size and the mixers'
    // read-ahead.
    EXPECT_NEAR(double(pos), 300.0, 20.0);

    struct Span
    {
        double from, to;
        std::vector<double> present, absent;
    };
    // Each span lists tones that must be loud (above 0.3) and tones that must be silent (below
    // 0.01); the short spans lie inside overlaps, e.g. 0.85 to 0.93 s holds the start element and
    // hook a before the start's 50 ms fade-out begins at 0.95 s.
    const std::vector<Span> spans = {
        {0.10, 0.70, {300}, {600, 900, 1500, 2500, 4000}},
        {0.85, 0.93, {300, 600}, {900, 1500, 2500}},
        {1.10, 1.50, {600}, {300, 900, 1500, 2500, 4000}},
        {1.65, 1.73, {600, 1500}, {300, 900, 2500}},
        {1.95, 2.03, {1500, 900}, {600, 2500}},
        {2.20, 2.60, {900}, {300, 600, 1500, 2500, 4000}},
        {2.75, 2.83, {900, 2500}, {600, 1500}},
        {3.00, 3.60, {2500}, {300, 600, 900, 1500, 4000}},
    };
    for (const Span &s : spans) {
        for (double hz : s.present)
            EXPECT_GT(level(out, s.from, s.to, hz), 0.3) << s.from << " s, " << hz << " Hz";
        for (double hz : s.absent)
            EXPECT_LT(level(out, s.from, s.to, hz), 0.01) << s.from << " s, " << hz << " Hz";
    }
    // Hook a comes in exactly at 0.8 s with its fade-in; the start element fades out from 0.95 s.
    EXPECT_LT(level(out, 0.76, 0.80, 600), 0.01);
    // The 50 ms fade-in makes the first 20 ms after 0.8 s at least 30 % quieter than the level a
    // little later.
    EXPECT_LT(level(out, 0.80, 0.82, 600), level(out, 0.86, 0.88, 600) * 0.7);
    // The start element ends at 1.0 s with a 50 ms fade-out, so 0.97 to 0.99 s is weaker than 0.90
    // to 0.92 s.
    EXPECT_LT(level(out, 0.97, 0.99, 300), level(out, 0.90, 0.92, 300) * 0.7);
    // The end element has no fade-out and the mixer ends after it.
    EXPECT_GT(level(out, 3.66, 3.69, 2500), 0.3);
    // The output is interleaved stereo, so index 2 × i is the left sample of frame i; after the
    // end element stops at 3.7 s every sample must be exactly zero.
    for (int i = int(3.72 * kRate); i < 4 * kRate; ++i)
        ASSERT_EQ(out[size_t(2 * i)], 0.0f) << i;
    EXPECT_EQ(sl::channelState(teaser), sl::ChannelState::Stopped);
    // The mixer freed the end element when it ended: it counts as played to its end.
    EXPECT_TRUE(GetTeaserState(teaser, pos, len));
    EXPECT_EQ(pos, len);

    sl::channelFree(player);
    sl::channelFree(teaser);
}

TEST_F(TeaserTest, LateElementStartsWhenHandedOverAndTheMixerWaitsForIt)
{
    const QString start = wavOf(QStringLiteral("ls.wav"), int(0.3 * kRate), teaserTone<300>);
    const QString hook = wavOf(QStringLiteral("lh.wav"), 3 * kRate, teaserTone<600>);
    const QString end = wavOf(QStringLiteral("le.wav"), int(0.5 * kRate), teaserTone<2500>);
    Hooks[hook] = {1000, 2000};
    SlowFile = hook;
    // No transition file here, and the single upcoming track is the slow hook file.
    const sl::Handle teaser = CreateTeaserStream(QStringLiteral("teaser=%1||%2|P|5||1|O|0").arg(start, end),
                                                 sl::StreamFlag::Decode | sl::StreamFlag::Float, hook);
    ASSERT_NE(teaser, 0u);
    const sl::Handle player = playerMixer();
    ASSERT_TRUE(sl::mixerAddChannel(player, teaser));
    // The start element, then silence while the builder is still reading the hook track.
    const auto before = pump(player, kRate);
    ASSERT_FALSE(orvanta::TeaserBuilderDone(teaser));
    SlowFileGo = true;
    EXPECT_GT(level(before, 0.05, 0.25, 300), 0.3);
    EXPECT_LT(level(before, 0.35, 1.0, 600), 0.01);
    waitBuilt(teaser);
    // The hook starts as soon as it is queued (within the mixers' read-ahead), the end element 0.8 s later.
    const auto after = pump(player, 2 * kRate);
    EXPECT_GT(level(after, 0.10, 0.70, 600), 0.3);
    EXPECT_LT(level(after, 0.10, 0.70, 2500), 0.01);
    EXPECT_GT(level(after, 0.85, 0.95, 600), 0.3);
    EXPECT_GT(level(after, 0.85, 0.95, 2500), 0.3);
    EXPECT_GT(level(after, 1.05, 1.25, 2500), 0.3);
    EXPECT_LT(level(after, 1.05, 1.25, 600), 0.01);
    EXPECT_LT(level(after, 1.40, 2.0, 2500), 0.01);
    sl::channelFree(player);
    sl::channelFree(teaser);
}

TEST_F(TeaserTest, RefusesBadItemsAndTooFewUpcomingTracks)
{
    const std::uint32_t flags = sl::StreamFlag::Decode | sl::StreamFlag::Float;
    // Three hook slots but only two upcoming tracks give error 902.
    EXPECT_EQ(CreateTeaserStream(QStringLiteral("teaser=a|b|c|P|5||3|O|0"), flags, QStringLiteral("x\ny")), 0u);
    EXPECT_EQ(GetLastTeaserError(), 902);
    // Both malformed items report 901, a code apart from the 902 of too few tracks.
    EXPECT_EQ(CreateTeaserStream(QStringLiteral("teaser=a|b|c"), flags, QString()), 0u);
    EXPECT_EQ(GetLastTeaserError(), 901);
    EXPECT_EQ(CreateTeaserStream(QStringLiteral("teaser=a|b|c|F|5|/x|0|O|0"), flags, QString()), 0u);
    EXPECT_EQ(GetLastTeaserError(), 901);
}

TEST_F(TeaserTest, NothingPreparedEndsAtOnce)
{
    // No start, transition or end file and an upcoming track that does not exist, so nothing can
    // be prepared.
    const sl::Handle teaser = CreateTeaserStream(QStringLiteral("teaser=|||P|5||1|O|0"),
                                                 sl::StreamFlag::Decode | sl::StreamFlag::Float,
                                                 QStringLiteral("/no/such/file.wav"));
    ASSERT_NE(teaser, 0u);
    waitBuilt(teaser);
    std::int64_t pos = 0, len = -5;
    // An empty teaser reports itself ended at once, with length 0 and position 1.
    EXPECT_TRUE(GetTeaserState(teaser, pos, len));
    EXPECT_EQ(len, 0);
    EXPECT_EQ(pos, 1);
    sl::channelFree(teaser);
    // After the channel is freed, its handle is no longer known to the state call.
    EXPECT_FALSE(GetTeaserState(teaser, pos, len));
}

TEST_F(TeaserTest, FolderSourceSearchIsBoundedToOnePass)
{
    TTrackList list;
    orvanta::SetTeaserTrackList(&list);
    // 1000 ms is the shortest track allowed, so the 0.5 s files in shortDir are all refused.
    FIni->VOExcludeShort = 1000;
    const QString shortDir = orvanta::test::makeScratchDir(QStringLiteral("short"));
    const QString goodDir = orvanta::test::makeScratchDir(QStringLiteral("good"));
    for (const QString &n : {QStringLiteral("s1.wav"), QStringLiteral("s2.wav")})
        QFile::copy(wavOf(n, kRate / 2, teaserTone<600>), QDir(shortDir).filePath(n));
    const QString good = QDir(goodDir).filePath(QStringLiteral("g.wav"));
    QFile::copy(wavOf(QStringLiteral("g.wav"), 3 * kRate, teaserTone<900>), good);
    Hooks[good] = {1000, 1500};
    const std::uint32_t flags = sl::StreamFlag::Decode | sl::StreamFlag::Float;

    // Every file is shorter than the shortest track allowed: one pass, then the slot stays empty.
    const sl::Handle none =
        CreateTeaserStream(QStringLiteral("teaser=|||F|0|%1|1|R|0").arg(shortDir), flags, QString());
    ASSERT_NE(none, 0u);
    // The builder finishes after one pass over the folder instead of searching it again.
    waitBuilt(none);
    std::int64_t pos = 0, len = 0;
    EXPECT_TRUE(GetTeaserState(none, pos, len));
    EXPECT_EQ(len, 0);
    sl::channelFree(none);

    const sl::Handle one = CreateTeaserStream(QStringLiteral("teaser=|||F|0|%1|1|O|0").arg(goodDir), flags, QString());
    ASSERT_NE(one, 0u);
    waitBuilt(one);
    const sl::Handle player = playerMixer();
    ASSERT_TRUE(sl::mixerAddChannel(player, one));
    // 0.1 s of silence as the start, then the hook for 0.5 s.
    const auto out = pump(player, kRate);
    EXPECT_LT(level(out, 0.0, 0.1, 900), 0.01);
    EXPECT_GT(level(out, 0.2, 0.5, 900), 0.3);
    EXPECT_LT(level(out, 0.62, 1.0, 900), 0.01);
    sl::channelFree(player);
    sl::channelFree(one);
    orvanta::SetTeaserTrackList(nullptr);
}

TEST_F(TeaserTest, HookValidity)
{
    struct Case
    {
        int in, out;
        bool valid;
    };
    // The cases show the rule: both marks set, out after in, and out minus in below 21000 ms (1000
    // to 21999 passes, 1000 to 22000 fails); equal marks fail.
    for (const Case &c : {Case{1000, 26000, false}, Case{1000, 21999, true}, Case{1000, 22000, false},
                          Case{-1, 5000, false}, Case{1000, -1, false}, Case{5000, 5000, false}}) {
        TPlaylistEntry e;
        e.HookIn = c.in;
        e.HookOut = c.out;
        EXPECT_EQ(orvanta::IsHookValid(e), c.valid) << c.in << ".." << c.out;
    }
}

TEST_F(TeaserTest, AutoHookLiesInTheMiddleOfTheAudiblePart)
{
    // 5 s of tone: the middle 80 % is 0.5-4.5 s.
    const QString f = wavOf(QStringLiteral("hook.wav"), 5 * kRate, teaserTone<440>);
    // Loud only at both ends: every window of the middle is silent and the marks stay unset.
    const QString ends = wavOf(QStringLiteral("ends.wav"), 5 * kRate, [](int i) {
        // Loud only in the first and last quarter second, both outside the middle 0.5 to 4.5 s.
        return i < kRate / 4 || i >= 5 * kRate - kRate / 4 ? teaserTone<440>(i) : 0.0f;
    });
    const std::uint32_t flags = sl::StreamFlag::Decode | sl::StreamFlag::Float;
    const sl::Handle ch = sl::streamCreateFile(f.toStdString(), 0, 0, flags);
    const sl::Handle quiet = sl::streamCreateFile(ends.toStdString(), 0, 0, flags);
    ASSERT_NE(ch, 0u);
    ASSERT_NE(quiet, 0u);
    // The hook position is chosen at random, so three rounds check that each choice stays inside
    // the middle and is exactly 1000 ms long.
    for (int n = 0; n < 3; ++n) {
        TPlaylistEntry e;
        orvanta::FindAutoHook(ch, e, f, 1000);
        EXPECT_GE(e.HookIn, 500);
        EXPECT_LE(e.HookOut, 4500);
        EXPECT_EQ(e.HookOut - e.HookIn, 1000);
    }
    // No room for a random choice: the window starts where the middle starts, and ends with the file.
    TPlaylistEntry e;
    // A 4800 ms window cannot fit in the 4000 ms middle: it starts at 500 ms and its out mark is
    // cut to the file's 5000 ms end instead of 5300.
    orvanta::FindAutoHook(ch, e, f, 4800);
    EXPECT_EQ(e.HookIn, 500);
    EXPECT_EQ(e.HookOut, 5000);
    TPlaylistEntry silent;
    orvanta::FindAutoHook(quiet, silent, ends, 1000);
    // Marks of -1 stay unset when no window of the middle is loud enough.
    EXPECT_EQ(silent.HookIn, -1);
    EXPECT_EQ(silent.HookOut, -1);
    sl::channelFree(ch);
    sl::channelFree(quiet);
}

TEST_F(TeaserTest, FormatsTheTitle)
{
    TTeaser t;
    t.TrackSrcType = QStringLiteral("P");
    t.Cnt = 4;
    t.TrackAhead = 10;
    t.Shuffle = true;
    t.AutoHook = 5000;
    // With type P the count and the tracks ahead appear as "4/10T", shuffle is named, and an
    // AutoHook of 5000 ms is shown in seconds.
    EXPECT_EQ(FormatTeaserTitle(t), QStringLiteral("(Teaser) upcoming 4/10T shuffle AutoHook 5s"));
    t.TrackSrcType = QStringLiteral("F");
    t.Shuffle = false;
    t.AutoHook = 0;
    // With type F only the count is shown; with shuffle off it reads "order", and with no AutoHook
    // the title ends on the space after it.
    EXPECT_EQ(FormatTeaserTitle(t), QStringLiteral("(Teaser) folder 4T order "));
}

using FakePlayer = enginetest::FakeEnginePlayer;

TEST_F(TeaserTest, UpcomingTracksSkipSpecialItemsAndLowRatings)
{
    FIni->VOExFileTypes = false;
    FIni->VOMinTrackRating = 2;
    TPlaylist pl;
    FakePlayer player;
    player.Playlist = &pl;
    // An empty playlist gives an empty list.
    EXPECT_EQ(GetUpcomingTracks(&player, 3), QString());
    const QStringList names = {QStringLiteral("/m/cur.wav"), QStringLiteral("/m/a.wav"), QStringLiteral("tts=hello"),
                               QStringLiteral("/m/b.wav"), QStringLiteral("/m/c.wav"), QStringLiteral("/m/d.wav")};
    const int ratings[] = {5, 3, 5, 1, 5, 5};
    for (int i = 0; i < names.size(); ++i) {
        pl.AddTrack(names[i], TPlaylistAddParams());
        pl.GetPlaylistItem(i)->T.Rating = ratings[i];
    }
    pl.SetCurrentTrack(pl.GetPlaylistItem(0));
    // The three tracks after the current one, not counting the tts item, are a, b and c; b falls
    // below the minimum rating of 2, which leaves a and c.
    EXPECT_EQ(GetUpcomingTracks(&player, 3), QStringLiteral("/m/a.wav\n/m/c.wav"));
    pl.SetCurrentTrack(nullptr);
    // With no current track the list continues after LastStarted, index 3, so only c and d remain
    // even though 10 are asked for.
    player.LastStarted = 3;
    EXPECT_EQ(GetUpcomingTracks(&player, 10), QStringLiteral("/m/c.wav\n/m/d.wav"));
}

// Pulls the player mixer at about real speed (the engine's timers run on the wall clock) until AStop.
void playRealTime(sl::Handle APlayer, int AMaxMs, const std::function<bool()> &AStop,
                  const std::function<void(int)> &AAfter)
{
    // Renders 441-frame blocks and sleeps whenever the rendered time in ms runs ahead of the
    // elapsed wall time, so the engine's wall-clock timers see real-time playback; AAfter gets the
    // running frame count after each block.
    QElapsedTimer t;
    t.start();
    int frames = 0;
    while (!AStop() && t.elapsed() < AMaxMs) {
        pump(APlayer, 441);
        frames += 441;
        AAfter(frames);
        const qint64 ahead = qint64(frames) * 1000 / kRate - t.elapsed();
        if (ahead > 0)
            QThread::msleep(ulong(ahead));
    }
}

TEST_F(TeaserTest, EngineMixesAndEndsWithTheLastElement)
{
    const QString start = wavOf(QStringLiteral("es.wav"), kRate / 2, teaserTone<300>);
    const QString hook = wavOf(QStringLiteral("eh.wav"), 2 * kRate, teaserTone<600>);
    const QString end = wavOf(QStringLiteral("ee.wav"), kRate / 2, teaserTone<2500>);
    // A 500 ms hook, which the timeline below relies on.
    Hooks[hook] = {500, 1000};
    TPlaylist pl;
    pl.AddTrack(QStringLiteral("/m/cur.wav"), TPlaylistAddParams());
    pl.AddTrack(hook, TPlaylistAddParams());
    pl.SetCurrentTrack(pl.GetPlaylistItem(0));
    FakePlayer player;
    player.Playlist = &pl;
    FIni->VOExFileTypes = false;

    const sl::Handle mixer = playerMixer();
    // Start 0-0.5 s, hook 0.3-0.8 s, end 0.6-1.1 s: the mix mark 200 ms before the end falls at 0.9 s.
    TPlaybackEngineTeaser e(QStringLiteral("teaser=%1||%2|P|3||1|O|0").arg(start, end), mixer);
    e.SetPlayback(&player);
    e.InitPlayback();
    ASSERT_EQ(e.ErrorCode(), 0u);
    // Length 0 right after InitPlayback.
    EXPECT_EQ(e.GetPlaybackLen(), 0);
    // Asks for the mix event 200 ms before the teaser ends.
    e.SetTimeMark(tmMix, 200);
    int mixAt = -1, endAt = -1, frames = 0;
    e.OnMixEvent = [&](TPlaybackEngine *) { mixAt = frames; };
    e.OnEndEvent = [&](TPlaybackEngine *) { endAt = frames; };
    e.Play();
    playRealTime(mixer, 5000, [&] { return endAt >= 0; }, [&](int f) { frames = f; });
    // The timers tick every 150 / 100 ms on the wall clock: the mix event comes once the end element has
    // started, ahead of the end.
    EXPECT_GT(mixAt, int(0.6 * kRate));
    EXPECT_LT(mixAt, endAt);
    EXPECT_GE(endAt, int(1.05 * kRate));
    EXPECT_LT(endAt, int(1.5 * kRate));
    EXPECT_EQ(e.PlaybackState(), psEnd);
    sl::channelFree(mixer);
}

TEST_F(TeaserTest, EngineWithNothingToPlayFadesOutAtOnce)
{
    const sl::Handle mixer = playerMixer();
    // A folder that does not exist leaves the teaser with nothing to play.
    TPlaybackEngineTeaser e(QStringLiteral("teaser=|||F|5|/no/such/folder|1|O|0"), mixer);
    e.InitPlayback();
    ASSERT_EQ(e.ErrorCode(), 0u);
    // A fade-out mark at 0 with 100 ms duration starts the fade at once; the mix event must still
    // fire and the engine must reach psEnd.
    e.SetTimeMark(tmFadeOut, 0);
    e.SetTimeMark(tmFadeOutDuration, 100);
    bool mixed = false, ended = false;
    e.OnMixEvent = [&](TPlaybackEngine *) { mixed = true; };
    e.OnEndEvent = [&](TPlaybackEngine *) { ended = true; };
    e.Play();
    playRealTime(mixer, 3000, [&] { return e.PlaybackState() == psEnd; }, [](int) {});
    EXPECT_TRUE(mixed);
    EXPECT_EQ(e.PlaybackState(), psEnd);
    sl::channelFree(mixer);
}

TEST_F(TeaserTest, EngineReportsTheBuilderError)
{
    const sl::Handle mixer = playerMixer();
    // No playback is set, so there are no upcoming tracks for the two hook slots: InitPlayback
    // takes the builder's 902 and ends at once.
    TPlaybackEngineTeaser e(QStringLiteral("teaser=|||P|5||2|O|0"), mixer);
    e.InitPlayback();
    EXPECT_EQ(e.ErrorCode(), 902u);
    EXPECT_EQ(e.PlaybackState(), psEnd);
    TPlaybackEngineTeaser bad(QStringLiteral("teaser=nonsense"), mixer);
    bad.InitPlayback();
    EXPECT_EQ(bad.ErrorCode(), 901u);
    sl::channelFree(mixer);
}

} // namespace
