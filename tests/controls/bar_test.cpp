/*
 * Tests for TLBar, a slider that maps a float Value onto integer positions through a multiplier
 * set by the precision (100 for 2, 10 for 1, 0 for -1 here). It shows a caption label on its left
 * and a value label with unit on its right. The labels are siblings in the bar's parent: they
 * follow it to a new parent and are deleted with it. Writing a value clamps through the slider and
 * emits OnValueChange and OnChange. TTBar reports mouse presses, releases, right clicks and moves
 * as signals.
 */
#include "controls/bar.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The bar is parented to form, which deletes it. Precision is set before the bounds, so these map
// directly: 0.01 times 100 is 1 and 1.0 times 100 is 100.
struct BarFixture : ::testing::Test
{
    QWidget form;
    TLBar *bar = new TLBar(&form);

    void SetUp() override
    {
        bar->setObjectName(QStringLiteral("lbGain"));
        bar->setUnit(QStringLiteral("dB"));
        bar->setPrec(2);
        bar->setMinValue(0.01f);
        bar->setMaxValue(1.0f);
    }
};

TEST_F(BarFixture, MapsValueOntoPositionsAndShowsItWithUnit)
{
    EXPECT_EQ(bar->mult(), 100);
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 100);
    // 0.5 times 100 gives position 50; the label shows two decimals, a space and the unit.
    bar->setValueF(0.5f);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_FLOAT_EQ(bar->Value(), 0.5f);
    EXPECT_EQ(bar->Label2()->text(), QStringLiteral("0.50 dB"));
}

TEST_F(BarFixture, ClampsBelowMinimumAndAboveMaximumThroughTheBar)
{
    // A value below MinValue is clamped to 0.01, position 1.
    bar->setValueF(-4.0f);
    EXPECT_FLOAT_EQ(bar->Value(), 0.01f);
    EXPECT_EQ(bar->value(), 1);

    // Above the top while the thumb is elsewhere: the bar clamps and the shown value becomes MaxValue.
    bar->setValueF(0.3f);
    // 7.0 moves the thumb from 30 to its clamp at 100, and Value follows the bar to 1.0.
    bar->setValueF(7.0f);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_FLOAT_EQ(bar->Value(), 1.0f);
    EXPECT_EQ(bar->Label2()->text(), QStringLiteral("1.00 dB"));

    // With the thumb already at the top the too-large number is kept and the label stays.
    bar->setValueF(9.0f);
    // With the thumb already at 100 the position does not move, so the stored 9.0 is kept and the
    // label is not redrawn.
    EXPECT_FLOAT_EQ(bar->Value(), 9.0f);
    EXPECT_EQ(bar->Label2()->text(), QStringLiteral("1.00 dB"));
}

TEST_F(BarFixture, ValueWriteNotifiesTwiceWhenThePositionMovesOnceWhenNot)
{
    QSignalSpy valueSpy(bar, &TLBar::OnValueChange);
    QSignalSpy changeSpy(bar, &TLBar::OnChange);
    // A moving write emits OnValueChange twice and OnChange once.
    bar->setValueF(0.25f);
    EXPECT_EQ(valueSpy.count(), 2);
    EXPECT_EQ(changeSpy.count(), 1);

    valueSpy.clear();
    changeSpy.clear();
    // 0.251 times 100 is 25.1, which rounds to 25, the same position: one OnValueChange, no
    // OnChange, and Value keeps the exact number.
    bar->setValueF(0.251f); // rounds to the same position
    EXPECT_EQ(valueSpy.count(), 1);
    EXPECT_EQ(changeSpy.count(), 0);
    EXPECT_FLOAT_EQ(bar->Value(), 0.251f);
    EXPECT_EQ(bar->Label2()->text(), QStringLiteral("0.25 dB"));
}

TEST_F(BarFixture, UserMoveUpdatesValueAndLabel)
{
    QSignalSpy valueSpy(bar, &TLBar::OnValueChange);
    // A step taken through the slider itself emits once, and Value becomes position divided by the
    // multiplier.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(valueSpy.count(), 1);
    EXPECT_FLOAT_EQ(bar->Value(), float(bar->value()) / 100.0f);
}

TEST(Bar, PrecisionReappliesBoundsWhateverTheStreamingOrder)
{
    QWidget form;
    TLBar bar(&form);
    // Bounds written while the multiplier is 0 map to 0. setPrec(1) maps the stored -12 and 12
    // again with multiplier 10, giving -120 and 120.
    bar.setMinValue(-12.0f); // written while the multiplier is still 0
    bar.setMaxValue(12.0f);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 0);
    bar.setPrec(1);
    EXPECT_EQ(bar.minimum(), -120);
    EXPECT_EQ(bar.maximum(), 120);

    // A new range wholly below the old minimum is taken as it is.
    bar.setMinValue(50.0f);
    bar.setMaxValue(60.0f);
    bar.setMinValue(-9.0f);
    bar.setMaxValue(-3.0f);
    // After 50..60 and then -9..-3, precision 2 gives -900 and -300.
    bar.setPrec(2);
    EXPECT_EQ(bar.minimum(), -900);
    EXPECT_EQ(bar.maximum(), -300);
}

TEST(Bar, NegativePrecisionShowsTheBarMaximum)
{
    QWidget form;
    TLBar bar(&form);
    bar.setMaxValue(5.0f);
    // Precision -1 gives multiplier 0, so the range collapses to 0. After Loaded, Value equals the
    // bar maximum rather than the 3.0 written.
    bar.setPrec(-1);
    EXPECT_EQ(bar.mult(), 0);
    EXPECT_EQ(bar.maximum(), 0);
    bar.setValueF(3.0f);
    bar.Loaded();
    EXPECT_EQ(bar.value(), 0);
    EXPECT_FLOAT_EQ(bar.Value(), float(bar.maximum()));
}

TEST(Bar, FormatsValueWithDecimalsUnitAndSign)
{
    struct Case
    {
        float value;
        int prec;
        const char *unit;
        bool sign;
        const char *text;
    };
    // The sign flag adds "+" to zero and positive values only; an empty unit still leaves the
    // separating space, as in "+3 ".
    const Case cases[] = {
        {-12.5f, 1, "dB", false, "-12.5 dB"}, {0.1f, 2, "sec", false, "0.10 sec"}, {0.0f, 1, "dB", true, "+0.0 dB"},
        {3.0f, 0, "", true, "+3 "},           {-1.0f, 1, "dB", true, "-1.0 dB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TLBar::formatValue(c.value, c.prec, QString::fromLatin1(c.unit), c.sign), QString::fromLatin1(c.text))
            << c.text;
}

TEST(Bar, LabelsSitBesideTheBarAndTheCaptionGrowsLeftward)
{
    QWidget form;
    form.resize(600, 100);
    TLBar bar(&form);
    // With spacing 6 and the bar at x 200, width 150: the caption's right edge plus 1 plus 6 is
    // 200, and the value label starts at 356. Both labels sit dy = 12 - height/2 - 2 below the
    // bar's top.
    bar.setLabelSpacing(6);
    bar.setGeometry(200, 30, 150, 24);
    form.show(); // a hidden widget's moves and resizes arrive when it is shown
    EXPECT_EQ(bar.Label1()->parentWidget(), &form);
    EXPECT_EQ(bar.Label1()->geometry().right() + 1 + 6, 200);
    EXPECT_EQ(bar.Label2()->x(), 200 + 150 + 6);
    const int dy = 24 / 2 - bar.Label1()->height() / 2 - 2;
    EXPECT_EQ(bar.Label1()->y(), 30 + dy);
    EXPECT_EQ(bar.Label2()->y(), 30 + dy);

    const int oldWidth = bar.Label1()->width();
    // A longer caption widens the label leftward while its right edge stays 6 pixels from the bar.
    bar.setCaption(QStringLiteral("A much longer caption text"));
    EXPECT_GT(bar.Label1()->width(), oldWidth);
    EXPECT_EQ(bar.Label1()->geometry().right() + 1 + 6, 200);
}

TEST(Bar, LabelsFollowTheBarToANewParentAndGoWithIt)
{
    QWidget first;
    QWidget second;
    auto *bar = new TLBar(&first);
    QPointer<QLabel> caption = bar->Label1();
    // Reparenting the bar moves its labels along; deleting the bar deletes them, which the
    // QPointer shows as null.
    bar->setParent(&second);
    EXPECT_EQ(caption->parentWidget(), &second);
    delete bar;
    EXPECT_TRUE(caption.isNull());
}

TEST(TrackBar, ReportsMouseButtonsAndMoves)
{
    TTBar bar;
    bar.resize(200, 30);
    bar.show();
    QSignalSpy down(&bar, &TTBar::OnMouseDown);
    QSignalSpy up(&bar, &TTBar::OnMouseUp);
    QSignalSpy right(&bar, &TTBar::OnMouseRight);
    QSignalSpy move(&bar, &TTBar::OnMouseMove);
    // The right press emits only OnMouseRight, so OnMouseDown is counted once, with the left press
    // at 40,10.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(40, 10));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(41, 11));
    QTest::mousePress(&bar, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseMove(&bar, QPoint(60, 12));
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down.at(0).at(0).toInt(), 40);
    EXPECT_EQ(down.at(0).at(1).toInt(), 10);
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.at(0).at(0).toInt(), 41);
    EXPECT_EQ(right.count(), 1);
    EXPECT_GE(move.count(), 1);
}

} // namespace
