#pragma once

// A file type's bed files and level, and the choice of file types for its skip lists, as their dialogs
// edit them.

#include <QList>
#include <QStringList>

class TPlFileType;
class TFileTypesArray;

struct TFileTypeBedValues
{
    QStringList Files; // one bed file a row
    double Level = 0;  // dB

    static TFileTypeBedValues Load(const TPlFileType &AType);
    // The rows joined with line breaks, the level rounded.
    void Store(TPlFileType &AType) const;
};

// One row of the file-type choice.
struct TFileTypeChoice
{
    QString Name;
    bool Checked = false;
};

// The profile's file types from index 2 on (the reserve slot and the general type are no choice), each
// checked when AList names it.
QList<TFileTypeChoice> FileTypeChoices(const TFileTypesArray &ATypes, const QStringList &AList);
// The checked names in row order.
QStringList CheckedFileTypes(const QList<TFileTypeChoice> &AChoices);
