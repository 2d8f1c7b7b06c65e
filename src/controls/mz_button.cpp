/*
 * Two self-painted buttons. TMzButton draws one of four state pictures chosen by down and hover,
 * then either a caption at its right edge or a centred image. It turns mouse and Space presses
 * into OnMouseDown, OnClick and OnMouseUp, and toggles Down when it is a check button. TMzButton2
 * fills its face with one of four colours, draws a scaled image and caption from the left, and
 * reports clicks without a pressed look. Both keep an accessible name that follows the down state,
 * and draw the dotted focus mark while focused.
 */
#include "controls/mz_button.h"

#include "controls/dpi_scale.h"

#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

TMzButton::TMzButton(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    UpdateAccessibleText();
}

void TMzButton::SetDown(bool value)
{
    if (value != FDown) {
        FDown = value;
        UpdateAccessibleText();
        update();
    }
    // OnDownChange fires on every call, even when the value stays the same. The repaint and the
    // name update happen only on a change.
    Q_EMIT OnDownChange();
}

void TMzButton::SetCaption(const QString &value)
{
    FCaption = value;
    UpdateAccessibleText();
    update();
}

void TMzButton::setImg_Normal(const QPixmap &p)
{
    FImgNormal = p;
    update();
}

void TMzButton::setImg_Over(const QPixmap &p)
{
    FImgMouse = p;
    update();
}

void TMzButton::setImg_Down(const QPixmap &p)
{
    FImgDown = p;
    update();
}

void TMzButton::setImg_DownAndOver(const QPixmap &p)
{
    FImgDownOver = p;
    update();
}

void TMzButton::setImage(const QPixmap &p)
{
    FImage = p;
    update();
}

void TMzButton::setShiftCaption(bool v)
{
    FShiftCaption = v;
    update();
}

void TMzButton::UpdateState()
{
    // Checks the cursor position directly, so the hover look can be set right even when no enter
    // or leave event arrived.
    const bool over = rect().contains(mapFromGlobal(QCursor::pos()));
    if (over != FMouseOver) {
        FMouseOver = over;
        update();
    }
}

void TMzButton::UpdateAccessibleText()
{
    QString text = QStringLiteral("%1 button").arg(Hint());
    if (FDown)
        text += QStringLiteral(" active");
    setAccessibleName(text);
}

void TMzButton::Click()
{
    // Clears the pressed flag first, so the OnClick handler already finds the button released.
    FPressed = false;
    Q_EMIT OnClick();
}

QPixmap TMzButton::pictureFor(bool down, bool over, const QPixmap &normal, const QPixmap &overPic,
                              const QPixmap &downPic, const QPixmap &downOver)
{
    // Up: the hover or normal picture as given, even if it is empty. Down and not hovered: the
    // down picture. Down and hovered: the first non-null of down-over, down and over. For example,
    // with only normal and down set, a hovered down button shows the down picture.
    if (!down)
        return over ? overPic : normal;
    if (!over)
        return downPic;
    for (const QPixmap *p : {&downOver, &downPic, &overPic})
        if (!p->isNull())
            return *p;
    return {};
}

void TMzButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // An unavailable button must not look like one that can be pressed.
    if (!isEnabled())
        p.setOpacity(0.4);
    // A button held by the mouse or by Space looks the same as one that is Down.
    const bool down = FDown || FPressed;
    const QPixmap pic = pictureFor(down, FMouseOver, FImgNormal, FImgMouse, FImgDown, FImgDownOver);
    if (!pic.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), pic);
    }
    if (!FCaption.isEmpty()) {
        QFont f = font();
        p.setFont(f);
        p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : QColor(0x80, 0x80, 0x80));
        const QFontMetrics fm(f);
        // The caption is right-aligned 2 pixels from the edge and centred, then raised one pixel:
        // height 24 with font height 15 gives y = trunc(12 - 7.5) - 1 = 3.
        int x = width() - fm.horizontalAdvance(FCaption) - 2;
        int y = int(std::trunc(height() / 2.0 - fm.height() / 2.0)) - 1;
        // The caption moves one pixel right and down only with ShiftCaption. The image below moves
        // whenever the button is down.
        if (down && FShiftCaption) {
            ++x;
            ++y;
        }
        p.drawText(x, y + fm.ascent(), FCaption);
    } else if (!FImage.isNull()) {
        // Centred by its size in logical pixels, so a high-density pixmap is not placed by its
        // device size.
        const QSize s = FImage.deviceIndependentSize().toSize();
        int x = int(std::trunc(width() / 2.0 - s.width() / 2.0));
        int y = int(std::trunc(height() / 2.0 - s.height() / 2.0)) - 1;
        if (down) {
            ++x;
            ++y;
        }
        p.drawPixmap(x, y, FImage);
    }
    if (hasFocus())
        orvanta::drawFocusMark(p, rect());
}

void TMzButton::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    FMouseOver = true;
    update();
}

void TMzButton::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    FMouseOver = false;
    update();
}

void TMzButton::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    // Hover is only set here while the button is not down. OnMouseMove is sent for every move,
    // inside or outside the button.
    if (rect().contains(pt) && !FMouseOver && !FDown) {
        FMouseOver = true;
        repaint();
    }
    Q_EMIT OnMouseMove(pt.x(), pt.y());
}

void TMzButton::press(Qt::MouseButton button, int x, int y)
{
    // With user clicks turned off, press and release neither change the look nor emit anything.
    if (!FAllowUserClick)
        return;
    Q_EMIT OnMouseDown(x, y);
    // Only the left button gives the pressed look. The other buttons still send OnMouseDown.
    if (button == Qt::LeftButton)
        FPressed = true;
    update();
}

void TMzButton::release(Qt::MouseButton button, int x, int y)
{
    if (!FAllowUserClick)
        return;
    if (button == Qt::LeftButton) {
        // A check button flips Down on each left release, whether the release is inside the button
        // or outside it.
        if (FCheckButton)
            SetDown(!FDown);
        UpdateAccessibleText();
        FPressed = false;
    }
    Q_EMIT OnMouseUp(x, y);
    update();
}

void TMzButton::mousePressEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    press(e->button(), pt.x(), pt.y());
}

void TMzButton::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    // The click comes first, so a check button's handler still sees the old Down.
    if (e->button() == Qt::LeftButton && rect().contains(pt))
        Click();
    release(e->button(), pt.x(), pt.y());
}

void TMzButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    Q_EMIT OnDblClick();
    // The second press of a double click arrives as this event, so it is passed on as a press to
    // keep press and release paired.
    mousePressEvent(e);
}

void TMzButton::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space) {
        // Auto-repeats are ignored, so holding Space gives one press and one release.
        if (!e->isAutoRepeat())
            press(Qt::LeftButton, 0, 0);
        return;
    }
    QWidget::keyPressEvent(e);
}

void TMzButton::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space) {
        if (!e->isAutoRepeat()) {
            release(Qt::LeftButton, 0, 0);
            // Here Click follows release, so a check button's handler already sees the new Down.
            Click();
        }
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void TMzButton::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // Repainted at once so the focus mark shows or goes away.
    repaint();
}

void TMzButton::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    repaint();
}

TMzButton2::TMzButton2(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills every pixel of the button, so Qt can skip clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateAccessibleText();
}

void TMzButton2::SetDown(bool value)
{
    FDown = value;
    UpdateAccessibleText();
    update();
}

void TMzButton2::setCaption(const QString &caption)
{
    FCaption = caption;
    UpdateAccessibleText();
}

void TMzButton2::UpdateAccessibleText()
{
    setAccessibleName(QStringLiteral("%1 button state %2")
                          .arg(FCaption, FDown ? QStringLiteral("active") : QStringLiteral("normal")));
}

orvanta::ColorRef TMzButton2::fillColor() const
{
    // For example, a down button under the cursor uses FColorHoverDown.
    if (FDown)
        return FMouseHover ? FColorHoverDown : FColorDown;
    return FMouseHover ? FColorHover : FColorNormal;
}

void TMzButton2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor fill = orvanta::toQColor(fillColor(), &palette());
    p.fillRect(rect(), fill);
    p.setPen(orvanta::toQColor(FFrameColor, &palette()));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    const int ppi = orvanta::widgetPpi(this);
    const int m = orvanta::scaleToDpi(4, ppi);
    const QSize img = FImage.isNull() ? QSize(0, 0) : FImage.deviceIndependentSize().toSize();
    if (!FImage.isNull()) {
        // The image is scaled from its logical size by ppi/96 and centred vertically. At 144 ppi a
        // 16×16 image becomes 24×24, drawn at margin m = 6.
        const int y = (height() - orvanta::scaleToDpi(img.height(), ppi)) / 2;
        const int h = img.height() * ppi / 96;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRect(m, y, orvanta::scaleToDpi(img.width(), ppi), h), FImage);
    }
    p.setFont(font());
    const QFontMetrics fm(font());
    // The caption starts after the image and a 4-pixel gap, both scaled: at 144 ppi with a 16-wide
    // image, x = 6 + 30 = 36.
    const int x = m + orvanta::scaleToDpi(img.width() + 4, ppi);
    const int y = (height() - fm.height()) / 2;
    // The caption reads on the button's own face whatever the window style's text colour.
    p.setPen(orvanta::readableTextOn(palette().color(QPalette::ButtonText), fill));
    p.drawText(x, y + fm.ascent(), FCaption);
    if (hasFocus())
        orvanta::drawFocusMark(p, rect().adjusted(1, 1, -1, -1));
}

void TMzButton2::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    FMouseHover = true;
    update();
}

void TMzButton2::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    FMouseHover = false;
    update();
}

// No pressed state is kept. A press only reports its position.
void TMzButton2::mousePressEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    Q_EMIT OnMouseDown(pt.x(), pt.y());
}

void TMzButton2::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton && rect().contains(pt))
        Q_EMIT OnClick();
    Q_EMIT OnMouseUp(pt.x(), pt.y());
}

void TMzButton2::mouseDoubleClickEvent(QMouseEvent *e)
{
    Q_EMIT OnDblClick();
    mousePressEvent(e);
}

void TMzButton2::keyReleaseEvent(QKeyEvent *e)
{
    // Space acts only on release, and only once per press, because repeats are skipped.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        Q_EMIT OnClick();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void TMzButton2::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    update();
}

void TMzButton2::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}
