// Painting of the smart tab bar: colours derived from its three colour properties, the tabs from the last
// to the first with the active one on top, and the add button.
#include "controls/qv_smart_tabs.h"

#include "controls/dpi_scale.h"
#include "core/util/mz_color.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

using orvanta::ColorRef;
using orvanta::kNoColor;

namespace {

// ColorRef keeps red in the low byte, then green, then blue, so the bytes are reordered into
// QColor's RGB.
QColor argb(ColorRef bgr, int alpha = 0xFF)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF), alpha);
}

QPen pen(const QColor &c, qreal width)
{
    QPen p(c, width);
    // Mitre joins keep polygon corners sharp.
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

// The three shades derived from a per-tab background colour.
struct TabFills
{
    QColor active, hot, normal;
};

} // namespace

// System colour codes are resolved through the palette first, so BlendColors works on real RGB
// values. Each shade is 80% of the one before, mixed toward the background: active is C, hot is
// CB, and normal is one step further; hot and normal are partly translucent.
void TqvSmartTabs::CreateGdiObjects()
{
    const QPalette &pal = palette();
    const ColorRef C = orvanta::fromQColor(orvanta::toQColor(FColor, &pal));
    const ColorRef B = orvanta::fromQColor(orvanta::toQColor(FColorBackground, &pal));
    // Without ColorActiveTab2, its fills collapse onto the background.
    const ColorRef T2 = FColorActiveTab2 == kNoColor ? B : orvanta::fromQColor(orvanta::toQColor(FColorActiveTab2, &pal));
    const ColorRef CB = BlendColors(C, B, 80);
    const ColorRef T2B = BlendColors(T2, B, 80);
    // Brush slots: 0 normal, 1 hot, 2 active fill (also the plus sign), 3 and 4 the hovered and
    // pressed close circle, 5 white, 6 to 8 the active, hot and normal fills for ActiveTab2.
    Brushes = {argb(BlendColors(CB, B, 80), 0xBF), argb(CB, 0xE5), argb(C),
               QColor(0xC0, 0x34, 0x34), QColor(0x34, 0x34, 0x34), QColor(Qt::white),
               argb(T2), argb(T2B), argb(BlendColors(T2B, B, 80))};
    // The outline base is C mixed 40% with black; hot and normal outlines fade toward the
    // background in the same 80% steps.
    const ColorRef D = BlendColors(C, 0, 40);
    const ColorRef E = BlendColors(D, B, 80);
    const ColorRef F = BlendColors(E, B, 80);
    Pens = {pen(argb(F), 1), pen(argb(E), 1), pen(argb(D), 1),
            pen(QColor(0xAF, 0xAF, 0xAF), 1.6), pen(Qt::white, 1.6), pen(QColor(0x4A, 0x67, 0x8C), 1)};
}

bool TqvSmartTabs::showsCloseButtons() const
{
    // Close crosses show unless auto-hide is on and tabs are no wider than FMinCloseWidth.
    return FShowClose && (!FAutoHideClose || FMinCloseWidth < FTabWidth);
}

void TqvSmartTabs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintTabs(p);
}

void TqvSmartTabs::PaintTabs(QPainter &p)
{
    // Transparent bars leave the parent's painting under them (Qt has drawn it already).
    if (!FTransparent)
        p.fillRect(rect(), orvanta::toQColor(FColorBackground, &palette()));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(font());

    // With no tabs, the add button sits 24 scaled pixels from the left.
    int addX = ScaleValue(24);
    QRect focusBox;
    if (Count() > 0) {
        // Geometry is recomputed here too, so a paint never uses stale widths.
        UpdateMetrics();
        CalcTabWidth();
        FTabsHeight = height() - 1 - FTabOffsetTop;
        addX = TabRect(Count() - 1).left() + FTabWidth;
        // Images need a handler, a non-empty image list and tabs wider than 30 scaled pixels.
        const bool drawImages = FShowImages && OnGetImageIndex && !FImages.isEmpty() && ScaleValue(30) < FTabWidth;
        const bool drawClose = showsCloseButtons();
        // Drawn right to left, so each tab covers part of the tab to its right; the active tab is
        // skipped here and drawn last, over both neighbours.
        for (int i = Count() - 1; i >= 0; --i) {
            if (i == FActiveTab)
                continue;
            p.save();
            // Each tab lies under its left neighbour: keep the neighbour's area clear of this tab, so the
            // neighbour's translucent fill lies over the background alone. The active tab is opaque.
            if (i > 0 && i != FActiveTab + 1) {
                const QRect l = TabRect(i - 1);
                QPainterPath all;
                all.addRect(rect());
                QPainterPath neighbour;
                neighbour.addPolygon(GetTabPolygon(l.left(), l.left() + FTabWidth));
                neighbour.closeSubpath();
                p.setClipPath(all.subtracted(neighbour));
            }
            // When the left neighbour is the active tab no clip is set, because the opaque active
            // tab is painted over this one later.
            paintTab(p, i, TabRect(i).left(), false, drawImages, drawClose);
            p.restore();
        }
        if (FActiveTab >= 0 && FActiveTab < Count()) {
            // While dragging, the active tab follows the pointer instead of its slot.
            const int left = FDragging ? FDragX : FTabOffset + FActiveTab * Step();
            paintTab(p, FActiveTab, left, true, drawImages, drawClose);
            const int right = left + FTabWidth;
            const int bottom = height() - 1;
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(orvanta::toQColor(FColorBottomLine, &palette()));
            // A full-width bottom line first, then a segment in the tab colour under the active
            // tab, so that tab looks joined to the area below.
            p.drawLine(0, bottom, width(), bottom);
            p.setPen(orvanta::toQColor(FColor, &palette()));
            if (right - 1 >= left + 2)
                p.drawLine(left + 2, bottom, right - 1, bottom);
            p.setRenderHint(QPainter::Antialiasing, true);
            // The focus mark sits inside the slanted sides.
            focusBox = QRect(QPoint(left + FTabOverLap, FTabOffsetTop + 1),
                             QPoint(right - FTabOverLap + ScaleValue(2), bottom));
        }
    }
    if (FShowButton)
        paintAddButton(p, addX);
    if (hasFocus() && focusBox.isValid())
        orvanta::drawFocusMark(p, focusBox);
}

// Fill precedence is ActiveTab2 colours, then a colour from OnGetTabBgColor, then the defaults,
// each in its active, hot or normal shade.
void TqvSmartTabs::paintTab(QPainter &p, int i, int left, bool active, bool drawImages, bool drawClose)
{
    const int right = left + FTabWidth;
    const int bottom = height() - 1;
    auto S = [this](int n) { return ScaleValue(n); };

    ColorRef custom = kNoColor;
    if (OnGetTabBgColor)
        OnGetTabBgColor(this, i, custom);
    const bool second = i == FActiveTab2 && FColorActiveTab2 != kNoColor;
    TabFills fills;
    if (custom != kNoColor) {
        // Custom colours go through the same palette resolution and 80% steps as CreateGdiObjects.
        const ColorRef c = orvanta::fromQColor(orvanta::toQColor(custom, &palette()));
        const ColorRef b = orvanta::fromQColor(orvanta::toQColor(FColorBackground, &palette()));
        const ColorRef hot = BlendColors(c, b, 80);
        fills = {argb(c), argb(hot), argb(BlendColors(hot, b, 80))};
    }
    QColor fill;
    QPen outline;
    if (active) {
        fill = second ? Brushes[6] : custom != kNoColor ? fills.active : Brushes[2];
        outline = Pens[2];
    } else if (i == FHotIdx) {
        fill = second ? Brushes[7] : custom != kNoColor ? fills.hot : Brushes[1];
        outline = Pens[1];
    } else {
        fill = second ? Brushes[8] : custom != kNoColor ? fills.normal : Brushes[0];
        outline = Pens[0];
    }
    p.setBrush(fill);
    p.setPen(outline);
    p.drawPolygon(GetTabPolygon(left, right));
    // Drops the clip that PaintTabs set for the neighbour, so the image, cross and caption draw
    // unclipped.
    p.setClipping(false);

    // Caption area between the two slanted sides; an image and a close cross each narrow it.
    QRect text(QPoint(left + FTabOverLap, FTabOffsetTop), QPoint(right - FTabOverLap, bottom));
    if (drawImages) {
        int index = -1;
        OnGetImageIndex(this, i, index);
        if (index >= 0 && index < FImages.size()) {
            FImages[index].paint(&p, QRect(text.left() + S(3), FTabOffsetTop + (height() - FTabOffsetTop) / 2 - S(8),
                                           S(16), S(16)));
            text.setLeft(text.left() + S(16));
        }
    }
    if (drawClose && !(i == 0 && FHideCloseForFirstTab)) {
        const int cx = right - S(24);
        const int cy = FTabOffsetTop + FTabsHeight / 2 + S(3);
        // A red circle backs the cross while hovered and turns dark while pressed.
        const bool hot = i == FTabX && FHotClose;
        if (hot) {
            p.setPen(Qt::NoPen);
            p.setBrush(FCloseDown ? Brushes[4] : Brushes[3]);
            p.drawEllipse(QRect(cx - S(3), cy - S(9), S(12), S(12)));
        }
        p.setPen(hot ? Pens[4] : Pens[3]);
        p.drawLine(cx, cy, cx + S(6), cy - S(6));
        p.drawLine(cx + S(6), cy, cx, cy - S(6));
        text.setRight(text.right() - S(12));
    }

    QFont f = font();
    // ActiveTab2 is bold; other styles are reset so the host handler starts from a plain font.
    f.setBold(i == FActiveTab2);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    ColorRef color = FFontColor;
    if (OnGetTabFont)
        OnGetTabFont(this, i, f, color);
    // kNoColor asks for automatic colour: the base for the active tab and its contrast colour for
    // the others.
    if (color == kNoColor) {
        const ColorRef base = orvanta::fromQColor(orvanta::toQColor(FFontColor, &palette()));
        color = active ? base : GetContrastColor(base);
    }
    p.setFont(f);
    p.setPen(orvanta::toQColor(color, &palette()));
    // Long captions end in an ellipsis; a negative width is clamped to zero.
    const QString caption = QFontMetrics(f).elidedText(FTabs[i].caption, Qt::ElideRight, std::max(text.width(), 0));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
}

void TqvSmartTabs::paintAddButton(QPainter &p, int x0)
{
    auto S = [this](int n) { return ScaleValue(n); };
    const int top = FTabOffsetTop + S(4) - 2;
    const int right = x0 + int(orvanta::roundEven(height() * 20.0 / 27.0));
    const int bottom = top + int(orvanta::roundEven(height() * 15.0 / 27.0));
    // Screen point under the button's left edge, kept for hosts after each paint.
    FAddBtnPos = mapToGlobal(QPoint(x0, bottom + S(2)));
    const QPolygon outline({QPoint(x0 + S(4), bottom), QPoint(x0 + S(1), bottom - S(2)), QPoint(x0 - S(4), top + S(2)),
                            QPoint(x0 - S(3), top), QPoint(right - S(8), top), QPoint(right - S(5), top + S(2)),
                            QPoint(right, bottom - S(2)), QPoint(right, bottom)});
    // Pressed shows a white-to-grey radial fill, hover the hot fill, and otherwise the normal
    // fill.
    if (FButtonDown) {
        const QRectF box = QPolygonF(outline).boundingRect();
        QRadialGradient g(box.center(), std::max(box.width(), box.height()) / 2);
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(0xDC, 0xDC, 0xDC));
        p.setBrush(g);
        p.setPen(Pens[1]);
    } else if (FHotButton) {
        p.setBrush(Brushes[1]);
        p.setPen(Pens[1]);
    } else {
        p.setBrush(Brushes[0]);
        p.setPen(Pens[0]);
    }
    p.drawPolygon(outline);
    // On a dark bar the style's blue outlines vanish: the plus sign is outlined in a colour that reads.
    const QColor bar = orvanta::toQColor(FColorBackground, &palette());
    // A background with zero alpha counts as light.
    const bool darkBar = bar.alpha() > 0 && orvanta::readableOn(bar) == QColor(Qt::white);
    if (darkBar) {
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(QColor(0xFF, 0xFF, 0xFF, 0x80), 1));
        p.drawPolygon(outline);
    }

    // The plus sign is 9 scaled pixels square and placed around the button's centre.
    const int px = x0 + (right - x0) / 2 - S(6);
    const int py = top + 2 + (bottom - top) / 2 - S(3);
    const QPolygon plus({QPoint(px, py), QPoint(px + S(3), py), QPoint(px + S(3), py - S(3)), QPoint(px + S(6), py - S(3)),
                         QPoint(px + S(6), py), QPoint(px + S(9), py), QPoint(px + S(9), py + S(3)),
                         QPoint(px + S(6), py + S(3)), QPoint(px + S(6), py + S(6)), QPoint(px + S(3), py + S(6)),
                         QPoint(px + S(3), py + S(3)), QPoint(px, py + S(3)), QPoint(px, py)});
    p.setBrush(Brushes[2]);
    p.setPen(darkBar ? pen(Qt::white, 1) : Pens[5]);
    p.drawPolygon(plus);
}
