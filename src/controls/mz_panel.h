#pragma once

#include <QFrame>

#include "controls/color_ref.h"

// A panel with a one-pixel frame in a chosen colour, optionally open at the top.
class TMzPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(quint32 FrameColor READ FrameColor WRITE SetFrameColor)
    Q_PROPERTY(bool FrameTop READ FrameTop WRITE setFrameTop)
public:
    explicit TMzPanel(QWidget *parent = nullptr);

    orvanta::ColorRef FrameColor() const { return FFrameColor; }
    void SetFrameColor(orvanta::ColorRef value);
    bool FrameTop() const { return FFrameTop; }
    void setFrameTop(bool value);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    orvanta::ColorRef FFrameColor = 0;
    bool FFrameTop = true;
};
