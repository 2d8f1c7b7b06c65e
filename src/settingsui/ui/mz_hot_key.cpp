/*
 * Draws one key box: a filled rectangle with a one-pixel border, the caption centred in black, and
 * the style's focus frame while it has focus. A left click emits Clicked. The setters and focus
 * changes only schedule a repaint.
 */
#include "settingsui/ui/mz_hot_key.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

TMzHotKey::TMzHotKey(QWidget *AParent)
    : QWidget(AParent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TMzHotKey::SetCaption(const QString &AValue)
{
    // An unchanged caption skips the repaint; the colour setters always repaint.
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    update();
}

void TMzHotKey::SetBorderColor(const QColor &AValue)
{
    FBorderColor = AValue;
    update();
}

void TMzHotKey::SetColor(const QColor &AValue)
{
    FColor = AValue;
    update();
}

QSize TMzHotKey::sizeHint() const
{
    // The box is sized to fit the text "NextTrk" with 8 pixels on each side and 4 above and below.
    // Every box is therefore the same size, whatever its caption.
    return {fontMetrics().horizontalAdvance(QStringLiteral("NextTrk")) + 16, fontMetrics().height() + 8};
}

void TMzHotKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FColor);
    p.setPen(FBorderColor);
    // A rectangle drawn with a one-pixel pen covers one extra pixel right and below. Shrinking it
    // by one keeps the border inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter, FCaption);
    if (hasFocus()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        // The focus frame is inset one pixel so it sits inside the border.
        o.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}

void TMzHotKey::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() == Qt::LeftButton)
        Q_EMIT Clicked();
    QWidget::mousePressEvent(AEvent);
}

void TMzHotKey::focusInEvent(QFocusEvent *AEvent)
{
    update();
    QWidget::focusInEvent(AEvent);
}

void TMzHotKey::focusOutEvent(QFocusEvent *AEvent)
{
    update();
    QWidget::focusOutEvent(AEvent);
}
