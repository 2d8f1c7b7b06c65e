/*
 * Stores the DSP presets as INI files. Each kind has its own section, extension, folder and fixed
 * block size, and the block is kept as upper-case hex under the key Settings. The Encode and
 * Decode pairs turn the plugins' value arrays into little-endian blocks and back. ReadDspPreset
 * checks, in order, that the file exists, that it loads, that the key is present, that the value
 * is hex and that the size is right. WriteDspPreset loads the file, sets the value and saves it
 * atomically.
 */
#include "frames/dsp/dsp_presets.h"

#include "audio/dsp/ov_plugins.h"
#include "core/util/ini_file.h"
#include "core/util/mz_text.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

// This is the one key name read and written in every kind's section.
const QString kKey = QStringLiteral("Settings");

// Only ASCII digits are accepted, because the text goes through toLatin1 before fromHex.
bool isAsciiHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

template <typename T, std::size_t N>
QByteArray encodeLE(const std::array<T, N> &AValues)
{
    // The block is N values of sizeof(T) bytes: 12 equalizer gains of 4 bytes give 48 bytes.
    QByteArray out(int(N * sizeof(T)), '\0');
    for (std::size_t i = 0; i < N; ++i)
        qToLittleEndian(AValues[i], out.data() + i * sizeof(T));
    return out;
}

template <typename T, std::size_t N>
std::array<T, N> decodeLE(const QByteArray &ABlock)
{
    std::array<T, N> out{};
    // A short block leaves the remaining values at zero, and extra bytes are ignored. A 20-byte
    // equalizer block gives 5 gains followed by 7 zeros.
    for (std::size_t i = 0; i < N && qsizetype((i + 1) * sizeof(T)) <= ABlock.size(); ++i)
        out[i] = qFromLittleEndian<T>(ABlock.constData() + i * sizeof(T));
    return out;
}

} // namespace

const TDspPresetFormat &DspPresetFormat(TDspPresetKind AKind)
{
    // Each size matches its value array: 12 * 4 = 48, 5 * 8 = 40 and 4 * 4 = 16 bytes.
    static const TDspPresetFormat eq{QStringLiteral("Equalizer"), QStringLiteral("eqp"), 48};
    static const TDspPresetFormat comp{QStringLiteral("Compressor"), QStringLiteral("cmp"), 40};
    static const TDspPresetFormat aa{QStringLiteral("AutoAmp"), QStringLiteral("prs"), 16};
    switch (AKind) {
    case TDspPresetKind::Compressor:
        return comp;
    case TDspPresetKind::AutoAmp:
        return aa;
    // Every other kind is treated as the equalizer.
    default:
        return eq;
    }
}

QString GetCompressorPresetsFolder() { return GetPluginsDataFolder() + QStringLiteral("Presets/Compressor/"); }
QString GetAutoAmpPresetsFolder() { return GetPluginsDataFolder() + QStringLiteral("Presets/AutoAmp/"); }

QString DspPresetsFolder(TDspPresetKind AKind)
{
    switch (AKind) {
    case TDspPresetKind::Compressor:
        return GetCompressorPresetsFolder();
    case TDspPresetKind::AutoAmp:
        return GetAutoAmpPresetsFolder();
    default:
        return GetEqPresetsFolder();
    }
}

QString DspPresetFileName(const QString &AFolder, const QString &AName, const QString &AExt)
{
    // Invalid file-name characters are removed and the name is trimmed; an empty answer means no
    // usable name, and callers must check for it.
    const QString name = RemoveInvalidFileNameChars(AName).trimmed();
    // "." and ".." would name the folder itself or its parent.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return AFolder + name + QLatin1Char('.') + AExt;
}

// Each byte becomes two upper-case hex digits, so a 48-byte block is 96 characters.
QString HexFromBytes(const QByteArray &ABytes) { return QString::fromLatin1(ABytes.toHex().toUpper()); }

bool BytesFromHex(const QString &AHex, QByteArray &ABytes)
{
    ABytes.clear();
    // An odd length cannot make whole bytes and is refused before any digit is checked.
    if (AHex.size() % 2 != 0)
        return false;
    // fromHex skips what is no digit: only a text of digits alone is taken.
    for (const QChar c : AHex)
        if (!isAsciiHexDigit(c.unicode()))
            return false;
    ABytes = QByteArray::fromHex(AHex.toLatin1());
    return true;
}

QByteArray EncodeEqGains(const std::array<qint32, 12> &AGains) { return encodeLE(AGains); }
std::array<qint32, 12> DecodeEqGains(const QByteArray &ABlock) { return decodeLE<qint32, 12>(ABlock); }
QByteArray EncodeCompressor(const std::array<double, 5> &AValues) { return encodeLE(AValues); }
std::array<double, 5> DecodeCompressor(const QByteArray &ABlock) { return decodeLE<double, 5>(ABlock); }
QByteArray EncodeAutoAmp(const std::array<float, 4> &AValues) { return encodeLE(AValues); }
std::array<float, 4> DecodeAutoAmp(const QByteArray &ABlock) { return decodeLE<float, 4>(ABlock); }

bool ReadDspPreset(TDspPresetKind AKind, const QString &AFile, QByteArray &ABlock, bool AMissingIsEmpty,
                   QString *AError)
{
    const TDspPresetFormat &f = DspPresetFormat(AKind);
    ABlock.clear();
    // Every failure names the file in native separators and answers false.
    auto fail = [&](const QString &AWhy) {
        if (AError)
            *AError = QStringLiteral("Preset file %1: %2").arg(QDir::toNativeSeparators(AFile), AWhy);
        return false;
    };
    if (!QFileInfo(AFile).isFile())
        return fail(QStringLiteral("the file does not exist."));
    orvanta::IniFile ini;
    QString err;
    if (!ini.load(AFile, &err))
        return fail(err);
    const QString hex = ini.readString(f.Section, kKey).trimmed();
    if (hex.isEmpty()) {
        // With AMissingIsEmpty a missing or blank value is success with an empty block.
        if (AMissingIsEmpty)
            return true;
        return fail(QStringLiteral("no \"%1\" value in the section [%2].").arg(kKey, f.Section));
    }
    QByteArray bytes;
    if (!BytesFromHex(hex, bytes))
        return fail(QStringLiteral("the \"%1\" value is not hexadecimal.").arg(kKey));
    // A wrong size is refused, so callers always get a block of the kind's exact size.
    if (bytes.size() != f.Bytes)
        return fail(QStringLiteral("the \"%1\" value holds %2 bytes instead of %3.")
                        .arg(kKey)
                        .arg(bytes.size())
                        .arg(f.Bytes));
    // ABlock is set only on full success and stays empty on every failure.
    ABlock = bytes;
    return true;
}

bool WriteDspPreset(TDspPresetKind AKind, const QString &AFile, const QByteArray &ABlock, QString *AError)
{
    const TDspPresetFormat &f = DspPresetFormat(AKind);
    auto fail = [AError](const QString &AWhy) {
        if (AError)
            *AError = AWhy;
        return false;
    };
    // The size is checked before anything on disk is touched.
    if (ABlock.size() != f.Bytes)
        return fail(QStringLiteral("A %1 preset holds %2 bytes.").arg(f.Section).arg(f.Bytes));
    const QString folder = QFileInfo(AFile).path();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(folder)));
    orvanta::IniFile ini;
    QString err;
    // The file is loaded first so the rest of it is written back with the new value; a load error
    // stops the write.
    if (!ini.load(AFile, &err))
        return fail(err);
    ini.writeString(f.Section, kKey, HexFromBytes(ABlock));
    // The file is replaced atomically, and any error lands in AError.
    return orvanta::saveFileAtomically(AFile, ini.toBytes(), AError);
}
