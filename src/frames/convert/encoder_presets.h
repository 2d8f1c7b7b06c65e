#pragma once

// The encoder presets file "Presets/Encoder.prs": fixed 366-byte records back to back, no header. Each
// record holds three length-prefixed ANSI texts in fields of 100, 255 and 8 bytes: the preset's name, the
// encoder's command line and the output extension. Other station programs read the same file.

#include <QByteArray>
#include <QString>
#include <QVector>

namespace orvanta::convert {

constexpr int EncoderPresetRecordSize = 366;
constexpr int EncoderPresetNameSize = 100;
constexpr int EncoderPresetCommandSize = 255;
constexpr int EncoderPresetExtSize = 8;
// The list holds at most this many presets.
constexpr int MaxEncoderPresets = 101;

struct TEncoderPreset
{
    QString Name;
    QString Command;
    QString Ext;

    bool operator==(const TEncoderPreset &) const = default;
};

// The preset with each text cut to what its field holds.
TEncoderPreset ClampedPreset(const TEncoderPreset &APreset);

QByteArray EncodeEncoderPresets(const QVector<TEncoderPreset> &APresets);

// Decodes the whole records of ABytes, at most MaxEncoderPresets of them; a length byte larger than its
// field is read as the field's size. AError names what was not taken: a partial record at the end, or
// records beyond the limit. Answers whether everything was taken.
bool DecodeEncoderPresets(const QByteArray &ABytes, QVector<TEncoderPreset> &APresets, QString &AError);

// The presets file of the data folder.
QString EncoderPresetsFileName();

// Reads AFileName into APresets (emptied first). A missing file is an empty list, not an error. False with
// AError when the file cannot be read or not all of it was taken; APresets then holds what was read.
bool ReadEncoderPresets(const QString &AFileName, QVector<TEncoderPreset> &APresets, QString &AError);
// Writes through a temporary file renamed into place; false with AError, the old file untouched.
bool WriteEncoderPresets(const QString &AFileName, const QVector<TEncoderPreset> &APresets, QString &AError);

} // namespace orvanta::convert
