/*
 * Tests the repeat-protection rules: PassesRepeatRules takes a candidate track, a played-history
 * reader and the settings, and decides at a fixed station time whether the candidate may be
 * played. RepeatHistory serves its entries newest first and turns minutes ago into TDateTime. A
 * second test covers the artist-separator cache that IsSameArtist uses to split credits, including
 * its use from several threads while it is cleared.
 */
#include "audio/playlist/tracklist_repeat.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using orvanta::TRepeatSettings;
using orvanta::TRepeatTrack;

namespace {

// TDateTime counts days, so one minute is 1/1440 of a day.
constexpr TDateTime Now = 46000.5; // a fixed station time
constexpr double Minute = 1.0 / 1440.0;

struct RepeatHistory : orvanta::TPlayedHistoryReader
{
    struct Played
    {
        TRepeatTrack t;
        double minutesAgo;
    };
    std::vector<Played> entries; // newest first
    int Count() const override { return int(entries.size()); }
    void Entry(int i, TRepeatTrack &t, TDateTime &ts) const override
    {
        t = entries[size_t(i)].t;
        ts = Now - entries[size_t(i)].minutesAgo * Minute;
    }
};

// The words that split a credit such as "Alpha feat. Beta" into separate artists when
// SeparateArtists is on.
const QStringList Words = {"ft", "ft.", "feat", "feat.", "vs", "vs.", "&", "and", "with", ","};

TRepeatTrack track(const QString &artist, const QString &title, const QString &album = {},
                   const QString &file = {}, const QString &lastPlayed = {})
{
    return {artist, title, album, file, lastPlayed};
}

QString isoMinutesAgo(double m) { return DateTimeToStrISO(Now - m * Minute); }

} // namespace

TEST(RepeatRules, Table)
{
    // Bit flags that switch rules on per case; LastPlayed also shortens the title window from 60
    // to 5 minutes.
    enum RuleOn { Artist = 1, File = 2, Album = 4, Title = 8, Separate = 16, LastPlayed = 32 };
    struct Case
    {
        const char *what;
        int rules;
        TRepeatTrack candidate;
        std::vector<RepeatHistory::Played> history;
        bool passes;
    };
    const TRepeatTrack song = track("Alpha", "Song", "Disc", "/m/Alpha - Song.mp3");
    // In "walk ends at first old entry" the 70-minute entry lies outside the 60-minute artist
    // window, so the Alpha play after it, though only 20 minutes old, is never looked at.
    const Case cases[] = {
        {"no rules", 0, song, {{song, 1}}, true},
        {"artist inside window", Artist, song, {{track(" Alpha ", "Other"), 30}}, false},
        {"artist outside window", Artist, song, {{track("Alpha", "Other"), 61}}, true},
        {"walk ends at first old entry", Artist, song,
         {{track("Gamma", "x"), 10}, {track("Delta", "y"), 70}, {track("Alpha", "z"), 20}}, true},
        {"empty candidate artist skips rule", Artist, track("", "Song"), {{track("", "Song"), 1}}, true},
        {"credit without splitting", Artist, track("Beta", "x"), {{track("Alpha feat. Beta", "y"), 5}}, true},
        {"credit with splitting", Artist | Separate, track("beta", "x"), {{track("Alpha feat. Beta", "y"), 5}}, false},
        {"accents in artist", Artist, track("elan", "x"), {{track("\u00c9lan", "y"), 5}}, false},
        {"file ignores case", File, song, {{track("Z", "Z", "", "/M/ALPHA - SONG.MP3"), 100}}, false},
        {"file differs", File, song, {{track("Alpha", "Song", "Disc", "/m/other.mp3"), 5}}, true},
        {"album needs artist and album", Album, track("", "x", "Disc"), {{track("", "y", "Disc"), 5}}, true},
        {"album same artist", Album, song, {{track("alpha", "z", "DISC"), 5}}, false},
        {"album other artist", Album, song, {{track("Beta", "z", "Disc"), 5}}, true},
        {"title accents", Title, track("A", "Caf\u00e9"), {{track("B", "cafe"), 5}}, false},
        {"later rule after earlier pass", Artist | Title, song, {{track("Beta", "Song"), 5}}, false},
        // The candidate's own last play counts against each rule's window...
        {"own last play inside window", Artist | LastPlayed, track("Alpha", "x", "", "", isoMinutesAgo(10)), {}, false},
        {"own last play outside window", Artist | LastPlayed, track("Alpha", "x", "", "", isoMinutesAgo(90)),
         {{track("Alpha", "y"), 300}}, true},
        {"last play ignored when switched off", Artist, track("Alpha", "x", "", "", isoMinutesAgo(10)), {}, true},
        {"unreadable last play", Artist | LastPlayed, track("Alpha", "x", "", "", "yesterday"), {}, true},
        // ...and never makes older history count: with a 5-minute title window, neither the own play 10
        // minutes ago nor a play of the same title 300 minutes ago is a repeat.
        {"own play outside a short window", Title | LastPlayed, track("Alpha", "Song", "", "", isoMinutesAgo(10)),
         {{track("Beta", "x"), 1}, {track("Alpha", "Song"), 300}}, true},
    };
    for (const Case &c : cases) {
        TRepeatSettings s;
        s.DoNotRepeatArtist = c.rules & Artist;
        // Windows in minutes: artist 60, file 120, album 60, title 60 or 5.
        s.DoNotRepeatArtistTime = 60;
        s.DoNotRepeatTrack = c.rules & File;
        s.DoNotRepeatTrackTime = 120;
        s.DoNotRepeatAlbum = c.rules & Album;
        s.DoNotRepeatAlbumTime = 60;
        s.DoNotRepeatTrackTitle = c.rules & Title;
        s.DoNotRepeatTrackTitleTime = c.rules & LastPlayed ? 5 : 60;
        s.SeparateArtists = c.rules & Separate;
        s.TrackListCheckLastPlayed = c.rules & LastPlayed;
        s.ArtistSeparator = Words;
        RepeatHistory h;
        h.entries = c.history;
        EXPECT_EQ(orvanta::PassesRepeatRules(c.candidate, h, s, Now), c.passes) << c.what;
    }
}

TEST(RepeatRules, SeparatorCacheKeptUntilCleared)
{
    orvanta::ClearArtistSeparators();
    EXPECT_TRUE(orvanta::IsSameArtist("Alpha & Beta", "beta", true, Words));
    // Clearing empties the cache; one comparison with separation on fills it from Words.
    EXPECT_EQ(orvanta::ArtistSeparatorCache().size(), 25);
    // A changed word list takes effect only after clearing.
    EXPECT_FALSE(orvanta::IsSameArtist("Alpha + Beta", "beta", true, {"+"}));
    orvanta::ClearArtistSeparators();
    EXPECT_TRUE(orvanta::IsSameArtist("Alpha + Beta", "beta", true, {"+"}));
    // Both credits leave an empty part, which matches.
    orvanta::ClearArtistSeparators();
    // Both credits split into a name and an empty part, and the empty parts match.
    EXPECT_TRUE(orvanta::IsSameArtist("Alpha &", "Gamma &", true, Words));
    EXPECT_FALSE(orvanta::IsSameArtist("Alpha feat. Beta", "Beta", false, Words));
    // Accents are folded even when credits are not split.
    EXPECT_TRUE(orvanta::IsSameArtist("\u00c9lan", "elan", false, Words));

    // Selection threads compare at the same time while the list is rebuilt.
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; ++t)
        pool.emplace_back([t] {
            for (int i = 0; i < 300; ++i) {
                // Thread 0 clears the cache every tenth pass while the other threads compare;
                // every comparison must still find the match.
                if (t == 0 && i % 10 == 0)
                    orvanta::ClearArtistSeparators();
                EXPECT_TRUE(orvanta::IsSameArtist("Alpha with Beta", "BETA", true, Words));
            }
        });
    for (auto &th : pool)
        th.join();
}
