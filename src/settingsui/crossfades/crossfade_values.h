#pragma once

// The transition points of the profile's file types as the crossfade window edits them: music is file type
// 1, the listed types are 2 and up (type 0 is reserved). The mix threshold is kept as a linear level and
// shown in dB.

#include <QStringList>

class TFileTypesArray;
class TPlFileType;

namespace orvanta {

// The level range a stored threshold is limited to before it is shown: -80 dB to +60 dB.
inline constexpr double kMinThreshold = 0.0001;
inline constexpr double kMaxThreshold = 1000.0;

double ThresholdToDb(double ALevel); // after limiting to the range above
double DbToThreshold(double ADb);    // not limited

// One group of the window: music or the selected file type.
struct TCrossfadeValues
{
    bool IsMix = false;
    double Mix = 0;
    bool IsFadeOut = false;
    double FadeOut = 0;
    bool IsFadeIn = false;
    double FadeIn = 0;
    bool MixPointDetect = false;
    double ThresholdDb = 0;
    bool StartFadeoutOnMix = false;
    bool DoNotMix = false; // file types only
    double OverrideMix = 0;
};

// Which controls of a group can be used.
struct TCrossfadeEnabled
{
    bool Mix = false;       // the mix seconds and "Trigger mix at"
    bool Threshold = false; // the threshold box and its "dB"
    bool FadeOut = false;   // the fade-out seconds and "Start fading out on mix"
    bool FadeIn = false;
    bool OverrideMix = false;
};
TCrossfadeEnabled CrossfadeEnabled(const TCrossfadeValues &AValues);

// What a file-type control writes at once (the window's control tags).
enum class TCrossfadeField {
    IsMix = 1,
    IsFadeOut = 2,
    Mix = 3,
    FadeOut = 4,
    DoNotMix = 5,
    IsFadeIn = 6,
    FadeIn = 7,
    OverrideMix = 8,
    MixPointDetect = 9,
    ThresholdDb = 10,
    StartFadeoutOnMix = 11,
};

class TCrossfadeModel
{
public:
    static constexpr int kMusicType = 1;
    static constexpr int kFirstListedType = 2;

    explicit TCrossfadeModel(TFileTypesArray &ATypes);

    // Names of the listed types, from type 2 on.
    QStringList ListedNames() const;
    // The values of type AType; its threshold is limited and written back. Defaults for a missing type.
    TCrossfadeValues Load(int AType);
    // Writes one field of a listed type (a check box as 0 or 1); nothing for a missing type.
    void Write(int AType, TCrossfadeField AField, double AValue);
    // The music group, written when the window closes.
    void StoreMusic(const TCrossfadeValues &AValues);

private:
    TPlFileType *Type(int AType) const;
    TFileTypesArray &FTypes;
};

} // namespace orvanta
