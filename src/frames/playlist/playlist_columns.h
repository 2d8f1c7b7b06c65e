#pragma once

// The 32 columns of a playlist view: their default layout, the text each shows for an item and the key
// each sorts by. Window-free; reads the profile and the player settings when they exist. Main thread only.

#include <QString>

#include <cstdint>
#include <vector>

class TPlaylist;
class TPlaylistItem;

namespace orvanta::playlistview {

constexpr int ColumnCount = 32;

enum TColumnId : int {
    colNumber = 0,
    colTrackTitle = 1,
    colDuration = 2,
    colArtist = 3,
    colTitle = 4,
    colAlbum = 5,
    colYear = 6,
    colGenre = 7,
    colComment = 8,
    colFileName = 9,
    colStartTime = 10,
    colIntro = 11,
    colOutro = 12,
    colBPM = 13,
    colRating = 14,
    colPlaycount = 15,
    colLastPlayed = 16,
    colListeners = 17,
    colInsertStop = 18,
    colPrelisten = 19,
    colDelete = 20,
    colTags = 21,
    colCustom1 = 22,
    colCustom5 = 26,
    colBroadcastTitle = 27,
    colCustomMix = 28,
    colPlay = 29,
    colLevel = 30,
    colFileType = 31,
};

struct TColumnDefault
{
    const char *Caption;
    int Position;
    int Width;
    bool Shown;
};

const TColumnDefault &ColumnDefault(int AColumn);

// A length in ms cut to whole seconds: "mm:ss" under an hour, "h:mm:ss" from one on; "––:––" for zero or
// less. AScreenReader: the long form with the hours always shown.
QString PlaylistDurationText(int64_t AMs, bool AScreenReader = false);

// The text of AColumn for row ARow of APlaylist (empty once the players are shut down).
QString ColumnText(const TPlaylist &APlaylist, int ARow, int AColumn);

// Sort key difference of AColumn (negative when A comes first); 0 for a column without a key.
int ComparePlaylistItems(int AColumn, const TPlaylistItem &A, const TPlaylistItem &B);

// APlaylist's positions in the order of AColumn (ADirection 1 ascending, -1 descending; equal items keep their
// order), as TPlaylist::Reorder takes them.
std::vector<int> SortedOrder(const TPlaylist &APlaylist, int AColumn, int ADirection);

// Sorts APlaylist by AColumn, with an undo point.
void SortPlaylist(TPlaylist &APlaylist, int AColumn, int ADirection);

// The index of the item's file type when it is one of the profile's own types (above 1), else -1.
int ItemFileType(const TPlaylistItem &AItem);

// Whether AItem is the current track of the player APlaylist is bound to (or of APlaylist without one).
bool IsCurrentTrack(const TPlaylist &APlaylist, const TPlaylistItem &AItem);

} // namespace orvanta::playlistview
