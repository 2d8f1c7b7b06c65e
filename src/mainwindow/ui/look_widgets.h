#pragma once

// Flat widgets of the main window's look: a panel painted in one colour with a one-pixel frame, and a
// splitter whose bar is a flat block of its colour and asks before it moves.

#include "controls/color_ref.h"

#include <QFrame>
#include <QSplitter>

#include <functional>

class TColorPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TColorPanel(QWidget *AParent = nullptr);

    orvanta::ColorRef BackColor() const { return FBackColor; }
    void SetBackColor(orvanta::ColorRef AColor);
    orvanta::ColorRef FrameColor() const { return FFrameColor; }
    void SetFrameColor(orvanta::ColorRef AColor);

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    orvanta::ColorRef FBackColor = orvanta::kNoColor;
    orvanta::ColorRef FFrameColor = orvanta::kNoColor;
};

class TFlatSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit TFlatSplitter(Qt::Orientation AOrientation, QWidget *AParent = nullptr);

    orvanta::ColorRef Color() const { return FColor; }
    void SetColor(orvanta::ColorRef AColor);
    // Asked before a drag moves handle AIndex so that the pane before it gets ANewSize pixels; false keeps
    // the panes as they are.
    std::function<bool(int AIndex, int ANewSize)> CanResize;
    // A drag of handle AIndex to APos (in the splitter's coordinates), through CanResize.
    bool DragHandle(int AIndex, int APos);

protected:
    QSplitterHandle *createHandle() override;

private:
    orvanta::ColorRef FColor = orvanta::kNoColor;
};
