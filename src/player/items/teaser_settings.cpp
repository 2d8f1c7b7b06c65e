/*
 * Converts the shared teaser settings between the milliseconds kept in the player settings and the
 * seconds shown in the dialog. From reads the settings and StoreTo writes them back; the file-type
 * filter and the rating pass through unchanged.
 */
#include "player/items/teaser_settings.h"

#include "core/settings/com_playerini.h"

#include <cmath>

namespace {

double seconds(int AMs)
{
    return AMs / 1000.0;
}

int ms(double ASeconds)
{
    // lround rounds to the nearest whole millisecond, with halves going away from zero: 0.0004 s
    // gives 0 and 1.5 s gives 1500.
    return int(std::lround(ASeconds * 1000));
}

} // namespace

TTeaserSettings TTeaserSettings::From(const TPlayerIni &AIni)
{
    TTeaserSettings s;
    s.FadeIn = seconds(AIni.VOFadeIn);
    s.Mix = seconds(AIni.VOMix);
    s.FadeOut = seconds(AIni.VOFadeOut);
    s.ExcludeShort = seconds(AIni.VOExcludeShort);
    s.ExcludeLong = seconds(AIni.VOExcludeLong);
    s.ExFileTypes = AIni.VOExFileTypes;
    s.MinTrackRating = AIni.VOMinTrackRating;
    return s;
}

void TTeaserSettings::StoreTo(TPlayerIni &AIni) const
{
    AIni.VOFadeIn = ms(FadeIn);
    AIni.VOMix = ms(Mix);
    AIni.VOFadeOut = ms(FadeOut);
    AIni.VOExcludeShort = ms(ExcludeShort);
    AIni.VOExcludeLong = ms(ExcludeLong);
    AIni.VOExFileTypes = ExFileTypes;
    AIni.VOMinTrackRating = MinTrackRating;
}
