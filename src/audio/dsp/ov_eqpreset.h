#pragma once

// Equaliser presets: "<name>.eqp" in the presets folder, an INI file whose [Equalizer] Settings value is
// the hexadecimal form of twelve signed 32-bit little-endian band gains in dB.

#include <QString>
#include <QStringList>
#include <QVector>

class TDSPManager;

constexpr int kEqPresetBands = 12;

// The preset's file: the presets folder + the name without the characters files cannot hold + ".eqp".
// Empty when nothing usable is left of the name.
QString EqPresetFileName(const QString &AName);

// Values = the twelve stored gains (missing ones 0); false and Values empty when there is no such preset.
bool LoadEqPreset(const QString &AName, QVector<int> &Values);

// Writes the gains of an equaliser item's Params (unreadable ones 0, the rest of the twelve 0). More than
// twelve bands, an unusable name or a failed write give false with the reason in *AError.
bool SaveEqPreset(const QString &AName, const QStringList &AParams, QString *AError = nullptr);

// The "eqpreset" command: the preset's first BandsNum gains (at most twelve) become the Params of the
// first built-in equaliser of the main chain, the running effect follows. Empty on success, else the
// operator's message.
QString ApplyEqPresetToMainChain(const QString &AName);
