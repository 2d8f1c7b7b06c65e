#pragma once

#include "core/items/basetype.h"

#include <QThread>

#include <functional>

class TPlaylist;
class TPlaylistItem;

// Reads a file's tags, tag cache and stored additional information into AEntry; returns the result flags
// (4: the tag cache supplied the length). Installed by the track library.
using TReadTrackInfoFn = std::function<int(const QString &AFileName, TPlaylistEntry &AEntry)>;
// A file's length in ms. Installed by the audio engine's duration service.
using TTrackDurationFn = std::function<int64_t(const QString &AFileName, int64_t ATrackId)>;

// Stores an entry's play count and last-played data in the file's additional information. Installed by the
// track library.
using TWriteTrackInfoFn = std::function<bool(const QString &AFileName, const TPlaylistEntry &AEntry)>;

// Result flags of a tag read.
enum TTagEditResultFlag : int { trTag = 1, trAdd = 2, trLength = 4 };

namespace orvanta {
// Set before playlists load; without them the loader leaves tags empty and lengths at 0.
void setTrackInfoReaders(TReadTrackInfoFn AReadTrackInfo, TTrackDurationFn AGetTrackDuration);
void setTrackInfoWriter(TWriteTrackInfoFn AWriteTrackInfo);
// Any thread. Without a reader nothing is read: 0, AEntry unchanged.
int readTrackInfo(const QString &AFileName, TPlaylistEntry &AEntry);
// Any thread. Without a writer nothing is stored: false.
bool writeTrackInfo(const QString &AFileName, const TPlaylistEntry &AEntry);
// The installed tag reader; empty when none is installed.
TReadTrackInfoFn trackInfoReader();
} // namespace orvanta

// Fills in the tags, marks and lengths of a playlist's items in the background, once over the list. It
// touches the playlist only in calls run on the main thread, and recognises items by ItemId.
class TTrackInfoLoader : public QThread
{
public:
    TTrackInfoLoader(TPlaylist *APlaylist, TTrackListBase *ATrackList);

protected:
    void run() override;

private:
    bool Step();
    void PickNextItem();
    void ApplyLoadedInfo();
    void FinishLoading();
    QString ResolveName(const TPlaylistItem &AItem, bool AIsNextTrack) const;
    bool Terminated() const { return isInterruptionRequested(); }

    TPlaylist *FPlaylist;
    int FIndex = 0;
    int FCount;
    TPlaylistEntry FT;
    int FItemId = -1;
    TTrackListBase *FTrackList;
    bool FDone = false;
};
