/*
 * Lists .ovstyle files and button-style sub-folders under the data folder's Style folder, checks
 * style names, and deletes a style together with its .bak file. DeleteStyleFile checks the name
 * first, so only plain names are turned into a path.
 */
#include "settingsui/style/style_files.h"

#include "core/settings/com_ovstyle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QStringList StyleFileNames(const QString &ADataFolder)
{
    QStringList names;
    const QDir dir(ADataFolder + QStringLiteral("Style"));
    // Only regular files with the suffix ovstyle in any case: "My.Blue.OVSTYLE" is listed as
    // "My.Blue".
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files))
        if (f.suffix().compare(QStringLiteral("ovstyle"), Qt::CaseInsensitive) == 0)
            names << f.completeBaseName();
    // QString ordering compares code units, so upper-case names sort before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

QStringList ButtonStyleNames(const QString &ADataFolder)
{
    QStringList names = QDir(ADataFolder + QStringLiteral("Style")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    names.removeIf([](const QString &AName) { return AName.compare(QStringLiteral("UI"), Qt::CaseInsensitive) == 0; });
    std::sort(names.begin(), names.end());
    return names;
}

bool IsReservedStyleName(const QString &AName)
{
    // Names are trimmed before comparing, so " dark " counts as reserved too.
    for (const char *reserved : {"Light", "Dark", "Flat", "Black"})
        if (AName.trimmed().compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString StyleNameError(const QString &AName)
{
    if (IsReservedStyleName(AName))
        return QStringLiteral("This style is reserved, please use a different name.");
    // Only the empty test uses the trimmed name; the leading-dot test uses AName as given.
    // Slashes, backslashes and control characters are refused.
    const bool plain = !AName.trimmed().isEmpty() && !AName.startsWith(QLatin1Char('.')) &&
                       std::none_of(AName.begin(), AName.end(), [](QChar c) {
                           return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
                       });
    return plain ? QString() : QStringLiteral("A style name cannot be empty, begin with a dot or contain a slash.");
}

QString DeleteStyleFile(const QString &ADataFolder, const QString &AName)
{
    const QString error = StyleNameError(AName);
    if (!error.isEmpty())
        return error;
    const QString fn = TOVStyle::GetFN(ADataFolder, AName);
    // A missing file is no error; only failing to remove an existing one is. The result of the
    // backup removal is ignored.
    if (QFile::exists(fn) && !QFile::remove(fn))
        return QStringLiteral("Unable to delete the style file");
    QFile::remove(fn + QStringLiteral(".bak"));
    return {};
}
