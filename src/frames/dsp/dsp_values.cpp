/*
 * Converts between the stored text of DSP item parameters and the values the DSP windows show, and
 * finds the chain that runs an edited item. Equaliser gains and compressor values are read
 * position by position from Params, stopping when either the list or the fixed count ends, so
 * missing entries stay 0. AutoAmp changes reach the players through PushAutoAmp, which also counts
 * every call in a file-level counter that AutoAmpPushCount reads.
 */
#include "frames/dsp/dsp_values.h"

#include "audio/dsp/ov_dspmanager.h"
#include "audio/dsp/ov_intdsp.h"
#include "core/settings/com_dspitems.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"

#include <algorithm>
#include <cmath>

namespace {
// Counts every PushAutoAmp call, including those made while no player data module exists; nothing
// in this file resets it.
int g_autoAmpPushes = 0;
}

QString EqFreqText(int AHz)
{
    // Integer division drops the remainder, so every value from 1000 to 1999 reads "1K".
    return AHz >= 1000 ? QStringLiteral("%1K").arg(AHz / 1000) : QString::number(AHz);
}

QString EqGainText(int AGain)
{
    return AGain > 0 ? QStringLiteral("+%1").arg(AGain) : QString::number(AGain);
}

std::array<int, kEqMaxBands> EqGainsFromParams(const QStringList &AParams)
{
    std::array<int, kEqMaxBands> g{};
    for (int i = 0; i < kEqMaxBands && i < AParams.size(); ++i)
        g[std::size_t(i)] = ParamToInt(AParams.at(i));
    return g;
}

QStringList EqParamsFromGains(const std::array<int, kEqMaxBands> &AGains, int ABands)
{
    QStringList out;
    for (int i = 0; i < std::clamp(ABands, 0, kEqMaxBands); ++i)
        out << QString::number(AGains[std::size_t(i)]);
    return out;
}

QString CompressorParamText(float AValue)
{
    // QString::number ignores the locale: the decimal separator is always ".".
    return QString::number(double(AValue), 'g', 15);
}

std::array<double, 5> CompressorValuesFromParams(const QStringList &AParams)
{
    std::array<double, 5> v{};
    for (int i = 0; i < 5 && i < AParams.size(); ++i)
        v[std::size_t(i)] = ParamToFloat(AParams.at(i));
    return v;
}

float AutoAmpLevelToDb(float ALevel)
{
    // A non-finite level counts as the floor, so NaN shows -80 dB; 0.5 gives 20 * log10(0.5),
    // about -6.02 dB.
    const double l = std::isfinite(ALevel) ? std::clamp(double(ALevel), 0.0001, 1.0) : 0.0001;
    return float(20.0 * std::log10(l));
}

// The inverse of AutoAmpLevelToDb without its clamp: -6 dB gives about 0.501, and positive dB
// values give levels above 1.
float AutoAmpDbToLevel(float ADb) { return float(std::pow(10.0, double(ADb) / 20.0)); }

void PushAutoAmp()
{
    ++g_autoAmpPushes;
    // With no player data module, only the count changes.
    if (dmPlayer)
        dmPlayer->DoUpdateAutoAmp();
}

int AutoAmpPushCount() { return g_autoAmpPushes; }

TDSPManager *ChainOfItem(const TDSPItemC *AItem, int *AIndex)
{
    if (!AItem)
        return nullptr;
    // A linear search over every manager's list; the first chain holding this address wins, so an
    // item is matched by pointer, not by content.
    for (TDSPManager *m : DSPManagers()) {
        if (!m->DSPList)
            continue;
        for (int i = 0; i < m->DSPList->Count(); ++i)
            if (m->DSPList->Items(i) == AItem) {
                if (AIndex)
                    *AIndex = i;
                return m;
            }
    }
    return nullptr;
}

void UpdateItemDSP(const TDSPItemC *AItem)
{
    int idx = -1;
    // idx is set only when a chain is found, so UpdateDSP is never called with -1.
    if (TDSPManager *m = ChainOfItem(AItem, &idx))
        m->UpdateDSP(idx);
}
