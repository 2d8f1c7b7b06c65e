/*
 * Converts a file type's bed settings and a tick list of file type names between profile storage
 * and dialog values.
 */
#include "settingsui/beds/filetype_bed_values.h"

#include "core/settings/com_filetypes.h"
#include "settingsui/mic/mic_values.h"

#include <QRegularExpression>

TFileTypeBedValues TFileTypeBedValues::Load(const TPlFileType &AType)
{
    TFileTypeBedValues v;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // Accepts CRLF, CR or LF breaks and drops empty lines, so blank rows do not survive a load.
    v.Files = AType.BedFilename.split(lineBreak, Qt::SkipEmptyParts);
    v.Level = AType.BedLevel;
    return v;
}

void TFileTypeBedValues::Store(TPlFileType &AType) const
{
    // Stored with CRLF breaks whatever the loaded text used.
    AType.BedFilename = Files.join(QStringLiteral("\r\n"));
    AType.BedLevel = BedLevelDb(Level);
}

QList<TFileTypeChoice> FileTypeChoices(const TFileTypesArray &ATypes, const QStringList &AList)
{
    QList<TFileTypeChoice> rows;
    for (int i = 2; i < ATypes.Count(); ++i) {
        const QString name = ATypes.Items(i)->Name;
        // Matching is exact and case-sensitive, and names in AList that are not file types are
        // dropped.
        rows.append({name, AList.contains(name)});
    }
    return rows;
}

QStringList CheckedFileTypes(const QList<TFileTypeChoice> &AChoices)
{
    QStringList names;
    for (const TFileTypeChoice &c : AChoices)
        if (c.Checked)
            names << c.Name;
    return names;
}
