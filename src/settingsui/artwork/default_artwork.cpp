/*
 * Manages the single default cover picture in the data folder. ReplaceDefaultArtwork reads,
 * checks, scales and atomically writes a new one, ClearDefaultArtwork deletes it, and
 * ReadDefaultArtwork returns its bytes.
 */
#include "settingsui/artwork/default_artwork.h"

#include "controls/mz_picture.h"
#include "core/components/atomic_file.h"
#include "core/settings/com_datafolder.h"

#include <QFile>

QString GetDefaultArtworkFileName() { return DataFolder + QStringLiteral("nocover.png"); }

QString ReplaceDefaultArtwork(const QString &ASourceFile)
{
    QByteArray data;
    // readWholeFile returns an error text, which is empty on success. That text is passed straight
    // to the caller.
    const QString readError = orvanta::readWholeFile(ASourceFile, data);
    if (!readError.isEmpty())
        return readError;
    // The scaler turns what it cannot decode into a black square: a file that is no picture is refused first.
    if (!LoadGraphicFromStream(data))
        return QStringLiteral("The file \"%1\" is no picture that can be read (JPEG, PNG, BMP or GIF). The default "
                              "artwork was not changed.")
            .arg(ASourceFile);
    const std::optional<QByteArray> png = ResizePictureToPng(&data, kDefaultArtworkSize);
    if (!png)
        return QStringLiteral("The picture \"%1\" could not be scaled.").arg(ASourceFile);
    // The returned text is WriteFileAtomic's result, which the caller treats as empty on success.
    return orvanta::WriteFileAtomic(GetDefaultArtworkFileName(), *png);
}

QString ClearDefaultArtwork()
{
    QFile f(GetDefaultArtworkFileName());
    // A missing file counts as success, so clearing twice reports no error.
    if (!f.exists() || f.remove())
        return {};
    return f.errorString();
}

QByteArray ReadDefaultArtwork()
{
    QByteArray data;
    // The existence check keeps a missing file from being handled as a read error. Both cases give
    // empty bytes.
    if (!QFile::exists(GetDefaultArtworkFileName()) || !orvanta::readWholeFile(GetDefaultArtworkFileName(), data).isEmpty())
        return {};
    return data;
}
