/*
 * Draws a stereo level meter. The level setters turn a float amplitude into a sample value on a
 * 32768 full scale and schedule a repaint. Each paintEvent lays the bars out from size and DPI,
 * steps the held heights FLL and FRL once per channel, and composes frame, unlit and lit
 * gradients, segment lines, bar frames and the dB scale in an off-screen image. Because held
 * heights move only when painting, the fall-back speed follows the repaint rate. An over-range
 * level sets HitTopLevel, which turns the 0 dB marker red when that marker is drawn; Reset does
 * not clear it.
 */
#include "controls/mz_level_graph.h"

#include "controls/dpi_scale.h"

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <climits>
#include <cmath>

using orvanta::roundEven;

namespace {

// Scales 1.0 to 32768 and rounds, so 0.5 gives 16384. NaN fails the self-comparison and counts as
// silence, and the clamp keeps infinities and huge values inside int.
int toSampleValue(float level)
{
    const double v = std::nearbyint(double(level) * 32768.0);
    if (!(v == v))
        return 0;
    return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

QLinearGradient barGradient(double top, double height, const QColor &topColor, const QColor &bottomColor)
{
    // These are mix factors from the top colour toward the bottom colour at ten evenly spaced
    // stops. The mix is already 70% of the way by the second stop and is fully the bottom colour
    // from the eighth, so the top colour shows only in a thin band.
    static constexpr double kFactors[10] = {0, 0.7, 0.7, 0.8, 0.9, 0.9, 0.9, 1, 1, 1};
    QLinearGradient g(0, top, 0, top + height);
    for (int i = 0; i < 10; ++i) {
        const double f = kFactors[i];
        const QColor c = QColor::fromRgbF(float(topColor.redF() + (bottomColor.redF() - topColor.redF()) * f),
                                          float(topColor.greenF() + (bottomColor.greenF() - topColor.greenF()) * f),
                                          float(topColor.blueF() + (bottomColor.blueF() - topColor.blueF()) * f));
        g.setColorAt(i / 9.0, c);
    }
    // Beyond the gradient's end points the colours mirror instead of repeating the edge colour.
    g.setSpread(QGradient::ReflectSpread);
    return g;
}

} // namespace

TMzLevelGraph2::TMzLevelGraph2(QWidget *parent)
    : QWidget(parent)
{
    // The painted image covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMzLevelGraph2::SetLevelL(float v)
{
    FLevelL = v;
    // The float is kept for the property; the sample value is what painting uses.
    LeftLev = toSampleValue(v);
    update();
}

void TMzLevelGraph2::SetLevelR(float v)
{
    FLevelR = v;
    RightLev = toSampleValue(v);
    update();
}

void TMzLevelGraph2::SetBottom_dB(int v)
{
    FBottom_dB = v;
    update();
}

void TMzLevelGraph2::SetMax_dB(int v)
{
    FMax_dB = v;
    update();
}

void TMzLevelGraph2::SetSmoothLevel(bool v)
{
    FSmoothLevel = v;
    update();
}

void TMzLevelGraph2::Reset()
{
    // Clears the levels and held heights; the stored float levels keep their values, so LevelL and
    // LevelR still report the last amplitude set.
    LeftLev = 0;
    RightLev = 0;
    FLL = 0;
    FRL = 0;
    update();
}

float TMzLevelGraph2::LevelToDB(int v, int bottomDb)
{
    // With a bottom of -30, silence maps to -31 dB, below the scale, so its lit height is negative
    // and nothing is lit.
    if (v <= 0)
        return float(bottomDb - 1);
    return 20.0f * std::log10(float(v) / 32768.0f);
}

TMzLevelGraph2::Layout TMzLevelGraph2::layoutFor(int width, int height, int ppi, int bottomDb, int maxDb)
{
    Layout l;
    l.M = orvanta::scaleToDpi(5, ppi);
    l.G = orvanta::scaleToDpi(2, ppi);
    l.T = std::max(1, orvanta::scaleToDpi(3, ppi));
    // The bar height is a whole number of segment steps, then trimmed; for example, a height of
    // 200 with M 5, T 3 and a one-pixel trim gives (190 / 3) * 3 - 1 = 188.
    l.H = ((height - 2 * l.M) / l.T) * l.T - orvanta::scaleToDpi(1, ppi);
    // D makes a full bar fall back in about 15 repaints; each bar takes a quarter of the inner
    // width, leaving the middle half for the scale.
    l.D = int(roundEven(l.H / 15.0));
    l.B = int(roundEven((width - 2 * l.M) / 4.0));
    l.R = bottomDb - maxDb;
    return l;
}

int TMzLevelGraph2::litHeight(int level, const Layout &l, int bottomDb, int maxDb)
{
    const float db = LevelToDB(level, bottomDb);
    if (l.R == 0) // a scale without span: lit only at or above its one value
        return db >= float(maxDb) ? l.H : 0;
    // Linear in dB from the bottom of the bar: with Max 0, R -30 and H 188, a level at -6 dB gives
    // 188 - round(-6 * 188 / -30) = 188 - 38 = 150. Levels above Max_dB exceed H and are clipped
    // by emptyHeight.
    return l.H - int(roundEven(double(db - float(maxDb)) * l.H / l.R));
}

int TMzLevelGraph2::stepHeld(int held, int lit, int fall)
{
    // A rise shows at once; a drop moves down D per repaint, and once the held height passes below
    // the lit one it jumps back to it.
    return lit >= held ? lit : held - fall;
}

int TMzLevelGraph2::emptyHeight(int held, const Layout &l, bool smooth)
{
    int e = std::max(0, l.H - held);
    if (!smooth)
        e = (e / l.T) * l.T;
    return e;
}

void TMzLevelGraph2::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    const int ppi = orvanta::widgetPpi(this);
    auto S = [ppi](int v) { return orvanta::scaleToDpi(v, ppi); };
    const Layout l = layoutFor(width(), height(), ppi, FBottom_dB, FMax_dB);

    QImage img = orvanta::deviceImage(this, size());
    img.fill(orvanta::toQColor(FBackColor, &palette()));
    QPainter p(&img);
    p.setPen(QPen(orvanta::toQColor(FFrameColor, &palette()), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, width() - S(1), height() - S(1)));

    const int leftX = l.M;
    const int rightX = width() - l.M - l.B;
    if (l.H > 0 && l.B > 0) {
        // Only the low byte counts; the default 170 gives dim red-to-green unlit bars under the
        // lit ones.
        const int i = BackgroundLevelIntensity & 0xFF;
        const QLinearGradient unlit = barGradient(l.M, l.H, QColor(i, 0, 0), QColor(0, i, 0));
        p.fillRect(QRect(leftX, l.M, l.B, l.H), unlit);
        p.fillRect(QRect(rightX, l.M, l.B, l.H), unlit);
    }
    const QLinearGradient lit = barGradient(l.M - 1, l.H, QColor(0xFF, 0x32, 0x32), QColor(0, 0xFF, 0));

    // Only a level over 32768, meaning an input above 1.0, sets the flag.
    if (LeftLev > 32768 || RightLev > 32768)
        HitTopLevel = true;

    struct Channel
    {
        int level;
        int *held;
        int x;
    };
    // The held pointer lets one loop update FLL or FRL in place.
    for (const Channel &c : {Channel{LeftLev, &FLL, leftX}, Channel{RightLev, &FRL, rightX}}) {
        *c.held = stepHeld(*c.held, litHeight(c.level, l, FBottom_dB, FMax_dB), l.D);
        const int e = emptyHeight(*c.held, l, FSmoothLevel);
        if (l.H - e > 0 && l.B > 0)
            p.fillRect(QRect(c.x, l.M + e, l.B, l.H - e), lit);
    }

    const QColor levelFrame = orvanta::toQColor(FLevelFrameColor, &palette());
    p.setPen(QPen(levelFrame, 1));
    if (!FSmoothLevel && l.H > 0) {
        // Segment lines every 1 + G pixels from S(1), drawn in the level frame colour, cut both
        // bars into segments. The loop runs a few lines past n, and the y test keeps only those
        // between the margin and just below the bar.
        const int n = int(roundEven(l.H / double(1 + l.G)));
        for (int i = 0; i <= n + 3; ++i) {
            const int y = S(1) + (1 + l.G) * i;
            if (l.M < y && y <= l.H + S(3)) {
                p.drawLine(l.M, y, l.M + l.B, y);
                p.drawLine(width() - l.M, y, width() - l.M - l.B, y);
            }
        }
    }
    DrawLevelFrames(p, l);
    DrawScale(p, l);
    p.end();

    // The meter is composed off-screen and copied to the widget in one draw.
    QPainter out(this);
    out.drawImage(0, 0, img);
}

void TMzLevelGraph2::DrawLevelFrames(QPainter &p, const Layout &l)
{
    p.setPen(QPen(orvanta::toQColor(FLevelFrameColor, &palette()), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(l.M - 1, l.M - 1, l.B + 1, l.H + 1));
    p.drawRect(QRect(width() - l.M - l.B - 1, l.M - 1, l.B + 1, l.H + 1));
}

void TMzLevelGraph2::DrawScale(QPainter &p, const Layout &l)
{
    // No scale is drawn for a zero span or for a bottom above the maximum.
    if (l.R == 0 || FMax_dB < FBottom_dB)
        return;
    const int ppi = orvanta::widgetPpi(this);
    auto S = [ppi](int v) { return orvanta::scaleToDpi(v, ppi); };
    QFont f = font();
    f.setBold(false);
    f.setItalic(false);
    p.setFont(f);
    const QFontMetrics fm(f);
    const int th = fm.height() + 2;
    const int boxX = l.M + l.B - S(4);
    const int boxW = width() - 2 * (l.M + l.B) + S(8);
    const int boxH = S(10);
    const QColor textColor =
        orvanta::colorOrReadable(FScaleColor, orvanta::toQColor(FBackColor, &palette()), &palette());
    const QPen marker(HitTopLevel ? QColor(0xFF, 0, 0) : QColor(0, 0xFF, 0), 1);
    const int span = std::abs(l.R);

    // Starting far above the widget ensures the first label is always drawn.
    double last = -100;
    for (int v = FMax_dB; v >= FBottom_dB; --v) {
        // Only Max_dB and values at or below 0 get a label: with Max 6 the labels run 6, 0, -1,
        // and so on, skipping 5 to 1.
        if (v != FMax_dB && v > 0)
            continue;
        // Maps dB linearly onto the height less a text line, plus 3; with height 200, text height
        // 16, span 30 and Max 0, -15 dB lands at 15 * 184 / 30 + 3 = 95.
        const double y = std::abs(v - FMax_dB) * double(height() - th) / span + 3;
        // A label is drawn only when it lies more than 1.5 text heights below the last one drawn,
        // except 0 dB, which is always drawn. Labels show without a minus sign.
        if (y - last > 1.5 * th || v == 0) {
            p.setPen(textColor);
            p.drawText(QRectF(boxX, y, boxW, boxH), Qt::AlignCenter | Qt::TextDontClip, QString::number(std::abs(v)));
            last = y;
        }
        if (FMax_dB > 0 && v == 0) {
            // The 0 dB marker row is rounded down to a multiple of 3 and moved S(3) down: with Max
            // 6, Bottom -30 and H 188, 6 * 188 / 36 = 31.3 rounds to 31, becomes 30, then 33 at
            // S(3) = 3.
            const int y0 = (int(roundEven(double(FMax_dB) * l.H / (FMax_dB - FBottom_dB))) / 3) * 3 + S(3);
            p.setPen(marker);
            p.drawLine(l.M - 1, y0, l.M + l.B, y0);
            p.drawLine(width() - l.M, y0, width() - l.M - l.B - 1, y0);
        }
    }
}
