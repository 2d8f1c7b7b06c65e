/*
 * Supplies flat painted widgets. One is a frame filled and outlined in chosen colours. The other
 * is a splitter whose handles are painted in one colour and drag through DragHandle, so CanResize
 * can refuse a move. A colour of kNoColor is not painted.
 */
#include "mainwindow/ui/look_widgets.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

class TFlatSplitterHandle : public QSplitterHandle
{
public:
    TFlatSplitterHandle(Qt::Orientation AOrientation, TFlatSplitter *AParent)
        : QSplitterHandle(AOrientation, AParent), FOwner(AParent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Painted only in the splitter's colour; no style grip is drawn.
        p.fillRect(rect(), orvanta::toQColor(FOwner->Color(), &palette()));
    }
    void mousePressEvent(QMouseEvent *AEvent) override
    {
        if (AEvent->button() == Qt::LeftButton)
            FOffset = pick(AEvent->position().toPoint());
        QSplitterHandle::mousePressEvent(AEvent);
    }
    void mouseMoveEvent(QMouseEvent *AEvent) override
    {
        if (!(AEvent->buttons() & Qt::LeftButton))
            return;
        // For example, a press 3 px into the handle, then a move to splitter x 200, asks for
        // position 197.
        const int pos = pick(FOwner->mapFromGlobal(AEvent->globalPosition().toPoint())) - FOffset;
        FOwner->DragHandle(FOwner->indexOf(this), pos);
    }

private:
    int pick(QPoint APoint) const { return orientation() == Qt::Horizontal ? APoint.x() : APoint.y(); }
    TFlatSplitter *FOwner;
    int FOffset = 0;
};

} // namespace

TColorPanel::TColorPanel(QWidget *AParent) : QFrame(AParent) {}

void TColorPanel::SetBackColor(orvanta::ColorRef AColor)
{
    // Setting either colour repaints at once.
    FBackColor = AColor;
    update();
}

void TColorPanel::SetFrameColor(orvanta::ColorRef AColor)
{
    FFrameColor = AColor;
    update();
}

void TColorPanel::paintEvent(QPaintEvent *AEvent)
{
    QPainter p(this);
    if (FBackColor != orvanta::kNoColor)
        p.fillRect(rect(), orvanta::toQColor(FBackColor, &palette()));
    if (FFrameColor != orvanta::kNoColor) {
        p.setPen(orvanta::toQColor(FFrameColor, &palette()));
        // Shrunk by one pixel so the right and bottom lines fall inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    QFrame::paintEvent(AEvent);
}

TFlatSplitter::TFlatSplitter(Qt::Orientation AOrientation, QWidget *AParent) : QSplitter(AOrientation, AParent) {}

void TFlatSplitter::SetColor(orvanta::ColorRef AColor)
{
    FColor = AColor;
    // Every handle repaints in the new colour.
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

bool TFlatSplitter::DragHandle(int AIndex, int APos)
{
    // Handle 0 has no widget before it, so only indices 1 to count-1 are accepted.
    if (AIndex <= 0 || AIndex >= count())
        return false;
    const QWidget *before = widget(AIndex - 1);
    const int start = orientation() == Qt::Horizontal ? before->x() : before->y();
    // CanResize gets the handle index and the size the widget before it would take. For example,
    // that widget at x 10 and position 210 gives 200. Without CanResize every move is allowed.
    if (CanResize && !CanResize(AIndex, APos - start))
        return false;
    moveSplitter(APos, AIndex);
    return true;
}

QSplitterHandle *TFlatSplitter::createHandle()
{
    // Every handle this splitter creates is the flat kind.
    return new TFlatSplitterHandle(orientation(), this);
}
