// Kept apart: the stored preset record and the engine's preset share a name but not a layout.

#include "audio/audio_playback.h"
#include "core/com_fxparams.h"

void TPlayback::UpdateAutoAmp(const TFXParams &AValue)
{
    const FX_AUTOAMPPRESET &p = AValue.AutoAmpPreset;
    const float preset[4] = {p.target_lev, p.quiet_lev, p.rate, p.delay};
    ApplyAutoAmp(AValue.AutoAmpOn, preset);
}
