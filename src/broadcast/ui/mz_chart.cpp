/*
 * Draws a line chart into an off-screen image and copies it onto the widget in one step.
 * paintEvent lays out a plot area with a 35-pixel left margin and a 20-pixel bottom strip, both
 * DPI-scaled. It then draws the value axis, the index axis with its labels, the series lines and
 * the hover hint, asking the owner's callbacks for every value, label and colour. DrawIndexAxis
 * records each index's x in FTicksX, which mouseMoveEvent uses to show the first series' value
 * near the pointer. FDrawn records what was drawn and is reset at the start of each paint.
 */
#include "broadcast/ui/mz_chart.h"

#include "controls/dpi_scale.h"
#include "core/ui/mz_forms.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// Short alias, so layout constants read as design pixels scaled to the screen DPI.
int S(int AValue)
{
    return ScaleToDPI(AValue);
}
} // namespace

TMzChart::TMzChart(QWidget *AParent) : QWidget(AParent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double TMzChart::IndexX(int AI, int ACount, int ALeft, int AWidth)
{
    // Spreads indexes evenly from ALeft to AWidth - 1. For example, with ALeft 35 and AWidth 336,
    // four values sit at x = 35, 135, 235 and 335. With zero or one value the point sits in the
    // middle, at 185.
    if (ACount <= 1)
        return ALeft + (AWidth - ALeft - 1) / 2.0;
    return double(AWidth - ALeft - 1) * AI / (ACount - 1) + ALeft;
}

double TMzChart::ValueY(int AValue) const
{
    // Maps 0 to the top of the bottom strip and FMaxY to y = 0. For example, with height 220, B 20
    // and FMaxY 100, the value 50 gives base 200 and y 100. A gap value of -1 lands at 202, below
    // the base, and DrawLines clamps it.
    const double base = height() - S(20);
    return base - double(AValue) / FMaxY * base;
}

void TMzChart::paintEvent(QPaintEvent *)
{
    FDrawn = {};
    const int L = S(35), B = S(20);
    // Nothing is drawn when the margins leave no room or MaxY is not positive; FDrawn then stays
    // empty with Painted false. This check also keeps ValueY from dividing by zero.
    if (B >= height() || L >= width() || FMaxY <= 0)
        return;
    QImage img = orvanta::deviceImage(this, size());
    img.fill(FColor);
    {
        QPainter p(&img);
        p.setFont(font());
        const QRect plot(L, 0, width() - S(1) - L, height() - S(1) - B);
        p.fillRect(plot, FBackColor);
        p.setPen(QPen(FFrameColor, 1));
        p.drawRect(plot);
        DrawValueAxis(p);
        DrawIndexAxis(p);
        p.setRenderHint(QPainter::Antialiasing);
        DrawLines(p);
        DrawHint(p);
    }
    QPainter(this).drawImage(0, 0, img);
    FDrawn.Painted = true;
}

void TMzChart::DrawValueAxis(QPainter &APainter)
{
    const int L = S(35);
    for (int i = 0; i < 5; ++i) {
        // Five grid lines at 0/5 to 4/5 of MaxY, rounded by roundEven, and none at MaxY itself.
        // For example, MaxY 12 gives 0, 2, 5, 7 and 10.
        const int v = int(orvanta::roundEven(double(FMaxY) / 5 * i));
        const int y = int(ValueY(v));
        APainter.setPen(QPen(FFrameColor, 1));
        APainter.drawLine(L - S(4), y, L, y);
        const QString text = QString::number(v);
        const int h = APainter.fontMetrics().height();
        APainter.setPen(FFontColor);
        // The number is right-aligned in the 31-pixel column to the left of its tick.
        APainter.drawText(QRect(0, y - h / 2, S(31), std::max(S(12), h)), Qt::AlignRight | Qt::AlignVCenter, text);
        APainter.setPen(QPen(FLineColor, 1));
        APainter.drawLine(L + S(1), y, width() - S(2), y);
    }
}

void TMzChart::DrawIndexAxis(QPainter &APainter)
{
    const int L = S(35), B = S(20);
    const int base = height() - B;
    const QFontMetrics fm = APainter.fontMetrics();
    const int top = base + S(4) + S(2);
    const int boxH = std::max(S(10), fm.height());
    int R = width();
    QString text;
    // R reserves room at the right edge for the last label, so no earlier label can reach into it.
    if (OnGetLabel && FValueCount > 0) {
        QString last;
        OnGetLabel(FValueCount - 1, last);
        R = width() - fm.horizontalAdvance(last);
    }
    int P = 0;
    FTicksX.assign(std::size_t(std::max(0, FValueCount)), 0);
    for (int i = 0; i < FValueCount; ++i) {
        if (OnGetLabel)
            OnGetLabel(i, text);
        const int x = int(IndexX(i, FValueCount, L, width()));
        const int W = std::min(fm.horizontalAdvance(text), S(400));
        int X = x;
        const bool last = i == FValueCount - 1;
        // The first label starts 4 pixels left of its tick; the others are centred on theirs.
        if (i == 0)
            X -= S(4);
        else
            X -= W / 2;
        if (last && i > 0)
            X = std::min(X - W / 2 + S(2), width() - W); // the last label ends at the edge, never past it
        FTicksX[std::size_t(i)] = x;
        // A label is drawn only if it starts after the end P of the previously drawn label and
        // ends before R. The last label is always drawn, so crowded labels thin out. Tick marks
        // follow the same choice, while FTicksX keeps every index.
        if ((P < X && R > X + W) || last) {
            APainter.setPen(QPen(FFrameColor, 1));
            APainter.drawLine(x, base, x, base + S(4));
            APainter.setPen(FFontColor);
            APainter.drawText(QRect(X, top, W, boxH), Qt::AlignRight | Qt::AlignVCenter, text);
            P = X + W;
            FDrawn.LabelIndexes.push_back(i);
        }
    }
    APainter.setPen(QPen(FLineColor, 1));
    // Grid lines go at inner indexes only, because the plot frame already marks the first and
    // last.
    for (int i = 1; i <= FValueCount - 2; ++i) {
        const int x = L + int(std::trunc(double(i) * (width() - L - 1) / (FValueCount - 1)));
        APainter.drawLine(x, S(1), x, base - S(2));
    }
}

void TMzChart::DrawLines(QPainter &APainter)
{
    const int L = S(35), B = S(20);
    FDrawn.Segments.assign(std::size_t(std::max(0, FLineCount)), {});
    FDrawn.Markers.assign(std::size_t(std::max(0, FLineCount)), {});
    std::vector<QPointF> pts(std::size_t(std::max(0, FValueCount)));
    // Series are drawn from last to first, so series 0 ends up on top. Series 0 gets
    // FFirstLineWidth and the last series FLastLineWidth; with a single series the last-line width
    // applies.
    for (int s = FLineCount - 1; s >= 0; --s) {
        // Red is used when there is no callback or it leaves the colour unchanged; alpha is always
        // forced opaque.
        QColor c = QColor(255, 0, 0);
        if (OnGetSeriesColor)
            OnGetSeriesColor(s, c);
        c.setAlpha(255);
        int w = s == 0 ? FFirstLineWidth : FLineWidth;
        if (s == FLineCount - 1)
            w = FLastLineWidth;
        const QPen pen(c, S(w));
        APainter.setPen(pen);
        APainter.setClipRect(QRect(L + S(1), S(1), width() - L - S(2), height() - B - S(2)));
        int h = -1;
        bool end = false;
        for (int i = 0; i < FValueCount; ++i) {
            // Points are spaced against width() + 1; any x at or past the right edge is clamped
            // just inside below.
            double x = IndexX(i, FValueCount, L, width() + 1);
            int v = -1;
            if (OnGetData)
                OnGetData(s, i, v);
            const bool lastIdx = i == FValueCount - 1;
            // h is the first index of the current run, and end marks that the run stops at this
            // index. Trace for values 5, -1, 3, 4: index 0 opens a run that closes at index 1 with
            // last 0, so it gets only a marker. Indexes 2 and 3 form one polyline, recorded as {2,
            // 3}.
            if (h >= 0)
                end = v == -1 || lastIdx;
            if (v != -1 && h < 0) {
                h = i;
                end = lastIdx;
            }
            double y = ValueY(v);
            if (x >= width() - S(1))
                x = width() - S(2);
            if (y >= height() - B)
                y = height() - B - S(2);
            pts[std::size_t(i)] = QPointF(x, y);
            if (v != -1) {
                // Every present value gets a small square marker, even when its run is too short
                // to draw a line.
                APainter.drawRect(QRectF(x - S(1), y - S(1), S(2), S(2)));
                FDrawn.Markers[std::size_t(s)].push_back(i);
            }
            if (end && h >= 0) {
                const int last = v == -1 ? i - 1 : i;
                if (last > h) {
                    APainter.drawPolyline(&pts[std::size_t(h)], last - h + 1);
                    FDrawn.Segments[std::size_t(s)].push_back({h, last});
                }
                h = -1;
                end = false;
            }
        }
        APainter.setClipping(false);
    }
}

void TMzChart::DrawHint(QPainter &APainter)
{
    if (!FHint.Visible)
        return;
    int x = FHint.X;
    // The 30-pixel box is shifted left to stay inside the widget and sits just above the pointer.
    if (x + S(30) > width())
        x = width() - S(30);
    const QRect box(x, FHint.Y - S(15), S(30), S(15));
    APainter.setRenderHint(QPainter::Antialiasing, false);
    APainter.fillRect(box, Qt::white);
    APainter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    APainter.drawRect(box);
    APainter.setPen(Qt::black);
    APainter.drawText(box, Qt::AlignCenter, FHint.Text);
}

void TMzChart::mouseMoveEvent(QMouseEvent *AEvent)
{
    QWidget::mouseMoveEvent(AEvent);
    const bool was = FHint.Visible;
    // The hint is hidden first and shown again only within 5 pixels of a tick whose series-0 value
    // is not negative. A repaint is requested when the hint shows, and when it disappears.
    FHint.Visible = false;
    const QPoint pos = AEvent->position().toPoint();
    for (std::size_t i = 0; i < FTicksX.size(); ++i) {
        if (std::abs(FTicksX[i] - pos.x()) < S(5)) {
            int v = -1;
            if (OnGetData)
                OnGetData(0, int(i), v);
            if (v >= 0) {
                FHint = {pos.x(), pos.y(), QString::number(v), true};
                update();
            }
            break;
        }
    }
    if (was && !FHint.Visible)
        update();
}
