/*
 * Draws a flat bar of Pos against Max into an off-screen image, and with GotoMax drives Pos from a
 * 32-bit millisecond clock. GotoMax starts a 50 ms timer and records the start tick. Each Tick
 * then sets Pos to the time since that start, minus the time spent paused, and stops the timer
 * once Pos reaches Max. Pause and Unpause only record ticks; Tick does nothing while FPaused is
 * set. The static fillRect holds the geometry, so paintEvent and tests share it.
 */
#include "controls/mz_progress_bar.h"

#include "controls/dpi_scale.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

TMzProgressBar::TMzProgressBar(QWidget *parent)
    : QWidget(parent)
    , FProgressColor(orvanta::rgbToColorRef(0, 0x80, 0))
    , FBackColor(orvanta::rgbToColorRef(0xFF, 0xFF, 0xFF))
    , FFrameColor(0)
    , FProgressColorEnd(orvanta::rgbToColorRef(0xFF, 0, 0))
{
}

TMzProgressBar::~TMzProgressBar() = default;


quint32 TMzProgressBar::ticks() const
{
    if (FTicks)
        return FTicks();
    // Milliseconds of a monotonic clock, wrapping like a 32-bit tick count; only differences are used.
    return quint32(QDeadlineTimer::current().deadline());
}

void TMzProgressBar::SetFrameColor(orvanta::ColorRef c)
{
    FFrameColor = c;
    update();
}

void TMzProgressBar::SetBackColor(orvanta::ColorRef c)
{
    FBackColor = c;
    update();
}

void TMzProgressBar::SetProgressColor(orvanta::ColorRef c)
{
    FProgressColor = c;
    update();
}

void TMzProgressBar::SetProgressColorEnd(orvanta::ColorRef c)
{
    FProgressColorEnd = c;
    update();
}

void TMzProgressBar::SetFrameSize(int size)
{
    FFrameSize = size;
    update();
}

// A Max of 0 is stored as 1, so fillRect never divides by zero. A Max of 1, given directly or from
// 0, also stops a running stopwatch.
void TMzProgressBar::SetMax(qint64 value)
{
    FMax = value == 0 ? 1 : value;
    if (FMax == 1)
        freeTimer();
    update();
}

void TMzProgressBar::SetPos(qint64 value)
{
    const qint64 old = FPos;
    // Values above Max are clamped to it, and lower values pass unchanged. The signal fires only
    // on a real change, but the bar repaints every time.
    FPos = std::min(value, FMax);
    if (FPos != old)
        Q_EMIT OnPosChange();
    update();
}

void TMzProgressBar::GotoMax()
{
    // Restarting drops any previous timer and clears the pause bookkeeping, so the count starts
    // again from zero.
    freeTimer();
    Timer = new QTimer(this);
    Timer->setInterval(50);
    connect(Timer, &QTimer::timeout, this, &TMzProgressBar::Tick);
    Timer->start();
    GTC_Start = ticks();
    FPauseAmt = 0;
    FPaused = false;
    FPauseSt = 0;
}

void TMzProgressBar::Pause()
{
    FPaused = true;
    FPauseSt = ticks();
}

void TMzProgressBar::Unpause()
{
    FPaused = false;
    // An Unpause without an earlier Pause finds FPauseSt at 0 and adds nothing.
    if (FPauseSt != 0)
        FPauseAmt += ticks() - FPauseSt;
    FPauseSt = 0;
}

void TMzProgressBar::freeTimer()
{
    if (!Timer)
        return;
    Timer->stop();
    Timer->deleteLater();
    // Nulling the pointer makes isRunning false at once, while the object itself is deleted later.
    Timer = nullptr;
}

bool TMzProgressBar::isRunning() const
{
    return Timer && Timer->isActive();
}

void TMzProgressBar::Tick()
{
    if (FPaused)
        return;
    // Unsigned 32-bit arithmetic cancels clock wrap. With a start of 4294967000 and a current tick
    // of 200, the elapsed time is 496 ms.
    SetPos(qint64(quint32(ticks() - GTC_Start - FPauseAmt)));
    if (FPos >= FMax && Timer)
        Timer->stop();
}

QRect TMzProgressBar::fillRect(qint64 pos, qint64 max, int width, int height, int frame)
{
    const int w = width - 1;
    const int h = height - 1;
    const int inner = w - frame;
    // The filled width counts from the left edge and the frame is subtracted next. For width 101,
    // height 21, frame 2, pos 50 and max 100: w=100, inner=98, p=49, fillW=47 and fillH=16, which
    // gives QRect(2,2,47,16).
    const double p = (max == 0 || inner == 0) ? 0.0 : std::trunc(double(pos) / double(max) * inner);
    // Clamping keeps huge pos/max ratios inside int range before the conversion.
    const int fillW = int(std::clamp(p, -1e9, 1e9)) - frame;
    const int fillH = h - 2 * frame;
    if (fillW <= 0 || fillH <= 0)
        return {};
    return QRect(frame, frame, fillW, fillH);
}

void TMzProgressBar::paintEvent(QPaintEvent *)
{
    const int w = width() - 1;
    const int h = height() - 1;
    if (w <= 0 || h <= 0)
        return;
    QImage img = orvanta::deviceImage(this, QSize(w, h));
    img.fill(orvanta::toQColor(FBackColor, &palette()));
    {
        QPainter p(&img);
        if (FFrameSize > 0) {
            QPen pen(orvanta::toQColor(FFrameColor, &palette()));
            pen.setWidth(FFrameSize);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The rectangle is shrunk by the pen width so that the whole frame stays inside the
            // image.
            p.drawRect(QRectF(0, 0, w - FFrameSize, h - FFrameSize));
        }
        const QRect fill = fillRect(FPos, FMax, width(), height(), FFrameSize);
        if (!fill.isEmpty())
            p.fillRect(fill, orvanta::toQColor(FProgressColor, &palette()));
    }
    QPainter out(this);
    out.drawImage(0, 0, img);
}

void TMzProgressBar::mouseReleaseEvent(QMouseEvent *e)
{
    // Only a release over the control counts, so dragging off before releasing cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT OnClick();
}
