#pragma once

// The listener requests' next song as the player core and the scheduler ask for it; the song-request unit
// installs the answers. Main thread only.

#include <QString>

#include <functional>

namespace orvanta {

// ADelayMs: the file of the first unplayed listener request at least that old, marked as played; empty
// when none.
using TRequestedSongSource = std::function<QString(qint64 ADelayMs)>;
// ADelayMs: whether an unplayed listener request at least that old is waiting (nothing is marked).
using TRequestedSongCheck = std::function<bool(qint64 ADelayMs)>;

// An empty function removes the installed one.
void SetRequestedSongSource(TRequestedSongSource ASource);
void SetRequestedSongCheck(TRequestedSongCheck ACheck);

} // namespace orvanta

// The listener requests' next song; empty without a request source (no requests).
QString TakeNextRequestedSong(qint64 ADelayMs);
// True unless ACmd is "playrequestedsong <minutes>" and no unplayed request is at least that old.
bool CanRunRequestedSongCommand(const QString &ACmd);
