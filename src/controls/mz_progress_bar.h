#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "controls/color_ref.h"

#include <functional>

// A flat progress bar: background, frame and a filled part of Pos / Max of the inner width. GotoMax turns
// it into a stopwatch that counts milliseconds up to Max, with pauses left out.
class TMzProgressBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(quint32 FrameColor READ FrameColor WRITE SetFrameColor)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(quint32 ProgressColor READ ProgressColor WRITE SetProgressColor)
    Q_PROPERTY(quint32 ProgressColorEnd READ ProgressColorEnd WRITE SetProgressColorEnd)
    Q_PROPERTY(int FrameSize READ FrameSize WRITE SetFrameSize)
    Q_PROPERTY(qint64 Pos READ Pos WRITE SetPos)
    Q_PROPERTY(qint64 Max READ Max WRITE SetMax)
public:
    using TickSource = std::function<quint32()>;

    explicit TMzProgressBar(QWidget *parent = nullptr);
    ~TMzProgressBar() override;

    orvanta::ColorRef FrameColor() const { return FFrameColor; }
    void SetFrameColor(orvanta::ColorRef c);
    orvanta::ColorRef BackColor() const { return FBackColor; }
    void SetBackColor(orvanta::ColorRef c);
    orvanta::ColorRef ProgressColor() const { return FProgressColor; }
    void SetProgressColor(orvanta::ColorRef c);
    orvanta::ColorRef ProgressColorEnd() const { return FProgressColorEnd; }
    void SetProgressColorEnd(orvanta::ColorRef c);
    int FrameSize() const { return FFrameSize; }
    void SetFrameSize(int size);
    qint64 Pos() const { return FPos; }
    void SetPos(qint64 value);
    qint64 Max() const { return FMax; }
    void SetMax(qint64 value);

    void GotoMax();
    void Pause();
    void Unpause();
    bool isRunning() const;
    bool paused() const { return FPaused; }

    // One step of the self-running mode (the 50 ms timer calls it).
    void Tick();
    // Replaces the millisecond clock (for tests).
    void setTickSource(TickSource source) { FTicks = std::move(source); }

    // The filled rectangle for a control of width × height; empty when nothing is filled.
    static QRect fillRect(qint64 pos, qint64 max, int width, int height, int frame);

    void Click() { Q_EMIT OnClick(); }

Q_SIGNALS:
    void OnPosChange();
    void OnClick();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    quint32 ticks() const;

    orvanta::ColorRef FProgressColor;
    orvanta::ColorRef FBackColor;
    orvanta::ColorRef FFrameColor;
    int FFrameSize = 0;
    orvanta::ColorRef FProgressColorEnd;
    qint64 FMax = 0;
    qint64 FPos = 0;
    quint32 GTC_Start = 0;
    quint32 FPauseSt = 0;
    bool FPaused = false;
    quint32 FPauseAmt = 0;
    void freeTimer();

    QPointer<QTimer> Timer; // owned through the parent; freed later, since a tick may stop it
    TickSource FTicks;
};
