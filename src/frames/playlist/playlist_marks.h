#pragma once

// The marks a playlist view paints on items: duplicates (the same file more than once) and missing files;
// and the colour arithmetic that derives the unfocused selection from the selection colour.

#include <cstdint>

class TPlaylist;

namespace orvanta::playlistview {

// Clears the duplicate mark on every item; with AShow, marks every item whose file name occurs more than
// once. Names compare exactly: file names on Linux are case-sensitive. Pseudo-file items (streams,
// commands, pauses) are never marked.
void UpdateDuplicateMarks(TPlaylist &APlaylist, bool AShow);
// AShow: marks file items whose file does not exist and sets their duration to 0 (items whose file exists
// keep their mark); otherwise clears every missing-file mark.
void UpdateMissingMarks(TPlaylist &APlaylist, bool AShow);

// A colour as 0x00BBGGRR.
void RGBToHSL(uint32_t AColor, double &H, double &S, double &L);
uint32_t HSLToRGB(double H, double S, double L);
// The unfocused-selection colour: ASelection with its lightness raised by 0.2 (at most 1).
uint32_t UnfocusedSelectionColor(uint32_t ASelection);

} // namespace orvanta::playlistview
