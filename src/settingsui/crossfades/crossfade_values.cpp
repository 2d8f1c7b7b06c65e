/*
 * Maps the profile's file-type crossfade settings to window values and back. Thresholds move
 * between linear level and dB. Load reads one type, Write changes a single field of a listed type,
 * and StoreMusic writes the music group. All three reach a type through Type, which yields nullptr
 * for an out-of-range index.
 */
#include "settingsui/crossfades/crossfade_values.h"

#include "core/settings/com_filetypes.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

double ThresholdToDb(double ALevel)
{
    // E.g. 0.1 gives -20 dB, while 0 is first raised to 0.0001 and gives -80 dB instead of minus
    // infinity.
    return 20.0 * std::log10(std::clamp(ALevel, kMinThreshold, kMaxThreshold));
}

double DbToThreshold(double ADb)
{
    // E.g. -6 dB gives about 0.501. Values outside the range are limited only when the type is
    // next loaded.
    return std::pow(10.0, ADb / 20.0);
}

TCrossfadeEnabled CrossfadeEnabled(const TCrossfadeValues &AValues)
{
    TCrossfadeEnabled e;
    e.Mix = AValues.IsMix;
    e.Threshold = AValues.IsMix && AValues.MixPointDetect;
    e.FadeOut = AValues.IsFadeOut;
    e.FadeIn = AValues.IsFadeIn;
    e.OverrideMix = AValues.DoNotMix;
    return e;
}

TCrossfadeModel::TCrossfadeModel(TFileTypesArray &ATypes)
    : FTypes(ATypes)
{
}

TPlFileType *TCrossfadeModel::Type(int AType) const
{
    return AType >= 0 && AType < FTypes.Count() ? FTypes.Items(AType) : nullptr;
}

QStringList TCrossfadeModel::ListedNames() const
{
    QStringList names;
    for (int i = kFirstListedType; i < FTypes.Count(); ++i)
        names << FTypes.Items(i)->Name;
    return names;
}

TCrossfadeValues TCrossfadeModel::Load(int AType)
{
    TCrossfadeValues v;
    TPlFileType *t = Type(AType);
    if (!t)
        return v;
    // Load changes the profile: an out-of-range stored threshold is replaced by the limited one.
    t->MixPointThreshold = std::clamp(t->MixPointThreshold, kMinThreshold, kMaxThreshold);
    v.IsMix = t->IsMix;
    v.Mix = t->Mix;
    v.IsFadeOut = t->IsFadeOut;
    v.FadeOut = t->FadeOut;
    v.IsFadeIn = t->IsFadeIn;
    v.FadeIn = t->FadeIn;
    v.MixPointDetect = t->MixPointDetect;
    v.ThresholdDb = ThresholdToDb(t->MixPointThreshold);
    v.StartFadeoutOnMix = t->StartFadeoutOnMix;
    v.DoNotMix = t->DoNotMix;
    v.OverrideMix = t->OverrideMix;
    return v;
}

void TCrossfadeModel::Write(int AType, TCrossfadeField AField, double AValue)
{
    TPlFileType *t = Type(AType);
    if (!t)
        return;
    // Check-box fields treat any nonzero value as checked.
    const bool on = AValue != 0;
    switch (AField) {
    case TCrossfadeField::IsMix:
        t->IsMix = on;
        break;
    case TCrossfadeField::IsFadeOut:
        t->IsFadeOut = on;
        break;
    case TCrossfadeField::Mix:
        t->Mix = AValue;
        break;
    case TCrossfadeField::FadeOut:
        t->FadeOut = AValue;
        break;
    case TCrossfadeField::DoNotMix:
        t->DoNotMix = on;
        break;
    case TCrossfadeField::IsFadeIn:
        t->IsFadeIn = on;
        break;
    case TCrossfadeField::FadeIn:
        t->FadeIn = AValue;
        break;
    case TCrossfadeField::OverrideMix:
        // OverrideMix receives the number itself, not the checked state.
        t->OverrideMix = AValue;
        break;
    case TCrossfadeField::MixPointDetect:
        t->MixPointDetect = on;
        break;
    case TCrossfadeField::ThresholdDb:
        t->MixPointThreshold = DbToThreshold(AValue);
        break;
    case TCrossfadeField::StartFadeoutOnMix:
        t->StartFadeoutOnMix = on;
        break;
    }
}

void TCrossfadeModel::StoreMusic(const TCrossfadeValues &AValues)
{
    // DoNotMix and OverrideMix are not written for music, so their stored values stay as they
    // were.
    TPlFileType *t = Type(kMusicType);
    if (!t)
        return;
    t->IsMix = AValues.IsMix;
    t->Mix = AValues.Mix;
    t->IsFadeOut = AValues.IsFadeOut;
    t->FadeOut = AValues.FadeOut;
    t->IsFadeIn = AValues.IsFadeIn;
    t->FadeIn = AValues.FadeIn;
    t->MixPointDetect = AValues.MixPointDetect;
    t->MixPointThreshold = DbToThreshold(AValues.ThresholdDb);
    t->StartFadeoutOnMix = AValues.StartFadeoutOnMix;
}

} // namespace orvanta
