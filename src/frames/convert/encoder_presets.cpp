/*
 * Converts between the preset list and the file's fixed records, and reads and writes the file.
 * Each field is a length byte followed by up to Size bytes of ANSI text. The fields sit at offsets
 * 0, 101 and 357, so a record spans 1+100, 1+255 and 1+8 = 366 bytes. Reading takes at most one
 * record past the limit so an overflow can be reported without loading it. Writing goes through
 * QSaveFile.
 */
#include "frames/convert/encoder_presets.h"

#include "core/settings/com_datafolder.h"
#include "core/util/ansi_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orvanta::convert {

namespace {

struct TField
{
    int Offset;
    int Size;
};

constexpr TField NameField{0, EncoderPresetNameSize};
// Each offset is the previous field's offset plus its length byte and size: 0+1+100 = 101,
// 101+1+255 = 357.
constexpr TField CommandField{101, EncoderPresetCommandSize};
constexpr TField ExtField{357, EncoderPresetExtSize};

void putText(QByteArray &ARecord, TField AField, const QString &AText)
{
    // The text is cut after conversion, so the length byte is at most 255 and fits in one byte.
    const QByteArray bytes = unicodeToAnsi(AText).left(AField.Size);
    ARecord[AField.Offset] = char(bytes.size());
    // The record starts zeroed, so the bytes after a short text stay 0.
    std::copy(bytes.begin(), bytes.end(), ARecord.begin() + AField.Offset + 1);
}

QString takeText(const char *ARecord, TField AField)
{
    // The length byte is read unsigned and capped at the field's size: a length byte of 20 in the
    // 8-byte extension field reads 8 bytes.
    const int len = std::min(int(quint8(ARecord[AField.Offset])), AField.Size);
    return ansiToUnicode(QByteArray(ARecord + AField.Offset + 1, len));
}

} // namespace

TEncoderPreset ClampedPreset(const TEncoderPreset &APreset)
{
    // Cut as the file stores it: the code page has one byte per character.
    return {APreset.Name.left(EncoderPresetNameSize), APreset.Command.left(EncoderPresetCommandSize),
            APreset.Ext.left(EncoderPresetExtSize)};
}

QByteArray EncodeEncoderPresets(const QVector<TEncoderPreset> &APresets)
{
    QByteArray out;
    out.reserve(APresets.size() * EncoderPresetRecordSize);
    for (const TEncoderPreset &p : APresets) {
        QByteArray rec(EncoderPresetRecordSize, '\0');
        putText(rec, NameField, p.Name);
        putText(rec, CommandField, p.Command);
        putText(rec, ExtField, p.Ext);
        out += rec;
    }
    return out;
}

bool DecodeEncoderPresets(const QByteArray &ABytes, QVector<TEncoderPreset> &APresets, QString &AError)
{
    APresets.clear();
    AError.clear();
    // Trailing bytes that do not fill a record are not decoded.
    const qsizetype whole = ABytes.size() / EncoderPresetRecordSize;
    const qsizetype taken = std::min<qsizetype>(whole, MaxEncoderPresets);
    for (qsizetype i = 0; i < taken; ++i) {
        const char *rec = ABytes.constData() + i * EncoderPresetRecordSize;
        APresets.push_back({takeText(rec, NameField), takeText(rec, CommandField), takeText(rec, ExtField)});
    }
    // Too many records is reported ahead of a partial tail when both occur.
    if (whole > MaxEncoderPresets)
        AError = QStringLiteral("The presets file holds %1 presets; only the first %2 were read.")
                     .arg(whole)
                     .arg(MaxEncoderPresets);
    else if (ABytes.size() % EncoderPresetRecordSize != 0)
        AError = QStringLiteral("The presets file ends with a partial record of %1 bytes; it was not read.")
                     .arg(ABytes.size() % EncoderPresetRecordSize);
    // The presets taken so far stay in APresets even when this answers false.
    return AError.isEmpty();
}

QString EncoderPresetsFileName()
{
    return DataFolder + QStringLiteral("Presets/Encoder.prs");
}

bool ReadEncoderPresets(const QString &AFileName, QVector<TEncoderPreset> &APresets, QString &AError)
{
    APresets.clear();
    AError.clear();
    // A missing file answers true with an empty list.
    if (!QFileInfo::exists(AFileName))
        return true;
    QFile f(AFileName);
    // Records beyond the limit are not read at all.
    constexpr qint64 limit = qint64(MaxEncoderPresets + 1) * EncoderPresetRecordSize;
    if (!f.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("Cannot read %1: %2").arg(AFileName, f.errorString());
        return false;
    }
    const qint64 size = f.size();
    const qint64 want = std::min(size, limit);
    const QByteArray bytes = f.read(want);
    if (bytes.size() != want) {
        AError = QStringLiteral("Cannot read %1: %2").arg(AFileName, f.errorString());
        return false;
    }
    // Decode's answer is not needed because AError carries it. When the file was cut at the limit,
    // the 102 whole records make Decode report the overflow, and the message is then replaced by
    // the size-based one.
    DecodeEncoderPresets(bytes, APresets, AError);
    if (size > limit)
        AError = QStringLiteral("The presets file holds more than %1 presets; only the first %1 were read.")
                     .arg(MaxEncoderPresets);
    return AError.isEmpty();
}

bool WriteEncoderPresets(const QString &AFileName, const QVector<TEncoderPreset> &APresets, QString &AError)
{
    // If the folder cannot be made, the open below fails and reports the error.
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    const QByteArray bytes = EncodeEncoderPresets(APresets);
    QSaveFile f(AFileName);
    // commit renames the temporary file into place; on any failure the old file stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        AError = QStringLiteral("Cannot write %1: %2").arg(AFileName, f.errorString());
        return false;
    }
    return true;
}

} // namespace orvanta::convert
