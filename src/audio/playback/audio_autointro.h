#pragma once

// Automatic intros: the profile's ordered rules pick, for a music track being started, a short jingle that
// the engine lays over the track's beginning, timed to start or end at a position on the track.

#include "core/items/basetype.h"
#include "core/settings/com_profileitems.h"

#include <QString>

#include <functional>

class TProfile;

namespace orvanta {

// A random integer from 0 to ANumber - 1. Tests install a seeded or scripted one.
using RandomBelowFn = std::function<int(int ANumber)>;

// What the rules read besides the track's own entry: the rules and file types, and the file types of the
// track being started and of the one before it (as the main player knows them).
struct AutoIntroContext
{
    const TProfile *Profile = nullptr; // none: no rule applies
    int LastStartedFileType = 0;
    int PrevTrackFileType = 0;
    RandomBelowFn Random; // empty: the program's general generator
};

// Whether AEntry lies in its yearly season on the given month and day (and is not disabled).
bool isTrackAllowedOn(const TPlaylistEntry &AEntry, int AMonth, int ADay);

} // namespace orvanta

// Fills AParams for the track whose entry is AEntry; AEntry's FadeIn and CueIn hold the engine's computed
// marks. The first rule that applies decides, even when its probability draw says no. An enabled intro
// whose source yields no jingle keeps an empty FN (the engine then plays nothing).
void ChooseAutoIntro(TAJParams &AParams, const TPlaylistEntry &AEntry, const orvanta::AutoIntroContext &AContext);

// A random playable, enabled, in-season jingle from a folder, a playlist file or one file; the empty entry
// when none qualifies within a second of searching.
TPlaylistEntry GetAutoJingleTrack(const QString &APath, const orvanta::RandomBelowFn &ARandom = {});

bool AutoIntroRuleMatches(const TPlaylistEntry &AEntry, const TAutoJingle &ARule,
                          const orvanta::AutoIntroContext &AContext);
// Compares the entry's field with AText, both trimmed and lower-cased.
bool MatchAutoIntroCondition(TAJConditionField AField, TAJConditionRule ARule, const QString &AText,
                             const TPlaylistEntry &AEntry);
// ARange is "lo-hi" with whole numbers; AValue must be a whole number within it (bounds included).
bool IsInNumberRange(const QString &AValue, const QString &ARange);
// Not disabled, and today (station time) within the entry's yearly StartDate..EndDate season.
bool IsTrackAllowedToday(const TPlaylistEntry &AEntry);
