#include "settingsui/style/style_files.h"

#include "core/settings/com_ovstyle.h"
#include "core/settings/com_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QStringList StyleFileNames(const QString &ADataFolder)
{
    QStringList names;
    const QDir dir(ADataFolder + QStringLiteral("Style"));
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files))
        if (f.suffix().compare(QStringLiteral("ovstyle"), Qt::CaseInsensitive) == 0)
            names << f.completeBaseName();
    std::sort(names.begin(), names.end());
    return names;
}

QString StyleNameError(const QString &AName)
{
    for (const char *reserved : {"Light", "Dark", "Flat", "Black"})
        if (AName.trimmed().compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return QStringLiteral("This style is reserved, please use a different name.");
    const bool plain = !AName.trimmed().isEmpty() && !AName.startsWith(QLatin1Char('.')) &&
                       std::none_of(AName.begin(), AName.end(), [](QChar c) {
                           return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
                       });
    return plain ? QString() : QStringLiteral("A style name cannot be empty, begin with a dot or contain a slash.");
}

QString SaveProfileStyle(const TProfile &AProfile, const QString &ADataFolder, const QString &AName)
{
    const QString error = StyleNameError(AName);
    if (!error.isEmpty())
        return error;
    if (!QDir().mkpath(ADataFolder + QStringLiteral("Style")))
        return QStringLiteral("Unable to create the Style folder");
    const auto noneIfBase = [](TColor AColor, TColor ABase) { return AColor == ABase ? TColor(clNone) : AColor; };
    TOVStyle s(ADataFolder);
    s.WindowColor = AProfile.WindowColor;
    s.PlaylistBg = AProfile.PlaylistBg;
    s.PlaylistSelectionColor = AProfile.SelectionColor;
    s.SelectionSystem = AProfile.SelectionSystem;
    s.SplitterColor = AProfile.SplitterColor;
    s.TabsColor = AProfile.TabsColor;
    s.TabsActivePlaylistColor = noneIfBase(AProfile.TabsActivePlaylistColor, AProfile.TabsColor);
    s.ListsColor = AProfile.ListsColor;
    s.FrameColor = AProfile.FrameColor;
    s.MainFont->Assign(*AProfile.MainFont);
    s.WindowFont->Assign(*AProfile.WindowFont);
    s.CountersFont->Assign(*AProfile.CountersFont);
    s.AuxFont->Assign(*AProfile.AuxFont);
    s.CartWallFont->Assign(*AProfile.CartWallFont);
    s.PlayingFont->Assign(*AProfile.PlayingFont);
    s.PlayedFont->Assign(*AProfile.PlayedFont);
    s.PlayingBackground = noneIfBase(AProfile.PlayingBg, AProfile.PlaylistBg);
    s.PlayedBackground = noneIfBase(AProfile.PlayedBg, AProfile.PlaylistBg);
    s.TabSize = AProfile.TabSize;
    s.PrevTrackColor = AProfile.PrevTrackColor;
    s.CurTrackColor = AProfile.CurTrackColor;
    s.NextTrackColor = AProfile.NextTrackColor;
    s.PlaybackButtonStyle = AProfile.PlaybackButtonStyle;
    s.WindowStyle = AProfile.WindowStyle;
    s.IconSetIdx = AProfile.IconSetIdx;
    s.PlaylistIconSet = AProfile.PlaylistIconSet;
    return s.Save(AName) ? QString() : QStringLiteral("Unable to save the style file");
}

QString DeleteStyleFile(const QString &ADataFolder, const QString &AName)
{
    const QString error = StyleNameError(AName);
    if (!error.isEmpty())
        return error;
    const QString fn = TOVStyle::GetFN(ADataFolder, AName);
    if (QFile::exists(fn) && !QFile::remove(fn))
        return QStringLiteral("Unable to delete the style file");
    QFile::remove(fn + QStringLiteral(".bak"));
    return {};
}
