/*
 * Checks the text forms of special playlist items. Build*Item calls turn dialog fields into an
 * item string, and the *Of and SetTeaserString calls read one back, so many cases parse a string,
 * rebuild it and compare with the expected text. The track-list and teaser tests pin the hex flag
 * digits and the pipe-separated teaser fields, including what happens to short or malformed texts.
 * A stub dialog object records which editor EditSpecialItem opens and what that editor answers.
 * The preset test writes real files into a scratch folder.
 */
#include "player/items/item_texts.h"
#include "player/items/preset_files.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "player_env.h"
#include "test_env.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// The item texts of the dialogs, for fields and for items read back.
TEST(ItemTexts, DialogFieldsGiveTheExactItems)
{
    playertest::Env env(QStringLiteral("itemtexts"));
    struct Case
    {
        QString built, expected;
    };
    // The "#3725" suffix is a seconds count: 3725 = 3600 (1 h) + 120 (2 min) + 5 s, which is why
    // the fields read back as 1, 2 and 5.
    const TUrlFields stream = UrlFieldsOf(QStringLiteral("http://radio.example/live #3725"));
    EXPECT_EQ(stream.Hours, 1);
    EXPECT_EQ(stream.Minutes, 2);
    EXPECT_EQ(stream.Seconds, 5);
    EXPECT_FALSE(stream.Podcast);
    TUrlFields pod;
    pod.Url = QStringLiteral("http://feeds.example/show");
    pod.Podcast = true;
    // A podcast item is parsed and built again and must give the same text, so the " podcast"
    // marker survives a round trip.
    const TUrlFields podBack = UrlFieldsOf(BuildUrlItem(pod));
    // Input 2 is written as line3.in, and 2 min 30 s becomes the suffix #150.
    TLineInFields line;
    line.Input = 2;
    line.Minutes = 2;
    line.Seconds = 30;
    // Among the cases: the TTS speed always carries a sign, even +0. A line break in the spoken
    // text becomes one space. "%1" in user text stays literal. The pause length is held between 1
    // and 30000, so #0 reads back as #1 and #99999 as #30000.
    const Case cases[] = {
        {BuildUrlItem(stream), QStringLiteral("http://radio.example/live #3725")},
        {BuildUrlItem(pod), QStringLiteral("http://feeds.example/show podcast #0")},
        {BuildUrlItem(podBack), QStringLiteral("http://feeds.example/show podcast #0")},
        {BuildLineInItem(line), DataFolder + QStringLiteral("line3.in #150")},
        {BuildLineInItem(LineInFieldsOf(DataFolder + QStringLiteral("line2.in #75"))), DataFolder + QStringLiteral("line2.in #75")},
        {BuildTtsItem(-3, QStringLiteral("Hello")), QStringLiteral("TTS=-3;Hello")},
        {BuildTtsItem(0, QStringLiteral("Hello")), QStringLiteral("TTS=+0;Hello")},
        {BuildTtsItem(9, QStringLiteral("Two\r\nlines 100%1")), QStringLiteral("TTS=+9;Two lines 100%1")},
        {BuildSayTimeItem(QString()), QStringLiteral("saytime=")},
        {BuildDtmfItem(QStringLiteral("12*#x")), QStringLiteral("DTMF=12*#x")},
        {BuildPauseItem(PauseSecondsOf(QStringLiteral("pause #45"))), QStringLiteral("pause #45")},
        {BuildPauseItem(PauseSecondsOf(QStringLiteral("pause #0"))), QStringLiteral("pause #1")},
        {BuildPauseItem(PauseSecondsOf(QStringLiteral("pause #99999"))), QStringLiteral("pause #30000")},
        {BuildCommentItem(CommentTextOf(QStringLiteral("Back at 5.comment"))), QStringLiteral("Back at 5.comment")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.built, c.expected);
    // A speed that is not a number reads as 0.
    EXPECT_EQ(TtsSpeedOf(QStringLiteral("TTS=+x;Hi")), 0);
    // The history list drops the suffixes and keeps one entry per address. The second line, an
    // upper-case copy of the first, does not appear in the result.
    EXPECT_EQ(UrlHistoryList(QStringLiteral("http://a #0\r\nHTTP://A 5\r\nhttp://b #10")),
              (QStringList{QStringLiteral("http://a"), QStringLiteral("http://b")}));
    // Only whole minutes of the seconds suffix count: 150 s gives 2, and no suffix gives 0.
    EXPECT_EQ(UrlTextMinutes(QStringLiteral("http://a #150")), 2);
    EXPECT_EQ(UrlTextMinutes(QStringLiteral("http://a")), 0);
}

// Track-list flags: ordered modes force the ignore bit; every combination as one hex digit at least.
TEST(ItemTexts, TrackListItemsAndFlags)
{
    struct Case
    {
        QString item, back;
        TTrackListMode mode;
    };
    // The flags are hex digits after '*'. In series and in-order modes, reading and rebuilding
    // adds the 8 bit: 0x10 becomes 0x18, 0x4 becomes 0xC, and 0x14 becomes 0x1C. Random items come
    // back exactly as written (0xD, 0x1).
    const Case cases[] = {
        {QStringLiteral("D:/Music/Rock*D"), QStringLiteral("D:/Music/Rock*D"), tlmRandom},
        {QStringLiteral("/m/list.m3u*10"), QStringLiteral("/m/list.m3u*18"), tlmSeries},
        {QStringLiteral("/m/a*4"), QStringLiteral("/m/a*C"), tlmInOrder},
        {QStringLiteral("/m/a*1"), QStringLiteral("/m/a*1"), tlmRandom},
        {QStringLiteral("/m/a*14"), QStringLiteral("/m/a*1C"), tlmSeries},
    };
    for (const Case &c : cases) {
        const TTrackListFields f = TrackListFieldsOf(c.item);
        EXPECT_EQ(f.Mode, c.mode) << qPrintable(c.item);
        EXPECT_EQ(BuildTrackListItem(f), c.back);
    }
    // 0xD = 8 + 4 + 1 reads back with both Recurse and IgnoreRepeat set.
    TTrackListFields f = TrackListFieldsOf(QStringLiteral("D:/Music/Rock*D"));
    EXPECT_TRUE(f.Recurse);
    EXPECT_TRUE(f.IgnoreRepeat);
    f.Mode = tlmInOrder;
    f.IgnoreRepeat = false;
    // The item is switched to in-order with the ignore bit cleared. The rules set that bit again
    // and drop the 1 bit, so the command carries C (8 + 4).
    ApplyTrackListRules(f);
    EXPECT_EQ(SeriesAdvanceCommand(f), QStringLiteral("series advance D:/Music/Rock*C"));
}

// Teaser texts: defaults, the AutoHook sign, a 9-field item, the sub-folder star and a bad text.
TEST(ItemTexts, TeaserStrings)
{
    TTeaserFields f;
    // With default fields, the ninth field is 5000, and the fourth field holds P.
    EXPECT_EQ(GetTeaserString(f), QStringLiteral("TEASER=|||P|10||4|R|5000|R"));
    // With AutoHook off, the 7 s hook is written as -7000, so the sign carries the switch and the
    // seconds survive. ComingUpNext off turns P into F, and Subfolders adds '*' after the folder.
    f.AutoHook = false;
    f.AutoHookSec = 7;
    f.ComingUpNext = false;
    f.TrackFolder = QStringLiteral("/music/100%5");
    f.Subfolders = true;
    f.Start = QStringLiteral("/s%1.mp3");
    const QString s = GetTeaserString(f);
    // The "%1" and "%5" in the paths are kept literally.
    EXPECT_EQ(s, QStringLiteral("TEASER=/s%1.mp3|||F|10|/music/100%5*|4|R|-7000|R"));
    TTeaserFields back;
    ASSERT_TRUE(SetTeaserString(s, back));
    EXPECT_EQ(back.AutoHookSec, 7);
    EXPECT_FALSE(back.AutoHook);
    EXPECT_EQ(back.TrackFolder, QStringLiteral("/music/100%5"));
    EXPECT_TRUE(back.Subfolders);
    EXPECT_FALSE(back.ComingUpNext);
    EXPECT_EQ(GetTeaserString(back), s);

    // The text below has only nine fields. The missing tenth sets ShuffleTransition back to true,
    // and S in the eighth field clears Shuffle.
    TTeaserFields nine;
    nine.ShuffleTransition = false;
    ASSERT_TRUE(SetTeaserString(QStringLiteral("TEASER=a|b|c|P|3|x|2|S|4000"), nine));
    EXPECT_TRUE(nine.ShuffleTransition);
    EXPECT_FALSE(nine.Shuffle);

    TTeaserFields kept = back;
    // A non-number in the fifth field fails the parse and leaves every field of kept unchanged,
    // which the equal string on the next line proves.
    EXPECT_FALSE(SetTeaserString(QStringLiteral("TEASER=a|b|c|P|x|x|2|S|4000|R"), kept));
    EXPECT_EQ(GetTeaserString(kept), s);
    kept.Shuffle = false;
    // An empty text succeeds and restores the defaults, Shuffle among them.
    ASSERT_TRUE(SetTeaserString(QString(), kept));
    EXPECT_TRUE(kept.Shuffle);
}

namespace {

// Records which dialog opened and answers with a fixed result.
class Dialogs : public ISpecialItemDialogs
{
public:
    // Logs HideTitle and the history it was given. It then normalises the item by parsing and
    // rebuilding it, so Name shows what a round trip keeps.
    bool AddUrl(QString &Name, QString &Title, const QString &History, bool HideTitle, const QString &Item,
                const QString &ItemTitle) override
    {
        Opened << QStringLiteral("url:%1:%2").arg(HideTitle).arg(History);
        Name = BuildUrlItem(UrlFieldsOf(Item));
        Title = ItemTitle;
        return Ok;
    }
    bool AddLineIn(QString &Name, QString &, bool HideTitle, const QString &Item, const QString &) override
    {
        Opened << QStringLiteral("linein:%1").arg(HideTitle);
        Name = Item;
        return Ok;
    }
    bool AddTts(QString &Name, const QString &Item) override { return open(QStringLiteral("tts"), Name, Item); }
    bool DtmfGen(QString &Name, const QString &Item) override { return open(QStringLiteral("dtmf"), Name, Item); }
    bool AddPause(QString &Name, QString &, const QString &Item, const QString &) override
    {
        return open(QStringLiteral("pause"), Name, Item);
    }
    bool AddTrackList(QString &Name, const QString &Item) override { return open(QStringLiteral("tracklist"), Name, Item); }
    bool Teaser(QString &Name, QString &, const QString &Item, const QString &) override
    {
        return open(QStringLiteral("teaser"), Name, Item);
    }
    // Logs "Caption:Value". When Ok, it appends "!" so a test can see that the edited value was
    // used.
    bool InputQuery(const QString &Caption, const QString &, QString &Value) override
    {
        Opened << Caption + QLatin1Char(':') + Value;
        if (Ok)
            Value += QStringLiteral("!");
        return Ok;
    }
    // Shared body of the simple editors: log the kind, echo the item unchanged and return Ok.
    bool open(const QString &AKind, QString &AName, const QString &AItem)
    {
        Opened << AKind;
        AName = AItem;
        return Ok;
    }
    QStringList Opened;
    // The answer of every dialog; false stands for a cancel.
    bool Ok = true;
};

} // namespace

// EditSpecialItem picks the dialog in the fixed order, reports 0, 1 or 2 and keeps the stream history.
TEST(ItemTexts, EditSpecialItemPicksTheEditor)
{
    // The environment supplies DataFolder and the profile whose UrlHistory the URL editor updates.
    playertest::Env env(QStringLiteral("edititem"));
    Dialogs d;
    QString name, title;
    struct Case
    {
        QString item, opened;
        int result;
    };
    const Case cases[] = {
        {QStringLiteral("TTS=+1;Hi"), QStringLiteral("tts"), 2},
        {QStringLiteral("http://x/list*5"), QStringLiteral("tracklist"), 2},
        {QStringLiteral("pause #5"), QStringLiteral("pause"), 2},
        {QStringLiteral("DTMF=123"), QStringLiteral("dtmf"), 2},
        {QStringLiteral("TEASER=|||P|10||4|R|5000|R"), QStringLiteral("teaser"), 2},
        {QStringLiteral("/x/Back at 5.comment"), QStringLiteral("Comment:Back at 5"), 2},
        {DataFolder + QStringLiteral("line.in #0"), QStringLiteral("linein:0"), 2},
        {QStringLiteral("mic.in"), QString(), 0},
        {QStringLiteral("saytime=/x"), QString(), 0},
        {QStringLiteral("/x/song.mp3"), QString(), 0},
    };
    // Each item runs twice. With the last argument false, accepted special items give 2 and the
    // first log entry names the editor. With it true, the same items give 1 and the rest 0.
    // mic.in, a saytime item and a plain song open no dialog.
    for (const Case &c : cases) {
        d.Opened.clear();
        EXPECT_EQ(EditSpecialItem(d, c.item, QStringLiteral("T"), name, title, true, false), c.result) << qPrintable(c.item);
        EXPECT_EQ(d.Opened.value(0), c.opened) << qPrintable(c.item);
        EXPECT_EQ(EditSpecialItem(d, c.item, QStringLiteral("T"), name, title, true, true), c.result ? 1 : 0);
    }
    d.Opened.clear();
    // The comment editor offers the text without path or extension. It gets "Back at 5!" back and
    // rebuilds the item from it, and the title passes through unchanged.
    EditSpecialItem(d, QStringLiteral("/x/Back at 5.comment"), QStringLiteral("T"), name, title, true, false);
    EXPECT_EQ(name, QStringLiteral("Back at 5!.comment"));
    EXPECT_EQ(title, QStringLiteral("T"));

    // The URL dialog receives the stored history. After it succeeds, the new item is placed in
    // front of that history.
    Profile->UrlHistory = QStringLiteral("http://old #0");
    EXPECT_EQ(EditSpecialItem(d, QStringLiteral("http://new/s #60"), QStringLiteral("T"), name, title, true, false), 2);
    EXPECT_TRUE(d.Opened.last().startsWith(QStringLiteral("url:1:http://old #0")));
    EXPECT_EQ(name, QStringLiteral("http://new/s #60"));
    EXPECT_TRUE(Profile->UrlHistory.startsWith(QStringLiteral("http://new/s #60\r\nhttp://old #0")));

    // With every dialog cancelling, the result is 1. The comment editor still leaves its offered
    // text in name.
    d.Ok = false;
    EXPECT_EQ(EditSpecialItem(d, QStringLiteral("/x/Back at 5.comment"), QStringLiteral("T"), name, title, true, false), 1);
    EXPECT_EQ(name, QStringLiteral("Back at 5"));
    // A cancelled pause editor leaves name empty.
    EXPECT_EQ(EditSpecialItem(d, QStringLiteral("pause #5"), QStringLiteral("T"), name, title, true, false), 1);
    EXPECT_TRUE(name.isEmpty());
}

// Presets: saved as UTF-8 under their name, listed, loaded; a name that would leave the folder is refused
// and writes nothing.
TEST(ItemTexts, PresetFiles)
{
    // The Teasers folder holds nothing before the first save, so the list starts empty.
    // SavePresetText returns an empty string on success.
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("presets")) + QStringLiteral("/Teasers/");
    EXPECT_TRUE(GetPresetList(dir, QStringLiteral("prs")).isEmpty());
    EXPECT_EQ(SavePresetText(dir, QStringLiteral("Morning ä"), QStringLiteral("prs"), QStringLiteral("TEASER=ä")),
              QString());
    const QStringList list = GetPresetList(dir, QStringLiteral("prs"));
    ASSERT_EQ(list.size(), 1);
    QString text, err;
    ASSERT_TRUE(LoadPresetText(list[0], text, err));
    EXPECT_EQ(text, QStringLiteral("TEASER=ä"));
    // Each of these names is refused with an error text and has no file name: separators of either
    // kind, "..", a colon, or an empty name.
    for (const QString &bad : {QStringLiteral("../escape"), QStringLiteral("a/b"), QStringLiteral(".."), QString(),
                               QStringLiteral("a:b"), QStringLiteral("x\\y")}) {
        EXPECT_TRUE(SavePresetText(dir, bad, QStringLiteral("prs"), QStringLiteral("x"))
                        .startsWith(QStringLiteral("Unable to save preset: ")))
            << qPrintable(bad);
        EXPECT_TRUE(PresetFileName(dir, bad, QStringLiteral("prs")).isEmpty());
    }
    // Still only one preset, and nothing was written one level up.
    EXPECT_EQ(GetPresetList(dir, QStringLiteral("prs")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("../escape.prs")));
    EXPECT_FALSE(LoadPresetText(dir + QStringLiteral("none.prs"), text, err));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Unable to load preset: ")));
}
