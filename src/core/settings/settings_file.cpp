/*
 * Connects settings objects to the component stream reader and writer. readSettingsObject turns a
 * load result into a SettingsReadState and logs each warning, and saveSettingsObject writes the
 * file, applying owner-only permissions before and after, and passes failures to the settings
 * error reporter. TSettingsFile holds a reference to its QObject and a kind descriptor, resolves
 * an empty file name to the kind's default, and keeps the state of its last read for its
 * accessors.
 */
#include "core/settings/settings_file.h"

#include "core/components/component_stream.h"
#include "core/settings/settings_env.h"

#include <QFile>
#include <QtGlobal>

namespace orvanta {

SettingsReadState readSettingsObject(QObject &obj, const QString &fileName)
{
    SettingsReadState s;
    const TStreamResult r = LoadSettingsFile(&obj, fileName);
    // Keys a newer version wrote, or names this one does not know: kept out, and said so.
    for (const QString &w : r.Warnings)
        qWarning("%s: %s", qUtf8Printable(fileName), qUtf8Printable(w));
    // Only a failed load or a restore from backup clears ReadSuccessful. Any other status keeps
    // the default state, so a missing file without a backup reads as a success with no error text.
    if (r.Status == TStreamResult::Failed || r.Status == TStreamResult::RestoredFromBackup) {
        s.ReadSuccessful = false;
        s.RestoredFromBackup = r.Status == TStreamResult::RestoredFromBackup;
        s.ReadErrorText = r.Error;
    }
    return s;
}

namespace {
void restrictToOwner(const QString &fileName)
{
    constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Both the file and its ".bak" are covered, but only those that exist at the time of the call.
    for (const QString &fn : {fileName, fileName + QStringLiteral(".bak")})
        if (QFile::exists(fn))
            QFile::setPermissions(fn, kOwnerOnly);
}
} // namespace

bool saveSettingsObject(const QObject &obj, const QString &fileName, const QString &errorFormat, bool ownerOnly)
{
    // Tighten an older, looser file first: the writer keeps the permission bits of the file it replaces.
    if (ownerOnly)
        restrictToOwner(fileName);
    const TStreamResult r =
        SaveSettingsFile(&obj, fileName, ownerOnly ? FileAccess::OwnerOnly : FileAccess::Default);
    // Repeated after the write because a file or backup that this save created did not exist at
    // the first call.
    if (ownerOnly)
        restrictToOwner(fileName);
    if (!r.ok()) {
        reportSettingsError(errorFormat.arg(r.Error));
        return false;
    }
    return true;
}

QString TSettingsFile::FileNameOr(const QString &fileName) const
{
    // The default is used only when the name is empty and the kind has a DefaultFileName.
    // Otherwise the given name passes through, even when it is empty.
    return fileName.isEmpty() && FKind.DefaultFileName ? FKind.DefaultFileName() : fileName;
}

const SettingsReadState &TSettingsFile::ReadFile(const QString &fileName)
{
    FRead = readSettingsObject(FObject, FileNameOr(fileName));
    return FRead;
}

bool TSettingsFile::SaveFile(const QString &fileName, bool AWithBackup) const
{
    const QString errorFormat = QString::fromUtf8(FKind.SaveErrorFormat);
    if (AWithBackup)
        return saveSettingsObject(FObject, FileNameOr(fileName), errorFormat, FKind.OwnerOnly);
    // The no-backup path writes directly and skips the before-and-after permission pass, so only
    // the access mode handed to the writer sets the file's bits.
    const TStreamResult r = SaveComponentToTextFile(&FObject, FileNameOr(fileName),
                                                    FKind.OwnerOnly ? FileAccess::OwnerOnly : FileAccess::Default);
    if (!r.ok()) {
        reportSettingsError(errorFormat.arg(r.Error));
        return false;
    }
    return true;
}

} // namespace orvanta
