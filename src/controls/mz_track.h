#pragma once

#include <QPixmap>

#include <optional>
#include <QWidget>

#include "controls/color_ref.h"

// A horizontal slider drawn from a groove picture and a knob picture, with positions 0 .. 999
// (the volume sliders).
class TMzTrack : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(QPixmap Img_Back READ Img_Back WRITE setImg_Back)
    Q_PROPERTY(QPixmap Img_Slider READ Img_Slider WRITE setImg_Slider)
    Q_PROPERTY(int BgSideMargin READ BgSideMargin WRITE setBgSideMargin)
    Q_PROPERTY(bool LockPos READ LockPos WRITE setLockPos)
    Q_PROPERTY(quint32 Color READ Color WRITE setColor)
public:
    explicit TMzTrack(QWidget *parent = nullptr);

    int Position() const { return FPos; }
    void SetPosition(int value);
    QPixmap Img_Back() const { return FImgBack; }
    void setImg_Back(const QPixmap &p);
    QPixmap Img_Slider() const { return FImgSlider; }
    void setImg_Slider(const QPixmap &p);
    int BgSideMargin() const { return FBgSideMargin; }
    void setBgSideMargin(int margin);
    bool LockPos() const { return FLockPos; }
    void setLockPos(bool lock) { FLockPos = lock; }
    orvanta::ColorRef Color() const { return FColor; }
    void setColor(orvanta::ColorRef c);
    bool isDown() const { return FDown; }

    // The position under the pointer's x, before clamping; nullopt when the control is no wider than the
    // knob (there is no travel to map onto).
    static std::optional<int> positionFromX(int x, int width, int knobWidth);
    // Left edge of the painted knob (a square of side height - 2).
    static int knobLeft(int width, int side, int position);

Q_SIGNALS:
    void OnPosChange();
    void OnMouseDown(int x, int y);
    void OnMouseUp(int x, int y);
    void OnMouseMove(int x, int y);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void moveTo(int x);

    int FPos = 0;
    bool FDown = false;
    QPixmap FImgBack;
    QPixmap FImgSlider;
    bool FLockPos = false;
    int FBgSideMargin = 5;
    orvanta::ColorRef FColor = orvanta::kSystemColorBase + 5;
};
