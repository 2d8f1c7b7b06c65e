/*
 * Copies the microphone's sidechain and bed settings between the system settings object and the
 * dialogs' values; Load takes the values as stored, and only Store converts them.
 */
#include "settingsui/mic/mic_values.h"

#include "core/settings/com_systemini.h"

#include <algorithm>
#include <cmath>

TSidechainValues TSidechainValues::Load(const TSystemIni &AIni)
{
    TSidechainValues v;
    v.Threshold = AIni.MicSidechainThreshold;
    v.Attack = AIni.MicSidechainAttack;
    v.Release = AIni.MicSidechainRelease;
    v.FadeIn = AIni.MicSidechainFadeIn;
    v.FadeOut = AIni.MicSidechainFadeOut;
    return v;
}

void TSidechainValues::Store(TSystemIni &AIni) const
{
    AIni.MicSidechainThreshold = Threshold;
    // std::trunc cuts toward zero: 49.9 ms stores as 49.
    AIni.MicSidechainAttack = int(std::trunc(Attack));
    AIni.MicSidechainRelease = int(std::trunc(Release));
    AIni.MicSidechainFadeIn = int(std::trunc(FadeIn));
    AIni.MicSidechainFadeOut = int(std::trunc(FadeOut));
}

int BedLevelDb(double ALevel)
{
    // NaN or infinity gives 0 dB instead of an undefined conversion.
    if (!std::isfinite(ALevel))
        return 0;
    // Example: 12.5 rounds away from zero to 13; 45 clamps to 30; -31.4 rounds to -31, then clamps
    // to -30.
    return std::clamp(int(std::lround(ALevel)), TMicBedValues::kMinLevel, TMicBedValues::kMaxLevel);
}

TMicBedValues TMicBedValues::Load(const TSystemIni &AIni)
{
    TMicBedValues v;
    v.FileName = AIni.MicBedFN;
    v.NoMusicOnly = AIni.MicBedWhenNoMusicOnly;
    v.Level = AIni.MicBedLevel;
    return v;
}

void TMicBedValues::Store(TSystemIni &AIni) const
{
    AIni.MicBedFN = FileName;
    AIni.MicBedWhenNoMusicOnly = NoMusicOnly;
    AIni.MicBedLevel = BedLevelDb(Level);
}
