#pragma once

#include <QWidget>

#include "controls/color_ref.h"

// A stereo level meter: two vertical bars on a dB scale with a scale between them. The lit part rises at
// once and falls back a fixed step per repaint; without SmoothLevel it moves in whole segments.
class TMzLevelGraph2 : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 FrameColor READ FrameColor WRITE setFrameColor)
    Q_PROPERTY(quint32 GradLow READ GradLow WRITE setGradLow)
    Q_PROPERTY(quint32 GradHigh READ GradHigh WRITE setGradHigh)
    Q_PROPERTY(quint32 LevelFrameColor READ LevelFrameColor WRITE setLevelFrameColor)
    Q_PROPERTY(quint32 ScaleColor READ ScaleColor WRITE setScaleColor)
    Q_PROPERTY(bool SmoothLevel READ SmoothLevel WRITE SetSmoothLevel)
    Q_PROPERTY(float LevelL READ LevelL WRITE SetLevelL)
    Q_PROPERTY(float LevelR READ LevelR WRITE SetLevelR)
    Q_PROPERTY(int Bottom_dB READ Bottom_dB WRITE SetBottom_dB)
    Q_PROPERTY(int Max_dB READ Max_dB WRITE SetMax_dB)
public:
    explicit TMzLevelGraph2(QWidget *parent = nullptr);

    orvanta::ColorRef BackColor() const { return FBackColor; }
    void setBackColor(orvanta::ColorRef c) { FBackColor = c; }
    orvanta::ColorRef FrameColor() const { return FFrameColor; }
    void setFrameColor(orvanta::ColorRef c) { FFrameColor = c; }
    orvanta::ColorRef GradLow() const { return FGradLow; }
    void setGradLow(orvanta::ColorRef c) { FGradLow = c; }
    orvanta::ColorRef GradHigh() const { return FGradHigh; }
    void setGradHigh(orvanta::ColorRef c) { FGradHigh = c; }
    orvanta::ColorRef LevelFrameColor() const { return FLevelFrameColor; }
    void setLevelFrameColor(orvanta::ColorRef c) { FLevelFrameColor = c; }
    // The scale's numbers; none (the default) takes black or white, whichever reads on BackColor.
    orvanta::ColorRef ScaleColor() const { return FScaleColor; }
    void setScaleColor(orvanta::ColorRef c) { FScaleColor = c; }
    bool SmoothLevel() const { return FSmoothLevel; }
    void SetSmoothLevel(bool v);
    float LevelL() const { return FLevelL; }
    void SetLevelL(float v);
    float LevelR() const { return FLevelR; }
    void SetLevelR(float v);
    int Bottom_dB() const { return FBottom_dB; }
    void SetBottom_dB(int v);
    int Max_dB() const { return FMax_dB; }
    void SetMax_dB(int v);

    int leftLev() const { return LeftLev; }
    int rightLev() const { return RightLev; }
    int heldLeft() const { return FLL; }
    int heldRight() const { return FRL; }
    bool hitTopLevel() const { return HitTopLevel; }
    int backgroundLevelIntensity() const { return BackgroundLevelIntensity; }
    void setBackgroundLevelIntensity(int v) { BackgroundLevelIntensity = v; }

    void Reset();

    // The geometry of one paint, in pixels.
    struct Layout
    {
        int M = 0; // margin
        int G = 0; // gap between segments
        int T = 0; // segment step
        int H = 0; // bar height
        int D = 0; // fall-back step per repaint
        int B = 0; // bar width
        int R = 0; // Bottom_dB - Max_dB
    };
    static Layout layoutFor(int width, int height, int ppi, int bottomDb, int maxDb);

    // 16-bit sample value to dB; silence (and anything not above 0) lies 1 dB below the scale.
    static float LevelToDB(int v, int bottomDb);
    // Lit height of a level on a bar of the layout.
    static int litHeight(int level, const Layout &l, int bottomDb, int maxDb);
    // The held height after one repaint: rises to the lit height at once, falls back D otherwise.
    static int stepHeld(int held, int lit, int fall);
    // Empty part above the lit part; whole segments without smoothing.
    static int emptyHeight(int held, const Layout &l, bool smooth);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void DrawLevelFrames(QPainter &p, const Layout &l);
    void DrawScale(QPainter &p, const Layout &l);

    orvanta::ColorRef FBackColor = 0;
    orvanta::ColorRef FFrameColor = 0;
    int RightLev = 0;
    int LeftLev = 0;
    int FBottom_dB = -30;
    int FRL = 0;
    int FLL = 0;
    orvanta::ColorRef FGradHigh = 0x0000FF;
    orvanta::ColorRef FGradLow = 0x00FF00;
    orvanta::ColorRef FLevelFrameColor = 0;
    orvanta::ColorRef FScaleColor = orvanta::kNoColor;
    float FLevelL = 0;
    float FLevelR = 0;
    int FMax_dB = 0;
    bool FSmoothLevel = false;
    int BackgroundLevelIntensity = 170;
    bool HitTopLevel = false;
};
