/*
 * Exercises TMzButton, a picture button that can latch as a check button, and TMzButton2, a
 * colour-filled button that leaves its state to its owner. Recorder logs OnClick and OnDownChange
 * together with the Down value each signal saw, which reveals the order of the two signals for
 * mouse and keyboard input. Other tests call the static pictureFor picker directly and grab the
 * widgets to check painted pixels. They cover disabled fading, fill colours chosen by hover and
 * Down, and accessible names built from hint, caption and state.
 */
#include "controls/mz_button.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A one-colour picture: reading the colour back tells which picture was drawn, and its spread over
// a larger button shows stretching.
QPixmap solid(const QColor &c)
{
    QPixmap p(8, 8);
    p.fill(c);
    return p;
}

// Records the order of clicks and latch changes with the Down value each one saw.
struct Recorder
{
    QStringList events;
    void watch(TMzButton &b)
    {
        // Both lambdas read b.Down() when the signal is emitted, so the recorded value shows
        // whether the latch had already flipped.
        QObject::connect(&b, &TMzButton::OnClick, [&] { events << QStringLiteral("click:%1").arg(b.Down()); });
        QObject::connect(&b, &TMzButton::OnDownChange, [&] { events << QStringLiteral("down:%1").arg(b.Down()); });
    }
};

struct CheckButtonFixture : ::testing::Test
{
    TMzButton button;
    Recorder rec;
    void SetUp() override
    {
        // The hint starts the accessible name, "Shuffle button", and the check-button flag makes
        // clicks toggle Down.
        button.setObjectName(QStringLiteral("btnShuffle"));
        button.setCheckButton(true);
        button.setHint(QStringLiteral("Shuffle"));
        button.resize(40, 30);
        button.show();
        rec.watch(button);
    }
};

TEST_F(CheckButtonFixture, MouseClickSeesTheOldStateKeyClickTheNew)
{
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    // With the mouse, OnClick fires before the latch flips and sees 0, then OnDownChange reports
    // 1.
    EXPECT_EQ(rec.events, QStringList({QStringLiteral("click:0"), QStringLiteral("down:1")}));
    EXPECT_TRUE(button.Down());
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Shuffle button active"));

    rec.events.clear();
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    // With Space, the latch flips first, so both signals see 0.
    EXPECT_EQ(rec.events, QStringList({QStringLiteral("down:0"), QStringLiteral("click:0")}));
    EXPECT_FALSE(button.Down());
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Shuffle button"));
}

TEST_F(CheckButtonFixture, FrozenButtonStillClicksButNeitherPressesNorToggles)
{
    // Turning off user clicks blocks pressing and latching, but release still emits OnClick, with
    // Down still 0.
    button.setAllowUserClick(false);
    QSignalSpy down(&button, &TMzButton::OnMouseDown);
    QSignalSpy up(&button, &TMzButton::OnMouseUp);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(button.pressed());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(down.count(), 0);
    EXPECT_EQ(up.count(), 0);
    EXPECT_FALSE(button.Down());
    EXPECT_EQ(rec.events, QStringList({QStringLiteral("click:0")}));
    button.SetDown(true); // code still works
    EXPECT_TRUE(button.Down());
}

TEST_F(CheckButtonFixture, ReleaseOutsideDoesNotClickButStillToggles)
{
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button.pressed());
    // A release outside the button gives no OnClick, yet the latch still flips, recorded as
    // down:1.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(button.pressed());
    EXPECT_EQ(rec.events, QStringList({QStringLiteral("down:1")}));
}

TEST(PictureButton, AssigningTheSameDownStillNotifies)
{
    TMzButton b;
    QSignalSpy spy(&b, &TMzButton::OnDownChange);
    // SetDown notifies on every call, even with an unchanged value, so three calls give three
    // signals.
    b.SetDown(false);
    b.SetDown(true);
    b.SetDown(true);
    EXPECT_EQ(spy.count(), 3);
}

TEST(PictureButton, AccessibleTextFollowsCaptionAndDownNotTheHintAlone)
{
    TMzButton b;
    // Without a caption, the name is just " button" even after a hint is set; any non-empty
    // caption brings the hint in.
    EXPECT_EQ(b.accessibleName(), QStringLiteral(" button"));
    b.setHint(QStringLiteral("Play"));
    EXPECT_EQ(b.accessibleName(), QStringLiteral(" button"));
    b.SetCaption(QStringLiteral("1"));
    EXPECT_EQ(b.accessibleName(), QStringLiteral("Play button"));
}

TEST(PictureButton, ChoosesThePictureOfTheState)
{
    const QPixmap n = solid(Qt::red), o = solid(Qt::green), d = solid(Qt::blue), dov = solid(Qt::yellow);
    const QPixmap none;
    // pictureFor is static, so the choice of state is tested without a widget, and the colour at
    // (1, 1) names the picture chosen.
    auto pick = [](bool down, bool over, const QPixmap &a, const QPixmap &b, const QPixmap &c, const QPixmap &e) {
        return TMzButton::pictureFor(down, over, a, b, c, e).toImage().pixelColor(1, 1);
    };
    EXPECT_EQ(pick(false, false, n, o, d, dov), QColor(Qt::red));
    EXPECT_EQ(pick(false, true, n, o, d, dov), QColor(Qt::green));
    EXPECT_EQ(pick(true, false, n, o, d, dov), QColor(Qt::blue));
    EXPECT_EQ(pick(true, true, n, o, d, dov), QColor(Qt::yellow));
    // Without a down-over picture, down and over falls back to the down picture.
    EXPECT_EQ(pick(true, true, n, o, d, none), QColor(Qt::blue));
    EXPECT_EQ(pick(true, true, n, o, none, none), QColor(Qt::green)); // latched, over, only Img_Over
    // Over with no over picture yields a null pixmap, not the normal one.
    EXPECT_TRUE(TMzButton::pictureFor(false, true, n, none, d, dov).isNull());
}

TEST(PictureButton, PaintsTheLatchedPictureOverTheWholeButton)
{
    TMzButton b;
    b.resize(30, 20);
    b.setImg_Normal(solid(Qt::red));
    b.setImg_Down(solid(Qt::blue));
    EXPECT_EQ(b.grab().toImage().pixelColor(15, 10), QColor(Qt::red));
    b.SetDown(true);
    const QImage img = b.grab().toImage();
    // Both corners show the down picture stretched over the whole 30 × 20 button.
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(29, 19), QColor(Qt::blue));
}

TEST(PictureButton, AnUnavailableButtonIsPaintedFaded)
{
    TMzButton b;
    b.resize(30, 20);
    b.setImg_Normal(solid(Qt::red));
    b.setEnabled(false);
    const QColor faded = b.grab().toImage().pixelColor(15, 10);
    // Disabled painting changes the colour but keeps some red, so the picture is faded, not
    // hidden.
    EXPECT_NE(faded, QColor(Qt::red));
    EXPECT_GT(faded.red(), 0);
    b.setEnabled(true);
    EXPECT_EQ(b.grab().toImage().pixelColor(15, 10), QColor(Qt::red));
}

TEST(ColourButton, FillFollowsDownAndHover)
{
    TMzButton2 b;
    b.setColorNormal(0x000001);
    b.setColorHover(0x000002);
    b.setColorDown(0x000003);
    b.setColorHoverDown(0x000004);
    // Four distinct values show which of the four state combinations chose the fill.
    EXPECT_EQ(b.fillColor(), 0x000001u);
    b.SetDown(true);
    EXPECT_EQ(b.fillColor(), 0x000003u);
    // Hover follows Enter and Leave events, so sending them is enough without moving a mouse.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&b, &enter);
    EXPECT_EQ(b.fillColor(), 0x000004u);
    b.SetDown(false);
    EXPECT_EQ(b.fillColor(), 0x000002u);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&b, &leave);
    EXPECT_EQ(b.fillColor(), 0x000001u);
}

TEST(ColourButton, PaintsFillFrameAndStatesForScreenReaders)
{
    TMzButton2 b;
    b.resize(60, 24);
    b.setColorNormal(0x0000FF); // red, stored with red in the low byte
    b.setFrameColor(0x00FF00);
    b.setCaption(QStringLiteral("MIC"));
    EXPECT_EQ(b.accessibleName(), QStringLiteral("MIC button state normal"));
    const QImage img = b.grab().toImage();
    // A one-pixel frame in the frame colour sits at the edge, with the fill just inside it.
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(59, 12), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(58, 2), QColor(255, 0, 0));

    QSignalSpy click(&b, &TMzButton2::OnClick);
    b.SetDown(true);
    // Setting Down changes "state normal" to "state active" in the name.
    EXPECT_EQ(b.accessibleName(), QStringLiteral("MIC button state active"));
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    b.setFocus();
    QTest::keyClick(&b, Qt::Key_Space);
    // A mouse click and a Space press each emit OnClick once.
    EXPECT_EQ(click.count(), 2);
    EXPECT_TRUE(b.Down()); // clicks leave the state to the owner
}

} // namespace
