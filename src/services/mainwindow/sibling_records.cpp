/*
 * Converts the fixed-size WM_COPYDATA blocks to and from their structs. Texts sit in UTF-16
 * little-endian fields of a fixed unit count and are read up to the first zero unit. The
 * library-update block holds seven day bytes, then a little-endian double time at offset 8, then
 * the command at offset 16. Decoders refuse any block whose size is not exact, and encoders start
 * from a zero-filled block, so unused bytes stay zero.
 */
#include "services/mainwindow/sibling_records.h"

#include <QtEndian>

#include <cstring>

namespace orvanta {

namespace {

// 1025 units take 2050 bytes: that is the whole answer record, and it is the file-name record's
// text, followed by its flag byte at offset 2050.
constexpr qsizetype kFileNameUnits = 1025;
// 2049 units starting at offset 16 end at byte 4114, inside the 4120-byte library record.
constexpr qsizetype kCommandUnits = 2049;
constexpr qsizetype kCommandOffset = 16;

QString ReadUnits(const char *AData, qsizetype AUnits)
{
    QString out;
    for (qsizetype i = 0; i < AUnits; ++i) {
        // Each unit is two bytes, low byte first. A field with no zero unit is read to its full
        // length.
        const char16_t u = qFromLittleEndian<quint16>(AData + 2 * i);
        if (u == 0)
            break;
        out.append(QChar(u));
    }
    return out;
}

// At most AUnits - 1 units, so the zero filling always ends the text.
void WriteUnits(char *AData, qsizetype AUnits, const QString &AText)
{
    const qsizetype n = qMin(AText.size(), AUnits - 1);
    for (qsizetype i = 0; i < n; ++i)
        qToLittleEndian<quint16>(AText.at(i).unicode(), AData + 2 * i);
}

} // namespace

std::optional<TFileNameRecord> DecodeFileNameRecord(const QByteArray &AData)
{
    if (AData.size() != FileNameRecordSize)
        return std::nullopt;
    TFileNameRecord r;
    r.Text = ReadUnits(AData.constData(), kFileNameUnits);
    r.Flag = AData.at(2 * kFileNameUnits) != 0;
    return r;
}

std::optional<TLibraryUpdateRecord> DecodeLibraryUpdateRecord(const QByteArray &AData)
{
    if (AData.size() != LibraryUpdateRecordSize)
        return std::nullopt;
    TLibraryUpdateRecord r;
    std::memcpy(r.Days.data(), AData.constData(), r.Days.size());
    r.Time = qFromLittleEndian<double>(AData.constData() + 8);
    r.Command = ReadUnits(AData.constData() + kCommandOffset, kCommandUnits);
    return r;
}

QByteArray EncodeFileNameRecord(const TFileNameRecord &ARecord)
{
    QByteArray out(FileNameRecordSize, '\0');
    WriteUnits(out.data(), kFileNameUnits, ARecord.Text);
    out[2 * kFileNameUnits] = ARecord.Flag ? 1 : 0;
    return out;
}

QByteArray EncodeLibraryUpdateRecord(const TLibraryUpdateRecord &ARecord)
{
    QByteArray out(LibraryUpdateRecordSize, '\0');
    std::memcpy(out.data(), ARecord.Days.data(), ARecord.Days.size());
    qToLittleEndian<double>(ARecord.Time, out.data() + 8);
    WriteUnits(out.data() + kCommandOffset, kCommandUnits, ARecord.Command);
    return out;
}

QByteArray EncodeNeighbourAnswer(const QString &AFileName)
{
    QByteArray out(NeighbourAnswerSize, '\0');
    WriteUnits(out.data(), kFileNameUnits, AFileName);
    return out;
}

QString DecodeNeighbourAnswer(const QByteArray &AData)
{
    return AData.size() == NeighbourAnswerSize ? ReadUnits(AData.constData(), kFileNameUnits) : QString();
}

} // namespace orvanta
