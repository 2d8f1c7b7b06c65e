/*
 * Holds the style page's state in two TOVStyle objects: FShown, which the page edits, and FLoaded,
 * a snapshot taken by LoadProfile. LoadStyle fills FShown from a style file and resolves clNone
 * colours to their base colour. Save writes FShown to a file, storing colours equal to their base
 * as clNone. WriteProfile copies into the profile only the values that differ from FLoaded, so
 * LoadProfile must run first for that comparison to mean anything.
 */
#include "settingsui/style/style_page_model.h"

#include "core/settings/com_ovstyle.h"
#include "core/settings/com_profile.h"
#include "settingsui/style/style_files.h"

#include <QDir>
#include <QMetaProperty>

#include <algorithm>

namespace {

// Every stored value of ASource into ADest (fonts copied, not shared).
void CopyLook(const TOVStyle &ASource, TOVStyle &ADest)
{
    // Starting at propertyOffset skips inherited properties. Font properties are pointers, so the
    // fonts are assigned rather than the pointers copied.
    const QMetaObject *meta = &TOVStyle::staticMetaObject;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.metaType() == QMetaType::fromType<TFont *>())
            p.read(&ADest).value<TFont *>()->Assign(*p.read(&ASource).value<TFont *>());
        else
            p.write(&ADest, p.read(&ASource));
    }
}

// clNone means follow the base colour: Or(clNone, white) is white, and any other colour is kept.
TColor Or(TColor AColor, TColor ABase)
{
    return AColor == clNone ? ABase : AColor;
}

// The inverse of Or: NoneIf(white, white) is clNone, so a colour equal to its base is stored as
// following it.
TColor NoneIf(TColor AColor, TColor ABase)
{
    return AColor == ABase ? clNone : AColor;
}

} // namespace

TStylePageModel::TStylePageModel(const QString &ADataFolder)
    : FDataFolder(ADataFolder)
    , FShown(std::make_unique<TOVStyle>(ADataFolder))
    , FLoaded(std::make_unique<TOVStyle>(ADataFolder))
{
}

TStylePageModel::~TStylePageModel() = default;

QStringList TStylePageModel::StyleNames() const
{
    return StyleFileNames(FDataFolder);
}

QStringList TStylePageModel::ButtonStyles() const
{
    return ButtonStyleNames(FDataFolder);
}

void TStylePageModel::LoadProfile(const TProfile &P)
{
    TOVStyle &s = *FShown;
    s.PlaylistBg = P.PlaylistBg;
    s.PlaylistSelectionColor = P.SelectionColor;
    s.SelectionSystem = P.SelectionSystem;
    s.MainFont->Assign(*P.MainFont);
    s.PlayingFont->Assign(*P.PlayingFont);
    // A blank profile background is shown as the playlist background.
    s.PlayingBackground = Or(P.PlayingBg, P.PlaylistBg);
    s.PlayedFont->Assign(*P.PlayedFont);
    s.PlayedBackground = Or(P.PlayedBg, P.PlaylistBg);
    s.WindowColor = P.WindowColor;
    s.SplitterColor = P.SplitterColor;
    s.WindowFont->Assign(*P.WindowFont);
    s.AuxFont->Assign(*P.AuxFont);
    s.CountersFont->Assign(*P.CountersFont);
    s.CartWallFont->Assign(*P.CartWallFont);
    s.TabsColor = P.TabsColor;
    s.TabsActivePlaylistColor = Or(P.TabsActivePlaylistColor, P.TabsColor);
    s.ListsColor = P.ListsColor;
    s.FrameColor = P.FrameColor;
    const QStringList buttons = ButtonStyles();
    // A button style missing from the folders falls back to the first listed one; with no folders
    // at all the profile's name is kept.
    s.PlaybackButtonStyle = buttons.contains(P.PlaybackButtonStyle) || buttons.isEmpty() ? P.PlaybackButtonStyle
                                                                                         : buttons.first();
    s.WindowStyle = P.WindowStyle;
    s.PrevTrackColor = P.PrevTrackColor;
    s.CurTrackColor = P.CurTrackColor;
    s.NextTrackColor = P.NextTrackColor;
    s.TabSize = std::clamp(P.TabSize, 0, 100);
    // Any icon set value other than 1 becomes 0, e.g. 2 gives 0.
    s.IconSetIdx = P.IconSetIdx == 1 ? 1 : 0;
    s.PlaylistIconSet = P.PlaylistIconSet == 1 ? 1 : 0;
    // A current style whose file is gone is shown as no style.
    StyleName = StyleNames().contains(P.CurrentStyleName) ? P.CurrentStyleName : QString();
    // The snapshot becomes the baseline that WriteProfile compares against.
    CopyLook(s, *FLoaded);
    FLoadedStyleName = StyleName;
}

bool TStylePageModel::LoadStyle(const QString &AName)
{
    TOVStyle style(FDataFolder);
    // On a read failure FShown and StyleName stay unchanged.
    if (!style.Read(AName))
        return false;
    // Blank playing and played font colours take the main font's colour.
    for (TFont *font : {style.PlayingFont, style.PlayedFont})
        font->Color = Or(font->Color, style.MainFont->Color);
    style.PlayingBackground = Or(style.PlayingBackground, style.PlaylistBg);
    style.PlayedBackground = Or(style.PlayedBackground, style.PlaylistBg);
    style.TabsActivePlaylistColor = Or(style.TabsActivePlaylistColor, style.TabsColor);
    style.TabSize = std::clamp(style.TabSize, 0, 100);
    style.IconSetIdx = style.IconSetIdx == 1 ? 1 : 0;
    style.PlaylistIconSet = style.PlaylistIconSet == 1 ? 1 : 0;
    // Styles made on other systems name the desktop's own theme "Windows10".
    if (style.WindowStyle.compare(QStringLiteral("Windows10"), Qt::CaseInsensitive) == 0)
        style.WindowStyle = QStringLiteral("Windows");
    CopyLook(style, *FShown);
    StyleName = AName;
    return true;
}

bool TStylePageModel::Save(const QString &AName, QString &AError)
{
    AError = StyleNameError(AName);
    if (!AError.isEmpty())
        return false;
    TOVStyle style(FDataFolder);
    CopyLook(*FShown, style);
    // Undoes LoadStyle's resolving, so a saved style keeps following its base colours.
    style.TabsActivePlaylistColor = NoneIf(style.TabsActivePlaylistColor, style.TabsColor);
    style.PlayingBackground = NoneIf(style.PlayingBackground, style.PlaylistBg);
    style.PlayedBackground = NoneIf(style.PlayedBackground, style.PlaylistBg);
    for (TFont *font : {style.PlayingFont, style.PlayedFont})
        font->Color = NoneIf(font->Color, style.MainFont->Color);
    if (!QDir().mkpath(FDataFolder + QStringLiteral("Style"))) {
        AError = QStringLiteral("Unable to create the Style folder");
        return false;
    }
    if (!style.Save(AName))
        return false;
    StyleName = AName;
    return true;
}

void TStylePageModel::WriteProfile(TProfile &P) const
{
    const TOVStyle &s = *FShown;
    const TOVStyle &was = *FLoaded;
    // Writes a value only when the page changed it since LoadProfile; profile values the page did
    // not touch stay as they were.
    const auto color = [](TColor &ADest, TColor AShown, TColor AWas) {
        if (AShown != AWas)
            ADest = AShown;
    };
    const auto font = [](TFont &ADest, const TFont &AShown, const TFont &AWas) {
        if (!(AShown == AWas))
            ADest.Assign(AShown);
    };
    color(P.PlaylistBg, s.PlaylistBg, was.PlaylistBg);
    color(P.WindowColor, s.WindowColor, was.WindowColor);
    color(P.SplitterColor, s.SplitterColor, was.SplitterColor);
    color(P.TabsColor, s.TabsColor, was.TabsColor);
    color(P.ListsColor, s.ListsColor, was.ListsColor);
    color(P.FrameColor, s.FrameColor, was.FrameColor);
    color(P.SelectionColor, s.PlaylistSelectionColor, was.PlaylistSelectionColor);
    color(P.PrevTrackColor, s.PrevTrackColor, was.PrevTrackColor);
    color(P.CurTrackColor, s.CurTrackColor, was.CurTrackColor);
    color(P.NextTrackColor, s.NextTrackColor, was.NextTrackColor);
    font(*P.MainFont, *s.MainFont, *was.MainFont);
    font(*P.WindowFont, *s.WindowFont, *was.WindowFont);
    font(*P.AuxFont, *s.AuxFont, *was.AuxFont);
    font(*P.CountersFont, *s.CountersFont, *was.CountersFont);
    font(*P.CartWallFont, *s.CartWallFont, *was.CartWallFont);
    font(*P.PlayingFont, *s.PlayingFont, *was.PlayingFont);
    font(*P.PlayedFont, *s.PlayedFont, *was.PlayedFont);
    // A background is written again when it or its base changed: it then follows the base when equal.
    const bool baseChanged = s.PlaylistBg != was.PlaylistBg;
    // Example: PlaylistBg goes from white to black, and SetPlaylistBg moves a following
    // PlayingBackground to black as well; baseChanged then stores clNone, so the profile keeps
    // following the base.
    if (baseChanged || s.PlayingBackground != was.PlayingBackground)
        P.PlayingBg = NoneIf(s.PlayingBackground, s.PlaylistBg);
    if (baseChanged || s.PlayedBackground != was.PlayedBackground)
        P.PlayedBg = NoneIf(s.PlayedBackground, s.PlaylistBg);
    if (s.TabsColor != was.TabsColor || s.TabsActivePlaylistColor != was.TabsActivePlaylistColor)
        P.TabsActivePlaylistColor = NoneIf(s.TabsActivePlaylistColor, s.TabsColor);
    if (s.SelectionSystem != was.SelectionSystem)
        P.SelectionSystem = s.SelectionSystem;
    if (s.PlaybackButtonStyle != was.PlaybackButtonStyle)
        P.PlaybackButtonStyle = s.PlaybackButtonStyle;
    if (s.TabSize != was.TabSize)
        P.TabSize = s.TabSize;
    if (s.IconSetIdx != was.IconSetIdx)
        P.IconSetIdx = s.IconSetIdx;
    if (s.PlaylistIconSet != was.PlaylistIconSet)
        P.PlaylistIconSet = s.PlaylistIconSet;
    // The style name is written only when it changed.
    if (StyleName != FLoadedStyleName)
        P.CurrentStyleName = StyleName;
}

void TStylePageModel::SetPlaylistBg(int AColor)
{
    TOVStyle &s = *FShown;
    // Backgrounds that matched the old playlist background move to the new one; a distinct
    // background is kept.
    for (TColor *sample : {&s.PlayingBackground, &s.PlayedBackground})
        if (*sample == s.PlaylistBg)
            *sample = AColor;
    s.PlaylistBg = AColor;
}

void TStylePageModel::SetTabsColor(int AColor)
{
    TOVStyle &s = *FShown;
    // An active-tab colour that matched the tabs colour follows the new one.
    if (s.TabsActivePlaylistColor == s.TabsColor)
        s.TabsActivePlaylistColor = AColor;
    s.TabsColor = AColor;
}

void TStylePageModel::ResetPlayedFont()
{
    // The played font becomes a copy of the main font, colour included.
    FShown->PlayedFont->Assign(*FShown->MainFont);
}

void TStylePageModel::ResetActiveTab()
{
    // Equal colours are stored as clNone by Save and WriteProfile, so the active tab then follows
    // the tabs colour.
    FShown->TabsActivePlaylistColor = FShown->TabsColor;
}
