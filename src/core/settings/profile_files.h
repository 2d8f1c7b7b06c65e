#pragma once

// The file set of a profile and the values the profile's save and load turn into window state and back:
// the names derived from the profile file, the name the operator types, the packed auto-amp record as
// text, the window bounds and panel sizes. Pure logic; the window applies it.

#include <QString>

struct TFXParams;

namespace orvanta {

// FN with ".prf" appended unless its extension already is ".prf" (ignoring case).
QString WithProfileExtension(const QString &FN);
// The playlist of zone-1 page AIndex: F with its extension replaced by "_" + AIndex + ".m3u".
QString ProfilePagePlaylistFile(const QString &F, int AIndex);
// ADataFolder + "Presets/Schedule/" + the file name of F less its last four characters + ".sdl".
QString ProfileScheduleFile(const QString &ADataFolder, const QString &F);
// F with its extension replaced by ".notespos" (the notes and "Additional" window positions).
QString ProfilePositionsFile(const QString &F);
// The caption of a profile in the menus: the file name less its last four characters.
QString ProfileMenuCaption(const QString &AFileName);
// The profile file of the name the operator typed, ADataFolder + "Profile/" + name + ".prf", after the
// characters file names cannot hold were removed; empty when nothing is left.
QString TypedProfileFile(const QString &ADataFolder, const QString &ATyped);
// Whether the profile FN can be loaded: it or its backup copy exists as a file.
bool ProfileExists(const QString &FN);

// The 68 bytes of the auto-amp record, one character per byte in the ANSI code page.
QString FXParamsToText(const TFXParams &AParams);
// False (AParams untouched) unless the text gives exactly 68 bytes.
bool FXParamsFromText(const QString &AText, TFXParams &AParams);

// The window bounds stored in a profile.
struct TProfileBounds
{
    int Left = 0, Top = 0, Width = 0, Height = 0;
};
// What a save stores: a maximised window as width -799 and height 573 at its left and top.
TProfileBounds BoundsToSave(int ALeft, int ATop, int AWidth, int AHeight, bool AMaximized);
// What a load applies: the width's magnitude; AMaximize when it is negative.
TProfileBounds BoundsToApply(const TProfileBounds &AStored, bool &AMaximize);

// The screen's work area (the desktop less its panels) and the whole desktop's width.
struct TWorkArea
{
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int DesktopWidth = 0;
};
// The stored size made to fit into the work area, so that no control lies off screen.
TProfileBounds FitToWorkArea(const TProfileBounds &ABounds, const TWorkArea &AArea);
// Where a profile puts the window of AWidth x AHeight: centred on the work area when the stored left and
// top are both negative (halves measured from 0, never negative), else at the stored place, moved to the
// work area's left edge when that place lies beyond the desktop's right edge less 20 pixels.
TProfileBounds WindowPositionToRestore(int AFormLeft, int AFormTop, int AWidth, int AHeight, const TWorkArea &AArea);

// The least left-panel width and control-panel height a load applies.
inline constexpr int kMinLeftPanelWidth = 246;
inline constexpr int kMinControlPanelHeight = 305;

// The main volume slider a load sets: the profile's volume when the slider is shown, else full.
int VolumeSliderOnLoad(bool ACtrVolume, int AVolume);

} // namespace orvanta
