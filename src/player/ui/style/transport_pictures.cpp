/*
 * Paints the built-in transport button pictures in code: a rounded frame whose pen and fill show
 * the over and down states, with a dark glyph or short bold text on top. WearTransportPictures
 * makes one picture per state pair and sets all four on a button.
 */
#include "player/ui/style/transport_pictures.h"

#include "controls/mz_button.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanta {

QPixmap TransportPicture(TTransportGlyph AGlyph, bool ADown, bool AOver, const QString &AText)
{
    // Logical size 40 by 32; the pixmap is 80 by 64 pixels with ratio 2, so all drawing below uses
    // logical units.
    const QSize size(40, 32);
    QPixmap pm(size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(AOver ? QColor(0x30, 0x70, 0xC0) : QColor(0x70, 0x70, 0x70));
    p.setBrush(ADown ? (AOver ? QColor(0xF8, 0xD0, 0x60) : QColor(0xF0, 0xC0, 0x40))
                     : (AOver ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF4, 0xF4, 0xF4)));
    // The half-unit inset keeps the one-unit border stroke inside the pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    // Glyph coordinates are offsets from the centre (20, 16).
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    QPainterPath path;
    switch (AGlyph) {
    case tgPlay:
        path.moveTo(c.x() - 6, c.y() - 8);
        path.lineTo(c.x() + 8, c.y());
        path.lineTo(c.x() - 6, c.y() + 8);
        path.closeSubpath();
        break;
    case tgPause:
        path.addRect(c.x() - 7, c.y() - 8, 5, 16);
        path.addRect(c.x() + 2, c.y() - 8, 5, 16);
        break;
    case tgStop:
        path.addRect(c.x() - 7, c.y() - 7, 14, 14);
        break;
    case tgNext:
    case tgPrev: {
        // d mirrors the shape: next points right with its bar at +4 to +7, previous points left
        // with its bar at -7 to -4.
        const double d = AGlyph == tgNext ? 1 : -1;
        path.moveTo(c.x() - 8 * d, c.y() - 7);
        path.lineTo(c.x() + 3 * d, c.y());
        path.lineTo(c.x() - 8 * d, c.y() + 7);
        path.closeSubpath();
        path.addRect(d > 0 ? c.x() + 4 : c.x() - 7, c.y() - 7, 3, 14);
        break;
    }
    // Text is drawn at once; the path stays empty, so the drawPath below adds nothing.
    case tgText: {
        QFont f = p.font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x30, 0x30, 0x30));
        p.drawText(QRectF(0, 0, size.width(), size.height()), Qt::AlignCenter, AText);
        break;
    }
    }
    p.drawPath(path);
    return pm;
}

void WearTransportPictures(TMzButton &AButton, TTransportGlyph AGlyph, const QString &AText)
{
    AButton.setImg_Normal(TransportPicture(AGlyph, false, false, AText));
    AButton.setImg_Over(TransportPicture(AGlyph, false, true, AText));
    AButton.setImg_Down(TransportPicture(AGlyph, true, false, AText));
    AButton.setImg_DownAndOver(TransportPicture(AGlyph, true, true, AText));
}

} // namespace orvanta
