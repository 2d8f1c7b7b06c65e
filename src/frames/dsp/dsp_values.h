#pragma once

// The values the DSP windows show and store: equaliser gains and band labels, compressor parameters, the
// AutoAmp levels in dB, and where an edited item's running effect is found.

#include <QString>
#include <QStringList>

#include <array>

class TDSPItemC;
class TDSPManager;

constexpr int kEqMaxBands = 12;

// 1000 Hz and more as whole kilohertz with "K" ("2K" for 2500), lower ones in hertz.
QString EqFreqText(int AHz);
// "+3", "-3", "0".
QString EqGainText(int AGain);
// Twelve gains from an item's Params (the first twelve; an entry that is no number counts 0).
std::array<int, kEqMaxBands> EqGainsFromParams(const QStringList &AParams);
// The first ABands gains as decimal integers.
QStringList EqParamsFromGains(const std::array<int, kEqMaxBands> &AGains, int ABands);

// Gain, threshold, ratio, attack, release.
constexpr std::array<double, 5> kCompressorDefaults{4.0, -16.0, 5.0, 10.0, 200.0};
// The stored text of a control's single-precision value: up to 15 significant digits, "." as separator.
QString CompressorParamText(float AValue);
// The five numbers of Params (0 for an entry that is no number and for missing ones).
std::array<double, 5> CompressorValuesFromParams(const QStringList &AParams);

// Target level, silence level (dB), change amount, change delay (s).
constexpr std::array<float, 4> kAutoAmpDefaultsDb{0.0f, -29.0f, 0.1f, 1.0f};
// A linear level shown in dB, the level first held to 0.0001 .. 1 (-80 .. 0 dB).
float AutoAmpLevelToDb(float ALevel);
float AutoAmpDbToLevel(float ADb);
// Hands the AutoAmp settings to the players through the player data module; counts the pushes.
void PushAutoAmp();
int AutoAmpPushCount();

// The chain holding AItem and its index there; nullptr when no chain holds it.
TDSPManager *ChainOfItem(const TDSPItemC *AItem, int *AIndex = nullptr);
// Makes AItem's running effect take its Params (nothing when it does not run).
void UpdateItemDSP(const TDSPItemC *AItem);
