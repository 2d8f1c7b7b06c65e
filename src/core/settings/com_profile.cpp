/*
 * Sets up a profile's defaults, names its file, and keeps fonts and hot keys consistent across
 * loading, saving and style changes. The constructor adds tabs, window sizes derived from the
 * screen, a family of fonts copied from MainFont, default file types and the default hot keys,
 * applies the Flat style on first run, then scales the fonts to the current resolution. SavedDPI
 * is the state these steps share: RescaleFonts converts every font from it and then overwrites it,
 * so after Read or Save the fonts and SavedDPI describe the same resolution. Hot keys are
 * positional, and PadHotKeys fills a missing tail from the default table.
 */
#include "core/settings/com_profile.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_ovstyle.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/settings/settings_env.h"

#include <QDir>
#include <QFile>

namespace {
// The main window gives each position its function.
const int kDefaultHotKeys[TProfile::kHotKeyCount] = {0,   80,  83, 78, 66,  82,  77, 84, 32,
                                                     13, 188, 190, 1,  1,  119, 117, 88, -68};
// A profile has no default file: every caller names it (FileNameOf).
const orvanta::TSettingsFile::TKind kProfileFile{nullptr, "Error saving profile: %1.", false};
} // namespace

// The settings-file base is bound to this object with the kProfileFile kind, which names no file,
// so Read and Save always take an explicit path.
TProfile::TProfile(QObject *parent) : TProfileSettings(parent), TSettingsFile(*this, kProfileFile)
{
    PlaylistTabs->Add()->Caption = QStringLiteral("Playlist 1");
    PlaylistTabs->Add()->Caption = QStringLiteral("Playlist 2");

    const orvanta::ScreenMetrics screen = orvanta::screenMetrics();
    WorkZone2Size = orvanta::scaleToDPI(300);
    WorkZone3Size = orvanta::scaleToDPI(200);
    Sz_Width = orvanta::scaleToDPI(440);
    // Three quarters of the screen with floors: a 1920x1080 screen gives 1440x810, a 1024x768
    // screen gives 800x634.
    FormWidth = qMax(screen.width * 3 / 4, 800);
    FormHeight = qMax(screen.height * 3 / 4, 634);
    // Sixty percent of the final form height, for example 486 when FormHeight is 810.
    Sz_Height = int(FormHeight * 0.6);

    MainFont->Name = QStringLiteral("Tahoma");
    MainFont->Height = -11;
    MainFont->Color = clBlack;
    MainFont->Style = {};
    // These copies happen before the overrides below; CartWallFont then copies WindowFont, which
    // by then holds MainFont's values.
    for (TFont *f : {NotesFont, WindowFont, AuxFont, PlayedFont, CountersFont, PlayingFont})
        f->Assign(*MainFont);
    CountersFont->Height = -13;
    CountersFont->Style = TFont::fsBold;
    PlayingFont->Style = TFont::fsBold;
    CartWallFont->Assign(*WindowFont);

    enc_outdir = DataFolder + QStringLiteral("Temp/Encoder");

    AppendDefaultFileTypes(*FileTypes, 0, 3);
    AddDefaultFileTypes();

    // Adds the 18 defaults in table order; the order matters because PadHotKeys tops up missing
    // keys by position.
    for (int v : kDefaultHotKeys)
        HotKeys->Add()->Value = v;

    // SystemIni may be null here; CurrentStyleName is set even when LoadStyle found no style file.
    if (SystemIni && SystemIni->FirstRun) {
        LoadStyle(QStringLiteral("Flat"));
        CurrentStyleName = QStringLiteral("Flat");
    }
    RescaleFonts();
}

QString TProfile::FileNameOf(const QString &profileName)
{
    // For the name "Studio" this is DataFolder + "Profile/Studio.prf"; nothing is checked or
    // created.
    return DataFolder + QStringLiteral("Profile/") + profileName + QStringLiteral(".prf");
}

void TProfile::AddDefaultFileTypes() { AppendDefaultFileTypes(*FileTypes, 4, 9); }

void TProfile::RescaleFonts()
{
    orvanta::scaleFontsToDPI(
        {NotesFont, MainFont, CountersFont, WindowFont, AuxFont, PlayingFont, PlayedFont, CartWallFont}, SavedDPI);
    SavedDPI = orvanta::mainFormPPI();
}

void TProfile::PadHotKeys()
{
    // Only appends: with 15 stored keys, positions 15 to 17 get their defaults, and a list longer
    // than 18 is kept as it is.
    for (int i = HotKeys->Count(); i < kHotKeyCount; ++i)
        HotKeys->Add()->Value = kDefaultHotKeys[i];
}

orvanta::SettingsReadState TProfile::Read(const QString &FN)
{
    const orvanta::SettingsReadState s = ReadFile(FN);
    // After a failed load the defaults are already scaled and complete; both calls then change nothing.
    RescaleFonts();
    // Runs after the load so a file with fewer keys still yields all 18 positions.
    PadHotKeys();
    return s;
}

bool TProfile::Save(const QString &FN, bool ACreateBackup)
{
    // Scaling first means the fonts written and the SavedDPI written describe the same resolution.
    RescaleFonts();
    SavedDPI = orvanta::mainFormPPI();
    return SaveFile(FN, ACreateBackup);
}

void TProfile::LoadStyle(const QString &StyleName)
{
    // A missing style returns before any TOVStyle is built; a failed read below likewise leaves
    // every field untouched.
    if (!QFile::exists(TOVStyle::GetFN(DataFolder, StyleName)))
        return;
    TOVStyle style(DataFolder);
    if (!style.Read(StyleName))
        return;
    MainFont->Assign(*style.MainFont);
    AuxFont->Assign(*style.AuxFont);
    CountersFont->Assign(*style.CountersFont);
    PlayingFont->Assign(*style.PlayingFont);
    PlayedFont->Assign(*style.PlayedFont);
    WindowFont->Assign(*style.WindowFont);
    PlayingBg = style.PlayingBackground;
    PlayedBg = style.PlayedBackground;
    PlaylistBg = style.PlaylistBg;
    WindowColor = style.WindowColor;
    SplitterColor = style.SplitterColor;
    TabsColor = style.TabsColor;
    ListsColor = style.ListsColor;
    FrameColor = style.FrameColor;
    PlaybackButtonStyle = style.PlaybackButtonStyle;
    IconSetIdx = style.IconSetIdx;
    PlaylistIconSet = style.PlaylistIconSet;
    // The copied fonts are sized for the style's resolution, so the next RescaleFonts converts
    // them from that value.
    SavedDPI = style.SavedDPI;
    WindowStyle = QStringLiteral("Windows");
}

QString TProfile::GetCartWallSaveDir() const
{
    if (!CartWallSaveDir.isEmpty())
        return CartWallSaveDir;
    const QString dir = DataFolder + QStringLiteral("Presets/Cart");
    // Creates the folder and any missing parents on every call where it is absent, then returns
    // the path either way.
    QDir().mkpath(dir);
    return dir;
}

TProfileStd::TProfileStd(QObject *parent) : TProfile(parent)
{
    // One empty entry per jingle slot.
    for (int i = 0; i < kJingleSlots; ++i)
        Jingles->Add();
}
