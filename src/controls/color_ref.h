#pragma once

#include <QColor>
#include <QtGlobal>

class QPalette;

namespace orvanta {

// Colours are stored as the settings and form files hold them: 0x00BBGGRR with red in the lowest byte,
// kNoColor for "none" and kSystemColorBase + n for the desktop's colour n. They become QColor only here.
using ColorRef = quint32;

inline constexpr ColorRef kNoColor = 0x1FFFFFFF;
inline constexpr ColorRef kSystemColorBase = 0xFF000000;

inline constexpr ColorRef rgbToColorRef(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}

// A system colour is taken from the palette given (the application's when none); kNoColor is transparent.
QColor toQColor(ColorRef c, const QPalette *palette = nullptr);
ColorRef fromQColor(const QColor &c);

// Black or white, whichever reads better on `face` (by its luminance).
QColor readableOn(const QColor &face);
// The colour `c` when the host set one, else the one that reads best on `face`.
QColor colorOrReadable(ColorRef c, const QColor &face, const QPalette *palette = nullptr);

} // namespace orvanta
