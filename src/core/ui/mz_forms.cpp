/*
 * Window-level helpers shared by the forms. They include a weak pointer to the main window, which
 * resolution lookups start from, and a per-screen PPI cache refreshed after 30 s. There is also
 * DPI scaling by a rounded integer multiply-divide and font propagation that keeps children's
 * relative sizes and added styles. Further helpers cover layout and placement, a drag-driven
 * auto-scroll timer, a days-hours-minutes label and a title-width guard. Shared state lives in
 * function-local statics: the main form, PPI cache, unit names, last menu-close tick and drag
 * probe.
 */
#include "core/ui/mz_forms.h"

#include "core/util/mz_datetime.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMutex>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QWindow>

namespace {

QPointer<QWidget> &mainForm()
{
    // A QPointer, so a destroyed main window reads as null and lookups fall back to the primary
    // screen.
    static QPointer<QWidget> form;
    return form;
}

struct PPICache {
    QMutex lock;
    QHash<const QScreen *, int> ppi;
    // One refresh time shared by every screen's entry, read and written under lock.
    qint64 refreshed = 0;
};
PPICache &ppiCache()
{
    static PPICache cache;
    return cache;
}

struct TimeUnits {
    QString days = QStringLiteral("days");
    QString hours = QStringLiteral("hours");
    QString minutes = QStringLiteral("minutes");
};
TimeUnits &timeUnits()
{
    static TimeUnits units;
    return units;
}

qint64 &lastMenuClose()
{
    // Starts at -1000 so the 100 ms guard in PopupMenuBelowControl does not block the first popup.
    static qint64 tick = -1000;
    return tick;
}

std::function<bool()> &dragProbe()
{
    // By default a drag continues while the left mouse button is held.
    static std::function<bool()> probe = [] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; };
    return probe;
}

// Sizes in points, so fonts sized in pixels and in points compare (96 logical pixels per inch).
double pointsOf(const QFont &f)
{
    // A pixel-sized font converts at 96 per inch: 16 px gives 12 pt.
    return f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
}

void setPoints(QFont &f, double points, bool inPixels)
{
    if (inPixels)
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
    else
        f.setPointSizeF(std::max(1.0, points));
}

struct ExtraStyle {
    bool bold, italic, underline, strikeOut;
};

ExtraStyle extraStyle(const QFont &control, const QFont &form)
{
    // Only styles the child adds beyond the old form font are recorded, so they survive a change
    // of form font.
    return {control.bold() && !form.bold(), control.italic() && !form.italic(),
            control.underline() && !form.underline(), control.strikeOut() && !form.strikeOut()};
}

} // namespace

void SetMainForm(QWidget *Form)
{
    mainForm() = Form;
}

int GetMainFormPPI()
{
    QScreen *screen = nullptr;
    if (QWidget *form = mainForm())
        screen = form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    PPICache &cache = ppiCache();
    QMutexLocker locker(&cache.lock);
    const qint64 now = TickCount64();
    // The current screen is re-read when its entry is missing or the shared stamp is older than
    // 30000 ms. Re-reading resets the stamp, so other screens' entries wait until it expires
    // again.
    if (now - cache.refreshed > 30000 || !cache.ppi.contains(screen)) {
        cache.ppi.insert(screen, qRound(screen->logicalDotsPerInch()));
        cache.refreshed = now;
    }
    return cache.ppi.value(screen);
}

int ScaleToDPI(int Value, int PPI)
{
    // 20 at 144 PPI gives mulDiv(20,144,96) = 30.
    return orvanta::mulDiv(Value, PPI, 96);
}

int ScaleToDPI(int Value)
{
    return ScaleToDPI(Value, GetMainFormPPI());
}

void ScaleFontsToDPI(const QList<QFont *> &Fonts, int OldPPI)
{
    const int current = GetMainFormPPI();
    // Nothing changes for a non-positive or unchanged PPI, and only pixel-sized fonts scale. For
    // example, 13 px from 96 to 120 gives 1560/96 = 16.25, rounded to 16.
    if (OldPPI <= 0 || OldPPI == current)
        return;
    for (QFont *f : Fonts)
        if (f && f->pixelSize() > 0)
            f->setPixelSize(orvanta::mulDiv(f->pixelSize(), current, OldPPI));
}

void SetFormFont(QObject *Form, const QFont &Font, bool Force)
{
    auto *form = qobject_cast<QWidget *>(Form);
    if (!form)
        throw EFormFontError("SetFormFont: component type is not valid");

    const QFont old = form->font();
    struct Kept { QPointer<QWidget> w; double diff; ExtraStyle extra; };
    QList<Kept> kept;
    QList<QPointer<QWidget>> inherit;
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // Skips separate windows, children without a font of their own, and the level graph class
        // by name.
        if (w->isWindow() || !w->testAttribute(Qt::WA_SetFont) || w->inherits("TMzLevelGraph2"))
            continue;
        const QFont own = w->font();
        // A child whose font is in the form's old family simply inherits the new font. A different
        // family, or Force, keeps its size offset and added styles.
        if (Force || own.family() != old.family())
            kept.append({w, pointsOf(own) - pointsOf(old), extraStyle(own, old)});
        else
            inherit.append(w);
    }

    // The form gets the new font first; inheriting children are then reset so that they pick it
    // up.
    form->setFont(Font);
    for (const QPointer<QWidget> &w : std::as_const(inherit))
        if (w)
            w->setFont(QFont()); // back to the parent's font
    for (const Kept &k : std::as_const(kept)) {
        if (!k.w)
            continue;
        QFont f = Font;
        // If the old form font is 9 pt and the child's 11 pt, the offset is 2, and a 10 pt new
        // font gives the child 12 pt. For a pixel-sized new font, the result is converted back to
        // pixels.
        setPoints(f, pointsOf(Font) + k.diff, Font.pointSizeF() <= 0);
        f.setBold(Font.bold() || k.extra.bold);
        f.setItalic(Font.italic() || k.extra.italic);
        f.setUnderline(Font.underline() || k.extra.underline);
        f.setStrikeOut(Font.strikeOut() || k.extra.strikeOut);
        k.w->setFont(f);
    }
}

void SetStandardFormFont(QWidget *Form)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Prefers Segoe UI and falls back to the system family, at 12 px scaled to the main window's
    // PPI.
    f.setFamilies({QStringLiteral("Segoe UI"), f.family()});
    f.setPixelSize(ScaleToDPI(12));
    SetFormFont(Form, f, false);
}

void SetControlsEnabled(const QList<QWidget *> &Controls, bool Value)
{
    for (QWidget *w : Controls)
        w->setEnabled(Value);
}

void SetControlsVisible(const QList<QWidget *> &Controls, bool Value)
{
    for (QWidget *w : Controls)
        w->setVisible(Value);
}

void SetControlsLeft(const QList<QWidget *> &Controls, int Value)
{
    for (QWidget *w : Controls)
        w->move(Value, w->y());
}

void MoveControlsToLeft(const QList<QWidget *> &Controls, int Left)
{
    int prevOldX = 0, prevNewX = Left;
    for (qsizetype i = 0; i < Controls.size(); ++i) {
        QWidget *w = Controls.at(i);
        const int oldX = w->x();
        // Keeps the gaps: the first control goes to Left, and each next keeps its distance to the
        // previous. For example, x 10 and 40 with Left 0 become 0 and 30.
        const int newX = i == 0 ? Left : prevNewX + (oldX - prevOldX);
        w->move(newX, w->y());
        prevOldX = oldX;
        prevNewX = newX;
    }
}

int GetMaxControlWidth(const QList<QWidget *> &Controls, int Limit)
{
    int widest = 0;
    for (const QWidget *w : Controls)
        widest = std::max(widest, w->width());
    // A Limit of 0 or less means no cap; an empty list gives 0.
    return Limit > 0 ? std::min(widest, Limit) : widest;
}

int GetLabelTextRight(const QLabel *Label, int Gap)
{
    // The Gap is scaled to the resolution, and the text width is measured in the label's own font.
    return Label->x() + Label->fontMetrics().horizontalAdvance(Label->text()) + ScaleToDPI(Gap);
}

void EnsureFormOnScreen(QWidget *Form)
{
    const QRect frame = Form->frameGeometry();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *s : screens)
        if (s->geometry().intersects(frame))
            return;
    if (const QScreen *primary = QGuiApplication::primaryScreen()) {
        QRect r = frame;
        r.moveCenter(primary->availableGeometry().center());
        Form->move(r.topLeft());
    }
}

void PopupMenuBelowControl(QWidget *Control, QMenu *Menu)
{
    // A call within 100 ms after the last menu closed returns without showing the menu. exec
    // blocks until the menu closes, so the tick records the closing time.
    if (TickCount64() - lastMenuClose() < 100)
        return;
    Menu->exec(Control->mapToGlobal(QPoint(0, Control->height())));
    lastMenuClose() = TickCount64();
}

void SetEmptyCaptionsFromHints(QWidget *Form)
{
    const QList<QAbstractButton *> buttons = Form->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons)
        if (b->text().isEmpty() && !b->toolTip().isEmpty())
            b->setText(b->toolTip());
}

QLabel *ReplaceWithStaticText(QWidget *Control)
{
    // Reads "text" as a property, which is empty when Control has none. The label takes the
    // control's parent, font, geometry and visibility, and the control is hidden, not deleted.
    const QVariant text = Control->property("text");
    auto *label = new QLabel(text.toString(), Control->parentWidget());
    label->setFont(Control->font());
    label->setGeometry(Control->geometry());
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    label->setFocusPolicy(Qt::StrongFocus);
    label->setAccessibleName(text.toString());
    label->setVisible(Control->isVisibleTo(Control->parentWidget()));
    Control->hide();
    return label;
}

void SetTimeUnitNames(const QString &Days, const QString &Hours, const QString &Minutes)
{
    timeUnits() = TimeUnits{Days, Hours, Minutes};
}

void ShowMinutesBreakdown(int Minutes, QLabel *Label)
{
    const QString text = orvanta::minutesBreakdownText(Minutes);
    Label->setText(text);
    Label->setVisible(!text.isEmpty());
}

void UpdateMinutesLabelFromUpDown(const QSpinBox *UpDown, QLabel *Label)
{
    ShowMinutesBreakdown(UpDown->value(), Label);
}

TAutoScrollTimer::TAutoScrollTimer(QAbstractScrollArea *AOwner) : QTimer(AOwner), FControl(AOwner)
{
    // Fires every 150 ms from construction and is a child of the scroll area.
    setInterval(150);
    connect(this, &QTimer::timeout, this, &TAutoScrollTimer::tick);
    start();
}

void TAutoScrollTimer::setDragProbe(std::function<bool()> Probe)
{
    // The probe is a single static shared by every timer.
    dragProbe() = std::move(Probe);
}

void TAutoScrollTimer::tick()
{
    // Once the probe reports no drag, the timer stops and deletes itself, so a new drag needs a
    // new timer.
    if (!dragProbe()()) {
        stop();
        deleteLater();
        return;
    }
    const QPoint pos = FControl->mapFromGlobal(QCursor::pos());
    const int dir = orvanta::autoScrollDirection(pos, FControl->size(), GetMainFormPPI());
    if (dir != 0)
        FControl->verticalScrollBar()->triggerAction(dir < 0 ? QAbstractSlider::SliderSingleStepSub
                                                             : QAbstractSlider::SliderSingleStepAdd);
}

TAutoScrollTimer *CreateAutoScrollTimer(QAbstractScrollArea *Control)
{
    return new TAutoScrollTimer(Control);
}

namespace {

// Measures the title at each showing; a child of the window, so it goes with it.
class TTitleWidthKeeper : public QObject
{
public:
    explicit TTitleWidthKeeper(QWidget *AWindow) : QObject(AWindow) { AWindow->installEventFilter(this); }

    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Show || AEvent->type() == QEvent::WindowTitleChange) {
            auto *w = static_cast<QWidget *>(AWatched);
            // Icon, close button and the frame's padding beside the title text.
            constexpr int kTitleBarExtra = 120;
            // At 144 PPI the 120 extra becomes 180 pixels, added to the title's text width.
            const int need = w->fontMetrics().horizontalAdvance(w->windowTitle()) + ScaleToDPI(kTitleBarExtra);
            // The minimum is only ever raised, never lowered, and not below the window's own
            // minimum size hint.
            if (w->minimumWidth() < need)
                w->setMinimumWidth(std::max(need, w->minimumSizeHint().width()));
            if (w->width() < need)
                w->resize(need, w->height());
        }
        // Returns false so the event still reaches the window.
        return false;
    }
};

} // namespace

void KeepTitleVisible(QWidget *AWindow)
{
    // Only one keeper per window; a repeated call does nothing.
    if (AWindow && !AWindow->findChild<TTitleWidthKeeper *>(QString(), Qt::FindDirectChildrenOnly))
        new TTitleWidthKeeper(AWindow);
}

namespace orvanta {

int mulDiv(int Value, int Numerator, int Denominator)
{
    // A zero denominator returns -1.
    if (Denominator == 0)
        return -1;
    const qint64 product = static_cast<qint64>(Value) * Numerator;
    qint64 q = product / Denominator;
    const qint64 r = product % Denominator;
    // Rounds halves away from zero. For mulDiv(5,1,2), q 2 and r 1 give 3; for mulDiv(-5,1,2), q
    // -2 and r -1 give -3.
    if (2 * std::abs(r) >= std::abs(static_cast<qint64>(Denominator)))
        q += ((product < 0) == (Denominator < 0)) ? 1 : -1;
    return static_cast<int>(q);
}

QString minutesBreakdownText(int Minutes)
{
    const TimeUnits &u = timeUnits();
    QString t = QStringLiteral("(");
    bool any = false;
    // 1500 gives "(1 days 1 hours)", with no minutes part because 0 remain. Anything under 60
    // gives an empty string, since no day or hour part was written.
    if (Minutes >= 1440) {
        t += QStringLiteral("%1 %2 ").arg(Minutes / 1440).arg(u.days);
        Minutes %= 1440;
        any = true;
    }
    if (Minutes >= 60) {
        t += QStringLiteral("%1 %2 ").arg(Minutes / 60).arg(u.hours);
        Minutes %= 60;
        any = true;
    }
    if (any && Minutes > 0)
        t += QStringLiteral("%1 %2 ").arg(Minutes).arg(u.minutes);
    return any ? t.trimmed() + QLatin1Char(')') : QString();
}

int autoScrollDirection(QPoint Pos, QSize Size, int PPI)
{
    // The band is 50 for heights of 204 and above, otherwise a quarter of the height, then scaled.
    // A height of 100 at 96 PPI gives a band of 25.
    const int band = ScaleToDPI(Size.height() >= 204 ? 50 : Size.height() / 4, PPI);
    // A cursor outside the control horizontally never scrolls.
    if (Pos.x() < 0 || Pos.x() > Size.width())
        return 0;
    if (Pos.y() < band)
        return -1;
    if (Pos.y() > Size.height() - band)
        return 1;
    return 0;
}

void clearPPICache()
{
    PPICache &cache = ppiCache();
    QMutexLocker locker(&cache.lock);
    // Emptying the map makes the next lookup re-read each screen's resolution.
    cache.ppi.clear();
    cache.refreshed = 0;
}

} // namespace orvanta
