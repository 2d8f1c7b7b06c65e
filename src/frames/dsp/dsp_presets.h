#pragma once

// Preset files of the DSP windows: an INI file with one section whose key "Settings" holds a fixed-size
// binary block as upper-case hexadecimal digits, two per byte. Equaliser: twelve signed 32-bit gains in dB;
// compressor: five 64-bit floats (gain, threshold, ratio, attack, release); AutoAmp: four 32-bit floats
// (target level, silence level, rate, delay). All little-endian.

#include <QByteArray>
#include <QString>

#include <array>

enum class TDspPresetKind { Equalizer, Compressor, AutoAmp };

struct TDspPresetFormat {
    QString Section;
    QString Ext; // without the dot
    int Bytes;
};
const TDspPresetFormat &DspPresetFormat(TDspPresetKind AKind);

// The preset folders under the data folder given to the plug-in support, with a trailing "/".
QString GetCompressorPresetsFolder();
QString GetAutoAmpPresetsFolder();
QString DspPresetsFolder(TDspPresetKind AKind);

// AFolder + the name without the characters files cannot hold + "." + AExt; empty when nothing usable is
// left, so a name never leaves its folder.
QString DspPresetFileName(const QString &AFolder, const QString &AName, const QString &AExt);

QString HexFromBytes(const QByteArray &ABytes);
// Strict: an even number of hexadecimal digits (either case), nothing else.
bool BytesFromHex(const QString &AHex, QByteArray &ABytes);

QByteArray EncodeEqGains(const std::array<qint32, 12> &AGains);
std::array<qint32, 12> DecodeEqGains(const QByteArray &ABlock);
QByteArray EncodeCompressor(const std::array<double, 5> &AValues);
std::array<double, 5> DecodeCompressor(const QByteArray &ABlock);
QByteArray EncodeAutoAmp(const std::array<float, 4> &AValues);
std::array<float, 4> DecodeAutoAmp(const QByteArray &ABlock);

// Reads the block of AFile. A missing key (or an empty value) gives an empty block when AMissingIsEmpty,
// else an error. A missing file, odd or wrong-length hex and non-hex digits give false with a message
// naming the file in *AError.
bool ReadDspPreset(TDspPresetKind AKind, const QString &AFile, QByteArray &ABlock, bool AMissingIsEmpty,
                   QString *AError);
// Writes the block under the kind's section, keeping the file's other sections and keys; creates the
// folder; the file is replaced atomically.
bool WriteDspPreset(TDspPresetKind AKind, const QString &AFile, const QByteArray &ABlock, QString *AError);
