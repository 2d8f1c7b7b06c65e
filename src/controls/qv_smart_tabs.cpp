/*
 * Lays out, hit-tests and handles input for a strip of overlapping slanted tabs, and keeps one
 * list of TTab entries and the active index in step with the host through signals and the
 * std::function callbacks. CalcTabWidth and the polygon helpers produce the geometry, and relayout
 * recomputes it after any change of count, size or option. Every hit test (GetTabAtXY,
 * GetCloseButtonAt, IsOverAddButton) reuses the same TabRect and polygons that painting uses.
 * Mouse handlers run in press, move, release order: a press arms a close press, a tab drag or the
 * add button, a move updates hover or drags, and a release fires the action and clears the state.
 */
#include "controls/qv_smart_tabs.h"

#include "controls/dpi_scale.h"
#include "core/util/mz_color.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <cmath>

using orvanta::ColorRef;

namespace {

// How long, in milliseconds, a tab hint stays up before QToolTip hides it.
constexpr int kHintHideMs = 12000;

} // namespace

TqvSmartTabs::TqvSmartTabs(QWidget *parent)
    : QWidget(parent)
{
    // Default size; the add button scales with height, so on a 27-pixel bar it is 20 by 15 (27 ×
    // 20 / 27 and 27 × 15 / 27).
    resize(150, 27);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    // Mouse tracking lets mouseMoveEvent update the hot tab, close box and add button without a
    // button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus); // TabStop is off until a host turns it on
    // PaintTabs fills the whole rect itself unless Transparent is set, so Qt need not erase first;
    // SetTransparent flips this.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // Colours are built before the first paint and metrics before SetActiveTab; with no tabs yet,
    // that call only resets the index to 0 and emits nothing.
    CreateGdiObjects();
    UpdateMetrics();
    SetActiveTab(0);
}

TqvSmartTabs::~TqvSmartTabs() = default;

int TqvSmartTabs::ScaleValue(int n) const
{
    return orvanta::scaleToDpi(n, this);
}

// Base sizes at 96 dpi scaled for this widget: the top margin of the tabs, the width below which
// auto-hidden close boxes disappear, and how far neighbouring tabs overlap.
void TqvSmartTabs::UpdateMetrics()
{
    FTabOffsetTop = ScaleValue(4);
    FMinCloseWidth = ScaleValue(60);
    FTabOverLap = ScaleValue(18);
}

// Shares the free width evenly, then clamps it to a minimum of 20 and to MaxWidth (both scaled),
// and adds the overlap back so neighbours slant into each other. Example at scale 1: width 600,
// offset 0, button shown, 3 tabs gives avail = 600 − 18 − 24 = 558 and 558 / 3 = 186, which is
// capped at 120, so FTabWidth = 138 and Step() = 120.
void TqvSmartTabs::CalcTabWidth()
{
    int avail = width() - (FTabOffset + FTabOverLap);
    if (FShowButton)
        avail -= ScaleValue(24);
    const int count = Count();
    int w = count > 0 ? avail / count : 0;
    if (w < ScaleValue(20))
        w = ScaleValue(20);
    if (count * (w - FTabOverLap) > avail)
        w = ScaleValue(FMaxWidth);
    if (w > ScaleValue(FMaxWidth))
        w = ScaleValue(FMaxWidth);
    FTabWidth = w + FTabOverLap;
}

// The geometry follows the tab count, size and options at once, so hit tests agree with what the next
// paint shows even before it runs.
void TqvSmartTabs::relayout()
{
    UpdateMetrics();
    CalcTabWidth();
    // FTabsHeight centres the close box vertically.
    FTabsHeight = height() - 1 - FTabOffsetTop;
    update();
}

// Tabs start every Step() pixels from FTabOffset, and negative indexes clamp to the first slot;
// the rect is FTabWidth wide, so it includes the overlap.
QRect TqvSmartTabs::TabRect(int i) const
{
    const int left = FTabOffset + std::max(i, 0) * Step();
    return QRect(QPoint(left, FTabOffsetTop), QPoint(left + FTabWidth, height() - 1));
}

// Ten points: a left side rising about 11 scaled pixels, a small bevel into the top edge, and the
// same mirrored on the right. Painting and hit tests both use this outline, so they agree.
QPolygon TqvSmartTabs::GetTabPolygon(int left, int right) const
{
    const int top = FTabOffsetTop;
    const int bottom = height() - 1;
    auto S = [this](int n) { return ScaleValue(n); };
    return QPolygon({QPoint(left, bottom), QPoint(left + S(2), bottom - S(3)), QPoint(left + S(11), top + S(2)),
                     QPoint(left + S(12), top + S(1)), QPoint(left + S(14), top), QPoint(right - S(14), top),
                     QPoint(right - S(12), top + S(1)), QPoint(right - S(11), top + S(2)),
                     QPoint(right - S(2), bottom - S(3)), QPoint(right, bottom)});
}

// Even-odd ray casting. Each edge that spans Y and meets the rightward ray from X toggles inside.
// The y test is half-open, so a vertex shared by two edges counts once and horizontal edges never
// count. j starts at the last point, which closes the polygon without a repeated vertex.
bool TqvSmartTabs::PointInPolygon(const QPolygon &points, int X, int Y)
{
    bool inside = false;
    const int n = int(points.size());
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const QPoint &pi = points[i];
        const QPoint &pj = points[j];
        if (((pi.y() <= Y && Y < pj.y()) || (pj.y() <= Y && Y < pi.y()))
            && double(X) < double(pj.x() - pi.x()) * (Y - pi.y()) / double(pj.y() - pi.y()) + pi.x())
            inside = !inside;
    }
    return inside;
}

// Finds the slot by division, then resolves the overlap. A point in tab i's left slant can also
// lie in tab i−1's right slant; the left neighbour wins unless tab i is active and contains the
// point. Example: step 120, offset 0, X = 130 gives i = 1, and if tab 0's polygon also holds the
// point, 0 is returned.
int TqvSmartTabs::GetTabAtXY(int X, int Y) const
{
    const int step = Step();
    const int dx = X - FTabOffset;
    // A non-positive step would divide by zero; the right bound is the last tab's right edge,
    // Count × step + overlap.
    if (step <= 0 || dx <= 0 || dx >= Count() * step + FTabOverLap)
        return -1;
    int i = dx / step;
    auto inside = [&](int t) {
        const QRect r = TabRect(t);
        return PointInPolygon(GetTabPolygon(r.left(), r.left() + FTabWidth), X, Y);
    };
    if (i > 0 && inside(i - 1) && !(i == FActiveTab && inside(i)))
        --i;
    // A point in the last tab's trailing overlap gives i == Count(), and it is kept only if the
    // step back landed on tab Count() − 1.
    if (i >= Count() || !inside(i))
        return -1;
    return i;
}

// With auto-hide on, tabs other than the active one have no close box while tabs are narrower than
// FMinCloseWidth.
int TqvSmartTabs::GetCloseButtonAt(int X, int Y) const
{
    const int t = GetTabAtXY(X, Y);
    if (FShowClose && FAutoHideClose && t != FActiveTab && FTabWidth < FMinCloseWidth)
        return -1;
    if (t == -1)
        return -1;
    const int right = TabRect(t).left() + FTabWidth;
    // A 12-by-12 box near the tab's right edge, placed around the vertical middle of the tab area.
    const QRect box(right - ScaleValue(26) - ScaleValue(3),
                    FTabOffsetTop + FTabsHeight / 2 + ScaleValue(2) - ScaleValue(8), ScaleValue(12), ScaleValue(12));
    return box.contains(X, Y) ? t : -1;
}

// Outline of the add button. It starts at the last tab's right edge and its size follows the bar
// height.
QPolygon TqvSmartTabs::AddButtonPolygon() const
{
    const int base = FTabOffset + Count() * Step() + FTabOverLap;
    const int r = base + int(orvanta::roundEven(height() * 20.0 / 27.0));
    const int e = FTabOffsetTop + int(orvanta::roundEven(height() * 15.0 / 27.0));
    const int t = FTabOffsetTop;
    return QPolygon({QPoint(base + 4, e), QPoint(base + 1, e - 2), QPoint(base - 4, t + 2), QPoint(base - 3, t),
                     QPoint(r - 8, t), QPoint(r - 5, t + 2), QPoint(r, e - 2), QPoint(r, e)});
}

bool TqvSmartTabs::IsOverAddButton(int X, int Y) const
{
    return PointInPolygon(AddButtonPolygon(), X, Y);
}

// Mixes the three low bytes; the top byte of the result is always zero. Example with Percent 80,
// so w = 204: c1 = 255, c2 = 0 gives 52020 / 256 = 203; c1 = 0, c2 = 255 gives 255 − 204 = 51.
ColorRef TqvSmartTabs::BlendColors(ColorRef C1, ColorRef C2, int Percent)
{
    const int w = int(orvanta::roundEven(Percent * 2.55)) & 0xFF;
    ColorRef out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c1 = int((C1 >> shift) & 0xFF);
        const int c2 = int((C2 >> shift) & 0xFF);
        const int d = w * (c1 - c2);
        // Integer division truncates toward zero, so negative products are rounded down by hand to
        // keep floor for both signs.
        const int step = d >= 0 ? d / 256 : -((-d + 255) / 256); // floor
        out |= ColorRef((c2 + step) & 0xFF) << shift;
    }
    return out;
}

// ---- properties ------------------------------------------------------------------------------------------

void TqvSmartTabs::SetActiveTab(int value)
{
    // Out-of-range values, including any value on an empty bar, reset the index to 0. They skip
    // OnTabChange and the accessible name, and leave SkipTabChangeEvent set.
    if (value < 0 || value >= Count()) {
        FActiveTab = 0;
        update();
        return;
    }
    FActiveTab = value;
    // The signal fires even when value equals the current tab; SkipTabChangeEvent suppresses one
    // emission and is cleared by every in-range write.
    if (!SkipTabChangeEvent)
        Q_EMIT OnTabChange();
    SkipTabChangeEvent = false;
    UpdateWindowText();
    update();
}

void TqvSmartTabs::SetActiveTab2(int value)
{
    // -1 means no second highlighted tab, and out-of-range values clear it.
    FActiveTab2 = (value < 0 || value >= Count()) ? -1 : value;
    update();
}

void TqvSmartTabs::SetAutoHideClose(bool v)
{
    FAutoHideClose = v;
    update();
}

void TqvSmartTabs::SetColor(ColorRef c)
{
    FColor = c;
    // Fill and outline colours derive from this value, so they are rebuilt before the repaint.
    CreateGdiObjects();
    update();
}

void TqvSmartTabs::SetColorBackground(ColorRef c)
{
    FColorBackground = c;
    CreateGdiObjects();
    update();
}

void TqvSmartTabs::SetColorActiveTab2(ColorRef c)
{
    FColorActiveTab2 = c;
    CreateGdiObjects();
    update();
}

void TqvSmartTabs::SetFontColor(ColorRef c)
{
    FFontColor = c;
    update();
}

void TqvSmartTabs::SetShowButton(bool v)
{
    FShowButton = v;
    // The add button takes 24 scaled pixels from the tab area, so tab widths change.
    relayout();
}

void TqvSmartTabs::SetShowClose(bool v)
{
    FShowClose = v;
    update();
}

void TqvSmartTabs::SetShowImages(bool v)
{
    FShowImages = v;
    update();
}

void TqvSmartTabs::SetTabOffset(int v)
{
    FTabOffset = v;
    relayout();
}

void TqvSmartTabs::SetTransparent(bool v)
{
    FTransparent = v;
    // A transparent bar needs Qt to paint the parent under it first, so the opaque-paint promise
    // is withdrawn.
    setAttribute(Qt::WA_OpaquePaintEvent, !v);
    update();
}

void TqvSmartTabs::SetMaxWidth(int v)
{
    // The step between tabs must stay positive.
    FMaxWidth = std::max(v, 1);
    relayout();
}

void TqvSmartTabs::SetTabs(const QList<TTab> &tabs)
{
    // Replaces every tab. OnTabChange fires unconditionally. If the active index falls past the
    // end, it is first clamped through SetActiveTab, which can emit once more; an empty list ends
    // with the index at 0.
    FTabs = tabs;
    relayout();
    if (FActiveTab > Count() - 1)
        SetActiveTab(Count() - 1);
    Q_EMIT OnTabChange();
}

QStringList TqvSmartTabs::Captions() const
{
    QStringList out;
    for (const TTab &t : FTabs)
        out << t.caption;
    return out;
}

void TqvSmartTabs::SetCaptions(const QStringList &captions)
{
    // Tabs built from captions carry empty objects, so any objects attached earlier are dropped.
    QList<TTab> tabs;
    for (const QString &c : captions)
        tabs.append({c, {}});
    SetTabs(tabs);
}

void TqvSmartTabs::AddTab(const QString &ATab)
{
    AddObject(ATab, {});
}

void TqvSmartTabs::AddObject(const QString &ATab, const QVariant &AObject)
{
    // Appends and activates the new tab by writing the index directly. This gives one OnTabChange,
    // no SkipTabChangeEvent check and no accessible-name update.
    FTabs.append({ATab, AObject});
    FActiveTab = Count() - 1;
    relayout();
    Q_EMIT OnTabChange();
}

void TqvSmartTabs::InsertTab(int AIndex, const QString &ATab)
{
    InsertObj(AIndex, ATab, {});
}

void TqvSmartTabs::InsertObj(int AIndex, const QString &ATab, const QVariant &AObject)
{
    // Only existing positions are accepted; AIndex == Count() is rejected, so appending goes
    // through AddObject.
    if (AIndex < 0 || AIndex >= Count())
        return;
    FTabs.insert(AIndex, {ATab, AObject});
    FActiveTab = AIndex;
    relayout();
    Q_EMIT OnTabChange();
}

void TqvSmartTabs::DeleteTab(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        return;
    FTabs.removeAt(AIndex);
    // The active index stays on the same position and moves to the new last tab if it fell off the
    // end; removing the only tab leaves -1.
    if (FActiveTab > Count() - 1)
        FActiveTab = Count() - 1;
    relayout();
    Q_EMIT OnTabChange();
}

void TqvSmartTabs::SelectNextTab(int Step)
{
    if (Count() == 0)
        return;
    // Wraps at both ends: Step 1 from the last tab reaches 0 through the modulo, and any sum below
    // zero jumps to the last tab. Screen readers are told and focus is taken even when the index
    // does not change.
    int n = FActiveTab + Step;
    if (n < 0)
        n = Count() - 1;
    n %= Count();
    if (n != FActiveTab)
        SetActiveTab(n);
    announceFocus();
    setFocus(Qt::TabFocusReason);
}

// ---- accessibility ---------------------------------------------------------------------------------------

void TqvSmartTabs::UpdateWindowText()
{
    if (FActiveTab < 0 || FActiveTab >= Count())
        return;
    QString text = FTabs[FActiveTab].caption;
    // A blank caption lets OnHint supply the spoken text; the name ends in " Tab", e.g. "Inbox
    // Tab".
    if (text.trimmed().isEmpty() && OnHint)
        OnHint(this, FActiveTab, text);
    setAccessibleName(text + QStringLiteral(" Tab"));
}

// Screen readers follow focus events: a fresh focus event on the bar makes them read its new name.
void TqvSmartTabs::announceFocus()
{
    if (!QAccessible::isActive())
        return;
    // The name change goes first and the focus event second, so the reader announces the updated
    // name.
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleEvent focus(this, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void TqvSmartTabs::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    UpdateWindowText();
    // The focus mark is drawn only while the bar has focus, so both focus changes repaint at once.
    repaint();
}

void TqvSmartTabs::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    UpdateWindowText();
    repaint();
}

// ---- input -----------------------------------------------------------------------------------------------

void TqvSmartTabs::setHot(int &field, int value)
{
    // Assigns and schedules a repaint only on change, so moves within one tab do not flood paints.
    if (field != value) {
        field = value;
        update();
    }
}

void TqvSmartTabs::setHot(bool &field, bool value)
{
    if (field != value) {
        field = value;
        update();
    }
}

void TqvSmartTabs::showTabPopup(const QPoint &globalPos)
{
    // QPointer turns null once the menu is destroyed; with no menu set, nothing pops up.
    if (FTabPopupMenu)
        FTabPopupMenu->popup(globalPos);
}

void TqvSmartTabs::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    const QPoint pt = e->position().toPoint();
    // Every press starts clean: no close press, no drag and no armed drag point.
    FTabX = -1;
    FCloseDown = false;
    FDragging = false;
    FDragPoint = QPoint(-1, -1);
    if (e->button() == Qt::RightButton) {
        // Hosts read RightClickTabIdx from their menu handlers; a click off the tabs records -1
        // and shows no menu.
        FRightClickTabIdx = GetTabAtXY(pt.x(), pt.y());
        if (FRightClickTabIdx >= 0)
            showTabPopup(e->globalPosition().toPoint());
    } else if (e->button() == Qt::LeftButton) {
        // The close box comes before selection. A close press only shows the button pressed, and
        // the tab closes on release.
        FTabX = GetCloseButtonAt(pt.x(), pt.y());
        if (FTabX >= 0 && FShowClose) {
            FCloseDown = true;
            update();
        } else {
            const int t = GetTabAtXY(pt.x(), pt.y());
            if (t >= 0) {
                // Selecting fires OnTabChange on press, and the press point arms a possible drag
                // of that tab.
                SetActiveTab(t);
                FDragTab = t;
                FDragPoint = pt;
            }
            update();
        }
        if (FShowButton)
            setHot(FButtonDown, IsOverAddButton(pt.x(), pt.y()));
    }
}

void TqvSmartTabs::mouseMoveEvent(QMouseEvent *e)
{
    QWidget::mouseMoveEvent(e);
    const QPoint pt = e->position().toPoint();
    if (!FDragging) {
        // Clearing the tooltip lets each QEvent::ToolTip build the hint for the tab now under the
        // pointer.
        setToolTip(QString());
        setHot(FHotIdx, GetTabAtXY(pt.x(), pt.y()));
        const int c = GetCloseButtonAt(pt.x(), pt.y());
        // While a close box is pressed its index stays fixed; otherwise it follows the pointer.
        if (!FCloseDown)
            setHot(FTabX, c);
        // A pressed close button shows pressed only while the pointer stays on it.
        setHot(FHotClose, FTabX == c && c >= 0);
        if (FShowButton) {
            FHotButton = IsOverAddButton(pt.x(), pt.y());
            update();
        }
        if ((e->buttons() & Qt::LeftButton) && FAllowTabDrag && FDragPoint != QPoint(-1, -1)) {
            const int dx = pt.x() - FDragPoint.x();
            const int dy = pt.y() - FDragPoint.y();
            const int d = int(std::sqrt(double(dx) * dx + double(dy) * dy));
            if (d > 5 && d < 10) {
                FDragging = true;
                FDragPoint = QPoint(-1, -1);
                // FDragOff is the grab offset inside the active tab, so the dragged tab keeps its
                // place under the pointer instead of snapping its left edge to it.
                FDragOff = pt.x() - (FTabOffset + Step() * FActiveTab);
                FDragX = pt.x() - FDragOff;
            }
        }
        return;
    }
    // During a drag only X matters, so the hit test is made at mid-height.
    const int t = GetTabAtXY(pt.x(), height() / 2);
    if (t >= 0 && t != FDragTab) {
        // The list, the host (through OnTabMove) and the indexes move together, so the next swap
        // starts from the dragged tab's new slot.
        FTabs.move(FDragTab, t);
        Q_EMIT OnTabMove(FDragTab, t);
        FActiveTab = t;
        FDragTab = t;
        FHotClose = false;
    }
    // The dragged tab is painted at FDragX, kept within the bar's width.
    FDragX = std::min(std::max(pt.x() - FDragOff, 0), width() - FTabWidth);
    update();
}

void TqvSmartTabs::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    const QPoint pt = e->position().toPoint();
    if (FDragging) {
        FDragging = false;
        update();
    }
    // The add click needs both press and release on the button; moving off before release cancels
    // it.
    if (FShowButton && FButtonDown && IsOverAddButton(pt.x(), pt.y())) {
        Q_EMIT OnAddClick();
        update();
    }
    // Closes only if the release lands on the same tab's close box as the press. OnCloseTab
    // decides, with close starting false, so without a handler nothing is removed.
    if (FShowClose && FCloseDown && FTabX >= 0 && GetCloseButtonAt(pt.x(), pt.y()) == FTabX) {
        bool close = false;
        if (OnCloseTab)
            OnCloseTab(this, FTabX, close);
        if (close)
            DeleteTab(FTabX);
        update();
    }
    // Button press and hover flags clear on every release, whichever mouse button it was.
    FButtonDown = false;
    FHotButton = false;
    FCloseDown = false;
    FHotClose = false;
    FTabX = -1;
}

void TqvSmartTabs::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    Q_EMIT OnMouseEnter();
}

void TqvSmartTabs::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    FHotIdx = -1;
    // A pressed close box keeps its index, so a release after leaving and coming back can still
    // match.
    if (!FCloseDown)
        FTabX = -1;
    update();
    Q_EMIT OnMouseLeave();
}

void TqvSmartTabs::keyPressEvent(QKeyEvent *e)
{
    QWidget::keyPressEvent(e);
    switch (e->key()) {
    case Qt::Key_Right:
        SelectNextTab(1);
        break;
    case Qt::Key_Left:
        SelectNextTab(-1);
        break;
    case Qt::Key_Menu:
        // The Menu key opens the tab menu for the active tab, just below the bar's left corner.
        FRightClickTabIdx = FActiveTab;
        showTabPopup(mapToGlobal(QPoint(0, height())));
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: // the plus key without Shift on most layouts
        if (FShowButton)
            Q_EMIT OnAddClick();
        break;
    case Qt::Key_Minus:
        // Minus asks the host to close the active tab, the same way a click on its close box does.
        if (FShowClose && OnCloseTab) {
            bool close = false;
            OnCloseTab(this, FActiveTab, close);
            if (close)
                DeleteTab(FActiveTab);
            update();
        }
        break;
    default:
        break;
    }
}

// Catches Ctrl+Tab here because QWidget::event treats Tab and Backtab as focus navigation before
// keyPressEvent is called.
bool TqvSmartTabs::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        // Ctrl+Tab steps through the tabs instead of moving the focus on.
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (k->modifiers() & Qt::ControlModifier)) {
            SelectNextTab((k->modifiers() & Qt::ShiftModifier) || k->key() == Qt::Key_Backtab ? -1 : 1);
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride: {
        auto *k = static_cast<QKeyEvent *>(e);
        // Accepting the override keeps Left and Right from being taken by a shortcut, so they
        // reach keyPressEvent.
        if (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right) {
            e->accept();
            return true;
        }
        break;
    }
    case QEvent::ToolTip: {
        auto *h = static_cast<QHelpEvent *>(e);
        const int t = GetTabAtXY(h->pos().x(), h->pos().y());
        if (t < 0)
            break;
        QString text = FTabs[t].caption;
        if (OnHint)
            OnHint(this, t, text);
        const QRect r = TabRect(t);
        // Passing the tab rect hides the hint once the pointer leaves that tab; OnHint may have
        // replaced the caption text.
        QToolTip::showText(h->globalPos(), text, this, r, kHintHideMs);
        return true;
    }
    default:
        break;
    }
    return QWidget::event(e);
}

void TqvSmartTabs::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Width changes the tab width, and height changes FTabsHeight and the polygons.
    relayout();
}

void TqvSmartTabs::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        CreateGdiObjects(); // system colours follow the palette
}
