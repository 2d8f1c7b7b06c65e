/*
 * Converts between packed RGB colours and integer hue, lightness and saturation on a 0..240 scale,
 * and derives scaled, contrasting and luminance values from a colour. The anonymous helpers unpack
 * channels and repack them with clamping to 0..255. colorToHls and hlsToColor use integer
 * arithmetic that rounds by adding half the divisor. hlsToColor calls hueToRgb once per channel
 * with hue offsets of +80, 0 and -80. GetContrastColor runs a colour through both conversions.
 */
#include "core/util/mz_color.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int HlsMax = 240;
constexpr int RgbMax = 255;
// 160: the hue reported for greys, where all three channels are equal and no hue exists.
constexpr int UndefinedHue = HlsMax * 2 / 3;

int red(TColor c) { return static_cast<int>(c & 0xFF); }
int green(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }
TColor rgb(int r, int g, int b)
{
    return static_cast<TColor>(std::clamp(r, 0, 255)) | (static_cast<TColor>(std::clamp(g, 0, 255)) << 8)
           | (static_cast<TColor>(std::clamp(b, 0, 255)) << 16);
}

// Wraps hue once into 0..240, then interpolates between n1 and n2. It ramps from n1 to n2 over hue
// 0..39, holds n2 until 119, ramps back until 159 and gives n1 after that. Example: hue 20 gives
// n1 + ((n2 - n1) * 20 + 20) / 40, halfway.
int hueToRgb(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += HlsMax;
    if (hue > HlsMax)
        hue -= HlsMax;
    if (hue < HlsMax / 6)
        return n1 + ((n2 - n1) * hue + HlsMax / 12) / (HlsMax / 6);
    if (hue < HlsMax / 2)
        return n2;
    if (hue < HlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (HlsMax * 2 / 3 - hue) + HlsMax / 12) / (HlsMax / 6);
    return n1;
}
} // namespace

namespace orvanta {

Hls colorToHls(TColor Color)
{
    const int r = red(Color), g = green(Color), b = blue(Color);
    const int cmax = std::max({r, g, b}), cmin = std::min({r, g, b});
    // Lightness is (max + min) / 2 rescaled from 0..255 to 0..240 with rounding. Example: white
    // gives (510 * 240 + 255) / 510 = 240.
    Hls v{UndefinedHue, ((cmax + cmin) * HlsMax + RgbMax) / (2 * RgbMax), 0};
    if (cmax == cmin)
        return v;
    const int sum = cmax + cmin, delta = cmax - cmin;
    // The saturation denominator is max + min in the darker half and its complement 510 - (max +
    // min) in the lighter half, so s stays within 0..240.
    if (v.l <= HlsMax / 2)
        v.s = (delta * HlsMax + sum / 2) / sum;
    else
        v.s = (delta * HlsMax + (2 * RgbMax - sum) / 2) / (2 * RgbMax - sum);
    // Each channel's distance below the maximum, scaled so that delta maps to 40, one sixth of the
    // hue circle.
    const int rd = ((cmax - r) * (HlsMax / 6) + delta / 2) / delta;
    const int gd = ((cmax - g) * (HlsMax / 6) + delta / 2) / delta;
    const int bd = ((cmax - b) * (HlsMax / 6) + delta / 2) / delta;
    // Example: pure red (255,0,0) gives rd 0 and gd = bd = 40, so h = 0. Pure green gives h = 80 +
    // 40 - 40 = 80.
    if (r == cmax)
        v.h = bd - gd;
    else if (g == cmax)
        v.h = HlsMax / 3 + rd - bd;
    else
        v.h = 2 * HlsMax / 3 + gd - rd;
    if (v.h < 0)
        v.h += HlsMax;
    if (v.h > HlsMax)
        v.h -= HlsMax;
    return v;
}

TColor hlsToColor(const Hls &V)
{
    if (V.s == 0) {
        const int grey = V.l * RgbMax / HlsMax;
        return rgb(grey, grey, grey);
    }
    const int m2 = V.l <= HlsMax / 2 ? (V.l * (HlsMax + V.s) + HlsMax / 2) / HlsMax
                                     : V.l + V.s - (V.l * V.s + HlsMax / 2) / HlsMax;
    const int m1 = 2 * V.l - m2;
    // Red samples the hue 80 ahead and blue 80 behind; each 0..240 result is rescaled to 0..255
    // with rounding.
    return rgb((hueToRgb(m1, m2, V.h + HlsMax / 3) * RgbMax + HlsMax / 2) / HlsMax,
               (hueToRgb(m1, m2, V.h) * RgbMax + HlsMax / 2) / HlsMax,
               (hueToRgb(m1, m2, V.h - HlsMax / 3) * RgbMax + HlsMax / 2) / HlsMax);
}

} // namespace orvanta

TColor ScaleColor(TColor Color, double Factor)
{
    // Factors above 1 can push a channel past 255; rgb clamps it back.
    auto scale = [Factor](int c) { return static_cast<int>(std::lround(c * Factor)); };
    return rgb(scale(red(Color)), scale(green(Color)), scale(blue(Color)));
}

TColor GetContrastColor(TColor Color)
{
    orvanta::Hls v = orvanta::colorToHls(Color);
    v.l = std::clamp(v.l >= 100 ? v.l - 70 : v.l + 90, 0, HlsMax);
    return orvanta::hlsToColor(v);
}

double GetColorLuminance(TColor Color)
{
    // These weights sum to 1, so the result stays within 0..255.
    return 0.2126 * red(Color) + 0.7152 * green(Color) + 0.0722 * blue(Color);
}
