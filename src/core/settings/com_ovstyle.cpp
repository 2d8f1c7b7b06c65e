/*
 * Loads, saves and deletes one named style file under the user folder and sets the style's
 * starting fonts. Read loads the file into this object's properties and then rescales the fonts
 * from the saved resolution to the current one. Save stamps the current resolution into SavedDPI
 * first, so the written fonts and their resolution match.
 */
#include "core/settings/com_ovstyle.h"

#include "core/components/component_stream.h"
#include "core/settings/settings_env.h"

#include <QFile>

TOVStyle::TOVStyle(QObject *parent) : TComponent(parent)
{
    MainFont->Color = clBlack;
    // PlayingFont and PlayedFont copy MainFont only after its colour is set, and change style or
    // colour afterwards; doing it the other way round would let Assign overwrite those changes.
    PlayingFont->Assign(*MainFont);
    PlayingFont->Style = TFont::fsBold;
    PlayingFont->Color = clNone;
    PlayedFont->Assign(*MainFont);
    PlayedFont->Color = clNone;
    WindowFont->Color = clBlack;
    AuxFont->Color = clBlack;
    CountersFont->Color = clBlack;
    // CartWallFont follows WindowFont, whose colour was set just above.
    CartWallFont->Assign(*WindowFont);
}

TOVStyle::TOVStyle(const QString &AUserDir, QObject *parent) : TOVStyle(parent) { FUserDir = AUserDir; }

QString TOVStyle::GetFN(const QString &UsrDir, const QString &Style)
{
    // Plain concatenation, so UsrDir must end with a separator; "U/" and "Dark" give
    // "U/Style/Dark.ovstyle".
    return UsrDir + QStringLiteral("Style/") + Style + QStringLiteral(".ovstyle");
}

void TOVStyle::RescaleFonts()
{
    orvanta::scaleFontsToDPI({MainFont, AuxFont, CountersFont, WindowFont, PlayingFont, PlayedFont, CartWallFont},
                             SavedDPI);
    // Updating SavedDPI after scaling means a second call starts from the current resolution
    // instead of the saved one again.
    SavedDPI = orvanta::mainFormPPI();
}

bool TOVStyle::Read(const QString &Style)
{
    const orvanta::TStreamResult r = LoadSettingsFile(this, GetFN(FUserDir, Style));
    // Only these two statuses count as failure; any other result, such as one restored from the
    // backup, is treated as loaded and gets rescaled.
    if (r.Status == orvanta::TStreamResult::Failed || r.Status == orvanta::TStreamResult::Missing)
        return false;
    RescaleFonts();
    return true;
}

bool TOVStyle::Save(const QString &Style)
{
    // Set before writing so the file records the resolution its font sizes belong to.
    SavedDPI = orvanta::mainFormPPI();
    const orvanta::TStreamResult r = SaveSettingsFile(this, GetFN(FUserDir, Style));
    if (!r.ok()) {
        orvanta::reportSettingsError(QStringLiteral("Error saving style file: %1").arg(r.Error));
        return false;
    }
    return true;
}

void TOVStyle::Delete(const QString &Style)
{
    const QString fn = GetFN(FUserDir, Style);
    QFile::remove(fn);
    QFile::remove(fn + QStringLiteral(".bak"));
}
