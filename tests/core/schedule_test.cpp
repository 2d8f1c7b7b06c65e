/*
 * Checks scheduler events: the defaults of a new TSchedule, the 20-capital Id each one draws, what
 * CloneTo copies, and the fixed-length day and week flag strings. Default and clone checks run
 * from tables whose rows, built by macros, name a field and carry lambdas that set or compare it,
 * so a failure reports the field by name.
 */
#include "core/schedule/schedule.h"
#include "test_files.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Field is the failure label; Holds tests that one field on a freshly built event.
struct DefaultRow
{
    const char *Field;
    std::function<bool(const TSchedule &)> Holds;
};

// The field text is stringized, so nested members such as FillerData.TS print whole; a value
// containing commas, like a brace list, needs parentheses at the call to stay one macro argument.
#define DEFAULT_IS(field, value) DefaultRow{#field, [](const TSchedule &s) { return s.field == (value); }}

TEST(Schedule, NewEventHasTheDocumentedDefaults)
{
    const TSchedule s;
    // New events run on all seven days with no week selected, RndPlaylist starts null, and the
    // nested FillerData starts empty.
    const DefaultRow rows[] = {
        DEFAULT_IS(EnabledEvent, true),        DEFAULT_IS(Time, 0.0),
        DEFAULT_IS(UseDate, false),            DEFAULT_IS(AdditionalTime, QString()),
        DEFAULT_IS(AdditionalTimeArr.size(), 0), DEFAULT_IS(EveryYear, false),
        DEFAULT_IS(Imm, false),                DEFAULT_IS(Above, false),
        DEFAULT_IS(FileName, QString()),       DEFAULT_IS(MuteLev, 50),
        DEFAULT_IS(DelPrev, false),            DEFAULT_IS(DoNotRunIfStopped, false),
        DEFAULT_IS(bRepeat, false),            DEFAULT_IS(nRepeatPer, 10),
        DEFAULT_IS(DoNotMarkAsScheduled, false), DEFAULT_IS(nRepeat, 1),
        DEFAULT_IS(RepeatLimit, false),        DEFAULT_IS(Shuffle, false),
        DEFAULT_IS(PausePlaylist, false),      DEFAULT_IS(Days, (TScheduleFlags<7>{'1', '1', '1', '1', '1', '1', '1'})),
        DEFAULT_IS(Weeks, (TScheduleFlags<5>{'0', '0', '0', '0', '0'})),
        DEFAULT_IS(UseWeeks, false),           DEFAULT_IS(Enqueue, true),
        DEFAULT_IS(DelTaskAction, 0),          DEFAULT_IS(DelTaskTime, 0.0),
        DEFAULT_IS(DelTaskUseDate, false),     DEFAULT_IS(DelTaskEveryYear, false),
        DEFAULT_IS(TaskName, QString()),       DEFAULT_IS(ClearMainPlaylist, false),
        DEFAULT_IS(AddToPlaylistEnd, false),   DEFAULT_IS(UseDaysOfWeek, true),
        DEFAULT_IS(Hours, QString()),          DEFAULT_IS(Minutes, QString()),
        DEFAULT_IS(Seconds, QString()),        DEFAULT_IS(IsDurationLimit, false),
        DEFAULT_IS(DurationLimit, 0),          DEFAULT_IS(TimeType, 0),
        DEFAULT_IS(TaskNameAsTitle, false),    DEFAULT_IS(ItemImageIndex, 0),
        DEFAULT_IS(FontColor, clWindowText),   DEFAULT_IS(BackColor, clWindow),
        DEFAULT_IS(GroupName, QString()),      DEFAULT_IS(OverrideRelay, false),
        DEFAULT_IS(DTMFOn, false),             DEFAULT_IS(DTMFString, QString()),
        DEFAULT_IS(DTMFOnly, false),           DEFAULT_IS(DTMFExitOn, false),
        DEFAULT_IS(DTMFExitString, QString()), DEFAULT_IS(MaxTimeWaitOn, false),
        DEFAULT_IS(MaxTimeWaitSec, 0),         DEFAULT_IS(MaxTimeWaitAction, 0),
        DEFAULT_IS(TimeToStart, QString()),    DEFAULT_IS(NextRunStr, QString()),
        DEFAULT_IS(Flashing, false),           DEFAULT_IS(StartFlag, false),
        DEFAULT_IS(StartTime, 0.0),            DEFAULT_IS(StartedByDtmf, false),
        DEFAULT_IS(IntTimeToStart, 0.0),       DEFAULT_IS(WasStartedLast, false),
        DEFAULT_IS(ManualStart, 0.0),          DEFAULT_IS(Cooldown, 0.0),
        DEFAULT_IS(SkipNextRun, false),        DEFAULT_IS(RndPlaylist, nullptr),
        DEFAULT_IS(LastRndPlaylist, QString()), DEFAULT_IS(UseFillers, false),
        DEFAULT_IS(FillersSource, QString()),  DEFAULT_IS(FillersRecurse, true),
        DEFAULT_IS(FillerMaxAmount, 120),      DEFAULT_IS(FillerData.D.size(), 0),
        DEFAULT_IS(FillerData.TS, 0.0),        DEFAULT_IS(FillerData.FillerInserted, false),
        DEFAULT_IS(FillerAllowMax, false),
    };
    // Each row is checked on its own, so every wrong default is named, not just the first.
    for (const DefaultRow &r : rows)
        EXPECT_TRUE(r.Holds(s)) << r.Field;
    // ScheduleFlagsText joins the flag characters in order, seven for Days and five for Weeks.
    EXPECT_EQ(ScheduleFlagsText(s.Days), q("1111111"));
    EXPECT_EQ(ScheduleFlagsText(s.Weeks), q("00000"));
}

TEST(Schedule, EachEventDrawsItsOwnIdentityOfTwentyCapitals)
{
    // Exactly twenty letters A to Z; two events built in a row must differ, so each construction
    // draws a new Id.
    static const QRegularExpression form(QStringLiteral("^[A-Z]{20}$"));
    const TSchedule a, b;
    EXPECT_TRUE(form.match(a.Id).hasMatch()) << a.Id.toStdString();
    EXPECT_TRUE(form.match(b.Id).hasMatch()) << b.Id.toStdString();
    EXPECT_NE(a.Id, b.Id);
}

// One field: a value for the source, another for the destination, and whether CloneTo copies it.
struct CloneRow
{
    const char *Field;
    bool Copied;
    std::function<void(TSchedule &)> SetSource;
    std::function<void(TSchedule &)> SetDest;
    // Same compares one field between two events and serves both the copied and the kept checks.
    std::function<bool(const TSchedule &, const TSchedule &)> Same;
};

// Every row gives source and destination different values, so after CloneTo a copied field equals
// the source and a kept one still equals its destination value.
#define CLONE(field, a, b, copied)                                                                           \
    CloneRow                                                                                                 \
    {                                                                                                        \
        #field, copied, [](TSchedule &s) { s.field = (a); }, [](TSchedule &s) { s.field = (b); },            \
            [](const TSchedule &x, const TSchedule &y) { return x.field == y.field; }                        \
    }

TEST(Schedule, CloneCopiesTheOptionsAndMarksButNeverTheIdentity)
{
    // Rows marked false are Id, StartedByDtmf, ManualStart, Cooldown and the filler timestamp and
    // flag; CloneTo must leave these as the destination had them.
    const CloneRow rows[] = {
        CLONE(EnabledEvent, false, true, true),
        CLONE(Time, 45292.75, 1.5, true),
        CLONE(UseDate, true, false, true),
        CLONE(AdditionalTime, q("2024-01-01 10:00:00|2024-01-01 11:30:00"), q("x"), true),
        CLONE(EveryYear, true, false, true),
        CLONE(Imm, true, false, true),
        CLONE(Above, true, false, true),
        CLONE(FileName, q("/news/?yyyy?mm?dd.mp3\nstop"), q("/other.mp3"), true),
        CLONE(MuteLev, 20, 70, true),
        CLONE(DelPrev, true, false, true),
        CLONE(DoNotRunIfStopped, true, false, true),
        CLONE(bRepeat, true, false, true),
        CLONE(nRepeatPer, 15, 5, true),
        CLONE(DoNotMarkAsScheduled, true, false, true),
        CLONE(nRepeat, 4, 2, true),
        CLONE(RepeatLimit, true, false, true),
        CLONE(Shuffle, true, false, true),
        CLONE(PausePlaylist, true, false, true),
        CLONE(Days, (TScheduleFlags<7>{'0', '1', '0', '1', '0', '1', '0'}), (TScheduleFlags<7>{}), true),
        CLONE(Weeks, (TScheduleFlags<5>{'1', '0', '0', '0', '1'}), (TScheduleFlags<5>{}), true),
        CLONE(UseWeeks, true, false, true),
        CLONE(Enqueue, false, true, true),
        CLONE(DelTaskAction, 2, 1, true),
        CLONE(DelTaskTime, 45300.5, 3.0, true),
        CLONE(DelTaskUseDate, true, false, true),
        CLONE(DelTaskEveryYear, true, false, true),
        CLONE(TaskName, q("Morning news"), q("y"), true),
        CLONE(ClearMainPlaylist, true, false, true),
        CLONE(AddToPlaylistEnd, true, false, true),
        CLONE(UseDaysOfWeek, false, true, true),
        CLONE(Hours, q("000000111111111111000000"), q("1"), true),
        CLONE(Minutes, q("5, 15, 35"), q("1"), true),
        CLONE(Seconds, q("30"), q("1"), true),
        CLONE(IsDurationLimit, true, false, true),
        CLONE(DurationLimit, 600, 60, true),
        CLONE(TimeType, 2, 1, true),
        CLONE(TaskNameAsTitle, true, false, true),
        CLONE(ItemImageIndex, 3, 1, true),
        CLONE(FontColor, clNavy, clBlack, true),
        CLONE(BackColor, clFuchsia, clWhite, true),
        CLONE(GroupName, q("News[#clRed]"), q("z"), true),
        CLONE(OverrideRelay, true, false, true),
        CLONE(DTMFOn, true, false, true),
        CLONE(DTMFString, q("12*#"), q("9"), true),
        CLONE(DTMFOnly, true, false, true),
        CLONE(DTMFExitOn, true, false, true),
        CLONE(DTMFExitString, q("AB"), q("C"), true),
        CLONE(MaxTimeWaitOn, true, false, true),
        CLONE(MaxTimeWaitSec, 90, 10, true),
        CLONE(MaxTimeWaitAction, 1, 0, true),
        CLONE(TimeToStart, q("00:05:00"), q("-"), true),
        CLONE(NextRunStr, q("10:00"), q("-"), true),
        CLONE(Flashing, true, false, true),
        CLONE(StartFlag, true, false, true),
        CLONE(StartTime, 45292.5, 7.0, true),
        CLONE(IntTimeToStart, 0.25, 2147483647.0, true),
        CLONE(WasStartedLast, true, false, true),
        CLONE(SkipNextRun, true, false, true),
        CLONE(LastRndPlaylist, q("/jingles"), q("/other"), true),
        CLONE(UseFillers, true, false, true),
        CLONE(FillersSource, q("/sweepers"), q("/x"), true),
        CLONE(FillersRecurse, false, true, true),
        CLONE(FillerMaxAmount, 300, 60, true),
        CLONE(FillerAllowMax, true, false, true),
        CLONE(Id, q("AAAAAAAAAAAAAAAAAAAA"), q("BBBBBBBBBBBBBBBBBBBB"), false),
        CLONE(StartedByDtmf, true, false, false),
        CLONE(ManualStart, 45292.1, 45000.0, false),
        CLONE(Cooldown, 45292.2, 45000.0, false),
        CLONE(FillerData.TS, 45292.3, 45000.0, false),
        CLONE(FillerData.FillerInserted, true, false, false),
    };
    TSchedule src, dst;
    // All rows are applied before the single CloneTo, so every listed field differs between src
    // and dst beforehand.
    for (const CloneRow &r : rows) {
        r.SetSource(src);
        r.SetDest(dst);
    }
    // Containers sit outside the table; the checks below expect CloneTo to empty the destination's
    // AdditionalTimeArr and FillerData.D even though the source has entries.
    src.AdditionalTimeArr = {0.25, 0.5};
    dst.AdditionalTimeArr = {0.75};
    src.FillerData.D.resize(2);
    src.RndPlaylist = std::make_unique<QStringList>(QStringList{q("/j/a.mp3"), q("/j/b.mp3")});
    // Both sides start with different lists so the copy can be told apart from the destination's
    // old list.
    dst.RndPlaylist = std::make_unique<QStringList>(QStringList{q("/o/c.mp3")});

    src.CloneTo(dst);

    for (const CloneRow &r : rows) {
        if (r.Copied) {
            EXPECT_TRUE(r.Same(src, dst)) << r.Field << " was not copied";
        } else {
            // Same needs a second event, so a fresh one given only the destination value stands
            // for what dst held before the copy.
            TSchedule kept;
            r.SetDest(kept);
            EXPECT_TRUE(r.Same(kept, dst)) << r.Field << " was copied";
        }
    }
    // The destination keeps its own identity.
    EXPECT_EQ(dst.Id, q("BBBBBBBBBBBBBBBBBBBB"));
    EXPECT_TRUE(dst.AdditionalTimeArr.isEmpty());
    EXPECT_TRUE(dst.FillerData.D.isEmpty());
    // The remaining random entries follow their source (LastRndPlaylist), in a list of the destination's own.
    ASSERT_NE(dst.RndPlaylist, nullptr);
    // The random list is copied deeply: a separate list with equal entries, and removing from the
    // copy leaves the source's two entries.
    EXPECT_NE(dst.RndPlaylist.get(), src.RndPlaylist.get());
    EXPECT_EQ(*dst.RndPlaylist, *src.RndPlaylist);
    dst.RndPlaylist->removeFirst();
    EXPECT_EQ(src.RndPlaylist->size(), 2);

    // An event without random entries leaves its copy without any.
    TSchedule fresh;
    // A null source list sets the destination's list back to null instead of keeping the old one.
    fresh.CloneTo(dst);
    EXPECT_EQ(dst.RndPlaylist, nullptr);
}

TEST(Schedule, FlagTextsHoldExactlyTheirLength)
{
    TSchedule s;
    // SetScheduleFlags writes characters from the first flag onward.
    SetScheduleFlags(s.Days, q("0111110"));
    EXPECT_EQ(ScheduleFlagsText(s.Days), q("0111110"));
    // Longer texts are cut; shorter ones change only the characters they have.
    SetScheduleFlags(s.Weeks, q("1000099"));
    // Seven characters into five week flags keep the first five, so 1000099 gives 10000.
    EXPECT_EQ(ScheduleFlagsText(s.Weeks), q("10000"));
    SetScheduleFlags(s.Weeks, q("01"));
    // The two characters replace only the first two flags; the other three keep the zeros of the
    // previous call.
    EXPECT_EQ(ScheduleFlagsText(s.Weeks), q("01000"));
}

} // namespace
