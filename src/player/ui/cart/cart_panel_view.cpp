/*
 * Paints and drives the cart wall. A panel widget owns one child view per cart button and places
 * each where the panel logic's CellRect says. Each view repaints when its button emits Changed and
 * turns a mouse release into a MouseUp call. A drag carries an empty payload under a private MIME
 * type, and gDragged records the source for as long as the blocking exec runs. A drop of that type
 * on another view goes to DropButton. URL drops on a view or on the panel go to the panel's
 * DropUrls with a cell index. A Rebuilt signal from the panel replaces every view.
 */
#include "player/ui/cart/cart_panel_view.h"

#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "player/cart/cart_panel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

const char kCartMime[] = "application/x-orvanta-cart-button";
TCartButtonView *gDragged = nullptr;

// COLORREF ($BBGGRR) to a colour.
QColor fromColorRef(int C)
{
    // Byte 0 is red, byte 1 green and byte 2 blue: 0x0000FF gives pure red, and 0xFF0000 pure
    // blue.
    return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

} // namespace

QStringList CartCaptionLines(const QString &AText, const QFont &AFont, int AWidth, int AHeight)
{
    QStringList lines;
    if (AText.isEmpty() || AWidth <= 0)
        return lines;
    const QFontMetrics fm(AFont);
    // The number of whole lines that fit, at least one: an area 50 pixels high with 16-pixel lines
    // gives 3.
    const int fit = std::max(1, AHeight / std::max(1, fm.height()));
    QTextLayout layout(AText, AFont);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(AWidth);
        // With fit 3, lines one and two wrap normally, and the third takes all the remaining text,
        // simplified and elided. With fit 1, the whole caption is elided on the first line.
        if (lines.size() == fit - 1) {
            // The last line that fits takes the rest, cut at its end.
            lines << fm.elidedText(AText.mid(line.textStart()).simplified(), Qt::ElideRight, AWidth);
            break;
        }
        lines << AText.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

TCartButtonView *DraggedCartButton()
{
    return gDragged;
}

TCartButtonView::TCartButtonView(TCartButton *AButton, QWidget *AParent) : QWidget(AParent), FButton(AButton)
{
    setObjectName(QStringLiteral("CartButton%1").arg(AButton->Idx()));
    setAcceptDrops(true);
    connect(AButton, &TCartButton::Changed, this, [this] {
        setAccessibleName(FButton->Caption());
        update();
    });
}

void TCartButtonView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const TCartButton &b = *FButton;
    p.fillRect(rect(), fromColorRef(b.Color));
    // Grey text marks a button whose children are disabled.
    const QColor text = b.ChildrenEnabled ? fromColorRef(b.FontColor) : QColor(0x80, 0x80, 0x80);
    const int m = ScaleToDPI(3);
    QFont f = font();
    const QFontMetrics fm(f);
    const int lineH = fm.height();
    // A bottom strip one line plus 6 scaled pixels high holds the time and, behind it, the
    // progress bar.
    const QRect bottom(0, height() - lineH - ScaleToDPI(6), width(), lineH + ScaleToDPI(6));
    if (b.ProgressVisible && b.ProgressMax > 0) {
        // The bar sits behind the time at the bottom.
        const QRect bar = bottom.adjusted(1, 1, -1, -1);
        p.fillRect(bar, fromColorRef(b.ProgressBackColor));
        // The filled width is proportional to the clamped position: a 100-pixel bar at position 30
        // of 120 fills 25 pixels. The ProgressMax > 0 test above keeps this from dividing by zero.
        const int w = int(double(bar.width()) * std::clamp(b.ProgressPos, 0, b.ProgressMax) / b.ProgressMax);
        p.fillRect(QRect(bar.left(), bar.top(), w, bar.height()), fromColorRef(b.ProgressColor));
        p.setPen(QColor(0x32, 0x32, 0x32));
        p.drawRect(bar.adjusted(0, 0, -1, -1));
    }
    p.setPen(text);
    QFont bold = f;
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRect(m, ScaleToDPI(2), width() - 2 * m, lineH), Qt::AlignLeft | Qt::AlignTop, b.NumText);
    if (b.NotFoundVisible) {
        p.setPen(Qt::red);
        p.drawText(QRect(m, ScaleToDPI(2), width() - 2 * m, lineH), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("error"));
        p.setPen(text);
    }
    p.setFont(f);
    // The caption area lies between the number line at the top and the bottom strip.
    const QRect name(m, ScaleToDPI(2) + lineH, width() - 2 * m, bottom.top() - ScaleToDPI(2) - lineH);
    // The view draws the caption itself: the doubled "&" of the label text is not needed.
    // A caption too long for the cell keeps its beginning: only its end is cut.
    const QStringList lines = CartCaptionLines(b.Caption(), f, name.width(), name.height());
    // The lines are centred vertically. When they are taller than the area, the offset stays at
    // zero and they start at the top.
    int y = name.top() + std::max(0, (name.height() - int(lines.size()) * lineH) / 2);
    for (const QString &line : lines) {
        p.drawText(QRect(name.left(), y, name.width(), lineH), Qt::AlignHCenter | Qt::AlignTop, line);
        y += lineH;
    }
    p.drawText(bottom.adjusted(m, 0, -m, 0), Qt::AlignLeft | Qt::AlignVCenter, b.TimeText);
}

void TCartButtonView::mousePressEvent(QMouseEvent *AEvent)
{
    FMouseDown = true;
    FMousePos = AEvent->position().toPoint();
}

void TCartButtonView::mouseMoveEvent(QMouseEvent *AEvent)
{
    if (!FMouseDown || !(AEvent->buttons() & Qt::LeftButton))
        return;
    const QPoint d = AEvent->position().toPoint() - FMousePos;
    // A drag starts only after the mouse moves more than the platform drag distance plus 5 pixels
    // along either axis.
    const int limit = QApplication::startDragDistance() + 5;
    if (std::abs(d.x()) <= limit && std::abs(d.y()) <= limit)
        return;
    // Cleared before the checks, so one press starts at most one drag. Disabled buttons never
    // start a drag.
    FMouseDown = false;
    if (FDragging || FButton->State() == cbsDisabled)
        return;
    FDragging = true;
    // exec blocks until the drag ends, so gDragged names the source for exactly as long as drops
    // can arrive.
    gDragged = this;
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kCartMime), QByteArray());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    gDragged = nullptr;
    FDragging = false;
}

void TCartButtonView::mouseReleaseEvent(QMouseEvent *AEvent)
{
    FMouseDown = false;
    // A release during a drag is not passed on as a click.
    if (FDragging)
        return;
    FButton->MouseUp(AEvent->button());
}

void TCartButtonView::leaveEvent(QEvent *)
{
    FMouseDown = false;
}

void TCartButtonView::dragEnterEvent(QDragEnterEvent *AEvent)
{
    // Own-type drags are accepted only from another view, so a button is never dropped on itself.
    // URL drags are accepted on every view.
    if (AEvent->mimeData()->hasFormat(QString::fromLatin1(kCartMime)) && gDragged && gDragged != this)
        AEvent->acceptProposedAction();
    else if (AEvent->mimeData()->hasUrls())
        AEvent->acceptProposedAction();
}

void TCartButtonView::dropEvent(QDropEvent *AEvent)
{
    if (AEvent->mimeData()->hasFormat(QString::fromLatin1(kCartMime)) && gDragged && gDragged != this) {
        FButton->DropButton(gDragged->Button());
        AEvent->acceptProposedAction();
    } else if (AEvent->mimeData()->hasUrls() && FButton->CartPanel()) {
        FButton->CartPanel()->DropUrls(FButton->Idx(), AEvent->mimeData()->urls());
        AEvent->acceptProposedAction();
    }
}

TCartPanelView::TCartPanelView(TCartPanel *APanel, QWidget *AParent) : QWidget(AParent), FPanel(APanel)
{
    setObjectName(QStringLiteral("CartPanel"));
    setAcceptDrops(true);
    connect(APanel, &TCartPanel::Rebuilt, this, [this] { Rebuild(); });
    // The cells inherit the wall's font; the number label paints it bold.
    connect(APanel, &TCartPanel::FontChanged, this, [this](const TFont &AFont) { setFont(orvanta::toQFont(AFont)); });
    APanel->HandleNeeded();
    Rebuild();
}

TCartPanelView::~TCartPanelView() = default;

void TCartPanelView::Rebuild()
{
    // Views are deleted and recreated, never reused, so pointers obtained from View before a
    // Rebuild are invalid afterwards.
    for (TCartButtonView *v : FViews)
        delete v;
    FViews.clear();
    for (int i = 0; i < FPanel->ButtonCount(); ++i) {
        auto *v = new TCartButtonView(FPanel->Button(i), this);
        v->show();
        FViews.push_back(v);
    }
    Layout();
}

void TCartPanelView::Layout()
{
    for (int i = 0; i < int(FViews.size()); ++i)
        FViews[std::size_t(i)]->setGeometry(FPanel->CellRect(i, width(), height()));
}

void TCartPanelView::resizeEvent(QResizeEvent *)
{
    Layout();
}

void TCartPanelView::paintEvent(QPaintEvent *)
{
    // The panel colour shows wherever CellRect leaves space between the cells.
    QPainter(this).fillRect(rect(), PanelColor);
}

void TCartPanelView::dragEnterEvent(QDragEnterEvent *AEvent)
{
    if (AEvent->mimeData()->hasUrls())
        AEvent->acceptProposedAction();
}

void TCartPanelView::dropEvent(QDropEvent *AEvent)
{
    const QPoint pos = AEvent->position().toPoint();
    // Only URL drops reach the panel itself, and the drop position picks the cell through
    // CellIdxFromPos.
    FPanel->DropUrls(FPanel->CellIdxFromPos(pos.x(), pos.y(), width(), height()), AEvent->mimeData()->urls());
    AEvent->acceptProposedAction();
}
