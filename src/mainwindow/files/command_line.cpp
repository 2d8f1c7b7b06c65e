/*
 * Turns the two command-line words into a request. An unknown keyword yields None with no error,
 * and a blank name yields an error. Otherwise the name is resolved according to the kind.
 */
#include "mainwindow/files/command_line.h"

#include "core/items/ov_specialitems.h"
#include "services/mainwindow/confined_file.h"

#include <QFileInfo>

namespace orvanta {

namespace {

// Builds a refusal. Kind stays None, so callers only need to check Error.
TCommandLineRequest refused(const QString &AError)
{
    TCommandLineRequest r;
    r.Error = AError;
    return r;
}

} // namespace

TCommandLineRequest ParseCommandLineRequest(const QString &AP1, const QString &AP2, const QString &AProfileFolder)
{
    TCommandLineRequest r;
    if (AP1 == QLatin1String("file"))
        r.Kind = TCommandLineKind::File;
    else if (AP1 == QLatin1String("list"))
        r.Kind = TCommandLineKind::List;
    else if (AP1 == QLatin1String("profile"))
        r.Kind = TCommandLineKind::Profile;
    else
        return r;
    // A name made only of spaces counts as missing.
    if (AP2.trimmed().isEmpty())
        return refused(QStringLiteral("No name follows \"%1\" on the command line.").arg(AP1));

    if (r.Kind == TCommandLineKind::Profile) {
        // An empty path means ConfinedFileName refused the name.
        const QString path = ConfinedFileName(AProfileFolder, AP2, QStringLiteral("prf"));
        if (path.isEmpty())
            return refused(QStringLiteral("The profile \"%1\" is not in the profile folder.").arg(AP2));
        r.Name = path;
        return r;
    }
    // A URL or special item to play is kept as written; a file name is made absolute.
    r.Name = r.Kind == TCommandLineKind::File && IsNonFileItem(AP2) ? AP2 : QFileInfo(AP2).absoluteFilePath();
    return r;
}

} // namespace orvanta
