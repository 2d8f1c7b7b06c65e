/*
 * Reads and writes APEv2 tags, either at the end of a file before an optional 128-byte ID3v1 tag,
 * or in the info block named with InfoStreamSuffix. readFooter locates the 32-byte footer and
 * readItems walks the items. TAPETag holds the items as key/value pairs that are matched
 * case-insensitively. Writing builds a whole new tag with header and footer and hands it to
 * RewriteFileTail from where the old tag began, with the ID3v1 copy last.
 */
#include "library/info/ape_tag.h"

#include "library/info/file_rewrite.h"
#include "library/info/info_stream.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtEndian>

namespace orvanta::library {

const char InfoStreamSuffix[] = ":orvantainfo";

namespace {

constexpr char Preamble[] = "APETAGEX";
constexpr quint32 Version = 2000;
constexpr quint32 FlagHasHeader = 0x80000000u;
constexpr quint32 FlagIsHeader = 0x20000000u;

struct TFooter
{
    bool Valid = false;
    quint32 TagSize = 0; // items + footer
    quint32 Count = 0;
    quint32 Flags = 0;
    qint64 DataShift = 0; // 128 with an ID3v1 tag after the APEv2 tag
    qint64 Size = 0;
};

quint32 le32(const char *p) { return qFromLittleEndian<quint32>(p); }

// The ID3v1 tag after the APEv2 tag, kept to be written back last.
bool readId3Copy(QFile &AFile, const TFooter &F, QByteArray &AOut)
{
    AOut.clear();
    if (F.DataShift != 128)
        return true;
    if (!AFile.seek(F.Size - 128))
        return false;
    AOut = AFile.read(128);
    return AOut.size() == 128;
}

bool readFooter(QIODevice &D, TFooter &F)
{
    F = TFooter();
    F.Size = D.size();
    // A file over 128 bytes whose last 128 bytes begin with "TAG" has an ID3v1 tag, and the APEv2
    // footer sits just before it.
    if (F.Size > 128) {
        if (!D.seek(F.Size - 128))
            return false;
        if (D.read(3) == "TAG")
            F.DataShift = 128;
    }
    // For example, a 10000-byte file with ID3v1 has its footer at 10000 - 128 - 32 = 9840. No room
    // for a footer means no tag, not an error.
    const qint64 at = F.Size - F.DataShift - 32;
    if (at <= 0)
        return true;
    if (!D.seek(at))
        return false;
    const QByteArray f = D.read(32);
    if (f.size() != 32)
        return false;
    if (f.startsWith(Preamble)) {
        F.Valid = true;
        // After the 8-byte preamble and the 4-byte version come the tag size at offset 12, the
        // item count at 16 and the flags at 20, all little-endian.
        F.TagSize = le32(f.constData() + 12);
        F.Count = le32(f.constData() + 16);
        F.Flags = le32(f.constData() + 20);
    }
    return true;
}

QByteArray trimmedKey(const QByteArray &AKey)
{
    int b = 0, e = static_cast<int>(AKey.size());
    while (b < e && static_cast<unsigned char>(AKey[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(AKey[e - 1]) <= ' ')
        --e;
    return AKey.mid(b, e - b);
}

// Items from the first item's offset; stops (keeping what was read) at a damaged item or the end.
bool readItems(QIODevice &D, const TFooter &F, QList<TApeField> &AOut)
{
    // TagSize counts the items and the footer but not the header, so the first item starts TagSize
    // bytes before the footer's end.
    const qint64 first = F.Size - F.DataShift - static_cast<qint64>(F.TagSize);
    const qint64 end = F.Size - F.DataShift - 32;
    if (first < 0 || !D.seek(first))
        return true;
    qint64 pos = first;
    for (quint32 i = 0; i < F.Count; ++i) {
        // An item needs at least its 8-byte size-and-flags header plus a key terminator.
        if (end - pos < 9)
            break;
        const QByteArray head = D.read(8);
        if (head.size() != 8)
            return false;
        // The size is read as signed, so a size of 2^31 or more turns negative and stops the walk
        // below.
        const qint64 size = static_cast<qint32>(le32(head.constData()));
        pos += 8;
        QByteArray key;
        char c = 0;
        bool terminated = false;
        // A key longer than MaxKeySize ends unterminated and stops the walk.
        while (pos < end && key.size() <= TAPETag::MaxKeySize) {
            if (!D.getChar(&c))
                return false;
            ++pos;
            if (c == 0) {
                terminated = true;
                break;
            }
            key.append(c);
        }
        if (!terminated || size < 0 || size > TAPETag::MaxValueSize || size > end - pos)
            break;
        QByteArray value = D.read(size);
        if (value.size() != size)
            return false;
        pos += size;
        AOut.append({trimmedKey(key), value});
    }
    return true;
}

// The whole tag of a file or block; a footer claiming MaxItems or more items is no tag.
bool readTag(QIODevice &D, QList<TApeField> &AOut, bool &AExists)
{
    TFooter f;
    if (!readFooter(D, f))
        return false;
    // A missing footer or an implausible count is no tag rather than a failure: the result is true
    // and AExists is left unchanged.
    if (!f.Valid || f.Count >= static_cast<quint32>(TAPETag::MaxItems))
        return true;
    AExists = true;
    return readItems(D, f, AOut);
}

bool sameKey(const QByteArray &A, const QByteArray &B)
{
    return QString::fromUtf8(A).compare(QString::fromUtf8(B), Qt::CaseInsensitive) == 0;
}

void put32(QByteArray &AOut, quint32 AValue)
{
    char b[4];
    qToLittleEndian(AValue, b);
    AOut.append(b, 4);
}

} // namespace

bool IsInfoStreamName(const QString &AName, QString &AFileName)
{
    if (!AName.endsWith(QLatin1String(InfoStreamSuffix)))
        return false;
    AFileName = AName.left(AName.size() - static_cast<qsizetype>(qstrlen(InfoStreamSuffix)));
    return true;
}

void TAPETag::Clear()
{
    FFields.clear();
    FExists = false;
}

bool TAPETag::Parse(const QByteArray &ABlock)
{
    Clear();
    // QBuffer needs a non-const array, hence the copy.
    QByteArray copy = ABlock;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    return readTag(buf, FFields, FExists);
}

bool TAPETag::ReadFromFile(const QString &AFileName)
{
    Clear();
    QString base;
    if (IsInfoStreamName(AFileName, base)) {
        QByteArray block;
        return ReadInfoBlock(base, block) && Parse(block);
    }
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) && readTag(file, FFields, FExists);
}

QByteArray TAPETag::Build() const
{
    QByteArray items;
    for (const TApeField &i : FFields) {
        put32(items, static_cast<quint32>(i.Value.size()));
        put32(items, 0);
        items.append(i.Name);
        items.append('\0');
        items.append(i.Value);
    }
    auto frame = [&](quint32 AFlags) {
        QByteArray h(Preamble, 8);
        put32(h, Version);
        // Each frame is 32 bytes: the preamble, the version, the size of the items plus one frame,
        // the item count, the flags and 8 zero bytes. The header adds FlagIsHeader.
        put32(h, static_cast<quint32>(items.size() + 32));
        put32(h, static_cast<quint32>(FFields.size()));
        put32(h, AFlags);
        h.append(8, '\0');
        return h;
    };
    return frame(FlagHasHeader | FlagIsHeader) + items + frame(FlagHasHeader);
}

bool TAPETag::WriteToFile(const QString &AFileName) const
{
    QString base;
    if (IsInfoStreamName(AFileName, base))
        return WriteInfoBlock(base, Build());
    QFile file(AFileName);
    if (!QFileInfo(AFileName).isWritable() || !file.open(QIODevice::ReadOnly))
        return false;
    TFooter f;
    if (!readFooter(file, f))
        return false;
    qint64 keep = f.Size - f.DataShift; // bytes of the file before the old tag
    if (f.Valid) {
        // The old tag's items and footer are dropped first, then its header if a preamble sits 32
        // bytes earlier. For example, a 5000-byte file with TagSize 1032 and a header keeps 5000 -
        // 1032 - 32 = 3936 bytes.
        keep -= f.TagSize;
        if (keep >= 32 && file.seek(keep - 32) && file.read(8) == Preamble)
            keep -= 32;
        if (keep < 0)
            return false;
    }
    QByteArray id3;
    if (!readId3Copy(file, f, id3))
        return false;
    QByteArray tail = Build() + id3;
    // For a .wma file whose last kept byte is zero, one byte of value 30 is put before the new
    // tag.
    if (QFileInfo(AFileName).suffix().compare(QLatin1String("wma"), Qt::CaseInsensitive) == 0 && keep > 0
        && file.seek(keep - 1) && file.read(1) == QByteArray(1, '\0'))
        tail.prepend(char(30));
    return RewriteFileTail(file, keep, tail);
}

bool TAPETag::RemoveTagFromFile(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TFooter f;
    if (!readFooter(file, f))
        return false;
    if (!f.Valid)
        return true;
    if (!QFileInfo(AFileName).isWritable())
        return false;
    // Here the header is counted from the footer's FlagHasHeader flag rather than by looking for
    // its preamble.
    const qint64 length = static_cast<qint64>(f.TagSize) + ((f.Flags & FlagHasHeader) ? 32 : 0);
    const qint64 start = f.Size - f.DataShift - length;
    if (start < 0)
        return false;
    QByteArray id3;
    if (!readId3Copy(file, f, id3))
        return false;
    // The ID3v1 copy alone is the new tail, so it stays last.
    return RewriteFileTail(file, start, id3);
}

QByteArray TAPETag::SeekField(const QByteArray &AField) const
{
    for (const TApeField &i : FFields)
        if (sameKey(i.Name, AField))
            return i.Value;
    return {};
}

double TAPETag::SeekFieldD(const QByteArray &AField) const
{
    bool ok = false;
    // Parsed in the C locale, so a stored "0.5" reads the same everywhere; anything unparsable
    // gives 0.0.
    const double v = QLocale::c().toDouble(QString::fromUtf8(SeekField(AField)).trimmed(), &ok);
    return ok ? v : 0.0;
}

void TAPETag::EditField(const QByteArray &AName, const QByteArray &AValue)
{
    if (AName.isEmpty())
        return;
    // An empty value removes every item with that key instead of storing an empty item.
    if (AValue.isEmpty()) {
        DeleteField(AName);
        return;
    }
    for (TApeField &i : FFields) {
        if (sameKey(i.Name, AName)) {
            // A match keeps its place in the list but takes the new spelling of the key.
            i.Name = AName;
            i.Value = AValue;
            return;
        }
    }
    FFields.append({AName, AValue});
}

void TAPETag::EditField(const QString &AName, int AValue) { EditField(AName.toUtf8(), QByteArray::number(AValue)); }

void TAPETag::EditField(const QString &AName, double AValue)
{
    // Written with fifteen significant digits in the C locale, e.g. 0.1 is stored as "0.1".
    EditField(AName.toUtf8(), QLocale::c().toString(AValue, 'g', 15).toUtf8());
}

void TAPETag::DeleteField(const QByteArray &AName)
{
    FFields.removeIf([&](const TApeField &i) { return sameKey(i.Name, AName); });
}

} // namespace orvanta::library
