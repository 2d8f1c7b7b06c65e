/*
 * Checks TMzTrack, a picture slider whose position runs from 0 to 999, and TdmCommon, the shared
 * image store it draws from. The mapping from pointer to position and the knob placement are pure
 * static functions, checked with worked widths. The fixture loads the volume slider pictures and
 * shows a 121×19 slider, so simulated presses and drags reach it. Painting is checked by grabbing
 * the widget into an image and sampling pixels.
 */
#include "controls/dm_common.h"
#include "controls/mz_track.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(PictureSlider, MapsThePointerOntoPositions)
{
    struct Case
    {
        int x, width, knob;
        std::optional<int> pos;
    };
    // The 21-pixel knob leaves 121 − 21 = 100 pixels of travel, and x is measured from the knob
    // centre 10 pixels in. So x 60 gives (60 − 10) × 1000 / 100 = 500, x 3 gives −70 and x 200
    // gives 1900, the last two left for SetPosition to clamp.
    const Case cases[] = {
        {60, 121, 21, 500},   // middle of the travel
        {10, 121, 21, 0},     // knob centre at the left end
        {3, 121, 21, -70},    // left of it: negative, clamped by the setter
        {200, 121, 21, 1900}, // far right: clamped to 999
        {5, 21, 21, std::nullopt}, // no travel: the pointer is ignored
        {5, 10, 21, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TMzTrack::positionFromX(c.x, c.width, c.knob), c.pos) << c.x << " " << c.width;
}

struct SliderFixture : ::testing::Test
{
    TMzTrack track;
    void SetUp() override
    {
        LoadVolumeSliderImages(track);
        track.resize(121, 19);
        track.show();
    }
};

TEST_F(SliderFixture, PressingAndDraggingMovesTheKnobWithinRange)
{
    QSignalSpy spy(&track, &TMzTrack::OnPosChange);
    QTest::mousePress(&track, Qt::LeftButton, {}, QPoint(60, 9));
    EXPECT_TRUE(track.isDown());
    // The press alone moves the knob, before any drag.
    EXPECT_EQ(track.Position(), 500);
    QTest::mouseMove(&track, QPoint(2, 9));
    EXPECT_EQ(track.Position(), 0);
    QTest::mouseMove(&track, QPoint(300, 9));
    EXPECT_EQ(track.Position(), 999);
    QTest::mouseRelease(&track, Qt::LeftButton, {}, QPoint(300, 9));
    EXPECT_FALSE(track.isDown());
    // The press and both moves each changed the position, giving three notices; the release adds
    // none.
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(SliderFixture, LockedKnobIgnoresTheMouseButNotCode)
{
    track.setLockPos(true);
    QSignalSpy down(&track, &TMzTrack::OnMouseDown);
    QTest::mousePress(&track, Qt::LeftButton, {}, QPoint(100, 9));
    // A locked slider still reports the press and shows as down, but its position stays at 0.
    EXPECT_EQ(down.count(), 1);
    EXPECT_TRUE(track.isDown());
    EXPECT_EQ(track.Position(), 0);
    track.SetPosition(321);
    EXPECT_EQ(track.Position(), 321);
}

TEST(PictureSliderPosition, ClampsAfterTheEqualityTest)
{
    TMzTrack track;
    QSignalSpy spy(&track, &TMzTrack::OnPosChange);
    // SetPosition compares the raw value with the stored one before clamping, so 1500 against a
    // stored 999 notifies again; only 999 itself counts as no change.
    track.SetPosition(1500);
    EXPECT_EQ(track.Position(), 999);
    track.SetPosition(1500); // differs from 999, so it notifies again
    EXPECT_EQ(spy.count(), 2);
    track.SetPosition(999);
    EXPECT_EQ(spy.count(), 2);
    track.SetPosition(-5);
    EXPECT_EQ(track.Position(), 0);
}

TEST(PictureSliderPaint, WithoutPicturesIsSolidBlue)
{
    TMzTrack track;
    track.resize(80, 16);
    const QImage img = track.grab().toImage();
    // Without loaded pictures the whole widget is pure blue, checked near two opposite corners.
    EXPECT_EQ(img.pixelColor(3, 3), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(70, 12), QColor(0, 0, 255));
}

TEST(PictureSliderPaint, KnobIsASquareOfHeightLessTwoAtItsPosition)
{
    // A 19-high slider has a 17-pixel knob, leaving 121 − 17 = 104 pixels of travel. So 500 gives
    // 52, and 999 gives 103.896, which the expected 104 shows is rounded.
    EXPECT_EQ(TMzTrack::knobLeft(121, 17, 0), 0);
    EXPECT_EQ(TMzTrack::knobLeft(121, 17, 500), 52);
    EXPECT_EQ(TMzTrack::knobLeft(121, 17, 999), 104);

    TMzTrack track;
    LoadVolumeSliderImages(track);
    // A white colour makes the background easy to tell apart from the knob picture.
    track.setColor(0xFFFFFF);
    track.resize(121, 19);
    track.SetPosition(999);
    const QImage img = track.grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white)); // background in the slider's colour
    EXPECT_NE(img.pixelColor(112, 10), QColor(Qt::white)); // the knob at the right end
}

TEST(SharedImages, HoldsEveryEntryInItsSizes)
{
    TdmCommon dm;
    // The store has 23 entries, and each icon must carry as many sizes as its entry lists.
    EXPECT_EQ(TdmCommon::entries().size(), 23);
    for (const TdmCommon::Entry &e : TdmCommon::entries()) {
        const QIcon icon = dm.icImages(e.name);
        ASSERT_FALSE(icon.isNull()) << e.name.toStdString();
        EXPECT_EQ(icon.availableSizes().size(), e.sizes.size()) << e.name.toStdString();
    }
    // An unknown name gives a null icon.
    EXPECT_TRUE(dm.icImages(QStringLiteral("no such entry")).isNull());
}

TEST(SharedImages, VolumeSliderPicturesHaveTheirSizes)
{
    TMzTrack track;
    LoadVolumeSliderImages(track);
    // The knob picture is 21 wide, the same knob width used in the mapping cases above.
    EXPECT_EQ(track.Img_Back().size(), QSize(155, 9));
    EXPECT_EQ(track.Img_Slider().size(), QSize(21, 22));
}

} // namespace
