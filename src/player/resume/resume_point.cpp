/*
 * Saves and loads the resume point as three keys in section "LastFile". The file is written
 * through the INI writer, encoded as UTF-16 with a byte order mark, and saved with a backup; on
 * load the backup is restored first when needed.
 */
#include "player/resume/resume_point.h"

#include "core/util/ini_file.h"
#include "core/util/mz_log.h"

namespace {
const QString kSection = QStringLiteral("LastFile");
} // namespace

bool SaveResumePoint(const QString &AFileName, const TResumePoint &APoint)
{
    orvanta::IniFile ini;
    ini.writeString(kSection, QStringLiteral("LastFileName"), APoint.FileName);
    ini.writeInt64(kSection, QStringLiteral("LastFilePos"), APoint.Pos);
    ini.writeInt64(kSection, QStringLiteral("LastFileIdx"), APoint.Idx);
    const QString text = QString::fromUtf8(ini.toBytes());
    // FF FE marks little-endian UTF-16; the units of text follow as raw bytes in host order, two
    // bytes each.
    QByteArray data("\xFF\xFE", 2);
    data.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QString error;
    if (!orvanta::saveFileWithBackup(AFileName, data, &error)) {
        qWarning("Resume point not saved: %s", qUtf8Printable(error));
        return false;
    }
    return true;
}

TResumePoint LoadResumePoint(const QString &AFileName)
{
    TResumePoint point;
    QString error;
    // A failed restore is only warned about; loading still goes on.
    if (!orvanta::restoreFromBackup(AFileName, &error))
        qWarning("Resume point not restored: %s", qUtf8Printable(error));
    orvanta::IniFile ini;
    // An unloadable file gives the default point: empty name, Pos 0, Idx -1.
    if (!ini.load(AFileName, &error))
        return point;
    point.FileName = ini.readString(kSection, QStringLiteral("LastFileName"));
    point.Pos = int(ini.readInt64(kSection, QStringLiteral("LastFilePos"), 0));
    point.Idx = int(ini.readInt64(kSection, QStringLiteral("LastFileIdx"), -1));
    return point;
}
