/*
 * Runs the built-in effects as sound-library effect handles on a channel. SetDSP(true) calls the
 * subclass's Apply once to create the handles, UpdateDSP copies the item's Params into them, and
 * SetDSP(false) or the subclass destructor removes them; Applied only means that handles exist.
 * The free helpers convert stored parameter text to numbers and back, and derive a band's Q from
 * its width in octaves.
 */
#include "audio/dsp/ov_intdsp.h"

#include "core/settings/basetype_settings.h"
#include "core/settings/com_dspitems.h"
#include "core/settings/eq_bands.h"
#include "platform/soundlib/soundlib.h"

#include <charconv>
#include <cmath>

TIntegratedDSP::TIntegratedDSP(TDSPItemC *AItem, quint32 AChan, const TSystemIniBase *ASystemIni)
    : FD(AItem), FChan(AChan), FSystemIni(ASystemIni)
{
}

TIntegratedDSP::~TIntegratedDSP() = default;

void TIntegratedDSP::RemoveAll()
{
    for (const quint32 h : FHFX)
        sl::channelRemoveFx(FChan, h);
    FHFX.clear();
}

void TIntegratedDSP::SetDSP(bool A)
{
    // Applying only when no handles exist keeps a repeated SetDSP(true) from adding a second set
    // of effects.
    if (!A)
        RemoveAll();
    else if (!Applied())
        Apply();
}

// Each subclass destructor also removes the handles, so a destroyed effect object leaves the
// channel.
TIntegratedDSPEq::~TIntegratedDSPEq() { RemoveAll(); }

void TIntegratedDSPEq::Apply()
{
    const int bands = FSystemIni->BandsNum;
    const double q = BandwidthToQ(FSystemIni->Bandwidth);
    for (int i = 0; i < bands; ++i) {
        const quint32 h = sl::channelSetFx(FChan, sl::FxType::PeakEq, kDSPChainPriority);
        // If a handle cannot be created, the equaliser keeps only the bands made so far, and
        // UpdateDSP stops at FHFX.size().
        if (!h)
            break;
        FHFX.push_back(h);
        sl::FilterParams p;
        // A band without a configured centre stays flat at 0 dB, wherever it sits.
        p.centerHz = i < FSystemIni->EQBands->Count() ? float(FSystemIni->EQBands->Items(i)->CenterFreq) : 1000.0f;
        p.q = float(q);
        // Bands start flat at 0 dB; their gains arrive with UpdateDSP.
        p.gainDb = 0.0f;
        p.channel = -1;
        sl::fxSetParams(h, p);
    }
}

void TIntegratedDSPEq::UpdateDSP()
{
    // Params must hold exactly BandsNum gains, otherwise nothing changes.
    if (!Applied() || FD->Params.size() != FSystemIni->BandsNum)
        return;
    for (std::size_t i = 0; i < FHFX.size() && i < std::size_t(FD->Params.size()); ++i) {
        sl::FilterParams p;
        // The band's current settings are read back so that only the gain changes, while centre
        // and Q stay as Apply set them.
        if (!sl::fxGetParams(FHFX[i], p))
            continue;
        p.gainDb = float(ParamToInt(FD->Params.at(qsizetype(i))));
        sl::fxSetParams(FHFX[i], p);
    }
}

TIntegratedDSPCompressor::~TIntegratedDSPCompressor() { RemoveAll(); }

void TIntegratedDSPCompressor::Apply()
{
    if (const quint32 h = sl::channelSetFx(FChan, sl::FxType::Compressor, kDSPChainPriority))
        FHFX.push_back(h);
}

void TIntegratedDSPCompressor::UpdateDSP()
{
    if (!Applied() || FD->Params.size() != 5)
        return;
    sl::CompressorParams p;
    p.gainDb = float(ParamToFloat(FD->Params.at(0)));
    p.thresholdDb = float(ParamToFloat(FD->Params.at(1)));
    p.ratio = float(ParamToFloat(FD->Params.at(2)));
    p.attackMs = float(ParamToFloat(FD->Params.at(3)));
    p.releaseMs = float(ParamToFloat(FD->Params.at(4)));
    // front() has a handle to return because Applied() was checked above.
    sl::fxSetParams(FHFX.front(), p);
}

std::unique_ptr<TIntegratedDSP> CreateIntegratedDSP(int AKind, TDSPItemC *AItem, quint32 AChan,
                                                    const TSystemIniBase *ASystemIni)
{
    switch (AKind) {
    case TDSPItemC::dspEqualizer:
        return std::make_unique<TIntegratedDSPEq>(AItem, AChan, ASystemIni);
    case TDSPItemC::dspCompressor:
        return std::make_unique<TIntegratedDSPCompressor>(AItem, AChan, ASystemIni);
    default:
        return nullptr;
    }
}

double BandwidthToQ(double AOctaves)
{
    // A band of zero or negative width is read as the narrowest sensible one rather than a division by 0.
    const double n = std::pow(2.0, std::max(AOctaves, 0.05));
    // Example: 1 octave gives n = 2 and Q = sqrt(2)/1 ≈ 1.414, while the 0.05 floor gives n ≈
    // 1.035 and Q ≈ 28.8.
    return std::sqrt(n) / (n - 1.0);
}

double ParamToFloat(const QString &S)
{
    bool ok = false;
    // Text that fails to parse, or that parses to infinity or NaN, gives 0.
    const double v = S.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

int ParamToInt(const QString &S)
{
    bool ok = false;
    const int v = S.trimmed().toInt(&ok);
    // Only whole numbers are read, so "3.0" fails and gives 0.
    return ok ? v : 0;
}

QString FloatToParam(float V)
{
    // The shortest text that reads back as the same float.
    char buf[32];
    // std::to_chars without a format writes the shortest text that reads back as the same float,
    // for example 0.1f as "0.1"; 32 characters hold any float.
    const auto r = std::to_chars(buf, buf + sizeof buf, V);
    return QString::fromLatin1(buf, r.ptr - buf);
}
