/*
 * Reads, writes and applies equaliser presets. EqPresetFileName maps a preset name to its file and
 * is shared by load and save. The stored value holds twelve 32-bit gains, each written as eight
 * hexadecimal digits with the low byte first. ApplyEqPresetToMainChain loads a preset and hands
 * its gains to the equaliser of the chain named Main through that item's Params, UpdateDSP and
 * Changed.
 */
#include "audio/dsp/ov_eqpreset.h"

#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_intdsp.h"
#include "audio/dsp/ov_plugins.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_dspitems.h"
#include "core/util/ini_file.h"
#include "core/util/mz_text.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Equalizer");
const QString kKey = QStringLiteral("Settings");

// Returns the value of one hexadecimal digit in either case, and -1 for any other character.
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString EqPresetFileName(const QString &AName)
{
    // Characters a file name cannot hold are dropped before the checks below, so a name made only
    // of them ends up empty.
    const QString name = RemoveInvalidFileNameChars(AName).trimmed();
    // "." and ".." would name the folder itself or its parent.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return GetEqPresetsFolder() + name + QStringLiteral(".eqp");
}

bool LoadEqPreset(const QString &AName, QVector<int> &Values)
{
    Values.clear();
    const QString file = EqPresetFileName(AName);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    orvanta::IniFile ini;
    ini.load(file);
    const QString hex = ini.readString(kSection, kKey);
    // Whole bytes up to the first character that is not a hexadecimal digit; the rest stays 0.
    QByteArray bytes(kEqPresetBands * 4, '\0');
    // Two characters make one byte, and an odd trailing character is ignored. For example,
    // "0A000000F6FFFFFF" fills the first eight bytes and leaves the other forty at 0.
    for (int i = 0; i < bytes.size() && 2 * i + 1 < hex.size(); ++i) {
        const int hi = hexDigit(hex.at(2 * i)), lo = hexDigit(hex.at(2 * i + 1));
        if (hi < 0 || lo < 0)
            break;
        bytes[i] = char(hi * 16 + lo);
    }
    Values.resize(kEqPresetBands);
    for (int b = 0; b < kEqPresetBands; ++b) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + 4 * b;
        // The bytes are assembled little-endian: 0A 00 00 00 gives 10, and F6 FF FF FF gives -10
        // once the unsigned value is cast to signed.
        Values[b] = qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
    }
    return true;
}

bool SaveEqPreset(const QString &AName, const QStringList &AParams, QString *AError)
{
    // Stores the reason when a pointer was given and returns false, so each check below fits on
    // one line.
    auto fail = [AError](const QString &t) {
        if (AError)
            *AError = t;
        return false;
    };
    if (AParams.size() > kEqPresetBands)
        return fail(QStringLiteral("A preset holds at most %1 bands.").arg(kEqPresetBands));
    const QString file = EqPresetFileName(AName);
    if (file.isEmpty())
        return fail(QStringLiteral("The preset name \"%1\" cannot be used as a file name.").arg(AName));
    if (!QDir().mkpath(QFileInfo(file).path()))
        return fail(QStringLiteral("Cannot create the folder %1.").arg(QFileInfo(file).path()));
    QString hex;
    for (int b = 0; b < kEqPresetBands; ++b) {
        // Bands past the given Params are written as 0. A gain of -3 becomes 0xFFFFFFFD and is
        // written as "FDFFFFFF", low byte first.
        const quint32 v = quint32(b < AParams.size() ? ParamToInt(AParams.at(b)) : 0);
        for (int k = 0; k < 4; ++k)
            hex += QStringLiteral("%1").arg((v >> (8 * k)) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    // The whole file, as other programs of a station write it: one section, one key, CR LF line ends.
    const QByteArray bytes = QStringLiteral("[%1]\r\n%2=%3\r\n").arg(kSection, kKey, hex).toLatin1();
    QString err;
    if (!orvanta::saveFileAtomically(file, bytes, &err))
        return fail(err);
    return true;
}

QString ApplyEqPresetToMainChain(const QString &AName)
{
    QVector<int> values;
    if (!LoadEqPreset(AName, values))
        return QStringLiteral("Equalizer preset \"%1\" not found.").arg(AName);
    const TSystemIniBase *ini = GetPluginsSystemIni();
    // A BandsNum above twelve is cut to the twelve stored values, and a negative one yields no
    // bands, so values.at(b) stays in range.
    const int bands = qMin(ini ? ini->BandsNum : kEqPresetBands, kEqPresetBands);
    for (TDSPManager *m : DSPManagers()) {
        // Only chains named Main that have a list are searched; the first equaliser item found
        // takes the preset, and the search ends there.
        if (m->Name != QLatin1String("Main") || !m->DSPList)
            continue;
        for (int i = 0; i < m->DSPList->Count(); ++i) {
            TDSPItemC *d = m->DSPList->Items(i);
            if (d->T != TDSPItemC::dspIntegrated || d->IntDSPKind != TDSPItemC::dspEqualizer)
                continue;
            d->Params.clear();
            for (int b = 0; b < qMax(bands, 0); ++b)
                d->Params << QString::number(values.at(b));
            d->PresetName = AName;
            m->UpdateDSP(i);
            m->Changed();
            return QString();
        }
    }
    return QString();
}
