// Option-button exclusions, the intro bar's rules, the now-playing title and marks, the jingle texts, the
// volume arithmetic and the end-DTMF pass over a playlist.

#include "audio/playlist/playlist.h"
#include "mainwindow/main_volume.h"
#include "mainwindow/onair/dtmf_exit.h"
#include "mainwindow/onair/onair_rules.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each click releases the partner of the clicked button, Repeat with Break and Shuffle with
// RepeatList, and leaves the other pair alone, as the last two cases show.
TEST(OnAirRules, OptionButtonsExcludeTheirPartner)
{
    const struct {
        TOptionButtons Before;
        TOptionButton Clicked;
        TOptionButtons After;
    } cases[] = {
        {{false, true, false, false}, obRepeat, {false, false, false, false}},
        {{true, false, false, false}, obBreak, {false, false, false, false}},
        {{false, false, false, true}, obShuffle, {false, false, false, false}},
        {{false, false, true, false}, obRepeatList, {false, false, false, false}},
        {{false, true, true, false}, obRepeat, {false, false, true, false}},
        {{true, false, false, true}, obShuffle, {true, false, false, false}},
    };
    for (const auto &c : cases) {
        TOptionButtons o = c.Before;
        ReleaseExcludedOption(o, c.Clicked);
        EXPECT_EQ(o.Repeat, c.After.Repeat);
        EXPECT_EQ(o.Break, c.After.Break);
        EXPECT_EQ(o.Shuffle, c.After.Shuffle);
        EXPECT_EQ(o.RepeatList, c.After.RepeatList);
    }
}

TEST(OnAirRules, IntroBar)
{
    // The bar shows only for a first value above 500 with a second value of 0; 500 itself and
    // negative values do not show it.
    EXPECT_FALSE(IntroBarShows(400, 0));
    EXPECT_FALSE(IntroBarShows(500, 0));
    EXPECT_TRUE(IntroBarShows(501, 0));
    EXPECT_TRUE(IntroBarShows(600, 0));
    EXPECT_FALSE(IntroBarShows(600, 1));
    EXPECT_FALSE(IntroBarShows(-5, 0));
    // A cue-in of 300 takes 300 off the 11000 that no cue-in gives, and -1 counts as no cue-in.
    EXPECT_EQ(IntroCaptureMs(8000, 2000, 5000, 300), 10700);
    EXPECT_EQ(IntroCaptureMs(8000, 2000, 5000, -1), 11000) << "a missing cue-in counts 0";
    // The result is the first value less the second: 6000 − 1500 = 4500.
    EXPECT_EQ(TrackStartIntroMs(6000, 1500), 4500);
}

TEST(OnAirRules, NowPlayingTitleAndMarks)
{
    const QString cast = QStringLiteral("Live title"), item = QStringLiteral("Item title"), track = QStringLiteral("Track");
    // Mode 0 always takes the track title. Mode 1 prefers the live title and falls back on the
    // item title. Mode 2 with both empty gives the track title.
    EXPECT_EQ(NowPlayingTitle(0, cast, item, track), track);
    EXPECT_EQ(NowPlayingTitle(1, cast, item, track), cast);
    EXPECT_EQ(NowPlayingTitle(1, QString(), item, track), item);
    EXPECT_EQ(NowPlayingTitle(2, QString(), QString(), track), track);
    // The hint is the title, a blank, two CR LF pairs, then the help text.
    EXPECT_EQ(NowPlayingHint(QStringLiteral("T"), QStringLiteral("help")), QStringLiteral("T \r\n\r\nhelp"));
    // Mix point, fade-out and outro each come out 1000 less than 3000, 5000 and 9000, while the
    // intro keeps its 7000 and the length its 180000.
    const TBarMarks m = NowPlayingBarMarks(180000, 3000, 5000, 1000, 7000, 9000);
    EXPECT_EQ(m.Len, 180000);
    EXPECT_EQ(m.MixPoint, 2000);
    EXPECT_EQ(m.FadeOut, 4000);
    EXPECT_EQ(m.Intro, 7000);
    EXPECT_EQ(m.Outro, 8000);
    // Where 900 exceeds the 500 and 200 given, the marks come out 0 instead of negative, and an
    // outro of 0 stays 0.
    const TBarMarks n = NowPlayingBarMarks(1000, 500, 200, 900, -1, 0);
    EXPECT_EQ(n.MixPoint, 0);
    EXPECT_EQ(n.FadeOut, 0);
    EXPECT_EQ(n.Outro, 0);
}

TEST(OnAirRules, JingleTextsNeverUseTheTranslationAsAFormat)
{
    // 65000 ms shows as 01:05 in parentheses after the name.
    const QString desc = JingleDescription(QStringLiteral("Station ID"), 65000);
    EXPECT_EQ(desc, QStringLiteral("Station ID (01:05)"));
    // The slot number goes into the first "%d" or "%1", and the description follows after ": ".
    EXPECT_EQ(JingleHint(QStringLiteral("Play jingle %d"), 3, desc), QStringLiteral("Play jingle 3: Station ID (01:05)"));
    EXPECT_EQ(JingleHint(QStringLiteral("Jingle %1 abspielen"), 10, desc),
              QStringLiteral("Jingle 10 abspielen: Station ID (01:05)"));
    // A broken translation: extra placeholders and a stray percent stay text; nothing is read past the
    // arguments.
    EXPECT_EQ(JingleHint(QStringLiteral("%s %s %n 100% %d"), 1, QStringLiteral("x")),
              QStringLiteral("1 %s %n 100% %d: x"));
    // Without a placeholder, the number is left out and only ": " and the description are added.
    EXPECT_EQ(JingleHint(QStringLiteral("No number"), 4, QStringLiteral("x")), QStringLiteral("No number: x"));
    // A zero duration shows dashes. From one hour on, hours come first: 3723000 ms is 1:02:03.
    EXPECT_EQ(JingleDurationText(0), QString::fromUtf8("\u2013\u2013:\u2013\u2013"));
    EXPECT_EQ(JingleDurationText(3599000), QStringLiteral("59:59"));
    EXPECT_EQ(JingleDurationText(3723000), QStringLiteral("1:02:03"));
    // Slot index 0 is captioned "1" and index 9 "0", each followed by a blank, even when the file
    // name is empty.
    EXPECT_EQ(JingleMenuCaption(0, QStringLiteral("/j/a.wav")), QStringLiteral("1 /j/a.wav"));
    EXPECT_EQ(JingleMenuCaption(9, QString()), QStringLiteral("0 "));
}

TEST(OnAirRules, VolumeArithmetic)
{
    EXPECT_EQ(SliderToVolume(999), 100);
    EXPECT_EQ(SliderToVolume(5), 0);
    // Rounded volumes take position / 10 to the nearest whole number, with halves going to the
    // even one: 5 gives 0.5 and so 0, 15 gives 2, 25 gives 2, 35 gives 4 and 995 gives 100.
    const struct {
        int Position, Rounded;
    } cases[] = {{5, 0}, {15, 2}, {25, 2}, {35, 4}, {994, 99}, {995, 100}, {999, 100}, {0, 0}, {500, 50}};
    for (const auto &c : cases)
        EXPECT_EQ(SliderToVolumeRounded(c.Position), c.Rounded) << c.Position;
    // A step is held inside 0 to 999: 995 + 10 stops at 999, and 5 − 10 stops at 0.
    EXPECT_EQ(StepSlider(995, 10), 999);
    EXPECT_EQ(StepSlider(5, -10), 0);
    EXPECT_EQ(StepSlider(500, -10), 490);
    // Halves go to the even neighbour on both signs: 2.5 and -2.5 give 2 and -2, and 3.5 gives 4.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
}

// Builds one item per code, named "/t/<index>.wav" and carrying that code as its exit sequence. A
// negative ACurrent leaves the list without a current track.
std::unique_ptr<TPlaylist> dtmfList(const QStringList &ACodes, int ACurrent)
{
    auto pl = std::make_unique<TPlaylist>();
    for (int i = 0; i < ACodes.size(); ++i) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = QStringLiteral("/t/%1.wav").arg(i);
        it->DTMFExit = ACodes.at(i);
        pl->AddItem(std::move(it));
    }
    if (ACurrent >= 0)
        pl->SetCurrentTrack(pl->GetPlaylistItem(ACurrent));
    return pl;
}

// Lists just the last path segment of each item, so the checks read as "0.wav" and "3.wav".
QStringList names(const TPlaylist &APlaylist)
{
    QStringList out;
    for (int i = 0; i < APlaylist.Count(); ++i)
        out << APlaylist.GetPlaylistItem(i)->FN.section(QLatin1Char('/'), -1);
    return out;
}

TEST(OnAirRules, TheEndDtmfSkipsThePlayingRunAndDeletesItsItems)
{
    // The playing run: skipped to the first item after it, which starts.
    auto pl = dtmfList({QString(), QStringLiteral("12a"), QStringLiteral("12A"), QString(), QStringLiteral("12a")}, 1);
    int plays = 0;
    QString started;
    // Items 1 and 2 form the playing run and match "12A" without regard to case. They and the
    // later item 4 are deleted, three in all. Item 3, the first after the run, is started through
    // the callback.
    TDtmfExitResult r = ProcessDtmfExitOn(*pl, QStringLiteral("12A"), [&] {
        ++plays;
        started = pl->CurrentTrack()->FN;
    });
    EXPECT_TRUE(r.Skipped);
    EXPECT_TRUE(r.Started);
    EXPECT_EQ(r.Deleted, 3);
    EXPECT_FALSE(r.NeedNextTrack());
    EXPECT_TRUE(r.Logged());
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(started, QStringLiteral("/t/3.wav"));
    EXPECT_EQ(names(*pl), (QStringList{"0.wav", "3.wav"}));

    // Only later items carry it: they go, nothing starts.
    pl = dtmfList({QString(), QStringLiteral("9"), QStringLiteral("9")}, 0);
    // The current item 0 carries no code, so nothing is skipped or started; only items 1 and 2 go.
    r = ProcessDtmfExitOn(*pl, QStringLiteral("9"), [&] { ++plays; });
    EXPECT_FALSE(r.Skipped);
    EXPECT_EQ(r.Deleted, 2);
    EXPECT_FALSE(r.NeedNextTrack());
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(names(*pl), (QStringList{"0.wav"}));

    // The run reaches the end: deleted, and the next-track command is due.
    pl = dtmfList({QString(), QStringLiteral("7"), QStringLiteral("7")}, 1);
    // With no item after the run, nothing can start, and the caller must give the next-track
    // command.
    r = ProcessDtmfExitOn(*pl, QStringLiteral("7"), [&] { ++plays; });
    EXPECT_TRUE(r.Skipped);
    EXPECT_FALSE(r.Started);
    EXPECT_TRUE(r.NeedNextTrack());
    EXPECT_EQ(names(*pl), (QStringList{"0.wav"}));

    // Without a current track nothing changes and nothing is logged; an empty sequence matches nothing.
    pl = dtmfList({QStringLiteral("7")}, -1);
    EXPECT_FALSE(ProcessDtmfExitOn(*pl, QStringLiteral("7"), {}).Logged());
    EXPECT_EQ(pl->Count(), 1);
    pl = dtmfList({QString(), QString()}, 0);
    EXPECT_FALSE(ProcessDtmfExitOn(*pl, QString(), {}).Logged());
    EXPECT_EQ(pl->Count(), 2);
}

} // namespace
