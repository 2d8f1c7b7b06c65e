/*
 * Holds the fixed table of texts the window rebuilds after each translation and hands it out as a
 * read-only span. The window walks it in order: it reads each row's source text, appends the
 * joiner and, for rows with a second source, that caption.
 */
#include "mainwindow/lang/composed_texts.h"

namespace orvanta::lang {

namespace {

constexpr TTextProp C = TTextProp::Caption;
constexpr TTextProp H = TTextProp::Hint;

// A row reads: target, target property, source, source property, joiner, second source. For
// example, tbWz2's hint becomes the Workzones1 caption followed by ": 2", and tbWzAdd's hint
// becomes the Workzones1 caption, ": " and the DZone caption.
constexpr TComposedText Texts[] = {
    // Copied from their translated twins.
    {"addplaylisttracks", H, "N58", C, "", nullptr},
    {"MenuItem1", C, "Rename1", C, "", nullptr},
    {"MenuItem2", C, "Delete2", C, "", nullptr},
    {"Load3", C, "Load2", C, "", nullptr},
    {"Save3", C, "Save2", C, "", nullptr},
    {"addScheduler1", C, "Schedule1", C, "", nullptr},
    {"Default2", C, "Default1", C, "", nullptr},
    {"Default3", C, "Default1", C, "", nullptr},
    {"Default4", C, "Default1", C, "", nullptr},
    {"Custom2", C, "Custom1", C, "", nullptr},
    {"Custom3", C, "Custom1", C, "", nullptr},
    {"Custom4", C, "Custom1", C, "", nullptr},
    {"Color2", C, "Color1", C, "", nullptr},
    {"FontColor2", C, "FontColor1", C, "", nullptr},
    {"BackgroundColor2", C, "BackgroundColor1", C, "", nullptr},
    {"mToolbar2", C, "mToolbar1", C, "", nullptr},
    {"Cartmachine2", C, "Cartmachine1", C, "", nullptr},
    {"Webbrowser2", C, "Webbrowser1", C, "", nullptr},
    {"Playonlyonecartatatime2", C, "Playonlyonecartatatime1", C, "", nullptr},
    // Key names appended.
    {"Sidechaincompressor1", C, nullptr, C, " (Ctrl+Shift+M)", nullptr},
    // Tool-button hints.
    {"tbBroadcastOn", H, nullptr, H, " (Ctrl+E)", nullptr},
    {"tbWz1", H, "Workzones1", C, ": 1", nullptr},
    {"tbWz2", H, "Workzones1", C, ": 2", nullptr},
    {"tbWz3", H, "Workzones1", C, ": 3", nullptr},
    {"tbLeftPanel", H, "ShowLeftPanel", C, "", nullptr},
    {"tbWzAdd", H, "Workzones1", C, ": ", "DZone"},
};

} // namespace

std::span<const TComposedText> ComposedTexts()
{
    // The array has static storage, so the span it converts to stays valid for the program's life.
    return Texts;
}

} // namespace orvanta::lang
