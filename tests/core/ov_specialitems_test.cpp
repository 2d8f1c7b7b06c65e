/*
 * Checks the parsers for special playlist item texts: duration suffixes, stream and podcast
 * addresses, line and microphone inputs, pauses, track-list pseudo names with flags, speech, tone,
 * time-announcement and teaser commands, artist and title taken from file names, and voice-track
 * detection. Most helpers depend only on the item string. The speech-file and voice-track tests
 * also set the DataFolder and Profile globals and reset them at the end.
 */
#include "core/items/ov_specialitems.h"
#include "test_files.h"

#include "core/items/basetype.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"

#include "qstring_print.h"
#include "test_env.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

} // namespace

TEST(SpecialItems, DurationsAndAddresses)
{
    const struct
    {
        const char *Item;
        qint64 Ms;
        const char *Stripped;
    } cases[] = {
        {"HTTP://Host/Stream #3600", 3600000, "HTTP://Host/Stream"},
        {"http://host/a b.mp3", 0, "http://host/a"},
        {"pause #45", 45000, "pause"},
        {"pause 2", 120000, "pause"},
        {"pause", 0, "pause"},
        {"line.in 5", 300000, "line.in"},
        {"/data/line2.in #90", 90000, "/data/line2.in"},
        {"http://x #abc", 0, "http://x"},
        {"pause #9999999", 9999999000LL, "pause"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetItemDurationSuffix(q(c.Item)), c.Ms) << c.Item;
        EXPECT_EQ(StripItemDurationSuffix(q(c.Item)), q(c.Stripped)) << c.Item;
    }
    EXPECT_TRUE(IsURL(q("HTTP://Host/Stream #3600")));
    EXPECT_TRUE(IsURL(q("mms://h")));
    // http and mms count as URLs, but rtsp does not.
    EXPECT_FALSE(IsURL(q("rtsp://h")));
}

TEST(SpecialItems, Podcasts)
{
    // A podcast needs the word podcast, in any case, followed by a "#" duration suffix, which here
    // reads 0.
    EXPECT_TRUE(IsPodcastItem(q("http://host/feed.xml podcast #0")));
    EXPECT_TRUE(IsPodcastItem(q("http://host/feed.xml PODCAST #0")));
    EXPECT_EQ(GetItemDurationSuffix(q("http://host/feed.xml podcast #0")), 0);
    EXPECT_FALSE(IsPodcastItem(q("http://host/feed.xml podcast")));
    EXPECT_FALSE(IsPodcastItem(q("http://host/feed.xml #0")));
}

TEST(SpecialItems, LineInputsMicrophoneAndPauses)
{
    // The line number comes from the file name: line.in is 1 and line2.in is 2, in any case and
    // under any folder, and even "line.inx" reads as 1. mic.in counts only without a duration
    // suffix. A pause needs a "#" suffix.
    const struct
    {
        const char *Item;
        int LineIn;
        bool Mic, Pause;
    } cases[] = {
        {"C:\\Data\\line2.in #90", 2, false, false}, {"line.in 5", 1, false, false},
        {"C:\\x\\LINE3.IN #0", 3, false, false},     {"/var/lib/x/line.inx", 1, false, false},
        {"mic.in", 0, true, false},                  {"/data/MIC.IN", 0, true, false},
        {"mic.in #30", 0, false, false},             {"pause #45", 0, false, true},
        {"pause", 0, false, false},                  {"/data/pause #5", 0, false, true},
        {"pausex", 0, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetLineInIndex(q(c.Item)), c.LineIn) << c.Item;
        EXPECT_EQ(IsLineIn(q(c.Item)), c.LineIn > 0) << c.Item;
        EXPECT_EQ(IsMicIn(q(c.Item)), c.Mic) << c.Item;
        EXPECT_EQ(IsPauseItem(q(c.Item)), c.Pause) << c.Item;
    }
    EXPECT_EQ(GetItemDurationSuffix(q("C:\\Data\\line2.in #90")), 90000);
}

TEST(SpecialItems, TrackListPseudoNames)
{
    // The text after the last "*" is read as a hexadecimal flag value of one or two digits: "1C"
    // is 28 and "C" is 12. A list item needs uppercase digits, though path and flags are still
    // read from "1c". Three digits give neither a path nor flags. An empty or non-hex suffix gives
    // no flags but keeps the path.
    const struct
    {
        const char *Item;
        bool IsList;
        const char *Path;
        int Flags;
    } cases[] = {
        {"C:\\Lists\\news.m3u8*1C", true, "C:\\Lists\\news.m3u8", 28},
        {"C:\\Music\\Rock*5", true, "C:\\Music\\Rock", 5},
        {"/music/rock*C", true, "/music/rock", orvanta::tlfSubfolders | orvanta::tlfIgnoreRepeatRules},
        {"C:\\Music*1c", false, "C:\\Music", 28},
        {"C:\\Music*123", false, "", 0},
        {"C:\\Music*", false, "C:\\Music", 0},
        {"C:\\Music*G", false, "C:\\Music", 0},
        {"/a*b/c.mp3", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsTrackListItem(q(c.Item)), c.IsList) << c.Item;
        EXPECT_EQ(GetTrackListPath(q(c.Item)), q(c.Path)) << c.Item;
        EXPECT_EQ(GetTrackListFlags(q(c.Item)), c.Flags) << c.Item;
    }
    // 28 breaks down into the two flags of "C" (12) plus tlfSeries.
    EXPECT_EQ(GetTrackListFlags(q("C:\\Lists\\news.m3u8*1C")),
              orvanta::tlfSubfolders | orvanta::tlfIgnoreRepeatRules | orvanta::tlfSeries);
}

TEST(SpecialItems, SpeechTonesAndTimeAnnouncements)
{
    // A speech item starts with "TTS=" in any case, then a signed rate up to ";", then the text. A
    // rate that is not a number reads as 0.
    EXPECT_TRUE(IsTTSItem(q("Tts=+0;x")));
    EXPECT_EQ(GetTTSRate(q("TTS=-3;It is %h:%m")), -3);
    EXPECT_EQ(GetTTSRate(q("TTS=+7;x")), 7);
    EXPECT_EQ(GetTTSRate(q("TTS=ab;x")), 0);
    const QDateTime t(QDate(2024, 3, 4), QTime(9, 5, 7));
    // %h, %m, %D and %s become hour, minute, day and second without zero padding, as in 9:5 and
    // 4.7.
    EXPECT_EQ(orvanta::GetTTSTextAt(q("TTS=-3;It is %h:%m"), t), q("It is 9:5"));
    EXPECT_EQ(orvanta::GetTTSTextAt(q("TTS=+0;%D.%s"), t), q("4.7"));
    // Without ";", the text after the rate and a space is spoken.
    EXPECT_EQ(orvanta::GetTTSTextAt(q("TTS=+0 no separator"), t), q("no separator"));

    EXPECT_TRUE(IsDTMFItem(q("dtmf=1")));
    // DTMF sequences are upper-cased, and say-time folders are trimmed.
    EXPECT_EQ(GetDTMFSequence(q("DTMF=12ab#")), q("12AB#"));
    EXPECT_TRUE(IsSayTimeItem(q("SayTime=/x")));
    EXPECT_EQ(GetSayTimeFolder(q("saytime= /data/time ")), q("/data/time"));
    EXPECT_TRUE(IsTeaserItem(q("teaser=a")));
    EXPECT_TRUE(IsCommentItem(q("News at nine.COMMENT")));
    EXPECT_TRUE(IsCommandFile(q("next.Command")));
    // The .command extension must come last to count.
    EXPECT_FALSE(IsCommandFile(q("next.command.mp3")));
}

TEST(SpecialItems, SpeechTextFromFile)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("tts"));
    const QString savedDataFolder = DataFolder;
    DataFolder = dir + u'/';
    // Speech text files may only come from the TTS folder under DataFolder.
    ASSERT_EQ(GetTTSTextFolder(), dir + q("/TTS"));
    ASSERT_TRUE(QDir().mkpath(dir + q("/TTS/sub")) && QDir().mkpath(dir + q("/TTS2")));
    const auto write = [&](const char *Name, const QByteArray &Text) {
        QFile f(dir + u'/' + q(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    };
    // The UTF-8 byte order mark and the surrounding whitespace are removed from the text that is
    // read.
    write("TTS/text.txt", "\xEF\xBB\xBF  Guten Morgen\r\n");
    write("TTS/sub/more.txt", "Noch mehr");
    write("secret.txt", "station password");
    write("TTS2/x.txt", "beside the folder");
    // A symbolic link inside TTS that points to a file outside it.
    ASSERT_TRUE(QFile::link(dir + q("/secret.txt"), dir + q("/TTS/link.txt")));

    // Only files that really lie inside the TTS folder are read. A subfolder works, and a missing
    // file there gives empty text. A path outside, a ".." escape, a sibling folder whose name only
    // starts with TTS, and a link leading out all leave the item as it was.
    const struct
    {
        const char *Name; // below the scratch folder
        const char *Spoken; // nullptr: the item stays as it is
    } cases[] = {
        {"/TTS/text.txt", "Guten Morgen"},
        {"/TTS/sub/more.txt", "Noch mehr"},
        {"/TTS/missing.txt", ""},
        {"/secret.txt", nullptr},
        {"/TTS/../secret.txt", nullptr},
        {"/TTS2/x.txt", nullptr},
        {"/TTS/link.txt", nullptr},
    };
    for (const auto &c : cases) {
        const QString item = q("TTS=+1;") + dir + q(c.Name);
        EXPECT_EQ(ResolveTTSTextFile(item), c.Spoken ? q("TTS=+1;") + q(c.Spoken) : item) << c.Name;
    }
    // Speech text that is not a path is kept as it is.
    EXPECT_EQ(ResolveTTSTextFile(q("TTS=+1;Hello")), q("TTS=+1;Hello"));
    DataFolder = savedDataFolder;
}

TEST(SpecialItems, ArtistAndTitleFromFileNames)
{
    // Underscores become spaces, %20 is decoded and double spaces collapse. " - " or an en dash
    // splits artist from title, while a hyphen without spaces stays in the artist. Without a
    // separator the whole name is the artist and the title is empty, and a URL is kept whole as
    // the artist.
    const struct
    {
        const char *File, *Artist, *Title;
    } cases[] = {
        {"C:\\Music\\Some_Band_-_Fine_Day!.mp3", "Some Band", "Fine Day!"},
        {"C:\\Music\\Intro.mp3", "Intro", ""},
        {"Artist \u2013 Title.mp3", "Artist", "Title"},
        {"Ex-Fan - Song.mp3", "Ex-Fan", "Song"},
        {"/music/My%20Band - A  Song.flac", "My Band", "A Song"},
        {"http://host/live", "http://host/live", ""},
    };
    for (const auto &c : cases) {
        QString artist, title;
        SplitArtistTitle(q(c.File), artist, title);
        EXPECT_EQ(artist, q(c.Artist)) << c.File;
        EXPECT_EQ(title, q(c.Title)) << c.File;
    }
    // The title is the last path part without its extension, whichever separator is used. A URL is
    // returned unchanged.
    EXPECT_EQ(GetTitleFromFileName(q("D:\\a.b\\c.mp3")), q("c"));
    EXPECT_EQ(GetTitleFromFileName(q("/a.b/c")), q("c"));
    EXPECT_EQ(GetTitleFromFileName(q("http://h/x.mp3")), q("http://h/x.mp3"));
    // LastPos counts from 1 and returns 0 when the text is not found, so the last "*" in "a*b*c"
    // is at 4.
    EXPECT_EQ(LastPos(q("*"), q("a*b*c")), 4);
    EXPECT_EQ(LastPos(q("*"), q("abc")), 0);
}

TEST(SpecialItems, NonFileAndGeneratedItems)
{
    // Every generated item here is also a non-file item. Streams, track lists, line inputs, pauses
    // and comments are non-file but not generated, while mic.in and ordinary media files are
    // neither.
    const struct
    {
        const char *Item;
        bool NonFile, Generated;
    } cases[] = {
        {"/music/a.mp3", false, false}, {"http://h/s #0", true, false}, {"next", true, true},
        {"next.command", true, true},   {"/m/rock*5", true, false},     {"saytime=/t", true, true},
        {"line.in", true, false},       {"pause #5", true, false},      {"TTS=+0;x", true, true},
        {"DTMF=1", true, true},         {"TEASER=x", true, true},       {"a.comment", true, false},
        {"mic.in", false, false},       {"/v/clip.mkv", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsNonFileItem(q(c.Item)), c.NonFile) << c.Item;
        EXPECT_EQ(IsGeneratedItem(q(c.Item)), c.Generated) << c.Item;
    }
}

TEST(SpecialItems, Teasers)
{
    TTeaser t;
    // Fields are split on "|". An "R" in the eighth field sets Shuffle, while an "S" there sets
    // ShuffleTransition instead, as the second teaser shows. An empty source field stays empty.
    ASSERT_TRUE(ParseTeaserString(q("TEASER=/j/start.mp3|/j/trans|/j/end.mp3|P|5||3|R|8000|S"), t));
    EXPECT_EQ(t.S, q("/j/start.mp3"));
    EXPECT_EQ(t.T, q("/j/trans"));
    EXPECT_EQ(t.E, q("/j/end.mp3"));
    EXPECT_EQ(t.TrackSrcType, q("P"));
    EXPECT_EQ(t.TrackAhead, 5);
    EXPECT_EQ(t.TrackSrc, QString());
    EXPECT_EQ(t.Cnt, 3);
    EXPECT_TRUE(t.Shuffle);
    EXPECT_EQ(t.AutoHook, 8000);
    EXPECT_FALSE(t.ShuffleTransition);

    TTeaser nine;
    ASSERT_TRUE(ParseTeaserString(q("teaser=|||F|0|/music*|4|S|0"), nine));
    EXPECT_EQ(nine.TrackSrc, q("/music*"));
    EXPECT_FALSE(nine.Shuffle);
    EXPECT_TRUE(nine.ShuffleTransition);

    // Parsing fails with too few fields, an eleventh field, a count or tracks-ahead value that is
    // not a number, an empty auto hook, or no fields at all.
    for (const char *bad : {"TEASER=a|b|c|P|5||3|R", "TEASER=a|b|c|P|5||3|R|0|S|x", "TEASER=a|b|c|P|5||many|R|0",
                            "TEASER=a|b|c|P|x||3|R|0", "TEASER=a|b|c|P|5||3|R|", "TEASER="}) {
        TTeaser b;
        EXPECT_FALSE(ParseTeaserString(q(bad), b)) << bad;
    }
}

TEST(SpecialItems, VoiceInsertParameters)
{
    TVIParams p;
    // There must be exactly three fields. A position or probability that cannot be parsed falls
    // back to 0 or 100.
    ASSERT_TRUE(ParseVIParams(q("/vt/insert.mp3|1|75"), p));
    EXPECT_EQ(p.Path, q("/vt/insert.mp3"));
    EXPECT_EQ(p.Position, 1);
    EXPECT_EQ(p.Probability, 75);
    ASSERT_TRUE(ParseVIParams(q("/vt/|x|y"), p));
    EXPECT_EQ(p.Position, 0);
    EXPECT_EQ(p.Probability, 100);
    EXPECT_FALSE(ParseVIParams(q("/vt/|1"), p));
    EXPECT_FALSE(ParseVIParams(q("/vt/|1|2|3"), p));
}

TEST(SpecialItems, VoiceTracks)
{
    const QString vt = GetVoiceTracksFolder();
    // A file directly in the voice-tracks folder counts, with the folder compared in any case.
    // Files in its subfolders do not.
    EXPECT_TRUE(IsVoiceTrack(vt + q("/take1.wav"), nullptr));
    EXPECT_TRUE(IsVoiceTrack(vt.toUpper() + q("/take1.wav"), nullptr));
    EXPECT_FALSE(IsVoiceTrack(vt + q("/sub/take1.wav"), nullptr));

    TPlaylistEntry item;
    item.Filename = q("/music/link.mp3");
    item.Identifier = q("vtlink");
    // For other files, the item's identifier must match a file type marked VoiceTrack in the
    // loaded Profile.
    EXPECT_FALSE(IsVoiceTrack(item.Filename, &item)); // no profile loaded

    TProfileStd profile;
    Profile = &profile;
    profile.FileTypes->Clear();
    // The default types go first, so the added type comes after them.
    AppendDefaultFileTypes(*profile.FileTypes, 0, 1);
    TPlFileType *voice = profile.FileTypes->Add();
    voice->Id = q("vtlink");
    EXPECT_FALSE(IsVoiceTrack(item.Filename, &item)); // the type is not marked
    voice->VoiceTrack = true;
    EXPECT_TRUE(IsVoiceTrack(item.Filename, &item));
    item.Identifier = q("song");
    EXPECT_FALSE(IsVoiceTrack(item.Filename, &item));
    Profile = nullptr;
}
