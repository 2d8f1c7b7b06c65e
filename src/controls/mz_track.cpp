/*
 * A horizontal slider: a press, and any move while the button stays down, turns the pointer's x
 * into a position through positionFromX, and SetPosition clamps it to 0..999, emits OnPosChange
 * and repaints. Mouse events are re-emitted as signals with their coordinates even when LockPos
 * keeps the knob still. Painting needs both pictures, or the control is filled blue.
 */
#include "controls/mz_track.h"

#include "controls/dpi_scale.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

TMzTrack::TMzTrack(QWidget *parent)
    : QWidget(parent)
{
    resize(100, 16);
}

void TMzTrack::SetPosition(int value)
{
    // The equality test comes before the clamp: writing 1500 at 999 still notifies.
    if (value == FPos)
        return;
    FPos = std::clamp(value, 0, 999);
    Q_EMIT OnPosChange();
    update();
}

void TMzTrack::setImg_Back(const QPixmap &p)
{
    FImgBack = p;
    update();
}

void TMzTrack::setImg_Slider(const QPixmap &p)
{
    FImgSlider = p;
    update();
}

void TMzTrack::setBgSideMargin(int margin)
{
    FBgSideMargin = margin;
    update();
}

void TMzTrack::setColor(orvanta::ColorRef c)
{
    FColor = c;
    update();
}

std::optional<int> TMzTrack::positionFromX(int x, int width, int knobWidth)
{
    const int travel = width - knobWidth;
    if (travel <= 0)
        return std::nullopt;
    // The knob's centre is what follows the pointer. For example, with width 116 and a 16-pixel
    // knob the travel is 100, so x = 58 gives (58 - 8) / 100 × 1000 = 500, and x = 0 gives -80,
    // which SetPosition later clamps to 0.
    const double p = std::trunc(double(x - knobWidth / 2) / travel * 1000.0);
    // Limits a pointer far outside the control so the double fits in an int.
    return int(std::clamp(p, -1e6, 1e6));
}

int TMzTrack::knobLeft(int width, int side, int position)
{
    // Example: width 100, side 14 and position 500 give 86 × 0.5 = 43; position 999 gives 85.9,
    // rounded to 86, so the knob ends at the right edge.
    return int(orvanta::roundEven(double(width - side) * position / 1000.0));
}

void TMzTrack::moveTo(int x)
{
    if (const auto p = positionFromX(x, width(), FImgSlider.width()))
        SetPosition(*p);
}

void TMzTrack::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    Q_EMIT OnMouseDown(p.x(), p.y());
    FDown = true;
    if (!FLockPos)
        moveTo(p.x());
}

void TMzTrack::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    Q_EMIT OnMouseMove(p.x(), p.y());
    if (FDown && !FLockPos)
        moveTo(p.x());
}

void TMzTrack::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    Q_EMIT OnMouseUp(p.x(), p.y());
    FDown = false;
}

void TMzTrack::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (FImgBack.isNull() || FImgSlider.isNull()) {
        p.fillRect(rect(), QColor(0, 0, 255));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), orvanta::toQColor(FColor, &palette()));
    // The groove fills the middle band of the height; at height 16 that is rows 4 (from 4.0) to 11
    // (from 11.84 rounded to 12, minus one).
    const int top = int(orvanta::roundEven(height() * 25 / 100.0));
    const int bottom = int(orvanta::roundEven(height() * 74 / 100.0));
    p.drawPixmap(QRect(QPoint(FBgSideMargin, top), QPoint(width() - FBgSideMargin - 1, bottom - 1)), FImgBack);
    // The knob is a square one pixel inside the top and bottom edges.
    const int side = height() - 2;
    const int x = knobLeft(width(), side, FPos);
    p.drawPixmap(QRect(x, 1, side, side), FImgSlider);
}
