#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include "controls/color_ref.h"
#include "core/items/basetype.h"

class QPainter;

// One track at a glance: its title over a soft halo, the played part with a position line, zones for the
// intro, outro, fade-out and voice-over, the mix point, and the waveform or a live spectrum. In label mode
// only a framed, coloured title. The picture is rebuilt only when stale; position changes repaint the
// cached picture and the live overlay.
class TNowPlayingBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool LabelMode READ LabelMode WRITE SetLabelMode)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(quint32 FrameColor READ FrameColor WRITE SetFrameColor)
    Q_PROPERTY(int TextWhiteAlpha READ TextWhiteAlpha WRITE SetTextWhiteAlpha)
    Q_PROPERTY(quint32 TitleColor READ TitleColor WRITE SetTitleColor)
    Q_PROPERTY(QString AdditionalTitle READ AdditionalTitle WRITE SetAdditionalTitle)
public:
    explicit TNowPlayingBar(QWidget *parent = nullptr);
    ~TNowPlayingBar() override;

    // Plain stores: the writer calls NeedRedraw and repaints when it changed what the picture shows.
    int Intro() const { return FIntro; }
    void SetIntro(int v) { FIntro = v; }
    int Outro() const { return FOutro; }
    void SetOutro(int v) { FOutro = v; }
    int FadeOut() const { return FFadeOut; }
    void SetFadeOut(int v) { FFadeOut = v; }
    int MixPoint() const { return FMixPoint; }
    void SetMixPoint(int v) { FMixPoint = v; }
    qint64 VOPos() const { return FVOPos; }
    void SetVOPos(qint64 v) { FVOPos = v; }
    int VOLen() const { return FVOLen; }
    void SetVOLen(int v) { FVOLen = v; }
    double LevelChange() const { return FLevelChange; }
    void SetLevelChange(double v) { FLevelChange = v; }
    TWaveformKind WaveformKind() const { return FWaveformKind; }
    void SetWaveformKind(TWaveformKind v) { FWaveformKind = v; }
    bool LabelMode() const { return FLabelMode; }
    void SetLabelMode(bool v) { FLabelMode = v; }
    orvanta::ColorRef BackColor() const { return FBackColor; }
    void SetBackColor(orvanta::ColorRef c) { FBackColor = c; }
    orvanta::ColorRef FrameColor() const { return FFrameColor; }
    void SetFrameColor(orvanta::ColorRef c) { FFrameColor = c; }
    // The title's colour; none (the default) takes black or white, whichever reads on BackColor, and the
    // halo the other one.
    orvanta::ColorRef TitleColor() const { return FTitleColor; }
    void SetTitleColor(orvanta::ColorRef c) { FTitleColor = c; }
    int TextWhiteAlpha() const { return FTextWhiteAlpha; }
    void SetTextWhiteAlpha(int v) { FTextWhiteAlpha = v; }
    QLabel *TitleLabel() const { return FTitleLabel; }
    void SetTitleLabel(QLabel *l) { FTitleLabel = l; }

    qint64 Pos() const { return FPos; }
    void SetPos(qint64 value);
    qint64 Len() const { return FLen == 0 ? 1 : FLen; }
    void SetLen(qint64 value);
    QString Title() const { return FTitle; }
    void SetTitle(const QString &value);
    QString AdditionalTitle() const { return FAdditionalTitle; }
    void SetAdditionalTitle(const QString &value);
    TNPVisMode VisMode() const { return FVisMode; }
    void SetVisMode(TNPVisMode v);

    void NeedRedraw() { FRedrawRequired = true; }
    bool redrawRequired() const { return FRedrawRequired; }
    void Clear();
    void Reset();
    void Click() { Q_EMIT OnClick(); }

    // Pixel column of t on a bar of the given width: Trunc(t / len × width).
    static int px(qint64 t, qint64 len, int width);
    // The position a host seeks to for a click at x: Trunc(len × x / width).
    static qint64 posAtX(qint64 len, int x, int width);
    // One value per column of a waveform picture columns wide (see TWaveformKind); absent values count 0.
    static QVector<int> waveformColumns(const QVector<qint8> &wf, int columns, TWaveformKind kind);

    // The waveform: one signed value per 4 mono samples, full scale 127.
    QVector<qint8> WF;
    // The spectrum and its per-band peak-hold state, all of one length; written by the spectrum feeder.
    QVector<float> FFT;
    QVector<int> FFTPeaks;
    QVector<int> FFTFallOff;
    QVector<int> FFTPeakStay;

Q_SIGNALS:
    void OnClick();
    void OnMouseDown(Qt::MouseButton button, const QPoint &pos);
    void OnMouseUp(Qt::MouseButton button, const QPoint &pos);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void applyTitle(const QString &value);
    void rebuildPicture();
    void paintMarks(QPainter &p);
    void paintSpectrum(QPainter &p);
    void paintTitle(QPainter &p);
    bool buildWaveform();
    int S(int n) const { return int(FCurPPIMultiplier * n); }

    qint64 FPos = 0;
    qint64 FLen = 1;
    int FIntro = 0;
    QString FTitle;
    int FFadeOut = 0;
    QImage FBufferBmp;
    QImage FWaveformBmp;
    QPixmap FCache;
    bool FRedrawRequired = true;
    TNPVisMode FVisMode = visNone;
    bool FLabelMode = false;
    orvanta::ColorRef FBackColor = 0xB3FFB1;
    int FTextWhiteAlpha = 128;
    orvanta::ColorRef FFrameColor = 0x969696;
    orvanta::ColorRef FTitleColor = orvanta::kNoColor;
    int FMixPoint = 0;
    int FOutro = 0;
    QPointer<QLabel> FTitleLabel;
    qint64 FVOPos = 0;
    int FVOLen = 0;
    QString FAdditionalTitle;
    double FCurPPIMultiplier = 1.0;
    double FLevelChange = 0;
    TWaveformKind FWaveformKind = wkMax;
};
