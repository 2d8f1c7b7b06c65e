/*
 * Builds, lists, writes and reads preset files, each one UTF-8 text stored in AFolder under the
 * name plus the extension. PresetFileName checks the name with isPlainPresetName before any path
 * is built, so SavePresetText reports a refused name before it touches the disk.
 * TeaserPresetFolder gives the folder that teasers pass in.
 */
#include "player/items/preset_files.h"

#include "core/settings/com_datafolder.h"
#include "core/util/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Refuses an empty name, "." and "..", and any name containing a slash, a backslash, a character
// below 32 or one of : * ? " < > |. So "a/b" and ".." give false, while "Intro 2" gives true.
bool isPlainPresetName(const QString &AName)
{
    if (AName.isEmpty() || AName == QLatin1String(".") || AName == QLatin1String(".."))
        return false;
    for (const QChar c : AName)
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|')
            return false;
    return true;
}

} // namespace

QStringList GetPresetList(const QString &AFolder, const QString &AExt)
{
    QStringList out;
    const QDir dir(AFolder);
    if (AFolder.isEmpty() || !dir.exists())
        return out;
    for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("*.") + AExt}, QDir::Files, QDir::Unsorted))
        out << fi.filePath();
    return out;
}

QString PresetFileName(const QString &AFolder, const QString &AName, const QString &AExt)
{
    if (!isPlainPresetName(AName))
        return QString();
    // No separator is added, so AFolder must end with one: "X/Presets/Teasers/" with "Intro" and
    // "prs" gives "X/Presets/Teasers/Intro.prs".
    return AFolder + AName + QLatin1Char('.') + AExt;
}

QString SavePresetText(const QString &AFolder, const QString &AName, const QString &AExt, const QString &AText)
{
    const QString fn = PresetFileName(AFolder, AName, AExt);
    if (fn.isEmpty())
        return QStringLiteral("Unable to save preset: \"%1\" is not a valid preset name.").arg(AName);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(AFolder))
        return QStringLiteral("Unable to save preset: cannot create the folder %1.").arg(AFolder);
    QString err;
    if (!orvanta::saveFileAtomically(fn, AText.toUtf8(), &err))
        return QStringLiteral("Unable to save preset: ") + err;
    return QString();
}

bool LoadPresetText(const QString &AFileName, QString &AText, QString &AError)
{
    QFile f(AFileName);
    // On failure AText keeps its old value and only AError is written.
    if (!f.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("Unable to load preset: ") + f.errorString();
        return false;
    }
    AText = QString::fromUtf8(f.readAll());
    return true;
}

QString TeaserPresetFolder()
{
    return DataFolder + QStringLiteral("Presets/Teasers/");
}
