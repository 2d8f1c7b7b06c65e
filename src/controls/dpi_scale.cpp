/*
 * Scales sizes designed at 96 pixels per inch to the widget's screen, and gives self-painted
 * controls their focus frame and sharp off-screen images.
 */
#include "controls/dpi_scale.h"

#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace orvanta {

int widgetPpi(const QWidget *w)
{
    const QScreen *s = w ? w->screen() : nullptr;
    const int ppi = s ? int(std::lround(s->logicalDotsPerInch())) : 96;
    return ppi > 0 ? ppi : 96;
}

int scaleToDpi(int value, int ppi)
{
    // Ties go to even: 25 at 120 ppi is 31.25, giving 31, and 10 at 120 ppi is 12.5, giving 12.
    return int(roundEven(double(value) * ppi / 96.0));
}

void drawFocusMark(QPainter &p, const QRect &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    // Shrunk by one because a 1-pixel outline covers width + 1. The black dots are drawn over
    // solid white, so the gaps between them show white.
    const QRect frame = r.adjusted(0, 0, -1, -1);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(frame);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(frame);
    p.restore();
}

QImage deviceImage(const QWidget *w, const QSize &logical)
{
    const qreal dpr = w ? w->devicePixelRatioF() : 1.0;
    QImage img(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    return img;
}

} // namespace orvanta
