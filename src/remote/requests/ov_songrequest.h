#pragma once

// The listeners' song requests: one process-wide store, used on the main thread only. File names are unique
// without regard to case; every accepted request is written to "Log/songrequest.txt".

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TSongRequest
{
public:
    struct TRequest
    {
        QString FN;
        QString Msg;
        qint64 TS = 0; // TickCount64 when created
        bool Played = false;
    };
    struct TLastPlayed
    {
        QString FN;
        QString Msg;
        qint64 TS = 0;
    };
    enum TAddResult { arAdded, arDuplicate, arFull };

    // The store holds at most this many requests; more are refused (a flood from outside must not grow it).
    static constexpr int kMaxRequests = 1000;
    static constexpr int kKeepPlayed = 5;

    // Takes the request when it answers arAdded.
    TAddResult Add(std::unique_ptr<TRequest> &Q);
    // Keeps LastPlayed.
    void Clear();
    void Delete(int AIndex);
    int Count() const { return int(L.size()); }
    // Raises std::out_of_range outside 0..Count-1.
    TRequest &Items(int AIndex) const;
    // The oldest unplayed request that waited at least ADelay ms; nullptr when none.
    TRequest *GetNextRequestedSong(qint64 ADelay) const;
    // Removes the oldest played requests beyond kKeepPlayed; returns how many.
    int CleanupPlayedRequests();

    TLastPlayed LastPlayed;

private:
    std::vector<std::unique_ptr<TRequest>> L; // oldest first
};

TSongRequest &SongRequests();

// The request log's file, DataFolder + "Log/songrequest.txt".
QString SongRequestLogFileName();
void WriteSongRequestLog(const QString &S);
// Writes what the request log queued (tests, shutdown).
void CloseSongRequestLog();

// Hands the oldest request that waited ADelay ms to playback: its file name, empty when none.
QString HandOverRequestedSong(qint64 ADelay);
// Makes the store answer the player's and the scheduler's "playrequestedsong" (and stop answering).
void InstallSongRequestStore();
void RemoveSongRequestStore();

// The live request lists: called with true to reload, false to repaint. Returns a handle for removal.
int AddSongRequestListener(std::function<void(bool AReload)> AListener);
void RemoveSongRequestListener(int AHandle);
void RefreshSongRequestFrames(bool AReload);
