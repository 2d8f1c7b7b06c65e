#pragma once

// What follows a track start of the main player besides the playing itself: the played history, artwork,
// the broadcast title (rotating through the configured formats) and the now-playing export; the same
// title machinery for stream titles, the relay and the periodic repeat. Main thread only.

#include <QString>

class TPlayback;
class TPlaylist;
class TPlaylistItem;

// The caption playlists and the remote interface show for AItem.
QString GetPlaylistItemCaption(const TPlaylistItem &AItem, const TPlaylist *APlaylist, const TPlayback *APlayer);
// May the playing item's title go to the outputs.
bool CanSendCurrentTitle();
// The title AItem would get now, without sending it or advancing the rotation.
QString GetCastTitle(const TPlaylistItem &AItem);
void UpdateCastTitle(const TPlaylistItem *AItem, bool AUpdateOnly);
// AFlags: 1 title only, 2 even when the title may not be sent.
void ExportTrackNowPlaying(const TPlaylistItem *AItem, int AFlags);
void UpdateNowPlaying();
void SendTrackArtwork();
void SendCurrentTrackInfo();
void AddCurrentTrackToHistory();
void UpdateCurrentListeners();

// The relay's hooks. RelayStateEvent: 0 activated, 1 deactivated, 2 connected, 3 disconnected; main thread
// only (raises "RelayStateEvent call from background thread." elsewhere).
void RelayTitleChanged(const QString &ATitle);
void RelayStateEvent(int AState);

// The picture for tracks without cover (the tag editor's setting), sent while a relay is connected.
extern QString RelayNoCoverFN;
