// The on-air time displays as functions of the player's state: the time to the end with its blink rule, the
// elapsed time, the clocks and the level labels.

#include "mainwindow/onair/time_texts.h"
#include "qstring_print.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Fills a snapshot in the given state with an engine present and the end equal to the length.
TTransportSnapshot playing(qint64 APos, qint64 AEnd, TPlaybackState AState = psPlay)
{
    TTransportSnapshot s;
    s.State = AState;
    s.HasEngine = true;
    s.Pos = APos;
    s.End = AEnd;
    s.Len = AEnd;
    return s;
}

// Both times are cut, not rounded, to tenths. 180000 − 1 leaves 179999 ms, shown as 02:59.9, and
// 12345 ms elapsed shows as 00:12.3. From one hour on, an hour field comes first, so 3600001 ms
// left shows as 1:00:00.0.
TEST(OnAirTexts, RemainingAndElapsedTimesTruncateToTenths)
{
    const struct {
        qint64 Pos, End;
        const char *ToEnd, *Elapsed;
    } cases[] = {
        {0, 180000, "\u2013 03:00.0", "00:00.0"},
        {1, 180000, "\u2013 02:59.9", "00:00.0"},
        {99, 1000, "\u2013 00:00.9", "00:00.0"},
        {12345, 200000, "\u2013 03:07.6", "00:12.3"},
        {441, 4096, "\u2013 00:03.6", "00:00.4"},
        {0, 3600000, "\u2013 1:00:00.0", "00:00.0"},
        {3599999, 7200000, "\u2013 1:00:00.0", "59:59.9"},
    };
    for (const auto &c : cases) {
        const TTimeTexts t = MainTimerTexts(playing(c.Pos, c.End), {});
        EXPECT_EQ(t.ToEnd, QString::fromUtf8(c.ToEnd)) << c.Pos << " " << c.End;
        EXPECT_EQ(t.Elapsed, QString::fromUtf8(c.Elapsed)) << c.Pos;
        EXPECT_EQ(t.BarPos, c.Pos);
    }
}

TEST(OnAirTexts, PausedKeepsTheTimesAndStoppedShowsZeros)
{
    // Pausing keeps both times of the position: 59000 ms to go and 61000 ms elapsed.
    const TTimeTexts paused = MainTimerTexts(playing(61000, 120000, psPause), {});
    EXPECT_EQ(paused.ToEnd, QString::fromUtf8("\u2013 00:59.0"));
    EXPECT_EQ(paused.Elapsed, QStringLiteral("01:01.0"));
    // With no playback, or at the end, both times show zeros without the dash. The bar sits at 0,
    // and nothing blinks even with a 10000 ms flash time.
    for (TPlaybackState st : {psNone, psEnd}) {
        const TTimeTexts t = MainTimerTexts(playing(61000, 120000, st), {10000, 0});
        EXPECT_EQ(t.ToEnd, QStringLiteral("00:00.0"));
        EXPECT_EQ(t.Elapsed, QStringLiteral("00:00.0"));
        EXPECT_FALSE(t.FlashTimerOn);
        EXPECT_EQ(t.BarPos, 0);
    }
    TTransportSnapshot noEngine = playing(5000, 10000);
    noEngine.HasEngine = false;
    // Without an engine, the time to the end is hidden.
    EXPECT_FALSE(MainTimerTexts(noEngine, {}).ToEndVisible);
}

TEST(OnAirTexts, TheEndOfATrackBlinksByTheFlashRule)
{
    // Blinking needs less time left than the flash time plus 400 ms, so 10399 ms left blinks and
    // 10400 does not. A track whose length does not exceed the exclusion never blinks, while one
    // of 30001 ms with 5001 ms left does.
    const struct {
        int FlashMs, ExcludeMs;
        qint64 Pos, End;
        bool Flashes;
    } cases[] = {
        {10000, 0, 0, 10399, true},      // 10.4 s left: blinks
        {10000, 0, 0, 10400, false},
        {10000, 0, 100000, 110399, true},
        {0, 0, 0, 399, true},            // the 400 ms margin
        {10000, 30000, 0, 30000, false}, // a track no longer than the exclusion never blinks
        {10000, 30000, 25000, 30001, true},
        {10000, 0, 0, 0, false},         // no end
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TrackEndFlashes(c.End, c.Pos, {c.FlashMs, c.ExcludeMs}), c.Flashes)
            << c.FlashMs << " " << c.ExcludeMs << " " << c.Pos << " " << c.End;
        // The timer flag also needs an end above 0.
        EXPECT_EQ(MainTimerTexts(playing(c.Pos, c.End), {c.FlashMs, c.ExcludeMs}).FlashTimerOn, c.Flashes && c.End > 0);
    }
}

TEST(OnAirTexts, AutomaticIntroLabel)
{
    TTransportSnapshot s = playing(0, 60000);
    s.AJRemain = 2500;
    s.AJBeforeStart = 0;
    // The time left before the intro ends is shown after a dash.
    EXPECT_EQ(MainTimerTexts(s, {}).AutoIntro, QString::fromUtf8("AutoIntro \u201300:02.5"));
    s.AJRemain = 0;
    s.AJBeforeStart = 12000;
    // When the intro has not begun, the wait before it is shown.
    EXPECT_EQ(MainTimerTexts(s, {}).AutoIntro, QStringLiteral("AutoIntro starts in 00:12.0"));
    EXPECT_TRUE(MainTimerTexts(s, {}).AutoIntroVisible);
    // A wait of -1 hides the label.
    s.AJBeforeStart = -1;
    EXPECT_FALSE(MainTimerTexts(s, {}).AutoIntroVisible);
}

TEST(OnAirTexts, HourAndRecordingClocks)
{
    const QDate d(2026, 3, 1);
    // The text counts down to the next full hour: 14:00:00 gives 60:00, and 14:30:15 gives 29:45.
    EXPECT_EQ(ThisHourText(QDateTime(d, QTime(14, 0, 0))), QStringLiteral("60:00"));
    EXPECT_EQ(ThisHourText(QDateTime(d, QTime(14, 59, 59))), QStringLiteral("00:01"));
    EXPECT_EQ(ThisHourText(QDateTime(d, QTime(14, 30, 15))), QStringLiteral("29:45"));
    EXPECT_EQ(ClockText(QDateTime(d, QTime(7, 5, 9)), true), QStringLiteral("07:05:09"));
    // The recording time gains an hour field at 3600000 ms.
    EXPECT_EQ(RecordingText(3599999), QStringLiteral("59:59"));
    EXPECT_EQ(RecordingText(3600000), QStringLiteral("1:00:00"));
}

TEST(OnAirTexts, MusicLevelAndGainLabels)
{
    EXPECT_EQ(MusicLevelText(-40, 0), QStringLiteral("-Inf dB"));
    EXPECT_TRUE(MusicLevelAlert(-40));
    // The expected texts fit both values cut toward zero and then added. -15 + 3 gives -12, and
    // -20.7 and -10.9 give -20 + -10 = -30. Sums under -30, such as -31 and -40, show as -Inf dB.
    EXPECT_EQ(MusicLevelText(-15, 3), QStringLiteral("-12 dB"));
    EXPECT_EQ(MusicLevelText(-20.7, -10.9), QStringLiteral("-30 dB"));
    EXPECT_EQ(MusicLevelText(0, -31), QStringLiteral("-Inf dB"));
    EXPECT_FALSE(MusicLevelAlert(-0.5));
    // The gain follows the same floor: -30 is shown, and -31 becomes -Inf.
    EXPECT_EQ(GainText(-31), QStringLiteral("-Inf dB"));
    EXPECT_EQ(GainText(-30), QStringLiteral("-30 dB"));
    EXPECT_EQ(GainText(5), QStringLiteral("5 dB"));
    // When off, the text is "off". When on, the factor is shown with two decimals, and with the
    // second flag false the text is empty.
    EXPECT_EQ(AutoAmpText(false, true, 1.5), QStringLiteral("off"));
    EXPECT_EQ(AutoAmpText(true, true, 1.256), QStringLiteral("x1.26"));
    EXPECT_EQ(AutoAmpText(true, false, 1.2), QString());
    // One decimal with a sign, so 1.24 shows as +1.2.
    EXPECT_EQ(ReplayGainText(1.24), QStringLiteral("ReplayGain: +1.2 dB"));
    EXPECT_EQ(ReplayGainText(-3.0), QStringLiteral("ReplayGain: -3.0 dB"));
}

TEST(OnAirTexts, IntroSilenceAndSpokenTexts)
{
    // 6000 − 1550 = 4450 ms shows as 4.5 seconds.
    EXPECT_EQ(IntroSecondsText(6000, 1550), QStringLiteral("4.5"));
    // The end silence is the length less the end cue: 200000 − 198500 = 1500 ms, shown as 1.5s.
    EXPECT_EQ(CueSilenceText(1200, 200000, 198500), QStringLiteral("start: 1.2s end: 1.5s"));
    // 125400 ms is read as 2 minutes 5 seconds, with the last 400 ms dropped.
    EXPECT_EQ(RemainingSpokenText(125400, 7), QStringLiteral("Remaining: 2 minutes 5 seconds. 7 listeners"));
    // The label, a blank and the time are joined; 3723000 ms is 1:02:03, and "d" does not appear.
    EXPECT_EQ(PlayingTimeLeftText(QStringLiteral("Playing time left:"), 3723000, QStringLiteral("d")),
              QStringLiteral("Playing time left: 1:02:03"));
}

} // namespace
