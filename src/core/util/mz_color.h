#pragma once

#include "core/settings/com_colors.h"

// These helpers take plain RGB colours (red in the lowest byte); system colours (0xFF000000 + n) are
// resolved by the caller first.

// Red, green and blue each multiplied by Factor, rounded, kept within 0..255.
TColor ScaleColor(TColor Color, double Factor);
// Same hue and saturation; lightness (0..240) lowered by 70 when it is 100 or more, else raised by 90.
TColor GetContrastColor(TColor Color);
// 0.2126 R + 0.7152 G + 0.0722 B, components 0..255.
double GetColorLuminance(TColor Color);

namespace orvanta {
// Hue, lightness and saturation on the 0..240 scale of the desktop colour pickers.
struct Hls { int h; int l; int s; };
Hls colorToHls(TColor Color);
TColor hlsToColor(const Hls &V);
} // namespace orvanta
