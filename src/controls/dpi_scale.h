#pragma once

#include <cmath>

class QWidget;

namespace orvanta {

// Nearest integer, ties to even (the rounding every stored and painted value here uses).
inline long long roundEven(double v)
{
    return static_cast<long long>(std::nearbyint(v));
}

// Pixels per inch of the screen that shows the widget (96 when there is none).
int widgetPpi(const QWidget *w);

// Value × ppi / 96, rounded: sizes are given at 96 pixels per inch.
int scaleToDpi(int value, int ppi);
inline int scaleToDpi(int value, const QWidget *w)
{
    return scaleToDpi(value, widgetPpi(w));
}

} // namespace orvanta
