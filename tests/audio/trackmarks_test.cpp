/*
 * Tests track-mark calculation, the start-time chain, mix-scan thresholds, replay gain and the
 * track scan. A table drives CalcTrackMarks with file-type mix and fade-out seconds, scanned
 * lengths and silent tails, and entry, item or fixed overrides, then compares every computed mark
 * in milliseconds. Start times are checked as fractions of a day, chained through each track's
 * duration minus its mix. ScanTrackData runs on a generated WAV file whose silent head and tail
 * are known.
 */
#include "audio/playlist/playlist.h"
#include "audio/playback/trackmarks.h"

#include "core/settings/basetype_settings.h"
#include "engine_test_util.h"
#include "core/settings/com_filetypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 2 s of silence, 3 s of a 440 Hz tone at half scale, 1.5 s of silence.
float gappedTone(int i)
{
    using enginetest::kRate;
    // Sample i of the test signal is zero outside [2 s, 5 s) at kRate samples per second, so a
    // silence scan of the 6.5 s file should find a 2 s head and a 1.5 s tail.
    return i >= 2 * kRate && i < 5 * kRate ? 0.5f * float(std::sin(2 * 3.14159265 * 440 * i / kRate)) : 0.0f;
}

// Builds track data as if already scanned. start_sec -1 leaves the head uncut, endSec is the
// silent tail in seconds, and detectedMix is in milliseconds, -1 when none.
TTrackData scanned(float lengthSec, float endSec, int detectedMix = -1)
{
    TTrackData d;
    d.Scanned = true;
    d.ScanData.length_sec = lengthSec;
    d.ScanData.start_sec = -1;
    d.ScanData.end_sec = endSec;
    d.ScanData.DetectedMixPoint = detectedMix;
    return d;
}

} // namespace

TEST(TrackMarks, Table)
{
    struct Case
    {
        const char *what;
        QString fn;
        double typeMix;     // -1: the file type does not mix
        double typeFadeOut; // -1: no fade-out
        bool fadeoutOnMix;
        TTrackData data;
        int entryMix, itemMix, fadeOutFixed;
        int64_t duration;
        TTrackMarks expect; // FadeIn, Mix, FadeOut, FadeOutDuration, CueIn, CueOut, Len
    };
    // Worked row: a 180 s track with a 1.5 s tail gets CueOut 180000 - 1500 = 178500, Mix 3000 +
    // 1500 = 4500 and FadeOut 2000 + 1500 = 3500. With fadeoutOnMix the fade starts at the mix,
    // 4500.
    const Case cases[] = {
        {"scanned tail", "/m/a.mp3", 3, 2, false, scanned(180, 1.5), -1, -1, -1, 180000,
         {0, 4500, 3500, 2000, 0, 178500, 180000}},
        {"fade-out at mix", "/m/a.mp3", 3, 2, true, scanned(180, 1.5), -1, -1, -1, 180000,
         {0, 4500, 4500, 2000, 0, 178500, 180000}},
        {"detected later mix wins", "/m/a.mp3", 3, -1, false, scanned(180, 1.5, 6000), -1, -1, -1, 180000,
         {0, 6000, -1, -1501, 0, 178500, 180000}},
        {"detected earlier mix ignored", "/m/a.mp3", 3, -1, false, scanned(180, 1.5, 3000), -1, -1, -1, 180000,
         {0, 4500, -1, -1501, 0, 178500, 180000}},
        {"no mix in file type", "/m/a.mp3", -1, -1, false, scanned(60, -1), -1, -1, -1, 60000,
         {0, 0, -1, -1, 0, 60000, 60000}},
        {"entry mix overrides", "/m/a.mp3", 3, -1, false, scanned(60, -1, 9000), 7000, -1, -1, 60000,
         {0, 7000, -1, -1, 0, 60000, 60000}},
        {"item mix overrides entry", "/m/a.mp3", 3, -1, false, scanned(60, -1), 7000, 8000, -1, 60000,
         {0, 8000, -1, -1, 0, 60000, 60000}},
        {"fixed fade-out", "/m/a.mp3", -1, -1, false, scanned(60, 0.5), -1, -1, 1000, 60000,
         {0, 0, 1500, 1000, 0, 59500, 60000}},
        {"short track", "/m/a.mp3", 3, 2, false, scanned(15, -1), -1, -1, -1, 15000,
         {0, 0, 0, 0, 0, 15000, 15000}},
        {"short teaser keeps marks", "teaser=x", 3, 2, false, scanned(15, -1), -1, -1, -1, 15000,
         {0, 3000, 2000, 2000, 0, 15000, 15000}},
        {"no mix for a command file", "/m/x.command", 3, -1, false, scanned(10, -1), -1, -1, -1, 60000,
         {0, 0, -1, -1, 0, 10000, 10000}},
    };
    TProfileSettings profile;
    // Tracks shorter than 20 s are not crossfaded, so the 15 s row gets every mark 0. The teaser
    // row still keeps Mix 3000 and FadeOut 2000.
    profile.DoNotCrossfadeShortTracks = true;
    profile.ShortTrackDuration = 20;
    // A detected mix point counts only when it is later than the computed one: 6000 beats 4500,
    // but 3000 does not. The entry's MixPoint overrides detection, and the item's Mix overrides
    // both.
    for (const Case &c : cases) {
        TPlFileType type;
        // A negative table value turns the feature off. It is clamped to 0 so no negative seconds
        // reach the type.
        type.IsMix = c.typeMix >= 0;
        type.Mix = std::max(c.typeMix, 0.0);
        type.IsFadeOut = c.typeFadeOut >= 0;
        type.FadeOut = std::max(c.typeFadeOut, 0.0);
        type.StartFadeoutOnMix = c.fadeoutOnMix;
        TPlaylistItem item;
        item.FN = item.T.Filename = c.fn;
        // The command-file row shows Len and CueOut taken from the scanned 10 s rather than from
        // this 60000 duration.
        item.T.Duration = c.duration;
        item.T.MixPoint = c.entryMix;
        item.Mix = c.itemMix;
        item.FadeOutFixed = c.fadeOutFixed;
        TTrackMarks m;
        CalcTrackMarks(item, type, &c.data, &profile, -1, m);
        const TTrackMarks &e = c.expect;
        EXPECT_EQ(m.FadeIn, e.FadeIn) << c.what;
        EXPECT_EQ(m.Mix, e.Mix) << c.what;
        EXPECT_EQ(m.FadeOut, e.FadeOut) << c.what;
        EXPECT_EQ(m.FadeOutDuration, e.FadeOutDuration) << c.what;
        EXPECT_EQ(m.CueIn, e.CueIn) << c.what;
        EXPECT_EQ(m.CueOut, e.CueOut) << c.what;
        EXPECT_EQ(m.Len, e.Len) << c.what;
    }

    // No track data: nothing is computed.
    TPlaylistItem item;
    TPlFileType type;
    TTrackMarks m;
    m.Mix = 123;
    // With null track data and profile the call returns without touching the marks, so the preset
    // 123 survives.
    CalcTrackMarks(item, type, nullptr, nullptr, -1, m);
    EXPECT_EQ(m.Mix, 123);
}

TEST(TrackMarks, StartTimesFollowMixes)
{
    TPlaylist pl;
    TPlaylistAddParams a;
    for (const char *f : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"})
        pl.AddTrack(f, a);
    // Sets up three 100 s tracks in a mixing type with a 4 s mix point.
    for (int i = 0; i < 3; ++i) {
        TPlaylistItem *it = pl.GetPlaylistItem(i);
        it->T.Duration = 100000;
        it->InfoLoaded = true;
    }
    TPlFileType type;
    type.IsMix = true;
    type.Mix = 4;
    TStartTimeContext ctx;
    ctx.FileTypeOf = [&](const TPlaylistItem &) { return &type; };
    // Only the fraction of the day is kept in StartTime: .5 of 86400 s gives the 43200 s checked
    // below.
    ctx.Now = [] { return 45000.5; }; // noon
    UpdateStartTime(ctx, &pl, 0, true);
    auto secsOf = [&](int i) { return pl.GetPlaylistItem(i)->StartTime * 86400.0; };
    EXPECT_NEAR(secsOf(0), 43200.0, 1e-6);
    // Each later start is the previous start plus 100 s, minus the 4 s mix, plus the fixed 0.0565
    // s this test pins.
    EXPECT_NEAR(secsOf(1), 43200.0 + 100 - 4 + 0.0565, 1e-6);
    EXPECT_NEAR(secsOf(2), 43200.0 + 2 * (100 - 4 + 0.0565), 1e-6);
    EXPECT_TRUE(pl.GetPlaylistItem(0)->KeepStartTime);

    // A reset without force clears item 1 but leaves item 0, which is marked KeepStartTime. A
    // forced reset clears item 0 too.
    ResetStartTime(&pl, false);
    EXPECT_NE(pl.GetPlaylistItem(0)->StartTime, -1);
    EXPECT_EQ(pl.GetPlaylistItem(1)->StartTime, -1);
    ResetStartTime(&pl, true);
    EXPECT_EQ(pl.GetPlaylistItem(0)->StartTime, -1);
}

TEST(TrackMarks, MixScanThresholdAndReplayGain)
{
    TPlFileType general, detect, plainMix, noMix;
    general.IsMix = general.MixPointDetect = true;
    general.MixPointThreshold = -30;
    detect.IsMix = detect.MixPointDetect = true;
    detect.MixPointThreshold = -20;
    plainMix.IsMix = true;
    TPlaylistItem item;
    // When the asked type detects mix points, its own threshold wins. A type that mixes without
    // detection yields -1, and a type that does not mix falls back to general's -30.
    EXPECT_EQ(GetMixScanThreshold(item, "/m/a.mp3", general, general), -30);
    EXPECT_EQ(GetMixScanThreshold(item, "/m/a.mp3", detect, general), -20);
    EXPECT_EQ(GetMixScanThreshold(item, "/m/a.mp3", plainMix, general), -1);
    EXPECT_EQ(GetMixScanThreshold(item, "/m/a.mp3", noMix, general), -30);
    // None of these names is scanned for a mix: a URL, an .mkv, a pause command, a playlist,
    // line.in and a tts= entry all give -1.
    for (const char *fn : {"http://h/s", "/m/v.mkv", "pause 3", "/m/l.m3u", "line.in", "tts=x"})
        EXPECT_EQ(GetMixScanThreshold(item, fn, detect, general), -1) << fn;
    item.T.MixPoint = 5000;
    // An entry that already carries a mix point needs no scan.
    EXPECT_EQ(GetMixScanThreshold(item, "/m/a.mp3", detect, general), -1);

    TPlayerSettings settings;
    TTrackData data;
    TPlaylistEntry e;
    e.Filename = "/m/a.mp3";
    // Type 1 adds the 2 dB preamp to the entry's -3.5 dB, giving -1.5. Type 0 returns false and
    // leaves the stored gain untouched.
    e.ReplayGain_T = "-3.5 dB";
    settings.ReplayGainType = 1;
    settings.ReplayGainPreampRG = 2;
    EXPECT_TRUE(ReadReplayGain(e, settings, data));
    EXPECT_NEAR(data.ReplayGain, -1.5, 1e-9);
    settings.ReplayGainType = 0;
    data.ReplayGain = 9;
    EXPECT_FALSE(ReadReplayGain(e, settings, data));
    EXPECT_EQ(data.ReplayGain, 9);
}

TEST(TrackMarks, ScanTrackDataChoosesCuePointsAndScanKinds)
{
    // The WAV is 6.5 s of gappedTone: a 2 s silent head, 3 s of tone and a 1.5 s silent tail.
    const QString f = enginetest::wavOf(QStringLiteral("scan_gapped.wav"), int(6.5 * enginetest::kRate), gappedTone);
    TPlayerSettings settings;
    TProfileSettings profile;
    struct Case
    {
        const char *what;
        int itemCueIn, entryCueIn, itemCueOut, entryCueOut;
        double mixThreshold;
        bool cutSilence, withProfile;
        double startSec, endSec; // expected; 0 where nothing is cut
        bool mixFound;
    };
    // Cue points are in milliseconds, -1 when unset. The entry's cue-in of 1000 beats the item's
    // 500. A cue-out of 6000 leaves an end of 6.5 - 6.0 = 0.5 s, and with both cues given the end
    // is 6.5 - 4.0 = 2.5 s.
    const Case cases[] = {
        {"silence and mix scanned", -1, -1, -1, -1, 0.01, true, true, 1.975, 1.5, true},
        {"the entry's cue-in wins over the item's", 500, 1000, -1, -1, -1, true, true, 1.0, 1.5, false},
        {"the item's cue-in alone", 500, -1, -1, -1, -1, true, true, 0.5, 1.5, false},
        {"cue-out given: its tail", -1, 250, 6000, -1, -1, true, true, 0.25, 0.5, false},
        {"both given: no silence scan", 100, -1, -1, 4000, -1, true, true, 0.1, 2.5, false},
        {"silence cutting off", -1, -1, -1, -1, -1, false, true, 0, 0, false},
        {"no profile", -1, -1, -1, -1, -1, true, false, 0, 0, false},
    };
    // In the first row silence cutting finds the head at 1.975 s, just before the tone at 2 s, and
    // the tail at 1.5 s. Its threshold of 0.01 yields a mix point near 1500 ms.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TPlaylistItem item;
        item.T.Filename = f;
        item.CueIn = c.itemCueIn;
        item.T.CueIn = c.entryCueIn;
        item.CueOut = c.itemCueOut;
        item.T.CueOut = c.entryCueOut;
        profile.CutSilence = c.cutSilence;
        TTrackData data;
        // The preset value lets each row prove that the scan overwrites it, with -1 whenever no
        // mix threshold was given.
        data.ScanData.DetectedMixPoint = 12345;
        ScanTrackData(f, item, c.mixThreshold, settings, c.withProfile ? &profile : nullptr, data);
        EXPECT_TRUE(data.Scanned);
        EXPECT_NEAR(data.ScanData.length_sec, 6.5, 1e-6);
        EXPECT_NEAR(data.ScanData.start_sec, c.startSec, 0.002);
        EXPECT_NEAR(data.ScanData.end_sec, c.endSec, 0.002);
        if (c.mixFound)
            EXPECT_NEAR(double(data.ScanData.DetectedMixPoint), 1500, 1);
        else
            EXPECT_EQ(data.ScanData.DetectedMixPoint, -1);
    }

    // The entry's and the item's levels both scale what the scan hears: 40 dB down, the tone is silence.
    TPlaylistItem quiet;
    // The two levels add up to -20 + -20 = -40 dB, which scales the 0.5 peak to 0.005. The cut
    // head then runs past 4 s of the file.
    quiet.T.Level = -20;
    quiet.Level = -20;
    profile.CutSilence = true;
    TTrackData data;
    ScanTrackData(f, quiet, -1, settings, &profile, data);
    EXPECT_GT(data.ScanData.start_sec, 4.0);
}
