/*
 * Sets and clears the duplicate and missing-file flags on a playlist's items. It also converts
 * colours between a packed 0x00BBGGRR value and hue, saturation and lightness, each in 0..1, so
 * the unfocused selection colour can be derived by lightening the selection colour. The mark
 * functions change only the items' ItemFlags, plus the duration of missing files. The colour
 * functions keep no state.
 */
#include "frames/playlist/playlist_marks.h"

#include "audio/playlist/playlist.h"
#include "core/items/ov_specialitems.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace orvanta::playlistview {

void UpdateDuplicateMarks(TPlaylist &APlaylist, bool AShow)
{
    const int n = APlaylist.Count();
    for (int i = 0; i < n; ++i)
        APlaylist.GetPlaylistItem(i)->ItemFlags &= ~ifDuplicate;
    if (!AShow)
        return;
    // Each pair is a pointer to the item's name and its row. The pointers stay valid only while no
    // item is added or removed during this call.
    std::vector<std::pair<const QString *, int>> pairs;
    pairs.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        pairs.emplace_back(&APlaylist.GetPlaylistItem(i)->FN, i);
    // Ties are broken by row, so equal names keep playlist order. After sorting, equal names sit
    // side by side, so comparing neighbours finds every duplicate in n log n. With three copies,
    // all three are flagged through the two neighbouring pairs.
    std::sort(pairs.begin(), pairs.end(), [](const auto &A, const auto &B) {
        const int c = A.first->compare(*B.first);
        return c != 0 ? c < 0 : A.second < B.second;
    });
    for (std::size_t i = 1; i < pairs.size(); ++i)
        if (*pairs[i].first == *pairs[i - 1].first && !IsNonFileItem(*pairs[i].first)) {
            APlaylist.GetPlaylistItem(pairs[i].second)->ItemFlags |= ifDuplicate;
            APlaylist.GetPlaylistItem(pairs[i - 1].second)->ItemFlags |= ifDuplicate;
        }
}

void UpdateMissingMarks(TPlaylist &APlaylist, bool AShow)
{
    for (int i = 0; i < APlaylist.Count(); ++i) {
        TPlaylistItem *it = APlaylist.GetPlaylistItem(i);
        if (!AShow) {
            it->ItemFlags &= ~ifNonExistent;
        } else if (!IsNonFileItem(it->FN) && !QFileInfo::exists(it->FN)) {
            it->ItemFlags |= ifNonExistent;
            // The zeroed duration is not restored when the file reappears or when the marks are
            // hidden; only the flag is cleared.
            it->T.Duration = 0;
        }
    }
}

// Red is the low byte. The hue is first found in sixths from the dominant channel, then divided by
// 6 and wrapped into 0..1. Example: pure red 0x0000FF gives L 0.5, S 1 and H 0.
void RGBToHSL(uint32_t AColor, double &H, double &S, double &L)
{
    const double r = double(AColor & 0xFF) / 255.0;
    const double g = double((AColor >> 8) & 0xFF) / 255.0;
    const double b = double((AColor >> 16) & 0xFF) / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    L = (mx + mn) / 2;
    if (mx == mn) {
        H = 0;
        S = 0;
        return;
    }
    const double d = mx - mn;
    S = L < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (mx == r)
        H = (g - b) / d;
    else if (mx == g)
        H = (b - r) / d + 2;
    else
        H = (r - g) / d + 4;
    H /= 6;
    if (H < 0)
        H += 1;
}

namespace {

// Gives one channel for hue t (shifted by a third for red and blue), wrapped into 0..1 and
// interpolated between p and q.
double channel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return p + (q - p) * 6 * t;
    if (2 * t < 1)
        return q;
    if (3 * t < 2)
        return p + (q - p) * (2.0 / 3.0 - t) * 6;
    return p;
}

// Scales 0..1 to 0..255, rounding to nearest.
uint32_t byte(double AValue)
{
    return uint32_t(int64_t(std::nearbyint(AValue * 255))) & 0xFF;
}

} // namespace

uint32_t HSLToRGB(double H, double S, double L)
{
    if (S == 0) {
        const uint32_t v = byte(L);
        return v | v << 8 | v << 16;
    }
    const double q = L <= 0.5 ? L * (1 + S) : L + S - L * S;
    const double p = 2 * L - q;
    // Red uses H+1/3, green uses H and blue uses H-1/3; they are packed back with red in the low
    // byte.
    return byte(channel(p, q, H + 1.0 / 3.0)) | byte(channel(p, q, H)) << 8 | byte(channel(p, q, H - 1.0 / 3.0)) << 16;
}

uint32_t UnfocusedSelectionColor(uint32_t ASelection)
{
    double h = 0, s = 0, l = 0;
    RGBToHSL(ASelection, h, s, l);
    // Example: pure red 0x0000FF goes from L 0.5 to L 0.7. That gives q 1 and p 0.4, so the result
    // is 0x006666FF.
    return HSLToRGB(h, s, std::min(l + 0.2, 1.0));
}

} // namespace orvanta::playlistview
