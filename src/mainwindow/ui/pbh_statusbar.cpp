/*
 * Paints a status bar of panels: each panel is a label that draws its own background, border,
 * optional image and text in the bar's shared colours, and sizes itself from a base width scaled
 * to the screen or from its content. Owner-drawn panels hand measuring and painting to the bar's
 * callbacks. A left double click travels from panel to bar as the panel's index.
 */
#include "mainwindow/ui/pbh_statusbar.h"

#include "controls/color_ref.h"
#include "core/ui/mz_forms.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kTextMargin = 2;
constexpr int kImageGap = 2;

} // namespace

TpbhStatusPanel::TpbhStatusPanel(TpbhStatusBar *ABar, int AIndex) : QLabel(ABar), FBar(ABar), FIndex(AIndex)
{
    // Example: the panel at index 2 is named StatusPanel2.
    setObjectName(QStringLiteral("StatusPanel%1").arg(AIndex));
    setTextFormat(Qt::PlainText);
}

void TpbhStatusPanel::SetImageIndex(int AIndex)
{
    // The same index returns early, with no relayout or repaint.
    if (FImageIndex == AIndex)
        return;
    FImageIndex = AIndex;
    // The image adds to a fitted panel's width, so the layout must ask for the size hint again.
    updateGeometry();
    update();
}

void TpbhStatusPanel::SetBaseWidth(int AWidth)
{
    FBaseWidth = AWidth;
    updateGeometry();
}

void TpbhStatusPanel::SetFitText(bool AOn)
{
    FFitText = AOn;
    updateGeometry();
}

QSize TpbhStatusPanel::sizeHint() const
{
    // Example at 96 dpi: text 50 px plus two 2 px margins plus 6 gives 60; a 16 px image plus the
    // 2 px gap gives 78; a base width of 100 keeps the panel at 100.
    int w = ScaleToDPI(FBaseWidth);
    if (FFitText) {
        const int textWidth =
            OwnerDraw && FBar->OnMeasurePanel ? FBar->OnMeasurePanel(this) : fontMetrics().horizontalAdvance(text());
        int need = textWidth + 2 * ScaleToDPI(kTextMargin) + 6;
        // An index outside the image list counts as no image, here and when painting.
        if (FImageIndex >= 0 && FImageIndex < FBar->Images.size())
            need += FBar->Images[FImageIndex].deviceIndependentSize().toSize().width() + ScaleToDPI(kImageGap);
        w = qMax(w, need);
    }
    return {w, fontMetrics().height() + 4};
}

QSize TpbhStatusPanel::minimumSizeHint() const
{
    // A fitted panel never shrinks below its content width; any other panel may shrink to zero
    // width.
    return {FFitText ? sizeHint().width() : 0, sizeHint().height()};
}

void TpbhStatusPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, FBar->PanelColor);
    p.setPen(FBar->BorderColor);
    // The rectangle is one pixel smaller at right and bottom so the border lies inside the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The handler gets the whole rectangle after background and border are painted; the plain
    // image and text drawing is skipped.
    if (OwnerDraw && FBar->OnDrawPanel) {
        FBar->OnDrawPanel(this, p, r);
        return;
    }
    int x = r.left() + ScaleToDPI(kTextMargin);
    if (FImageIndex >= 0 && FImageIndex < FBar->Images.size()) {
        const QPixmap &img = FBar->Images[FImageIndex];
        const QSize s = img.deviceIndependentSize().toSize();
        // The image is centred vertically in the panel.
        p.drawPixmap(QPoint(x, r.top() + (r.height() - s.height()) / 2), img);
        x += s.width() + ScaleToDPI(kImageGap);
    }
    p.setPen(FBar->TextColor());
    // The text is clipped to the space right of the margin or image.
    p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void TpbhStatusPanel::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    // Only a left double click is reported; other buttons go to QLabel.
    if (AEvent->button() == Qt::LeftButton) {
        Q_EMIT DoubleClicked(FIndex);
        return;
    }
    QLabel::mouseDoubleClickEvent(AEvent);
}

TpbhStatusBar::TpbhStatusBar(QWidget *AParent) : QStatusBar(AParent)
{
    setSizeGripEnabled(true);
    SetColors(QColor(233, 231, 227), QColor(Qt::gray));
}

TpbhStatusPanel *TpbhStatusBar::AddPanel(bool AStretch)
{
    // The index is the count before the append, so panels are numbered 0, 1, 2 in the order added.
    auto *panel = new TpbhStatusPanel(this, int(FPanels.size()));
    FPanels << panel;
    // The panel's signal is re-emitted as the bar's PanelDblClick.
    connect(panel, &TpbhStatusPanel::DoubleClicked, this, &TpbhStatusBar::PanelDblClick);
    addWidget(panel, AStretch ? 1 : 0);
    return panel;
}

QColor TpbhStatusBar::TextColor() const
{
    // A window style's light text on the light panels would vanish.
    return orvanta::readableTextOn(palette().color(QPalette::WindowText), PanelColor);
}

void TpbhStatusBar::SetColors(const QColor &APanel, const QColor &ABorder)
{
    // New colours repaint every existing panel at once.
    PanelColor = APanel;
    BorderColor = ABorder;
    for (TpbhStatusPanel *p : std::as_const(FPanels))
        p->update();
}

QList<QPixmap> StatusImages(int ASize)
{
    QList<QPixmap> images;
    // The order grey, green, red gives image indexes 0, 1 and 2.
    for (const QColor &c : {QColor(150, 150, 150), QColor(40, 170, 60), QColor(220, 30, 30)}) {
        QPixmap pm(ASize, ASize);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(c.darker(140));
        p.setBrush(c);
        // The 1.5 px inset keeps the outline inside the pixmap; at ASize 16 the dot is 13 px
        // across.
        p.drawEllipse(QRectF(1.5, 1.5, ASize - 3, ASize - 3));
        p.end();
        images << pm;
    }
    return images;
}
