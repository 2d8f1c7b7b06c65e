/*
 * Checks the media file type helpers: the fixed extension lists, the extension and path checks,
 * the playable-file filter string, full-path detection, and the lookup that maps an item, its
 * title and its identifier to an index in a file type array. The lookup tests build their arrays
 * with a local helper that puts two blank types first, so the rules a test supplies start at index
 * 2. The last test fills the array with AppendDefaultFileTypes instead and compares type names.
 */
#include "core/items/ov_filetypes.h"

#include "core/settings/com_filetypes.h"

#include "qstring_print.h"
#include "test_env.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(FileTypes, ExtensionLists)
{
    // The counts pin the lists exactly. Audio 37 plus video 15 makes 52, while the playable list
    // holds 53 with "cmd" as its last entry.
    EXPECT_EQ(AudioExtensions().size(), 37);
    EXPECT_EQ(VideoExtensions().size(), 15);
    EXPECT_EQ(PlayableTypes().size(), 53);
    EXPECT_EQ(PlayableTypes().last(), QStringLiteral("cmd"));

    // Extensions need the leading dot and match in any case. A bare name, an empty string or a
    // lone dot is rejected.
    for (const char *ext : {".MP3", ".mp+", ".cmd", ".webm", ".Flac"})
        EXPECT_TRUE(IsPlayableExt(QString::fromUtf8(ext))) << ext;
    for (const char *ext : {"mp3", ".txt", "", "."})
        EXPECT_FALSE(IsPlayableExt(QString::fromUtf8(ext))) << ext;

    EXPECT_TRUE(IsVideoFile(QStringLiteral("clip.MP4")));
    // ".mp4" is also in the audio list, even though IsVideoFile accepts it above.
    EXPECT_TRUE(IsExtInList(QStringLiteral(".mp4"), AudioExtensions()));
    // Only the file's own extension decides, so a folder named like a video file does not make the
    // audio file inside it a video.
    EXPECT_FALSE(IsVideoFile(QStringLiteral("/a.mkv/song.mp3")));
    EXPECT_TRUE(IsM3UFile(QStringLiteral("/l/news.M3U8")));
    EXPECT_TRUE(IsM3UFile(QStringLiteral("news.m3u")));
    // The playlist check takes .m3u and .m3u8 in any case, but not another suffix that shares the
    // prefix.
    EXPECT_FALSE(IsM3UFile(QStringLiteral("news.m3u9")));
    EXPECT_TRUE(IsCDAudioTrack(QStringLiteral("Track01.CDA")));
    EXPECT_TRUE(IsPlayableSearchRec(QFileInfo(QStringLiteral("/m/Song.Ogg"))));

    // The filter has a description of slash-separated extensions, then "|", then "*.ext" patterns
    // joined by ";" in the same order. Changing a list changes all three checks below.
    const QString filter = BuildPlayableFileFilter();
    EXPECT_TRUE(filter.startsWith(QStringLiteral("wav/mp3/ogg/wma/")));
    EXPECT_TRUE(filter.contains(QStringLiteral("/webm/cmd|*.wav;*.mp3;")));
    EXPECT_TRUE(filter.endsWith(QStringLiteral(";*.webm;*.cmd")));
    EXPECT_EQ(filter.count(QStringLiteral("*.mp3;")), 2);
}

TEST(FileTypes, FullPaths)
{
    // A rooted name, a UNC prefix or a drive letter followed by more text counts as full. A bare
    // root, a bare drive, a relative name and a single leading backslash do not.
    for (const char *p : {"/m", "\\\\srv\\x", "C:\\x", "C:x"})
        EXPECT_TRUE(IsFullPath(QString::fromUtf8(p))) << p;
    for (const char *p : {"", "/", "C:", "music", "\\x"})
        EXPECT_FALSE(IsFullPath(QString::fromUtf8(p))) << p;
}

namespace {

// Input for one extra file type: the folder it covers, its identifier text and the IdentSearch
// value copied into the type.
struct Rule
{
    QString FileTypeFolders;
    QString Id;
    int IdentSearch = 0;
};

// Reserve and general types first, as profiles hold them.
std::unique_ptr<TFileTypesArray> typesWith(std::initializer_list<Rule> Rules)
{
    auto types = std::make_unique<TFileTypesArray>();
    // The two blank types take indices 0 and 1. The lookup's last argument is what comes back when
    // no rule matches, which is why 1 appears for items outside every rule.
    types->Add();
    types->Add();
    for (const Rule &r : Rules) {
        TPlFileType *t = types->Add();
        t->FileTypeFolders = r.FileTypeFolders;
        t->Id = r.Id;
        t->IdentSearch = r.IdentSearch;
    }
    return types;
}

} // namespace

TEST(FileTypes, FolderRuleWinsOverIdentifiers)
{
    const QString ads = orvanta::test::makeScratchDir(QStringLiteral("Ads"));
    const QString ads2 = ads + QStringLiteral("2");
    ASSERT_TRUE(QDir().mkpath(ads2));
    const Rule folder{ads, {}, 0};
    const Rule news{{}, QStringLiteral("news"), 0};

    // Both orders are tried, so the folder rule must win because of its kind and not because of
    // its place in the array.
    for (const bool folderFirst : {false, true}) {
        const auto list = folderFirst ? typesWith({folder, news}) : typesWith({news, folder});
        const TFileTypesArray &types = *list;
        const int folderIdx = folderFirst ? 2 : 3;
        // The title "news" would also match the identifier rule, yet the folder rule's index is
        // expected.
        EXPECT_EQ(orvanta::fileTypeIndexIn(types, ads + QStringLiteral("/news1.mp3"), QStringLiteral("news"), {}, 1),
                  folderIdx);
        EXPECT_EQ(orvanta::fileTypeIndexIn(types, ads + QStringLiteral("/sub/x.mp3"), {}, {}, 1), folderIdx);
        // A sibling folder whose name only begins with the type's folder is not inside it.
        EXPECT_EQ(orvanta::fileTypeIndexIn(types, ads2 + QStringLiteral("/x.mp3"), {}, {}, 1), 1);
        // Items without a real folder never match a folder rule.
        EXPECT_EQ(orvanta::fileTypeIndexIn(types, QStringLiteral("http://host/stream #0"), {}, {}, 1), 1);
        EXPECT_EQ(orvanta::fileTypeIndexIn(types, QStringLiteral("line.in #5"), {}, {}, 1), 1);
        // Track lists count with their own path.
        EXPECT_EQ(orvanta::fileTypeIndexIn(types, ads + QStringLiteral("/sub*5"), {}, {}, 1), folderIdx);
    }
}

TEST(FileTypes, IdentifierMatching)
{
    const auto list = typesWith({
        {{}, QStringLiteral("news"), 0},
        {{}, QStringLiteral("News Flash"), 0},
        {{}, QStringLiteral("jingle"), 1},
        {{}, QStringLiteral("://"), 0},
        {{}, QStringLiteral("tts="), 0},
        {{}, QStringLiteral(".command"), 0},
    });
    const TFileTypesArray &types = *list;
    // The six rules sit at indices 2 to 7, and -1 is the no-match result. When several identifiers
    // match, the longer one wins and case is ignored: "the news flash" contains both "news" and
    // "News Flash" and gives 3. An identifier that is given, with spaces and tabs trimmed, is
    // matched before the title, so "jingle 1" gives 4 even though the title "news" would give 2.
    const struct
    {
        const char *File, *Title, *Identifier;
        int Expected;
    } cases[] = {
        {"/m/a.mp3", "the news flash", "", 3},
        {"/m/a.mp3", "evening news", "", 2},
        {"/m/a.mp3", "jingle", "", -1},        // identifier-only type ignores titles
        {"/m/a.mp3", "news", "jingle 1", 4},   // an identifier is never matched by the title
        {"/m/a.mp3", "", "  NEWS\t", 2},
        {"http://host/stream #0", "news", "", 5},
        {"TTS=+0;good morning", "", "", 6},
        {"TTS=+0;news at nine", "", "", 2}, // equally long identifiers: the first wins
        {"next 2000.command", "", "", 7},
        {"/m/b.mp3", "weather", "", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orvanta::fileTypeIndexIn(types, QString::fromUtf8(c.File), QString::fromUtf8(c.Title),
                                           QString::fromUtf8(c.Identifier), -1),
                  c.Expected)
            << c.File << " / " << c.Title;
}

TEST(FileTypes, DefaultTypesFindSpecialItems)
{
    TFileTypesArray types;
    // Fills the array with the built-in types so the lookup result can be checked by type name.
    AppendDefaultFileTypes(types, 0, 9);
    const auto nameOf = [&](const char *Item, const char *Title) {
        const int i = orvanta::fileTypeIndexIn(types, QString::fromUtf8(Item), QString::fromUtf8(Title), {}, 1);
        return types.Items(i)->Name;
    };
    // The stream is named Network Stream even though its title contains "commercial". Compare the
    // spot file, where the title alone selects Commercial.
    EXPECT_EQ(nameOf("http://host/stream #0", "commercial break"), QStringLiteral("Network Stream"));
    EXPECT_EQ(nameOf("TTS=+0;Hello", ""), QStringLiteral("Text to Speech"));
    EXPECT_EQ(nameOf("saytime=/data/time", ""), QStringLiteral("Time Announcement"));
    EXPECT_EQ(nameOf("TEASER=a|b|c|P|3||2|R|5000", ""), QStringLiteral("Teaser"));
    EXPECT_EQ(nameOf("next.command", ""), QStringLiteral("Command"));
    EXPECT_EQ(nameOf("Top of the hour.comment", ""), QStringLiteral("Comment"));
    EXPECT_EQ(nameOf("/m/spot.mp3", "Big Commercial"), QStringLiteral("Commercial"));
    EXPECT_EQ(nameOf("/m/song.mp3", "A song"), QStringLiteral("General"));
}
