#pragma once

#include "audio/playlist/trackselector.h"

#include <QString>

#include <cstdint>

#include <functional>
#include <memory>

class TPlaylist;
class TPlaylistItem;
class TPlaybackQueue;
class TTrackListBase;
struct TScheduleCmdRes;

// Shuffle, repeat list, break and repeat track; every change invalidates the player's next item.
class TPlaybackOptions
{
public:
    bool Shuffle() const { return FShuffle; }
    bool RepeatList() const { return FRepeatList; }
    bool Break() const { return FBreak; }
    bool RepeatTrack() const { return FRepeatTrack; }
    void SetShuffle(bool AValue);
    void SetRepeatList(bool AValue);
    void SetBreak(bool AValue);
    void SetRepeatTrack(bool AValue);
    void SetOptions(bool ARepeatTrack, bool AShuffle, bool ARepeatList, bool ABreak);

    // Set by a manual "next", consumed by the next choice.
    bool FManualNext = false;
    // Called with the debug-log tag ("Opt:All", "Opt:Shf", ...) after a change.
    std::function<void(const char *ATag)> OnChanged;

private:
    void changed(const char *ATag)
    {
        if (OnChanged)
            OnChanged(ATag);
    }

    bool FShuffle = false;
    bool FRepeatList = false;
    bool FBreak = false;
    bool FRepeatTrack = false;
};

// The shuffle choice: the index and item chosen last and the selector sized for the playlist.
struct TSelectedRandomTrack
{
    int Index = -1;
    int ItemId = -1;
    std::unique_ptr<TTrackSelector> Selector;
    TPlaylist *Playlist = nullptr;

    void InitSelector(TPlaylist *APlaylist);
};

// What the next-item choice reads of the player.
struct TNextTrackState
{
    TPlaybackOptions *Options = nullptr;
    TPlaybackQueue *Queue = nullptr; // may be null
    TPlaylist *CurrentPlaylist = nullptr;
    int LastStartedIndex = -1;       // -2 counts as -1
    TSelectedRandomTrack *RandomTrack = nullptr;
};

// Next playable index from AIndex in steps of AStep, or -1; ALast tells where the search ended.
int FindPlayableItem(const TPlaylist *APlaylist, int AIndex, int AStep, int &ALast);

// The item that would play next and its playlist (AItem null: none). Consumes a pending manual next.
void PickNextTrack(TNextTrackState &AState, TPlaylistItem *&AItem, TPlaylist *&APlaylist);

// The shuffle choice in the current playlist: the stored one while it is still valid, else a weighted pick.
int GetRandomTrackIndex(TNextTrackState &AState);

// The file an item would play now: date macros expanded (not for URLs), a track-list item resolved to its
// selected file (empty when none is selected yet).
QString ResolveItemFileName(const QString &AFN, bool APreload, TTrackListBase *ATrackList);

// What the expansion of the current item uses of the player and its owner.
struct TExpandContext
{
    TPlaylist *Playlist = nullptr; // the current playlist
    TPlaybackQueue *Queue = nullptr;
    std::function<void(const QString &AFileName)> GetFileAllowDelete;
    std::function<TScheduleCmdRes(const QString &ACmd, int AIdx)> ExecCmd;
    bool IsSecondary = false;    // an auxiliary player, which may run "next" and "play"
    bool AutoRemoveStop = false; // the profile's setting
    std::function<void(const QString &AText, int AType)> Report;
    std::function<void(int AIndex)> SetLastStartedIndex;
};

// Expands the current item in place: folders and playlist files become their tracks (nested ones too),
// ".command" items run. 0: play AFN (the item's file or one a command returned); 1: stop; 2: go on with
// the next item.
uint8_t ExpandCurrentItem(TExpandContext &AContext, QString &AFN);
