#pragma once

// The main window's texts made from other translated texts after each translation: copies of a twin's
// text, key names appended, tool-button hints built from menu captions. Each piece is joined as a value.

#include <span>

namespace orvanta::lang {

enum class TTextProp { Caption, Hint };

struct TComposedText
{
    const char *Target;
    TTextProp TargetProp;
    const char *Source; // nullptr: the target's own text
    TTextProp SourceProp;
    const char *Joiner;  // appended after the source's text
    const char *Source2; // a caption appended after the joiner; nullptr for none
};

// In the order the window applies them. A text whose target or source the window lacks is skipped.
std::span<const TComposedText> ComposedTexts();

} // namespace orvanta::lang
