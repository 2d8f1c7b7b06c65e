#pragma once

// Teasers: a montage of a start element, short hooks of several tracks with transitions between them,
// and an end element, played as one decoding mixer. A builder thread prepares the elements one by one
// and queues each into the mixer ahead of time at its exact position, so the mixing thread only ever
// mixes ready streams.

#include "core/items/basetype.h"

#include <QString>

#include <cstdint>

class TTrackList;

// The teaser mixer (48 kHz stereo; AFlags are its stream flags), or 0 with GetLastTeaserError set:
// 901 the item is not a valid teaser, 902 fewer upcoming tracks (one file per line) than hooks, else
// the sound library's code.
std::uint32_t CreateTeaserStream(const QString &AItem, std::uint32_t AFlags, const QString &AUpcoming);
// The last element of the teaser on AMixer once it is known: its position and end in ms of its file.
// True when that element has started, or with ALen 0 and APos 1 when nothing was prepared at all.
bool GetTeaserState(std::uint32_t AMixer, std::int64_t &APos, std::int64_t &ALen);
// Code of the calling thread's last CreateTeaserStream (900 while it runs, 0 after success).
int GetLastTeaserError();
QString FormatTeaserTitle(const TTeaser &ATeaser);

namespace orvanta {

// The track-list source that folder and list elements are taken from (set at start-up; null: such
// elements stay empty).
void SetTeaserTrackList(TTrackList *AList);

// A hook of 21 s or more is refused.
bool IsHookValid(const TPlaylistEntry &AEntry);
// Picks the loudest of five AHookMs windows inside the middle 80 % of the audible part of the decoding
// float stream AStream and stores it as the entry's hook; leaves the hook alone when all are silent.
void FindAutoHook(std::uint32_t AStream, TPlaylistEntry &AEntry, const QString &AFile, int AHookMs);

// True once the builder of the teaser on AMixer has queued its last element (or found nothing).
bool TeaserBuilderDone(std::uint32_t AMixer);
// Builders still alive (running or being freed in the background).
int TeaserBuildersAlive();

} // namespace orvanta
