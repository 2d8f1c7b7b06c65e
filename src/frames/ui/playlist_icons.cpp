/*
 * Draws the nine playlist pictures with QPainter on a 16-unit grid and renders each at 16 and 32
 * pixels into one QIcon. All nine are kept in a static array that is built on the first call to
 * PlaylistIcon, the only way in.
 */
#include "frames/ui/playlist_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

// A filled note head at the lower left, a stem rising from its right edge, and a short flag
// sloping down to the right.
void drawNote(QPainter &p, const QColor &AColor)
{
    p.setPen(QPen(AColor, 1.6));
    p.setBrush(AColor);
    p.drawEllipse(QRectF(3, 10, 5, 4));
    p.drawLine(QPointF(7.5, 12), QPointF(7.5, 2.5));
    p.drawLine(QPointF(7.5, 2.5), QPointF(12, 4.5));
}

// An unfilled circle with two hands from its centre, one pointing up and one toward the lower
// right.
void drawClock(QPainter &p, const QColor &AColor)
{
    p.setPen(QPen(AColor, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    p.drawLine(QPointF(8, 8), QPointF(8, 4.5));
    p.drawLine(QPointF(8, 8), QPointF(10.5, 9.5));
}

void drawPlaylistIcon(QPainter &p, int AIndex)
{
    const QColor track(0x3C, 0x78, 0xC8);
    const QColor played(0x9A, 0x9A, 0x9A);
    const QColor scheduled(0xD0, 0x80, 0x10);
    // Indexes 0 to 3 share two shapes and differ only in colour, so played and scheduled rows are
    // told apart by hue.
    switch (AIndex) {
    case 0:
        drawNote(p, track);
        break;
    case 1:
        drawNote(p, played);
        break;
    case 2:
        drawClock(p, scheduled);
        break;
    case 3:
        drawClock(p, played);
        break;
    case 4: { // headphones
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.6));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half circle
        // as the headband.
        p.drawArc(QRectF(3, 3, 10, 10), 0, 180 * 16);
        p.setBrush(QColor(0x40, 0x40, 0x40));
        p.drawRect(QRectF(2.5, 8, 2.5, 4.5));
        p.drawRect(QRectF(11, 8, 2.5, 4.5));
        break;
    }
    case 5: // delete
        p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case 6: { // play
        QPainterPath tri;
        tri.moveTo(5, 3);
        tri.lineTo(13, 8);
        tri.lineTo(5, 13);
        tri.closeSubpath();
        p.fillPath(tri, QColor(0x30, 0xA0, 0x40));
        break;
    }
    case 7: // add_stop
        p.fillRect(QRectF(4, 4, 8, 8), QColor(0xC0, 0x20, 0x20));
        break;
    case 8: // comment
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.2));
        p.setBrush(QColor(0xFF, 0xF4, 0xB0));
        p.drawRoundedRect(QRectF(2.5, 3.5, 11, 8), 1.5, 1.5);
        p.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
        p.drawLine(QPointF(5, 9), QPointF(9, 9));
        break;
    // Any other index leaves the pixmap fully transparent.
    default:
        break;
    }
}

QIcon makePlaylistIcon(int AIndex)
{
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes are written in 16-unit coordinates. Scaling by size/16 gives a factor of 1
        // for the 16-pixel pixmap and 2 for the 32-pixel one, so both show the same shape.
        p.scale(size / 16.0, size / 16.0);
        drawPlaylistIcon(p, AIndex);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

QIcon PlaylistIcon(int AIndex)
{
    // Built once, on the first call; each later call returns a copy of a cached icon.
    static const std::array<QIcon, 9> icons = [] {
        std::array<QIcon, 9> all;
        for (int i = 0; i < 9; ++i)
            all[std::size_t(i)] = makePlaylistIcon(i);
        return all;
    }();
    // Indexes outside 0..8, such as the -1 that IconIndex returns for no picture, get a null
    // QIcon.
    return AIndex >= 0 && AIndex < 9 ? icons[std::size_t(AIndex)] : QIcon();
}
