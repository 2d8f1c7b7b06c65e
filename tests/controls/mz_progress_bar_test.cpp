/*
 * Checks TMzProgressBar both as a plain bar and as a stopwatch whose position counts elapsed
 * milliseconds up to Max. SetMax keeps Max at least 1, SetPos keeps Pos at most Max, and
 * OnPosChange fires only on a real change. fillRect computes the filled area as a pure function.
 * The stopwatch tests replace the tick source with a counter that the fixture advances by hand and
 * then call Tick, so elapsed time is exact. The last test lets the bar's own timer run on the
 * event loop.
 */
#include "controls/mz_progress_bar.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ProgressBar, MaxNeverZeroPosNeverAboveMax)
{
    TMzProgressBar bar;
    bar.SetMax(0);
    EXPECT_EQ(bar.Max(), 1);
    bar.SetMax(1000);
    bar.SetPos(1005);
    EXPECT_EQ(bar.Pos(), 1000);
    // A negative position is kept as it is, but it fills nothing.
    bar.SetPos(-3);
    EXPECT_EQ(bar.Pos(), -3);
    EXPECT_TRUE(TMzProgressBar::fillRect(-3, 1000, 100, 10, 1).isEmpty());
}

TEST(ProgressBar, NotifiesOnlyWhenPosChanges)
{
    TMzProgressBar bar;
    bar.SetMax(100);
    QSignalSpy spy(&bar, &TMzProgressBar::OnPosChange);
    bar.SetPos(10);
    bar.SetPos(10);
    bar.SetPos(200);
    bar.SetPos(150); // clamps to 100 again
    // The two notices are for 10 and for 200 clamped to 100; the repeated 10 and the 150 that
    // clamps back to 100 change nothing.
    EXPECT_EQ(spy.count(), 2);
}

TEST(ProgressBar, FillIsPosOverMaxOfTheInnerWidth)
{
    // With frame 1 the inner width is 100 − 2 = 98, and half of that is 49. The expected rect
    // starts inside the frame at 1,1 and is one pixel short in both directions, 48×7, just as the
    // full bar at frame 0 gives 99×9.
    EXPECT_EQ(TMzProgressBar::fillRect(50, 100, 100, 10, 1), QRect(1, 1, 48, 7));
    EXPECT_EQ(TMzProgressBar::fillRect(100, 100, 100, 10, 0), QRect(0, 0, 99, 9));
    EXPECT_TRUE(TMzProgressBar::fillRect(50, 100, 1, 10, 0).isEmpty()); // no inner width
    EXPECT_TRUE(TMzProgressBar::fillRect(0, 100, 100, 10, 1).isEmpty());

    TMzProgressBar bar;
    bar.resize(100, 10);
    bar.SetFrameSize(1);
    bar.SetMax(100);
    bar.SetPos(50);
    const QImage img = bar.grab().toImage();
    const QColor green(0, 0x80, 0);
    // Columns 1 to 48 are green as fillRect says, column 49 is the white background, and the
    // corner pixel belongs to the black frame.
    EXPECT_EQ(img.pixelColor(1, 4), green);
    EXPECT_EQ(img.pixelColor(48, 4), green);
    EXPECT_EQ(img.pixelColor(49, 4), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black));
}

struct StopwatchFixture : ::testing::Test
{
    TMzProgressBar bar;
    // The start is 256 below the wrap, so the first 300 ms step already wraps the counter and
    // elapsed time must survive it.
    quint32 now = 0xFFFFFF00u; // close to the wrap of a 32-bit tick count
    void SetUp() override
    {
        bar.setTickSource([this] { return now; });
        bar.SetMax(1000);
    }
    void advance(quint32 ms)
    {
        now += ms;
        bar.Tick();
    }
};

TEST_F(StopwatchFixture, CountsUpToMaxLeavingPausesOut)
{
    bar.GotoMax();
    EXPECT_TRUE(bar.isRunning());
    advance(300);
    EXPECT_EQ(bar.Pos(), 300);
    bar.Pause();
    advance(200);
    EXPECT_EQ(bar.Pos(), 300);
    bar.Unpause();
    advance(500);
    EXPECT_EQ(bar.Pos(), 800);
    advance(100); // 1100 ms after the start, 200 of them paused
    EXPECT_EQ(bar.Pos(), 900);
    EXPECT_TRUE(bar.isRunning());
    // This step reaches Max, and the stopwatch stops there.
    advance(100);
    EXPECT_EQ(bar.Pos(), 1000);
    EXPECT_FALSE(bar.isRunning());
}

TEST_F(StopwatchFixture, UnpauseWithoutPauseOnlyClearsTheFlag)
{
    bar.GotoMax();
    bar.Unpause();
    advance(250);
    EXPECT_EQ(bar.Pos(), 250);
    EXPECT_FALSE(bar.paused());
}

TEST_F(StopwatchFixture, OwnerMayStopItFromThePositionNotice)
{
    // The handler cuts Max to 0 from inside the notice, which SetMax turns into 1, and the running
    // stopwatch must stop instead of counting on.
    QObject::connect(&bar, &TMzProgressBar::OnPosChange, [this] {
        if (bar.Pos() >= 400)
            bar.SetMax(0);
    });
    bar.GotoMax();
    advance(500);
    EXPECT_FALSE(bar.isRunning());
    EXPECT_EQ(bar.Max(), 1);
}

TEST(ProgressBarTimer, RunsByItselfOnTheEventLoop)
{
    TMzProgressBar bar;
    bar.SetMax(120);
    QSignalSpy spy(&bar, &TMzProgressBar::OnPosChange);
    bar.GotoMax();
    // Waits in 50 ms slices, up to 2.5 s in all, for the real timer to run the 120 ms to the end.
    for (int i = 0; i < 50 && bar.Pos() < 120; ++i)
        spy.wait(50);
    EXPECT_EQ(bar.Pos(), 120);
    EXPECT_FALSE(bar.isRunning());
}

} // namespace
