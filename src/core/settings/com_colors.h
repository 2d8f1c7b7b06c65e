#pragma once

// A colour is a 32-bit value with red in the lowest byte. 0x1FFFFFFF means "no colour, use the default";
// 0xFF000000 + n is system colour n.
class QString;

using TColor = int;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);

namespace orvanta {
// Registers the colour names (clRed, clWindow, clNone, ...) under which settings files store the keys
// listed as "Key:TColor" in Q_CLASSINFO("IdentKeys", ...). Done at the settings unit's start-up.
void RegisterColorIdents();
// The colour a name such as "clRed" or "clWindow" stands for (case ignored); false for an unknown name.
bool ColorFromIdent(const QString &Ident, TColor &Color);
// The name of a named colour ("clRed"); false for a colour without one.
bool ColorToIdent(TColor Color, QString &Ident);
} // namespace orvanta
