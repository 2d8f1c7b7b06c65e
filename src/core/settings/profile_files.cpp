/*
 * Helpers for a profile's save and load that touch no window. They derive file names from the
 * profile file, map a typed name to a profile path, and carry the packed auto-amp record as text.
 * They also compute the window bounds and volume a load applies. Derived names strip the extension
 * from the file name only, so dots in folder names stay. BoundsToSave and BoundsToApply form a
 * round trip: a maximised window is saved as a negative width, which the load turns back into a
 * flag.
 */
#include "core/settings/profile_files.h"

#include "core/settings/com_fxparams.h"
#include "core/util/ansi_text.h"
#include "core/util/mz_text.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvanta {

namespace {

// F less its extension (from the last dot of its file name on).
QString withoutExtension(const QString &F)
{
    const QFileInfo fi(F);
    const qsizetype dot = fi.fileName().lastIndexOf(QLatin1Char('.'));
    // "/d/a.b/show.prf" gives "/d/a.b/show"; a name without a dot is returned unchanged.
    return dot < 0 ? F : F.left(F.size() - (fi.fileName().size() - dot));
}

} // namespace

QString WithProfileExtension(const QString &FN)
{
    return QFileInfo(FN).suffix().toLower() == QLatin1String("prf") ? FN : FN + QStringLiteral(".prf");
}

QString ProfilePagePlaylistFile(const QString &F, int AIndex)
{
    // ("/p/Show.prf", 2) gives "/p/Show_2.m3u".
    return withoutExtension(F) + QStringLiteral("_%1.m3u").arg(AIndex);
}

QString ProfileScheduleFile(const QString &ADataFolder, const QString &F)
{
    // ADataFolder is joined without a separator, so it must already end with one.
    return ADataFolder + QStringLiteral("Presets/Schedule/") + ProfileMenuCaption(QFileInfo(F).fileName()) +
           QStringLiteral(".sdl");
}

QString ProfilePositionsFile(const QString &F)
{
    return withoutExtension(F) + QStringLiteral(".notespos");
}

QString ProfileMenuCaption(const QString &AFileName)
{
    // "Show.prf" gives "Show"; a name of four characters or fewer gives an empty caption.
    return AFileName.left(std::max<qsizetype>(0, AFileName.size() - 4));
}

QString TypedProfileFile(const QString &ADataFolder, const QString &ATyped)
{
    const QString name = RemoveInvalidFileNameChars(ATyped);
    if (name.isEmpty())
        return {};
    return QStringLiteral("%1Profile/%2.prf").arg(ADataFolder, name);
}

bool ProfileExists(const QString &FN)
{
    // A profile whose main file is gone can still load when its ".bak" copy exists.
    return !FN.isEmpty() && (QFileInfo(FN).isFile() || QFileInfo(FN + QStringLiteral(".bak")).isFile());
}

QString FXParamsToText(const TFXParams &AParams)
{
    // Copies the struct's raw bytes, padding included, so the text depends on the struct's exact
    // layout.
    QByteArray bytes(int(sizeof(TFXParams)), '\0');
    std::memcpy(bytes.data(), &AParams, sizeof(TFXParams));
    return ansiToUnicode(bytes);
}

bool FXParamsFromText(const QString &AText, TFXParams &AParams)
{
    const QByteArray bytes = unicodeToAnsi(AText);
    // Fails when the ANSI conversion of the text does not give back exactly the struct's size.
    if (bytes.size() != qsizetype(sizeof(TFXParams)))
        return false;
    std::memcpy(&AParams, bytes.constData(), sizeof(TFXParams));
    // A stored flag byte other than 0 or 1 would be an invalid bool: it counts as on.
    AParams.AutoAmpOn = bytes.at(0) != 0;
    return true;
}

TProfileBounds BoundsToSave(int ALeft, int ATop, int AWidth, int AHeight, bool AMaximized)
{
    // Width and height are replaced by fixed values; the left and top are kept.
    if (AMaximized)
        return {ALeft, ATop, -799, 573};
    return {ALeft, ATop, AWidth, AHeight};
}

TProfileBounds BoundsToApply(const TProfileBounds &AStored, bool &AMaximize)
{
    // Stored width -799 gives width 799 with AMaximize set; a positive width clears the flag.
    AMaximize = AStored.Width < 0;
    return {AStored.Left, AStored.Top, std::abs(AStored.Width), AStored.Height};
}

TProfileBounds FitToWorkArea(const TProfileBounds &ABounds, const TWorkArea &AArea)
{
    TProfileBounds b = ABounds;
    // A non-positive work-area width or height leaves that dimension as stored; the position is
    // never moved.
    if (AArea.Width > 0)
        b.Width = std::min(b.Width, AArea.Width);
    if (AArea.Height > 0)
        b.Height = std::min(b.Height, AArea.Height);
    return b;
}

TProfileBounds WindowPositionToRestore(int AFormLeft, int AFormTop, int AWidth, int AHeight, const TWorkArea &AArea)
{
    TProfileBounds b{AFormLeft, AFormTop, AWidth, AHeight};
    if (AFormLeft < 0 && AFormTop < 0) {
        // Work area 1920x1040 and window 800x600 give left 560 and top 220; a window larger than
        // the area is placed at 0.
        b.Left = std::max(0, AArea.Width / 2 - AWidth / 2);
        b.Top = std::max(0, AArea.Height / 2 - AHeight / 2);
    } else if (b.Left > AArea.DesktopWidth - 20) {
        b.Left = AArea.Left;
    }
    return b;
}

int VolumeSliderOnLoad(bool ACtrVolume, int AVolume)
{
    // 1000 is the value used for full volume when the slider is hidden.
    return ACtrVolume ? AVolume : 1000;
}

} // namespace orvanta
