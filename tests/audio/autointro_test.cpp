/*
 * Tests how an auto-intro is chosen: the profile's rules are checked in order, the first rule that
 * applies draws against its probability, picks a jingle from its source (a folder, a playlist or
 * one file), and places it according to the track's marks. The fixture sends event-log lines into
 * a list and replaces the track library with a map of stored entries, using global hooks that
 * SetUp installs and TearDown clears. Draws come from injected functions, scripted or seeded, so
 * every outcome can be repeated. Further tests cover condition matching, number ranges, yearly
 * seasons and log output when no event log is set.
 */
#include "audio/playback/audio_autointro.h"

#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_datetime.h"
#include "qstring_print.h"
#include "sl_test_util.h"
#include "test_env.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <deque>
#include <map>

using orvanta::AutoIntroContext;

namespace {

// A few milliseconds of silence: the rules never decode, but the sources are real playable files.
QString makeJingle(const QString &folder, const QString &name)
{
    // Sixty-four silent stereo frames at 44.1 kHz are enough: the file only has to exist and be
    // playable.
    const QString path = QDir(folder).filePath(name);
    sltest::writeWav(path, std::vector<float>(2 * 64, 0.0f), 44100, 2);
    return path;
}

// Draws that return the scripted values in turn, then 0.
orvanta::RandomBelowFn scripted(std::deque<int> values)
{
    // The lambda is mutable so pop_front consumes its own copy of the deque. The bound argument is
    // ignored, so scripted({49}) returns 49, then 0 for every later draw.
    return [values = std::move(values)](int) mutable {
        if (values.empty())
            return 0;
        const int v = values.front();
        values.pop_front();
        return v;
    };
}

orvanta::RandomBelowFn seeded(quint32 seed)
{
    // The generator is shared by every copy of the returned function, so a seed gives one
    // repeatable sequence of picks.
    auto gen = std::make_shared<QRandomGenerator>(seed);
    return [gen](int n) { return int(gen->bounded(n)); };
}

int fileTypeIndex(const TProfile &profile, const QString &name)
{
    // Names are matched exactly; -1 means the profile has no file type by that name.
    for (int i = 0; i < profile.FileTypes->Count(); ++i) {
        if (profile.FileTypes->Items(i)->Name == name)
            return i;
    }
    return -1;
}

class AutoIntro : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = orvanta::test::makeScratchDir(QStringLiteral("autointro"));
        // Every auto-intro line must arrive as plain text, with no report type, file or track
        // attached; the writer also checks this.
        orvanta::setEventLogWriter(
            [this](const QString &msg, TReportType type, const QString &file, const TPlaylistEntry *track) {
                EXPECT_EQ(type, rtNone);
                EXPECT_TRUE(file.isEmpty());
                EXPECT_EQ(track, nullptr);
                log.append(msg);
            });
        // Stands in for the track library: the stored information of each jingle by file name.
        orvanta::setTrackInfoReaders(
            [this](const QString &fn, TPlaylistEntry &e) {
                // Unknown files return 0 and leave the entry untouched. A stored file returns a
                // copy of its stored entry, with Filename set to the name that was asked for.
                const auto it = stored.find(fn);
                if (it == stored.end())
                    return 0;
                e = it->second;
                e.Filename = fn;
                return 3;
            },
            nullptr);
    }

    void TearDown() override
    {
        // Both hooks are global and capture this fixture, so they are cleared before it is
        // destroyed; otherwise later tests would write into a dead object.
        orvanta::setEventLogWriter(nullptr);
        orvanta::setTrackInfoReaders(nullptr, nullptr);
    }

    TAutoJingle *addRule(const QString &name, const QString &path, int probability = 100)
    {
        // Rules are appended in call order, which is the order ChooseAutoIntro checks them; by
        // default the probability is 100, so the rule always plays.
        TAutoJingle *r = profile.AutoJingles->Add();
        r->Name = name;
        r->Path = path;
        r->Probability = probability;
        return r;
    }

    AutoIntroContext context(orvanta::RandomBelowFn random = scripted({}))
    {
        // With the default scripted({}), every draw is 0, which counts as 1 and passes any
        // probability of at least 1.
        AutoIntroContext c;
        c.Profile = &profile;
        c.Random = std::move(random);
        return c;
    }

    // An entry stored with the given season, disabled flag and level.
    void store(const QString &fn, bool disabled, const QString &from = {}, const QString &to = {})
    {
        TPlaylistEntry e;
        e.DisableSong = disabled;
        e.StartDate = from;
        e.EndDate = to;
        // The unusual level shows that a picked jingle carries its stored information, as the
        // season test checks.
        e.Level = -3.5;
        stored[fn] = e;
    }

    TProfileStd profile;
    QString folder;
    QStringList log;
    std::map<QString, TPlaylistEntry> stored;
};

// A season (yyyy-mm-dd texts) that starts `fromDays` after today and ends `toDays` after today.
std::pair<QString, QString> seasonAround(int fromDays, int toDays)
{
    // Today comes from the station clock, the same source IsTrackAllowedToday is checked against
    // below.
    const QDate today = DateTimeToQt(StationNow()).date();
    return {today.addDays(fromDays).toString(QStringLiteral("yyyy-MM-dd")),
            today.addDays(toDays).toString(QStringLiteral("yyyy-MM-dd"))};
}

TEST_F(AutoIntro, FirstMatchingRuleDecidesDrawAndPosition)
{
    const QString jingle = makeJingle(folder, QStringLiteral("station id.wav"));
    struct Case
    {
        const char *what;
        int probability;
        std::deque<int> draws; // 0..99; the draw is value + 1
        TAJPosSpecial special;
        TAJPosType posType;
        int posValue;
        int intro, fadeIn, cueIn;
        bool enabled;
        qint64 pos;
        bool startAt;
    };
    // Positions are derived as follows. psNone with StartAt 3000 and cue-in 1200 gives 4200,
    // started at that point. psFadeIn gives fade-in 500 plus cue-in 1200, which is 1700. psIntro
    // uses the intro mark 8000 and ignores the cue-in. A needed mark of -1 gives no intro. With
    // probability 50, draw 49 becomes 50 and plays, while draw 50 becomes 51 and does not.
    const Case cases[] = {
        {"psNone adds the cue-in", 100, {}, TAutoJingle::psNone, TAutoJingle::ptStartAt, 3000, -1, -1, 1200, true,
         4200, true},
        {"psFadeIn adds the cue-in", 100, {}, TAutoJingle::psFadeIn, TAutoJingle::ptEndAt, 0, -1, 500, 1200, true, 1700,
         false},
        {"psIntro is the intro mark itself", 100, {}, TAutoJingle::psIntro, TAutoJingle::ptEndAt, 0, 8000, 500, 1200,
         true, 8000, false},
        {"psIntro without an intro mark", 100, {}, TAutoJingle::psIntro, TAutoJingle::ptEndAt, 0, -1, 500, 0, false, 0,
         false},
        {"psFadeIn without a fade-in mark", 100, {}, TAutoJingle::psFadeIn, TAutoJingle::ptEndAt, 0, 8000, -1, 0, false,
         0, false},
        {"draw equal to the probability plays", 50, {49}, TAutoJingle::psNone, TAutoJingle::ptEndAt, 0, -1, -1, 0, true,
         0, false},
        {"draw above the probability does not", 50, {50}, TAutoJingle::psNone, TAutoJingle::ptEndAt, 0, -1, -1, 0, false,
         0, false},
        {"probability 0 never plays", 0, {0}, TAutoJingle::psNone, TAutoJingle::ptEndAt, 0, -1, -1, 0, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        profile.AutoJingles->Clear();
        log.clear();
        // The first rule always applies, so even when its draw fails or a mark is missing, the
        // result is decided here and the fallback is never consulted.
        TAutoJingle *first = addRule(QStringLiteral("Morning"), jingle, c.probability);
        first->PosSpecial = c.special;
        first->PosType = c.posType;
        first->PosValue = c.posValue;
        // Applies too, always plays: it must never be reached once the first rule applied.
        addRule(QStringLiteral("Fallback"), jingle)->PosSpecial = TAutoJingle::psNone;

        TPlaylistEntry track;
        track.Intro = c.intro;
        track.FadeIn = c.fadeIn;
        track.CueIn = c.cueIn;
        TAJParams p;
        ChooseAutoIntro(p, track, context(scripted(c.draws)));
        EXPECT_EQ(p.Enabled, c.enabled);
        if (c.enabled) {
            EXPECT_EQ(p.FN, jingle);
            EXPECT_EQ(p.T.Filename, jingle);
            EXPECT_EQ(p.Pos, c.pos);
            EXPECT_EQ(p.StartAt, c.startAt);
            // The log line quotes the rule's name and gives the jingle's file name without its
            // folder.
            EXPECT_EQ(log, QStringList{QStringLiteral("Inserting auto-intro \"Morning\" (station id.wav)")});
        } else {
            // When no intro is chosen, the parameters stay empty and nothing is logged.
            EXPECT_TRUE(p.FN.isEmpty());
            EXPECT_EQ(p.Pos, 0);
            EXPECT_TRUE(log.isEmpty());
        }
    }
}

TEST_F(AutoIntro, RulesThatDoNotApplyPassToTheNext)
{
    const QString a = makeJingle(folder, QStringLiteral("a.wav"));
    const QString b = makeJingle(folder, QStringLiteral("b.wav"));
    TPlaylistEntry track;
    track.Artist = QStringLiteral("Madness");
    track.FadeIn = 0;
    track.CueIn = 0;

    TAJParams none;
    ChooseAutoIntro(none, track, context());
    // With no rules at all, there is no intro.
    EXPECT_FALSE(none.Enabled) << "no rules";

    // A disabled rule is skipped, and so is a rule whose condition fails for "Madness"; only the
    // third rule applies.
    addRule(QStringLiteral("Off"), a)->Enabled = false;
    TAutoJingle *cond = addRule(QStringLiteral("Beatles only"), a);
    cond->Condition = true;
    cond->CondText = QStringLiteral("Beatles");
    cond->CondRule = TAutoJingle::crContains;
    addRule(QStringLiteral("Rest"), b);
    TAJParams p;
    ChooseAutoIntro(p, track, context());
    EXPECT_TRUE(p.Enabled);
    EXPECT_EQ(p.FN, b);
    EXPECT_EQ(log, QStringList{QStringLiteral("Inserting auto-intro \"Rest\" (b.wav)")});

    AutoIntroContext noProfile = context();
    // Without a profile there are no rules to check, so there is no intro.
    noProfile.Profile = nullptr;
    TAJParams q;
    ChooseAutoIntro(q, track, noProfile);
    EXPECT_FALSE(q.Enabled);
}

TEST_F(AutoIntro, ConditionsCompareTrimmedLowerCaseText)
{
    TPlaylistEntry t;
    t.Artist = QStringLiteral("The Beatles");
    t.Genre = QStringLiteral(" Rock ");
    t.Comment = QStringLiteral("Live at the BBC");
    t.Filename = QStringLiteral("/music/60s/The Beatles - Help!.mp3");
    t.Year = QStringLiteral("1965");
    t.BPM = QStringLiteral("95");
    t.Rating = 4;
    t.Duration = 119600;
    TPlaylistEntry url;
    url.Filename = QStringLiteral("http://radio.example/live.mp3");
    TPlaylistEntry blank;

    struct Case
    {
        const TPlaylistEntry *entry;
        TAJConditionField field;
        TAJConditionRule rule;
        const char *text;
        bool match;
    };
    // Both sides are trimmed and lower-cased: "  The " becomes "the", a prefix of "the beatles".
    // The path field compares the file name without folder or extension, but a URL is compared
    // whole. Ranges include both bounds, and a reversed range such as "300-120" matches nothing.
    const Case cases[] = {
        {&t, TAutoJingle::cfArtist, TAutoJingle::crStarts, "  The ", true},
        {&t, TAutoJingle::cfArtist, TAutoJingle::crStarts, "Beatles", false},
        {&t, TAutoJingle::cfArtist, TAutoJingle::crEnds, "BEATLES", true},
        {&t, TAutoJingle::cfGenre, TAutoJingle::crEquals, "rock", true},
        {&t, TAutoJingle::cfGenre, TAutoJingle::crNotEquals, "ROCK", false},
        {&t, TAutoJingle::cfGenre, TAutoJingle::crNotEquals, "pop", true},
        {&t, TAutoJingle::cfComment, TAutoJingle::crContains, "bbc", true},
        {&t, TAutoJingle::cfComment, TAutoJingle::crNotContains, "bbc", false},
        {&t, TAutoJingle::cfComment, TAutoJingle::crNotContains, "studio", true},
        {&t, TAutoJingle::cfPath, TAutoJingle::crEquals, "the beatles - help!", true},
        {&url, TAutoJingle::cfPath, TAutoJingle::crEquals, "http://radio.example/live.mp3", true},
        {&t, TAutoJingle::cfYear, TAutoJingle::crRange, " 1960 - 1969 ", true},
        {&t, TAutoJingle::cfBpm, TAutoJingle::crEquals, "95", true},
        {&t, TAutoJingle::cfRating, TAutoJingle::crRange, "3-5", true},
        {&t, TAutoJingle::cfRating, TAutoJingle::crEquals, "5", false},
        // 119.6 s counts as 120.
        {&t, TAutoJingle::cfDuration, TAutoJingle::crRange, "120-300", true},
        {&t, TAutoJingle::cfDuration, TAutoJingle::crRange, "300-120", false},
        {&t, TAutoJingle::cfDuration, TAutoJingle::crRange, "121-300", false},
        {&t, TAutoJingle::cfDuration, TAutoJingle::crEquals, "120", true},
        // An empty text begins, ends and lies in every field, even an empty one.
        {&blank, TAutoJingle::cfArtist, TAutoJingle::crStarts, " ", true},
        {&blank, TAutoJingle::cfArtist, TAutoJingle::crEnds, "", true},
        {&t, TAutoJingle::cfArtist, TAutoJingle::crContains, "", true},
        {&blank, TAutoJingle::cfArtist, TAutoJingle::crNotContains, "", false},
        {&blank, TAutoJingle::cfArtist, TAutoJingle::crEquals, "  ", true},
    };
    for (const Case &c : cases) {
        // The trace names field, rule and text, so a failing row can be found among the cases.
        SCOPED_TRACE(testing::Message() << c.field << "/" << c.rule << " '" << c.text << "'");
        EXPECT_EQ(MatchAutoIntroCondition(c.field, c.rule, QString::fromUtf8(c.text), *c.entry), c.match);
    }
}

TEST(AutoIntroRange, WholeNumbersBetweenTwoBounds)
{
    struct Case
    {
        const char *value, *range;
        bool in;
    };
    // The range must split on "-" into exactly two parts, each trimmed. The bounds are inclusive:
    // 120 and 300 fall in 120-300, 301 does not. A single number such as "5" is no range.
    const Case cases[] = {
        {"120", "120-300", true}, {"300", "120-300", true}, {"301", "120-300", false},
        {"200", "300-120", false}, {" 7 ", " 5 - 9 ", true},
        // A missing lower bound is 0, a missing upper bound admits nothing.
        {"0", "-10", true}, {"10", "x-10", true}, {"5", "1-", false},
        // A negative value cannot be written: "-5" splits into three parts.
        {"-5", "-10-0", false}, {"5", "1-2-3", false}, {"5", "5", false},
        // A value that is no whole number is -1, below every range.
        {"abc", "0-10", false}, {"", "0-10", false}, {"2.5", "0-10", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsInNumberRange(QString::fromUtf8(c.value), QString::fromUtf8(c.range)), c.in)
            << c.value << " in " << c.range;
}

TEST_F(AutoIntro, RuleFiltersOnFileTypesConditionsAndTags)
{
    // The general type is index 1 in the cases below, so Commercial must come later; `other` is
    // another categorised index, 2 or 3, that differs from it.
    const int commercial = fileTypeIndex(profile, QStringLiteral("Commercial"));
    ASSERT_GE(commercial, 2);
    const int other = commercial == 2 ? 3 : 2;

    TPlaylistEntry t;
    t.Artist = QStringLiteral("ABBA");
    t.Genre = QStringLiteral("Pop");
    // Tags are separated by tabs, with a tab at each end.
    t.TagsList = QStringLiteral("\tsummer\tdance\t70s\t");

    struct Case
    {
        const char *what;
        std::function<void(TAutoJingle &)> setup;
        int lastStarted, prev;
        bool match;
    };
    const auto skipAfter = [](TAutoJingle &r) {
        r.SkipAfterFileTypes = true;
        // The upper-case name still matches the profile's "Commercial", so these file-type names
        // are compared without case.
        r.SkipFTList = {QStringLiteral("COMMERCIAL")};
    };
    const auto tags = [](const char *list, int type) {
        return [=](TAutoJingle &r) {
            r.TagsFilter = true;
            r.TagsList = QString::fromUtf8(list);
            r.TagsType = type;
        };
    };
    const auto conditions = [](const char *text1, const char *text2) {
        return [=](TAutoJingle &r) {
            r.Condition = true;
            r.CondField = TAutoJingle::cfArtist;
            r.CondRule = TAutoJingle::crEquals;
            r.CondText = QString::fromUtf8(text1);
            r.Condition2 = true;
            r.CondField2 = TAutoJingle::cfGenre;
            r.CondRule2 = TAutoJingle::crEquals;
            r.CondText2 = QString::fromUtf8(text2);
        };
    };
    // SkipFileTypes looks at the last started type (1 passes, 2 fails). SkipAfterFileTypes looks
    // at the previous track's type, and an unknown index such as 999 passes. Tag mode 0 needs
    // every tag and mode 1 needs any; other modes pass. Tags compare with case, and empty pieces
    // of the list are ignored.
    const Case cases[] = {
        {"disabled", [](TAutoJingle &r) { r.Enabled = false; }, 0, 0, false},
        {"skip file types: general type", [](TAutoJingle &r) { r.SkipFileTypes = true; }, 1, 0, true},
        {"skip file types: categorised track", [](TAutoJingle &r) { r.SkipFileTypes = true; }, 2, 0, false},
        {"after a commercial", skipAfter, 0, commercial, false},
        {"after another type", skipAfter, 0, other, true},
        {"after the general type", skipAfter, 0, 1, true},
        {"after an unknown type", skipAfter, 0, 999, true},
        {"both conditions hold", conditions("abba", "pop"), 0, 0, true},
        {"second condition fails", conditions("abba", "rock"), 0, 0, false},
        {"first condition fails", conditions("queen", "pop"), 0, 0, false},
        {"all tags present", tags("summer\tdance", 0), 0, 0, true},
        {"one tag missing", tags("summer\tjazz", 0), 0, 0, false},
        {"tags compare with case", tags("Summer", 0), 0, 0, false},
        {"any tag present", tags("jazz\t70s", 1), 0, 0, true},
        {"no tag present", tags("jazz\tblues", 1), 0, 0, false},
        {"unknown tag mode passes", tags("jazz", 2), 0, 0, true},
        {"blank tag list passes", tags(" \t ", 0), 0, 0, true},
        {"stray tab is no tag", tags("summer\t", 0), 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TAutoJingle rule;
        c.setup(rule);
        AutoIntroContext ctx = context();
        ctx.LastStartedFileType = c.lastStarted;
        ctx.PrevTrackFileType = c.prev;
        // The rule's filters are checked directly here, without any draw or jingle source.
        EXPECT_EQ(AutoIntroRuleMatches(t, rule, ctx), c.match);
    }

    // End to end: no intro on the track that follows a commercial.
    TAutoJingle *r = addRule(QStringLiteral("After ads"), makeJingle(folder, QStringLiteral("j.wav")));
    skipAfter(*r);
    r->PosSpecial = TAutoJingle::psNone;
    AutoIntroContext ctx = context();
    ctx.PrevTrackFileType = commercial;
    TAJParams p;
    // The skip makes the only rule not apply, so there is no intro and no log line, rather than an
    // empty intro.
    ChooseAutoIntro(p, t, ctx);
    EXPECT_FALSE(p.Enabled);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AutoIntro, JinglesComeFromTheSourcesPlayableFilesInSeason)
{
    const QString a = makeJingle(folder, QStringLiteral("a.wav"));
    const QString b = makeJingle(folder, QStringLiteral("b.wav"));
    const QString c = makeJingle(folder, QStringLiteral("c.wav"));
    QFile notes(QDir(folder).filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    QDir(folder).mkdir(QStringLiteral("sub"));
    const QString nested = makeJingle(QDir(folder).filePath(QStringLiteral("sub")), QStringLiteral("nested.wav"));

    // Each playable file of the folder itself comes first about equally often.
    auto random = seeded(7);
    // notes.txt is not playable and nested.wav lies in a subfolder, so only three files are
    // counted. Over 1200 seeded draws, each should come first about 400 times, give or take 100.
    QHash<QString, int> counts;
    const int draws = 1200;
    for (int i = 0; i < draws; ++i)
        ++counts[GetAutoJingleTrack(folder, random).Filename];
    EXPECT_EQ(counts.size(), 3);
    for (const QString &fn : {a, b, c})
        EXPECT_NEAR(counts.value(fn), draws / 3, draws / 12) << fn.toStdString();

    // Disabled and out-of-season jingles are passed over; the stored information comes with the pick.
    const auto past = seasonAround(-40, -10);
    // a is disabled and b's season ended ten days ago, so c is the only allowed jingle for every
    // seed, and it carries the stored level.
    store(a, true);
    store(b, false, past.first, past.second);
    store(c, false);
    for (quint32 seed = 1; seed <= 10; ++seed) {
        const TPlaylistEntry e = GetAutoJingleTrack(folder, seeded(seed));
        EXPECT_EQ(e.Filename, c);
        EXPECT_DOUBLE_EQ(e.Level, -3.5);
    }

    // A playlist file lists its jingles, wherever they lie.
    const QString m3u = QDir(folder).filePath(QStringLiteral("ids.m3u8"));
    QFile list(m3u);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The relative line is resolved against the playlist's folder. Because a is still stored as
    // disabled, nested.wav is the only choice.
    list.write(("#EXTM3U\r\n" + a + "\r\nsub/nested.wav\r\n").toUtf8());
    list.close();
    EXPECT_EQ(GetAutoJingleTrack(m3u, scripted({})).Filename, nested);

    // A missing path or an empty source yields no jingle, while a single playable file is its own
    // jingle.
    EXPECT_TRUE(GetAutoJingleTrack(QDir(folder).filePath(QStringLiteral("missing")), {}).Filename.isEmpty());
    EXPECT_TRUE(GetAutoJingleTrack(QString(), {}).Filename.isEmpty());
    EXPECT_EQ(GetAutoJingleTrack(nested, {}).Filename, nested);
}

TEST_F(AutoIntro, SourceWithoutAllowedJingleGivesAnEmptyIntro)
{
    const QString jingles = QDir(folder).filePath(QStringLiteral("jingles"));
    QDir().mkpath(jingles);
    // Both jingles in this folder are disabled, and the second source is an empty folder, so
    // neither source offers a jingle.
    store(makeJingle(jingles, QStringLiteral("x.wav")), true);
    store(makeJingle(jingles, QStringLiteral("y.wav")), true);
    const QString empty = QDir(folder).filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);

    for (const QString &source : {jingles, empty}) {
        SCOPED_TRACE(source.toStdString());
        profile.AutoJingles->Clear();
        log.clear();
        addRule(QStringLiteral("Disabled IDs"), source)->PosSpecial = TAutoJingle::psNone;
        TPlaylistEntry track;
        track.CueIn = 0;
        TAJParams p;
        ChooseAutoIntro(p, track, context(seeded(3)));
        // The rule still applies, so the intro is enabled but has no file, and the log line shows
        // an empty file name "()".
        EXPECT_TRUE(p.Enabled);
        EXPECT_TRUE(p.FN.isEmpty());
        EXPECT_TRUE(p.T.Filename.isEmpty());
        EXPECT_EQ(log, QStringList{QStringLiteral("Inserting auto-intro \"Disabled IDs\" ()")});
    }
}

TEST(AutoIntroSeason, YearlyRangeOfMonthAndDay)
{
    struct Case
    {
        bool disabled;
        const char *from, *to;
        int month, day;
        bool allowed;
    };
    // Only month and day are compared. Without dates the track is always allowed, and a start date
    // alone leaves no end. A range whose end comes before its start in the year wraps over New
    // Year, and a disabled track is never allowed.
    const Case cases[] = {
        {false, "", "", 6, 15, true},
        {true, "", "", 6, 15, false},
        {false, "2020-12-01", "", 6, 15, true},
        {false, "2019-06-01", "2019-06-30", 6, 15, true},
        {false, "2019-06-01", "2019-06-30", 7, 1, false},
        // Wraps over the year end; the years do not count.
        {false, "2020-12-01", "2015-01-31", 1, 15, true},
        {false, "2020-12-01", "2015-01-31", 12, 1, true},
        {false, "2020-12-01", "2015-01-31", 6, 15, false},
        {true, "2019-06-01", "2019-06-30", 6, 15, false},
    };
    for (const Case &c : cases) {
        TPlaylistEntry e;
        e.DisableSong = c.disabled;
        e.StartDate = QString::fromUtf8(c.from);
        e.EndDate = QString::fromUtf8(c.to);
        EXPECT_EQ(orvanta::isTrackAllowedOn(e, c.month, c.day), c.allowed)
            << c.from << ".." << c.to << " on " << c.month << "/" << c.day;
    }

    TPlaylistEntry now;
    // A season from yesterday to tomorrow holds today; one from two to five days ahead does not.
    std::tie(now.StartDate, now.EndDate) = seasonAround(-1, 1);
    EXPECT_TRUE(IsTrackAllowedToday(now));
    std::tie(now.StartDate, now.EndDate) = seasonAround(2, 5);
    EXPECT_FALSE(IsTrackAllowedToday(now));
}

TEST(AutoIntroEventLog, LineReachesTheProgramLogWithoutAnEventLog)
{
    // The list is static because qInstallMessageHandler takes a plain function pointer, so the
    // handler lambda cannot capture anything.
    static QStringList seen;
    seen.clear();
    const QtMessageHandler old = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &msg) { seen.append(msg); });
    // No event-log writer is set in this test, so the line must go to the Qt message log instead.
    WriteLog(QStringLiteral("Inserting auto-intro \"X\" (y.wav)"));
    // The previous handler is restored before the assertions, so any failure output goes to the
    // normal handler.
    qInstallMessageHandler(old);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.front().contains(QStringLiteral("Inserting auto-intro \"X\" (y.wav)")));
}

} // namespace
