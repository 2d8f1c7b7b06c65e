/*
 * A bar that keeps a cached picture of frame, background, waveform or zones, spectrum, marks and
 * title in FBufferBmp and FCache. paintEvent rebuilds it only when FRedrawRequired is set or the
 * device pixel ratio changed, and every paint then draws the cache plus the played area, the
 * position line and the focus mark. The title, mode and resize paths call NeedRedraw themselves,
 * while the plain property setters leave that to the caller. Times become columns through px, and
 * the spectrum's peak-hold arrays carry their decay from one rebuild to the next.
 */
#include "controls/now_playing_bar.h"

#include "controls/dpi_scale.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSliceColumns = 8192; // columns over which the average waveform is normalised

const QColor kZoneColor(0xFF, 0xAA, 0xAA);
const QColor kFadeOutColor(0x48, 0x48, 0xFF, 0x96);
const QColor kMixColor(0xFF, 0x00, 0x00);
const QColor kVoiceOverColor(0xC6, 0x00, 0xC6, 0x78);
const QColor kPlayedColor(0xFF, 0xFF, 0xFF, 0x96);
const QColor kPositionColor(0x4D, 0x4D, 0x4D);
const QColor kWaveColor(38, 190, 255);
const QColor kSpectrumColor(0x32, 0x32, 0xB4, 0x80);

} // namespace

TNowPlayingBar::TNowPlayingBar(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the widget with the cached picture, so Qt skips erasing the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

TNowPlayingBar::~TNowPlayingBar() = default;

int TNowPlayingBar::px(qint64 t, qint64 len, int width)
{
    // A zero length counts as 1 so the division is defined. Example: t 30, len 120, width 400 give
    // column 100.
    if (len == 0)
        len = 1;
    return int(std::trunc(double(t) / double(len) * width));
}

qint64 TNowPlayingBar::posAtX(qint64 len, int x, int width)
{
    // Example: len 120, x 100, width 400 give 30, the inverse of the px example.
    if (width <= 0)
        return 0;
    return qint64(std::trunc(double(len) * x / width));
}

void TNowPlayingBar::SetPos(qint64 value)
{
    // Only a change of column repaints, and FPos keeps its old value otherwise. The position is
    // drawn over the cache, so no rebuild is needed.
    if (px(value, Len(), width()) == px(FPos, Len(), width()))
        return;
    FPos = value;
    update();
}

void TNowPlayingBar::SetLen(qint64 value)
{
    if (value == FLen)
        return;
    // Zero is stored as 1, as Len() also assumes.
    FLen = value == 0 ? 1 : value;
    update();
}

void TNowPlayingBar::SetTitle(const QString &value)
{
    if (value != FTitle)
        applyTitle(value);
}

void TNowPlayingBar::SetAdditionalTitle(const QString &value)
{
    FAdditionalTitle = value;
    // Always reapplied, even when unchanged, so the accessible name stays current.
    applyTitle(FTitle);
}

void TNowPlayingBar::applyTitle(const QString &value)
{
    FTitle = value;
    NeedRedraw();
    update();
    QString text;
    if (FTitleLabel)
        text = FTitleLabel->text() + QLatin1Char(' ');
    text += FTitle + QStringLiteral(". ") + FAdditionalTitle;
    setAccessibleName(text);
}

void TNowPlayingBar::SetVisMode(TNPVisMode v)
{
    FVisMode = v;
    NeedRedraw();
    update();
}

void TNowPlayingBar::Clear()
{
    FFadeOut = 0;
    FMixPoint = 0;
    FIntro = 0;
    FOutro = 0;
    FVOPos = 0;
    FVOLen = 0;
    SetTitle(QString());
    setToolTip(QString());
    NeedRedraw();
    // Repaints at once rather than waiting for the event loop.
    repaint();
}

void TNowPlayingBar::Reset()
{
    Clear();
    // The arrays keep their sizes and are only zeroed.
    WF.fill(0);
    FFT.fill(0);
    FFTPeaks.fill(0);
    FFTFallOff.fill(0);
    FFTPeakStay.fill(0);
}

void TNowPlayingBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The next paint rebuilds the picture at the new size.
    NeedRedraw();
}

void TNowPlayingBar::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // Redrawn so the focus mark appears or goes away.
    repaint();
}

void TNowPlayingBar::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    repaint();
}

void TNowPlayingBar::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    Q_EMIT OnMouseDown(e->button(), e->position().toPoint());
}

void TNowPlayingBar::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    const QPoint pt = e->position().toPoint();
    Q_EMIT OnMouseUp(e->button(), pt);
    if (e->button() == Qt::LeftButton && rect().contains(pt))
        Q_EMIT OnClick();
}

// ---- painting --------------------------------------------------------------------------------------------

void TNowPlayingBar::paintEvent(QPaintEvent *)
{
    const int W = width();
    const int H = height();
    if (!isVisible() || W <= 0)
        return;
    // Relative to 96 ppi: at 144 ppi the multiplier is 1.5, so S(5) becomes 7.
    FCurPPIMultiplier = orvanta::widgetPpi(this) / 96.0;
    // A move to a screen of another pixel density redraws the picture at the new density.
    if (FRedrawRequired || FCache.devicePixelRatio() != devicePixelRatioF()) {
        rebuildPicture();
        FCache = QPixmap::fromImage(FBufferBmp);
        FRedrawRequired = FCache.isNull(); // a failed copy is rebuilt at the next paint
    }
    QPainter p(this);
    if (!FCache.isNull())
        p.drawPixmap(0, 0, FCache);
    const qint64 L = Len();
    // In label mode, or with no real length, there is neither a played area nor a position line.
    if (!FLabelMode && L > 1) {
        const int x = px(FPos, L, W);
        p.fillRect(QRect(1, 1, x, H - 2), kPlayedColor);
        p.save();
        p.setClipRect(QRect(1, 1, W - 2, H - 2));
        p.setRenderHint(QPainter::Antialiasing, true);
        // Example: at multiplier 1.5 the line is 3 pixels wide.
        p.setPen(QPen(kPositionColor, 2 * FCurPPIMultiplier));
        p.drawLine(QPointF(x, 0), QPointF(x, H));
        p.restore();
    }
    if (hasFocus())
        orvanta::drawFocusMark(p, QRect(QPoint(1, 1), QPoint(W - 2, H - 2)));
}

void TNowPlayingBar::rebuildPicture()
{
    const int W = width();
    const int H = height();
    FWaveformBmp = QImage();
    // A height of at least 1 keeps the image from being empty.
    FBufferBmp = orvanta::deviceImage(this, QSize(W, std::max(H, 1)));
    FBufferBmp.fill(Qt::transparent);
    QPainter p(&FBufferBmp);
    p.fillRect(QRect(1, 1, W - 2, H - 2), orvanta::toQColor(FBackColor, &palette()));
    p.setPen(QPen(orvanta::toQColor(FFrameColor, &palette()), 1));
    p.drawRect(QRect(0, 0, W - 1, H - 1));
    if (!FLabelMode) {
        // In wave mode the zones are drawn inside buildWaveform, translucent over the wave; in the
        // other modes they are opaque here.
        if (FVisMode == visWave) {
            if (buildWaveform())
                p.drawImage(1, 1, FWaveformBmp);
        } else {
            const qint64 L = Len();
            if (L > 1 && FIntro > 0)
                p.fillRect(QRect(1, 1, px(FIntro, L, W), H - 2), kZoneColor);
            if (L > 1 && FOutro > 0) {
                const int a = px(L - FOutro, L, W);
                // Example: L 200, outro 20 and W 400 put the zone from column 360, 39 pixels wide
                // up to the frame.
                p.fillRect(QRect(a, 1, W - a - 1, H - 2), kZoneColor);
            }
        }
        if (FVisMode == visSpectrum)
            paintSpectrum(p);
        paintMarks(p);
    }
    paintTitle(p);
}

void TNowPlayingBar::paintMarks(QPainter &p)
{
    const int W = width();
    const int H = height();
    const qint64 L = Len();
    if (L > 0 && FFadeOut > 0) {
        // The fade-out is measured back from the right edge, a columns in.
        const int a = px(FFadeOut, L, W);
        p.fillRect(QRect(W - a, 1, W - 1, H - 1), kFadeOutColor);
    }
    if (L > 1 && FMixPoint > 0) {
        const int a = px(FMixPoint, L, W);
        p.setPen(QPen(kMixColor, std::max(S(1), 1)));
        // The mix point is also counted back from the end of the track.
        p.drawLine(W - a, 0, W - a, H);
    }
    if (L > 1 && FVOPos >= 0) {
        const int a = px(FVOPos, L, W);
        // Voice-over is at least 2 columns, so its band is at least one pixel wide.
        const int b = std::max(px(FVOLen, L, W), 2);
        p.fillRect(QRect(a, 1, b - 1, H - 1), kVoiceOverColor);
    }
}

void TNowPlayingBar::paintTitle(QPainter &p)
{
    QFont f = font();
    // A font family that is not installed is replaced by Tahoma.
    if (!QFontDatabase::families().contains(f.family())) {
        f.setFamily(QStringLiteral("Tahoma"));
        setFont(f); // lasting, as the control's own font
    }
    f.setBold(true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setFont(f);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    const QSize box(width() - 12, height() - 8);
    QColor textColor =
        orvanta::colorOrReadable(FTitleColor, orvanta::toQColor(FBackColor, &palette()), &palette());
    // The title is always opaque; only the halo takes an alpha.
    textColor.setAlpha(255);
    // The halo sets the title off whatever lies under it (zones, waveform): the opposite of the text.
    QColor halo = orvanta::readableOn(textColor);
    // Only the low byte is used: 300 becomes 44.
    halo.setAlpha(FTextWhiteAlpha & 0xFF);
    p.setPen(halo);
    // The four offsets one pixel diagonally round the text's spot at (6, 4) make the halo.
    for (const QPoint &corner : {QPoint(5, 3), QPoint(7, 5), QPoint(5, 5), QPoint(7, 3)})
        p.drawText(QRect(corner, box), flags, FTitle);
    p.setPen(textColor);
    p.drawText(QRect(QPoint(6, 4), box), flags, FTitle);
}

void TNowPlayingBar::paintSpectrum(QPainter &p)
{
    const int W = width();
    const int c = height() - 1;
    p.setBrush(kSpectrumColor);
    p.setPen(QPen(kSpectrumColor, std::max(S(1), 1)));
    // The arrays come from another feeder; a shorter one ends the bands instead of being overrun.
    const int bands = int(std::min({FFT.size(), FFTPeaks.size(), FFTFallOff.size(), FFTPeakStay.size()}));
    for (int i = 0; i < bands; ++i) {
        // Bars step S(5) and are S(4) wide: at multiplier 1 they start at columns 1, 6, 11 and so
        // on.
        const int x = i * S(5) + S(1);
        if (x > W - 2)
            break;
        // Example: c 39 and a band value of 0.02 give 0.02 × 39 × 20 = 15.6, truncated to 15, and
        // never more than c - 1.
        const int v = std::min(int(std::trunc(double(FFT[i]) * c * 20)), c - 1);
        // A peak holds for S(8) rebuilds and then falls 2 pixels per rebuild until a louder value
        // lifts it again.
        if (v < FFTPeaks[i]) {
            if (FFTPeakStay[i] < 1)
                FFTPeaks[i] -= 2;
            else
                FFTPeakStay[i] -= 1;
        } else {
            FFTPeaks[i] = v;
            FFTPeakStay[i] = S(8);
        }
        // The bar itself falls 7 pixels per rebuild, and a higher value sets it at once.
        if (v < FFTFallOff[i])
            FFTFallOff[i] -= 7;
        else
            FFTFallOff[i] = v;
        p.fillRect(QRect(x, c - FFTFallOff[i], S(4), FFTFallOff[i]), kSpectrumColor);
        p.drawLine(x, c - FFTPeaks[i], x + S(3), c - FFTPeaks[i]);
    }
}

QVector<int> TNowPlayingBar::waveformColumns(const QVector<qint8> &wf, int columns, TWaveformKind kind)
{
    QVector<int> out(std::max(columns, 0), 0);
    if (columns <= 0)
        return out;
    // Each column takes n values and the remainder is left out: 1000 values over 300 columns give
    // n = 3, and the last 100 are unused.
    const qsizetype n = wf.size() / columns;
    if (n == 0)
        return out; // fewer values than columns: a flat line
    QVector<double> avg(columns, 0.0);
    double maxAvg = 0;
    for (int i = 0; i < columns; ++i) {
        const qsizetype from = qsizetype(i) * n;
        const qsizetype to = std::min(from + n, wf.size());
        int maxMag = 0;
        long long sum = 0;
        for (qsizetype k = from; k < to; ++k) {
            // Widened to int first, so -128 becomes 128.
            const int mag = std::abs(int(wf[k]));
            maxMag = std::max(maxMag, mag);
            sum += mag;
        }
        out[i] = maxMag;
        avg[i] = double(sum) / double(n);
        // Only the first kSliceColumns columns can set the scale for averages.
        if (i < kSliceColumns)
            maxAvg = std::max(maxAvg, avg[i]);
    }
    // For averages the loudest measured column maps to 127; otherwise each column keeps its peak
    // magnitude.
    if (kind == wkAvg) {
        for (int i = 0; i < columns; ++i)
            out[i] = maxAvg > 0 ? int(avg[i] * 127.0 / maxAvg) : 0; // silent start: flat line
    }
    return out;
}

bool TNowPlayingBar::buildWaveform()
{
    const int W2 = width() - 2;
    const int H2 = height() - 2;
    if (W2 <= 0 || H2 <= 0 || WF.isEmpty())
        return false;
    const int mid = H2 / 2;
    // Decibels to a factor: +6 gives about 1.995.
    const double gain = std::pow(10.0, FLevelChange / 20.0);
    // Padding keeps the waveform off the top and bottom edges.
    const int pad = orvanta::scaleToDpi(6, this);
    // One column per device pixel: a high-density screen shows the finer detail.
    FWaveformBmp = orvanta::deviceImage(this, QSize(W2, H2));
    const qreal dpr = FWaveformBmp.devicePixelRatio();
    // The image width counts device pixels, so there is one column per device pixel.
    const int columnCount = FWaveformBmp.width();
    const QVector<int> columns = waveformColumns(WF, columnCount, FWaveformKind);
    QPainter p(&FWaveformBmp);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(QRect(0, 0, W2, H2), orvanta::toQColor(FBackColor, &palette()));
    // The polygon is the upper edge from left to right and then the lower edge, mirrored about the
    // middle, going back.
    QPolygonF poly(2 * columnCount);
    poly[0] = QPointF(0, mid);
    for (int i = 1; i <= columnCount; ++i) {
        // Example: value 127, gain 1, H2 40 and pad 6 at ratio 1 give 127 / 127 × 34 / 2 = 17, so
        // y = 3 and the lower edge is at 37.
        const double h = std::trunc(columns[i - 1] * gain / 127.0 * (H2 - pad) / 2.0 * dpr) / dpr;
        // A gain above 1 can push the wave past the top, so it is held at 0.
        const double y = std::max(mid - h, 0.0);
        poly[i] = QPointF(i / dpr, y);
        poly[2 * columnCount - i] = QPointF(i / dpr, H2 - y);
    }
    p.setPen(kWaveColor);
    p.setBrush(kWaveColor);
    p.drawPolygon(poly);

    const int W = width();
    const int H = height();
    const qint64 L = Len();
    QColor zone = kZoneColor;
    zone.setAlphaF(0.6f);
    if (L > 1 && FIntro > 0)
        p.fillRect(QRect(0, 0, px(FIntro, L, W), H - 2), zone);
    if (L > 1 && FOutro > 0) {
        const int a = px(L - FOutro, L, W);
        p.fillRect(QRect(a, 0, W - a - 1, H - 2), zone);
    }
    return true;
}
