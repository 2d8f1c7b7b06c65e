#pragma once

#include <QColor>
#include <QStringList>
#include <QtGlobal>

class QPalette;
class QWidget;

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
// `text` where it reads on `face` (a contrast ratio of at least 4.5), else black or white: a window style's
// text colour on a fixed light or dark face.
QColor readableTextOn(const QColor &text, const QColor &face);
// The colour `c` when the host set one, else the one that reads best on `face`.
QColor colorOrReadable(ColorRef c, const QColor &face, const QPalette *palette = nullptr);

// The colour dialog at AColor with the custom colours kept as "ColorA=BBGGRR" lines, one per slot. On a
// choice AColor and ACustomColors take the dialog's; false when it was cancelled.
bool PickColorWithCustoms(QColor &AColor, QStringList &ACustomColors, QWidget *AParent);

} // namespace orvanta
