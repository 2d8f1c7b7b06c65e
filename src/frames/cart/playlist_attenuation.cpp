/*
 * Keeps one overlay-list entry per player and moves the main player's volume to the level the list
 * then asks for. Hold and Release both remove the slot's entry through remove. They then call
 * slideMainTo, which slides from the main player's current stream volume to
 * GetPlaylistVolume(nullptr). The slide takes the profile's fade time, or 0 ms without a profile.
 */
#include "frames/cart/playlist_attenuation.h"

#include "audio/engine/audio_preamp.h"
#include "audio/playback/audio_playback.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "player/core/secondary_env.h"
#include "player/ov_overlay_list.h"
#include "player/overlay/ov_overlay.h"

namespace orvanta {

namespace {

// The overlay manager's list while it exists (its windows follow), else the one list it would use.
TOverlayList &entries()
{
    return OverlayManager ? OverlayManager->List() : OverlayList();
}

void slideMainTo(int AMs)
{
    TPlayback *m = EnvMainPlayer();
    // There is no slide when there is no main player or it has no volume slider.
    if (!m || !m->VolSliderStream())
        return;
    // Starting from the current stream volume lets a new hold or release take over from wherever a
    // running slide stands.
    m->VolSliderStream()->StartSlider(m->StreamVolume(), entries().GetPlaylistVolume(nullptr), AMs);
}

void remove(TOverlayItem *&ASlot)
{
    if (!ASlot)
        return;
    entries().DelFromList(ASlot, true);
    // The slot is emptied so a second remove does nothing.
    ASlot = nullptr;
}

} // namespace

void HoldPlaylistVolume(TOverlayItem *&ASlot, int APlaylistVol)
{
    // The old entry is removed first, so a repeated hold never leaves two entries for one player.
    remove(ASlot);
    ASlot = entries().AddToList(APlaylistVol, false, nullptr);
    ASlot->IsCustomItem = true;
    slideMainTo(Profile ? Profile->CPPlaylistFadeOut : 0);
}

void ReleasePlaylistVolume(TOverlayItem *&ASlot)
{
    // An empty slot starts no slide, so releasing twice does not restart the other players'
    // slides.
    if (!ASlot)
        return;
    remove(ASlot);
    slideMainTo(Profile ? Profile->CPPlaylistFadeIn : 0);
}

} // namespace orvanta
