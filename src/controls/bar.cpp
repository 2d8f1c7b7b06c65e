/*
 * Two slider widgets: TTBar forwards mouse presses, releases and moves as signals after QSlider
 * has handled them. TLBar builds on it to show a float value as integer slider positions scaled by
 * 10^Prec, with a caption label on its left and a value label on its right. Its labels are
 * parented to the bar's parent, so TLBar places them itself on every move and resize and
 * re-parents them when its own parent changes. Every change of the integer position recomputes the
 * float value and the value label through UpdateValue.
 */
#include "controls/bar.h"

#include "controls/dpi_scale.h"

#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <climits>
#include <cmath>

TTBar::TTBar(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    // Tracking makes mouseMoveEvent, and so OnMouseMove, fire with no button held.
    setMouseTracking(true);
}

void TTBar::mousePressEvent(QMouseEvent *e)
{
    // The base handler runs first, so the slider has already handled the press when the signal's
    // receivers run.
    QSlider::mousePressEvent(e);
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        Q_EMIT OnMouseDown(p.x(), p.y());
    else if (e->button() == Qt::RightButton)
        Q_EMIT OnMouseRight();
}

void TTBar::mouseReleaseEvent(QMouseEvent *e)
{
    QSlider::mouseReleaseEvent(e);
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        Q_EMIT OnMouseUp(p.x(), p.y());
}

void TTBar::mouseMoveEvent(QMouseEvent *e)
{
    QSlider::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    Q_EMIT OnMouseMove(p.x(), p.y());
}

TLBar::TLBar(QWidget *parent)
    : TTBar(parent)
    , FLabel1(new QLabel(QStringLiteral("Caption"), this))
    , FLabel2(new QLabel(this))
{
    // This range stands until setMinValue, setMaxValue or setPrec replace it.
    setRange(0, 10);
    FLabel1->setObjectName(QStringLiteral("Label1"));
    FLabel2->setObjectName(QStringLiteral("Label2"));
    FLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLabel1->adjustSize();
    setTickPosition(QSlider::NoTicks);
    // Any position change, from the user or from setValueF, refreshes FValue and the value label,
    // then emits OnChange.
    connect(this, &QSlider::valueChanged, this, [this] {
        UpdateValue();
        Q_EMIT OnChange();
    });
    UpdateValue();
    // Labels live beside the bar as siblings; without a parent they wait hidden.
    for (QLabel *l : {FLabel1.data(), FLabel2.data()}) {
        if (parentWidget())
            l->setParent(parentWidget());
        l->setVisible(parentWidget() != nullptr);
    }
}

TLBar::~TLBar()
{
    // The labels sit in the parent, not in the bar; they go with the bar.
    delete FLabel1.data();
    delete FLabel2.data();
}

QString TLBar::Caption() const
{
    // A QPointer turns null if its label was deleted elsewhere, so the caption then reads as
    // empty.
    return FLabel1 ? FLabel1->text() : QString();
}

void TLBar::setCaption(const QString &text)
{
    if (!FLabel1)
        return;
    FLabel1->setText(text);
    // The new size is taken before placing, so the caption stays right-aligned against the bar at
    // its new width.
    FLabel1->adjustSize();
    PlaceLabels();
}

void TLBar::setLabelSpacing(int spacing)
{
    FLabelSpacing = spacing;
    PlaceLabels();
}

// Example: precision 2 gives 100; precision 12 is capped at 10^9.
int TLBar::multiplierFor(int prec)
{
    if (prec < 0)
        return 0;
    // Ten to the ninth is the largest power that still fits the bar's integer positions.
    return int(orvanta::roundEven(std::pow(10.0f, float(std::min(prec, 9)))));
}

int TLBar::toPosition(double value, int mult)
{
    // Example: 1.25 with multiplier 10 gives 12.5, which nearbyint rounds to 12 under the default
    // round-to-even mode.
    const double p = std::nearbyint(value * mult);
    // Only NaN compares unequal to itself; it maps to position 0.
    if (!(p == p))
        return 0;
    // Products beyond int are pinned to its limits, so infinities land on INT_MAX or INT_MIN.
    if (p >= double(INT_MAX))
        return INT_MAX;
    if (p <= double(INT_MIN))
        return INT_MIN;
    return int(p);
}

QString TLBar::formatValue(float value, int prec, const QString &unit, bool showSign)
{
    // Decimals are clamped to 0..9 and the unit follows a space: -3.5 with precision 1 and "dB"
    // gives "-3.5 dB", and with the sign shown 3.5 gives "+3.5 dB".
    QString s = QString::asprintf("%.*f ", std::clamp(prec, 0, 9), double(value)) + unit;
    if (showSign && value >= 0)
        s.prepend(QLatin1Char('+'));
    return s;
}

void TLBar::setMinValue(float value)
{
    FMinValue = value;
    // Uses the multiplier in force now; a later setPrec recomputes both bounds from the stored
    // floats through applyBounds.
    setMinimum(toPosition(value, _mult));
}

void TLBar::setMaxValue(float value)
{
    FMaxValue = value;
    setMaximum(toPosition(value, _mult));
}

void TLBar::setPrec(int prec)
{
    FPrec = prec;
    _mult = multiplierFor(prec);
    // Example: with MinValue -12 and MaxValue 12, setPrec(1) sets the range to -120..120.
    applyBounds();
}

void TLBar::applyBounds()
{
    const int lo = toPosition(FMinValue, _mult);
    const int hi = toPosition(FMaxValue, _mult);
    // Both bounds at once: a new range wholly below the old minimum is taken as it is.
    setRange(lo, std::max(lo, hi));
}

void TLBar::setUnit(const QString &unit)
{
    f_unit = unit;
}

void TLBar::setShowSign(bool show)
{
    FShowSign = show;
}

void TLBar::setValueF(float value)
{
    // Values below MinValue are raised to it here; setValue further bounds the position by the
    // slider's range.
    if (value < FMinValue)
        value = FMinValue;
    FValue = value;
    // When the position changes, the valueChanged handler runs UpdateValue at once and FValue
    // becomes position / multiplier: 1.26 with multiplier 10 ends as 1.3.
    setValue(toPosition(value, _mult));
    Q_EMIT OnValueChange();
}

void TLBar::Loaded()
{
    UpdateValue();
}

void TLBar::UpdateValue()
{
    // With a zero multiplier, from a negative precision, the bar's maximum position stands in as
    // the value.
    FValue = _mult != 0 ? float(value()) / float(_mult) : float(maximum());
    if (FLabel2) {
        FLabel2->setText(formatValue(FValue, FPrec, f_unit, FShowSign));
        FLabel2->adjustSize();
    }
    Q_EMIT OnValueChange();
}

void TLBar::PlaceLabels()
{
    // Labels still children of the bar, because it had no parent, are not placed, since the
    // coordinates below are in the parent's frame.
    if (!FLabel1 || !FLabel2 || FLabel1->parentWidget() == this)
        return;
    // Centres the labels vertically on the bar, 2 pixels higher: a 20-pixel bar and a 14-pixel
    // label give 10 - 7 - 2 = 1.
    const int dy = height() / 2 - FLabel1->height() / 2 - 2;
    FLabel1->move(x() - FLabel1->width() - FLabelSpacing, y() + dy);
    FLabel2->move(x() + width() + FLabelSpacing, y() + dy);
}

void TLBar::moveEvent(QMoveEvent *e)
{
    TTBar::moveEvent(e);
    PlaceLabels();
}

void TLBar::resizeEvent(QResizeEvent *e)
{
    TTBar::resizeEvent(e);
    PlaceLabels();
}

void TLBar::changeEvent(QEvent *e)
{
    TTBar::changeEvent(e);
    if (e->type() == QEvent::ParentChange && FLabel1 && FLabel2) {
        for (QLabel *l : {FLabel1.data(), FLabel2.data()}) {
            // The labels follow the bar to its new parent, or fall back to the bar itself and hide
            // when it has none; setParent hides a widget, so visibility is set again.
            l->setParent(parentWidget() ? parentWidget() : this);
            l->setVisible(parentWidget() != nullptr);
        }
        PlaceLabels();
    }
}
