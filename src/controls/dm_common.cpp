/*
 * Draws a fixed set of named icons at run time with QPainter instead of loading image files, and
 * paints the back and knob pixmaps of the volume slider. TdmCommon's constructor renders every
 * entry of its name table at each listed pixel size and keeps the resulting multi-size QIcon in
 * FImages under the table's spelling of the name. drawGlyph only sees the lower-cased name, so the
 * spelling matters for lookup, not for drawing.
 */
#include "controls/dm_common.h"

#include "controls/mz_track.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include <cmath>

namespace {

// Each glyph is drawn on a 16 × 16 design grid, scaled to the size asked for.
void drawGlyph(QPainter &p, const QString &name)
{
    // One ink and one accent colour shared by most glyphs; round caps and joins keep strokes even
    // at every scale.
    const QColor ink(0x3A, 0x4A, 0x5C);
    const QColor accent(0x2E, 0x7D, 0xD1);
    QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // fillPath fills with the given colour and draws no outline, so triangles never take the
    // current pen.
    auto triangle = [&](QPointF a, QPointF b, QPointF c, const QColor &fill) {
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closeSubpath();
        p.fillPath(path, fill);
    };
    // Comparing lower-cased names lets "Sort Down" and "sort down" draw the same glyph.
    const QString n = name.toLower();
    if (n == QLatin1String("plus") || n == QLatin1String("addlist")) {
        // addlist draws three list lines and a smaller plus to their lower right; plus alone is a
        // larger centred cross.
        if (n == QLatin1String("addlist")) {
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(1.5, 3 + 3.5 * i), QPointF(8.5, 3 + 3.5 * i));
            p.setPen(QPen(accent, 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(12, 7), QPointF(12, 14));
            p.drawLine(QPointF(8.5, 10.5), QPointF(15.5, 10.5));
        } else {
            p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 3), QPointF(8, 13));
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
        }
    } else if (n == QLatin1String("minus")) {
        p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
    } else if (n == QLatin1String("up")) {
        triangle({8, 3}, {14, 12}, {2, 12}, accent);
    } else if (n == QLatin1String("down") || n == QLatin1String("sort down")) {
        if (n == QLatin1String("sort down")) {
            // The three lines shorten by 2 units each, from 7 wide down to 3, beside a downward
            // arrow.
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(1.5, 3 + 4 * i), QPointF(8.5 - 2 * i, 3 + 4 * i));
            triangle({10, 8}, {15, 8}, {12.5, 14}, accent);
            p.drawLine(QPointF(12.5, 2), QPointF(12.5, 8));
        } else {
            triangle({2, 4}, {14, 4}, {8, 13}, accent);
        }
    } else if (n == QLatin1String("left")) {
        triangle({3, 8}, {12, 2}, {12, 14}, accent);
    } else if (n == QLatin1String("right")) {
        triangle({13, 8}, {4, 2}, {4, 14}, accent);
    } else if (n == QLatin1String("fast forward")) {
        // Two right-pointing triangles side by side at x 1–8 and 8–15; rewind mirrors them.
        triangle({8, 8}, {1, 3}, {1, 13}, accent);
        triangle({15, 8}, {8, 3}, {8, 13}, accent);
    } else if (n == QLatin1String("rewind")) {
        triangle({1, 8}, {8, 3}, {8, 13}, accent);
        triangle({8, 8}, {15, 3}, {15, 13}, accent);
    } else if (n == QLatin1String("clear") || n == QLatin1String("cancel_32px")) {
        if (n == QLatin1String("cancel_32px")) {
            p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 1.8));
            p.drawEllipse(QRectF(2, 2, 12, 12));
            p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
        } else {
            p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 2.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
        }
    } else if (n == QLatin1String("save") || n == QLatin1String("save2")) {
        // Both save variants share the shape and differ only in fill.
        p.setBrush(n == QLatin1String("save") ? accent : QColor(0x4C, 0xAF, 0x50));
        p.drawRoundedRect(QRectF(2, 2, 12, 12), 1.5, 1.5);
        p.fillRect(QRectF(4.5, 2.8, 7, 4), Qt::white);
        p.fillRect(QRectF(5, 9.5, 6, 3.5), QColor(0xEE, 0xEE, 0xEE));
    } else if (n == QLatin1String("new")) {
        p.setBrush(Qt::white);
        QPainterPath page;
        page.moveTo(3, 1.5);
        page.lineTo(10, 1.5);
        page.lineTo(13, 4.5);
        page.lineTo(13, 14.5);
        page.lineTo(3, 14.5);
        page.closeSubpath();
        p.drawPath(page);
    } else if (n == QLatin1String("open")) {
        p.setBrush(QColor(0xF2, 0xC0, 0x4B));
        QPainterPath folder;
        folder.moveTo(1.5, 3.5);
        folder.lineTo(6, 3.5);
        folder.lineTo(7.5, 5);
        folder.lineTo(14.5, 5);
        folder.lineTo(14.5, 13);
        folder.lineTo(1.5, 13);
        folder.closeSubpath();
        p.drawPath(folder);
    } else if (n == QLatin1String("edit")) {
        p.setPen(QPen(accent, 2.6, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(4, 12), QPointF(12.5, 3.5));
        // The pen is put back so the tip is drawn in ink.
        p.setPen(pen);
        p.drawLine(QPointF(2, 14), QPointF(4, 12));
    } else if (n == QLatin1String("import")) {
        p.drawPolyline(QPolygonF({{2, 9}, {2, 14}, {14, 14}, {14, 9}}));
        p.setPen(QPen(accent, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 1.5), QPointF(8, 10));
        triangle({4.5, 7.5}, {11.5, 7.5}, {8, 12}, accent);
    } else if (n == QLatin1String("wizard")) {
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 14), QPointF(10, 6));
        QPainterPath star;
        // Ten points alternating radius 4 and 1.6, 36° apart from straight up, make a five-pointed
        // star centred at (11.5, 4.5); y is subtracted because y grows downward.
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2) ? 1.6 : 4.0;
            const double a = M_PI / 2 + i * M_PI / 5;
            const QPointF pt(11.5 + r * std::cos(a), 4.5 - r * std::sin(a));
            i == 0 ? star.moveTo(pt) : star.lineTo(pt);
        }
        star.closeSubpath();
        p.fillPath(star, QColor(0xF2, 0xB1, 0x1B));
    } else if (n == QLatin1String("multiple_action")) {
        // Painted back to front, so the square at i = 0, top-left, is drawn last and overlaps the
        // others, each offset 2.5 units from the next.
        for (int i = 2; i >= 0; --i) {
            p.setBrush(i == 0 ? accent : QColor(0xCF, 0xD8, 0xE3));
            p.drawRect(QRectF(1.5 + 2.5 * i, 1.5 + 2.5 * i, 8, 8));
        }
    } else if (n == QLatin1String("warning")) {
        triangle({8, 1.5}, {15, 14.5}, {1, 14.5}, QColor(0xF2, 0xB1, 0x1B));
        p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 6), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.6));
    } else if (n == QLatin1String("reset")) {
        p.setPen(QPen(accent, 1.8, Qt::SolidLine, Qt::RoundCap));
        // Qt angles are in sixteenths of a degree: the arc starts at 60° and runs 290°, leaving a
        // 70° gap to the upper right where the arrowhead sits.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 290 * 16);
        triangle({10, 1}, {14.5, 3.5}, {10.5, 6.5}, accent);
    } else { // settings
        p.setBrush(ink);
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::FlatCap));
        // Eight teeth at 45° steps from radius 4 to 7, behind a filled disc of radius 5 with a
        // radius-2 hole.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(8 + 4 * std::cos(a), 8 + 4 * std::sin(a)),
                       QPointF(8 + 7 * std::cos(a), 8 + 7 * std::sin(a)));
        }
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(8, 8), 5, 5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 2, 2);
    }
}

QPixmap glyph(const QString &name, int size)
{
    // Starting transparent leaves only the strokes opaque; scaling by size / 16 maps the design
    // grid, e.g. 0.625 pixels per unit at size 10.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    drawGlyph(p, name);
    return pm;
}

} // namespace

const QList<TdmCommon::Entry> &TdmCommon::entries()
{
    // Built once on first call; each entry pairs an icon key with the pixel sizes rendered for it.
    static const QList<Entry> list = {
        {QStringLiteral("settings"), {16, 24, 32, 48}},   {QStringLiteral("Plus"), {16, 24, 32}},
        {QStringLiteral("minus"), {16, 24, 32}},          {QStringLiteral("up"), {16, 24, 32, 48}},
        {QStringLiteral("down"), {16, 24, 32, 48}},       {QStringLiteral("clear"), {16, 24, 32, 48}},
        {QStringLiteral("Save"), {16, 24, 32, 48}},       {QStringLiteral("left"), {16, 24, 32, 48}},
        {QStringLiteral("right"), {16, 24, 32, 48}},      {QStringLiteral("Sort Down"), {16, 24, 32}},
        {QStringLiteral("Reset"), {10, 16}},              {QStringLiteral("new"), {16, 24, 32, 48}},
        {QStringLiteral("open"), {16, 24, 32, 48}},       {QStringLiteral("edit"), {16, 24, 28, 32}},
        {QStringLiteral("import"), {16, 24, 32}},         {QStringLiteral("Save2"), {16, 24, 32, 48}},
        {QStringLiteral("Wizard"), {16, 24, 32, 48}},     {QStringLiteral("multiple_action"), {16, 24, 32, 48}},
        {QStringLiteral("Warning"), {16, 24, 32}},        {QStringLiteral("Cancel_32px"), {16, 24, 32}},
        {QStringLiteral("Fast Forward"), {16, 24, 32}},   {QStringLiteral("Rewind"), {16, 24, 32}},
        {QStringLiteral("AddList"), {16, 24, 32}},
    };
    return list;
}

TdmCommon::TdmCommon(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dmCommon"));
    for (const Entry &e : entries()) {
        QIcon icon;
        // One pixmap per listed size, so each size is drawn at its own resolution rather than
        // scaled from one image.
        for (int size : e.sizes)
            icon.addPixmap(glyph(e.name, size));
        // insert replaces an existing key, so a repeated name keeps the last icon.
        FImages.insert(e.name, icon);
    }
}

void LoadVolumeSliderImages(TMzTrack &track)
{
    // A rounded rect inset by half a pixel so its 1-pixel border falls on whole pixels.
    QPixmap back(155, 9);
    back.fill(Qt::transparent);
    {
        QPainter p(&back);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 9);
        g.setColorAt(0, QColor(0x2B, 0x2F, 0x36));
        g.setColorAt(1, QColor(0x5A, 0x62, 0x6E));
        p.setBrush(g);
        p.setPen(QColor(0x20, 0x24, 0x2A));
        p.drawRoundedRect(QRectF(0.5, 0.5, 154, 8), 4, 4);
    }
    QPixmap knob(21, 22);
    knob.fill(Qt::transparent);
    {
        QPainter p(&knob);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient centre at (8, 8) lies up and left of the circle's centre (10.5, 11), which
        // puts the lightest part towards the top-left.
        QRadialGradient g(QPointF(8, 8), 12);
        g.setColorAt(0, QColor(0xFA, 0xFA, 0xFA));
        g.setColorAt(1, QColor(0x9A, 0xA3, 0xAE));
        p.setBrush(g);
        p.setPen(QPen(QColor(0x4A, 0x52, 0x5C), 1));
        p.drawEllipse(QRectF(1, 1.5, 19, 19));
    }
    track.setImg_Back(back);
    track.setImg_Slider(knob);
}
