#pragma once

// The microphone's sidechain compressor and bed as their dialogs edit them.

#include <QString>

class TSystemIni;

struct TSidechainValues
{
    double Threshold = -10.0; // dB, -30..0
    double Attack = 50;       // ms
    double Release = 300;
    double FadeIn = 50;
    double FadeOut = 75;

    // What "Reset" shows.
    static TSidechainValues Defaults() { return {}; }
    static TSidechainValues Load(const TSystemIni &AIni);
    // The threshold as it is, the times cut to whole milliseconds.
    void Store(TSystemIni &AIni) const;
};

struct TMicBedValues
{
    static constexpr int kMinLevel = -30;
    static constexpr int kMaxLevel = 30;

    QString FileName;
    bool NoMusicOnly = false;
    double Level = 0; // dB

    static TMicBedValues Load(const TSystemIni &AIni);
    // The level rounded to whole dB inside the box's range.
    void Store(TSystemIni &AIni) const;
};

// A level in dB rounded and kept inside the beds' range.
int BedLevelDb(double ALevel);
