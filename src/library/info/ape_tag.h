#pragma once

// An APEv2 tag at the end of a file (in front of an ID3v1 tag when there is one), or, for a name ending in
// the info-stream suffix, the same block kept separately for the file (info_stream.h). Read whole, edited
// in memory, written whole.

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvanta::library {

// "<file>:orvantainfo" names the separately kept block of <file>; no file of that name is ever made.
extern const char InfoStreamSuffix[];

struct TApeField
{
    QByteArray Name;
    QByteArray Value;
};

class TAPETag
{
public:
    static constexpr int MaxItems = 500;
    static constexpr qint64 MaxValueSize = 0x1400000;
    static constexpr int MaxKeySize = 512;

    bool Exists() const { return FExists; }
    const QList<TApeField> &Fields() const { return FFields; }

    // False only when the file cannot be read; a missing info stream reads as no tag.
    bool ReadFromFile(const QString &AFileName);
    // The new tag goes to a copy renamed over the file (a crash leaves the old or the new one); the
    // file's permissions and extended attributes are kept. A read-only or missing file gives False.
    bool WriteToFile(const QString &AFileName) const;
    // False only when the file cannot be read or changed; no tag: True, nothing changes.
    static bool RemoveTagFromFile(const QString &AFileName);

    // Header, items and footer as written.
    QByteArray Build() const;
    // Reads a tag from bytes ending where the tag ends.
    bool Parse(const QByteArray &ABlock);

    QByteArray SeekField(const QByteArray &AField) const;
    double SeekFieldD(const QByteArray &AField) const;
    void EditField(const QByteArray &AName, const QByteArray &AValue);
    void EditField(const QString &AName, int AValue);
    void EditField(const QString &AName, double AValue);
    // Removes every item of that key.
    void DeleteField(const QByteArray &AName);
    void Clear();

private:
    QList<TApeField> FFields;
    bool FExists = false;
};

// Splits "<file>:orvantainfo" into <file>; false for any other name.
bool IsInfoStreamName(const QString &AName, QString &AFileName);

} // namespace orvanta::library
