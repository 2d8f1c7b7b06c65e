/*
 * Paints the frame's normal content, then a one-pixel outline in FrameColor, closed or open at the
 * top as FrameTop says; both setters repaint at once.
 */
#include "controls/mz_panel.h"

#include <QPainter>

TMzPanel::TMzPanel(QWidget *parent)
    : QFrame(parent)
{
    setAutoFillBackground(true);
}

void TMzPanel::SetFrameColor(orvanta::ColorRef value)
{
    FFrameColor = value;
    repaint();
}

void TMzPanel::setFrameTop(bool value)
{
    FFrameTop = value;
    repaint();
}

void TMzPanel::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setPen(orvanta::toQColor(FFrameColor, &palette()));
    p.setBrush(Qt::NoBrush);
    const QRect r = rect();
    if (FFrameTop) {
        // Shrunk by one so that the right and bottom lines fall inside the widget.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        // Left, bottom and right only: the top row stays free.
        const int l = r.left();
        const int t = r.top() + 1;
        const int rt = r.right();
        const int b = r.bottom();
        p.drawPolyline(QPolygon({QPoint(l, t), QPoint(l, b), QPoint(rt, b), QPoint(rt, t)}));
    }
}
