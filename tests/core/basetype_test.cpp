/*
 * Tests for the basic item records: resetting a playlist entry, the Init methods of the small
 * parameter records, how EAudioException formats its message from a pattern, and the names the
 * enumerations expose through Qt's meta-object system.
 */
#include "core/items/basetype.h"

#include <QMetaEnum>
#include <gtest/gtest.h>

namespace {

TEST(PlaylistEntry, ResetGivesTheEmptyEntryWithMarksUnset)
{
    TPlaylistEntry e;
    e.Title = QStringLiteral("t");
    e.Filename = QStringLiteral("/m/a.mp3");
    e.Duration = 1234;
    e.PlayCount = 7;
    // The chained assignment gives every time mark a non-default value, so the checks after Reset
    // prove each one was actually cleared.
    e.Intro = e.Outro = e.CueIn = e.CueOut = e.FadeIn = e.FadeOut = 10;
    e.MixPoint = e.HookIn = e.HookOut = e.VoiceIns = 20;
    e.Level = -3.5;
    e.DisableSong = e.SkipReport = true;
    e.OVField[4] = QStringLiteral("x");
    e.TrackId = 99;

    e.Reset();

    EXPECT_TRUE(e.Title.isEmpty());
    EXPECT_TRUE(e.Filename.isEmpty());
    EXPECT_TRUE(e.OVField[4].isEmpty());
    EXPECT_EQ(e.Duration, 0);
    EXPECT_EQ(e.PlayCount, 0);
    EXPECT_EQ(e.Level, 0.0);
    EXPECT_FALSE(e.DisableSong);
    EXPECT_FALSE(e.SkipReport);
    // After Reset every time mark reads -1, not 0, so an unset mark stays distinct from a mark at
    // position zero.
    for (int mark : {e.Intro, e.Outro, e.CueIn, e.CueOut, e.FadeIn, e.FadeOut, e.MixPoint, e.HookIn, e.HookOut,
                     e.VoiceIns})
        EXPECT_EQ(mark, -1);
    EXPECT_EQ(e.TrackId, -1);
}

TEST(SmallRecords, AutoIntroInitKeepsEnabledAndEntry)
{
    TAJParams p;
    p.Enabled = true;
    p.FN = QStringLiteral("jingle.mp3");
    p.SetPos(4410);
    p.StartAt = true;
    p.T.Title = QStringLiteral("Jingle");
    // Init clears the file name, position and start flag but keeps Enabled and the entry T, as the
    // checks below show.
    p.Init();
    EXPECT_TRUE(p.Enabled);
    EXPECT_EQ(p.T.Title, QStringLiteral("Jingle"));
    EXPECT_TRUE(p.FN.isEmpty());
    EXPECT_EQ(p.Pos, 0);
    EXPECT_FALSE(p.StartAt);

    // The braces fill Path, Position and Probability in order; Init returns Probability to 100
    // rather than to 0.
    TVIParams v{QStringLiteral("/v"), 3, 10};
    v.Init();
    EXPECT_TRUE(v.Path.isEmpty());
    EXPECT_EQ(v.Position, 0);
    EXPECT_EQ(v.Probability, 100);
}

TEST(AudioException, MessagesCarryTheCode)
{
    const EAudioException plain(5);
    EXPECT_STREQ(plain.what(), "AudioException Code 5");
    EXPECT_EQ(plain.ErrCode(), 5);

    // Only the first %d takes the code and %% becomes a single percent sign, while a second %d and
    // other conversions such as %n and %p come through unchanged.
    const struct { const char *pattern; const char *message; } cases[] = {
        {"Cannot open device (error %d)", "Cannot open device (error 41)"},
        {"100%% failed: %d", "100% failed: 41"},
        {"no code here", "no code here"},
        {"%d then %d", "41 then %d"},
        {"%n%p", "%n%p"},
    };
    for (const auto &c : cases) {
        const EAudioException e(41, QString::fromUtf8(c.pattern));
        EXPECT_STREQ(e.what(), c.message) << c.pattern;
        EXPECT_EQ(e.ErrCode(), 41);
    }
}

TEST(Enumerations, StoredByName)
{
    // The enumerations are registered with Qt's meta-object system, so a value turns into its name
    // and back without a hand-written table.
    const QMetaEnum shape = QMetaEnum::fromType<TCrossfadeCurveShape>();
    EXPECT_STREQ(shape.valueToKey(csParabolaUp), "csParabolaUp");
    bool ok = false;
    EXPECT_EQ(QMetaEnum::fromType<TAddInfoStorageType>().keyToValue("aiMySQL", &ok), aiMySQL);
    EXPECT_TRUE(ok);
    EXPECT_EQ(int(vsInput3), 3);

    const QMetaEnum options = QMetaEnum::fromType<TScheduleSaveOptions>();
    EXPECT_TRUE(options.isFlag());
    const TScheduleSaveOptions both = soSelectedOnly | soDoNotChangeCurrentFile;
    // TScheduleSaveOptions is a flag type, so valueToKeys joins the names of the set flags with a
    // bar.
    EXPECT_EQ(options.valueToKeys(int(both)), QByteArray("soSelectedOnly|soDoNotChangeCurrentFile"));
}

} // namespace
