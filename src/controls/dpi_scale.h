#pragma once

#include <cmath>

class QImage;
class QPainter;
class QRect;
class QSize;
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

// The keyboard-focus mark of the self-painted controls: a frame of alternating black and white dots, which
// shows on any face, drawn whatever the style and however the focus came (styles draw theirs only after a
// key press).
void drawFocusMark(QPainter &p, const QRect &r);

// An off-screen image of `logical` size in the widget's pixels, held at its screen's device-pixel ratio so
// that painting on it stays sharp on high-density screens (paint in logical coordinates).
QImage deviceImage(const QWidget *w, const QSize &logical);

} // namespace orvanta
