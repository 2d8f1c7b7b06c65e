#pragma once

// The search of a playlist view: finds items whose title, file name and duration text contain the search
// text, forwards or backwards from the last match, and says when nothing (more) was found. Main thread only.

#include <QString>

class TPlaylist;
class TPlaylistItem;

namespace orvanta::playlistview {

class TPlaylistSearch
{
public:
    enum TMode { smTextChanged = 0, smPrevious = 1, smNext = 2 };

    explicit TPlaylistSearch(const TPlaylist &APlaylist) : FPlaylist(APlaylist) {}

    const QString &Text() const { return FText; }
    void SetText(const QString &AText) { FText = AText; }
    // Index of the last match, -1 while no search is active.
    int Position() const { return FPosition; }
    // What the pane's label shows after the last DoSearch.
    const QString &Message() const { return FMessage; }
    // No active search and an empty text (the pane closed).
    void Reset();

    // One step of the search; the row found, or -1.
    int DoSearch(TMode AMode);
    // AForce: test even without an active search (the walk does; painting does not).
    bool ItemMatchesSearch(const TPlaylistItem &AItem, bool AForce) const;

private:
    const TPlaylist &FPlaylist;
    QString FText;
    QString FMessage;
    int FPosition = -1;
};

} // namespace orvanta::playlistview
