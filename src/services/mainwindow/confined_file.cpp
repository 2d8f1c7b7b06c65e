/*
 * Resolves a name given from outside into a file inside one folder. It appends the extension and
 * rejects names that clean to the folder itself or lie outside it.
 */
#include "services/mainwindow/confined_file.h"

#include "core/util/mz_files.h"

#include <QDir>

namespace orvanta {

QString ConfinedFileName(const QString &AFolder, const QString &AName, const QString &AExt)
{
    if (AName.trimmed().isEmpty() || AFolder.isEmpty())
        return {};
    const QString ext = QLatin1Char('.') + AExt;
    // For example, AName "live" with AExt "prf" gives "live.prf", while "Live.PRF" is kept as it
    // is.
    const QString name = AName.endsWith(ext, Qt::CaseInsensitive) ? AName : AName + ext;
    const QString folder = QDir::cleanPath(AFolder);
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(name) ? name : folder + QLatin1Char('/') + name);
    // After cleanPath, "../x.prf" under "/d/Profile" is already "/d/x.prf" when IsPathInside
    // compares it; the folder itself is refused separately.
    if (path == folder || !IsPathInside(path, folder))
        return {};
    return path;
}

} // namespace orvanta
