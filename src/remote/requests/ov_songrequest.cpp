/*
 * Keeps the process-wide list of song requests in arrival order and hands the oldest due, unplayed
 * one to playback. It also tells registered listeners when the list changes. Add refuses a name
 * already present (ignoring case) or a full store, writes each accepted request to a log that is
 * opened on first use, and asks listeners to reload. HandOverRequestedSong marks the chosen
 * request played, records it as LastPlayed, then trims played entries beyond kKeepPlayed;
 * listeners reload only when something was removed and repaint otherwise. InstallSongRequestStore
 * connects the hand-over and a readiness check to the playback hooks.
 */
#include "remote/requests/ov_songrequest.h"

#include "core/settings/com_datafolder.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_log.h"
#include "services/remote/song_request_hooks.h"

#include <map>
#include <stdexcept>

namespace {

// Opened by the first WriteSongRequestLog and released by CloseSongRequestLog; a write after
// closing opens it again.
std::unique_ptr<TLog> gRequestLog;
// Keyed by handle, so listeners are called in ascending handle order, which is registration order.
std::map<int, std::function<void(bool)>> gListeners;
int gNextListener = 1;

} // namespace

TSongRequest::TAddResult TSongRequest::Add(std::unique_ptr<TRequest> &Q)
{
    // The duplicate check runs before the size check, so a repeated name answers arDuplicate even
    // when the store is full.
    for (const auto &r : L)
        if (r->FN.compare(Q->FN, Qt::CaseInsensitive) == 0)
            return arDuplicate;
    if (Count() >= kMaxRequests)
        return arFull;
    WriteSongRequestLog(QStringLiteral("Requested Song: \"%1\" Message: \"%2\" ").arg(Q->FN, Q->Msg));
    // Q is emptied only here; on arDuplicate or arFull the caller still owns the request.
    L.push_back(std::move(Q));
    RefreshSongRequestFrames(true);
    return arAdded;
}

void TSongRequest::Clear()
{
    L.clear();
    RefreshSongRequestFrames(true);
}

void TSongRequest::Delete(int AIndex)
{
    // Called only for its range check, so an invalid index throws std::out_of_range before erase
    // is reached.
    Items(AIndex);
    L.erase(L.begin() + AIndex);
}

TSongRequest::TRequest &TSongRequest::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw std::out_of_range("Song request index out of bounds (" + std::to_string(AIndex) + ")");
    return *L[size_t(AIndex)];
}

TSongRequest::TRequest *TSongRequest::GetNextRequestedSong(qint64 ADelay) const
{
    // Example: with ADelay 5000, a request with TS 1000 becomes due once now reaches 6000. The
    // first due, unplayed entry in oldest-first order wins, even when later entries are also due.
    const qint64 now = TickCount64();
    for (const auto &r : L)
        if (!r->Played && now - r->TS >= ADelay)
            return r.get();
    return nullptr;
}

int TSongRequest::CleanupPlayedRequests()
{
    int played = 0;
    for (const auto &r : L)
        played += r->Played ? 1 : 0;
    int removed = 0;
    // Walks from the oldest entry, so the newest kKeepPlayed played entries survive: 8 played
    // entries give 3 removed. The loop stops as soon as played falls to kKeepPlayed.
    for (auto it = L.begin(); played > kKeepPlayed && it != L.end();) {
        if ((*it)->Played) {
            it = L.erase(it);
            --played;
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

TSongRequest &SongRequests()
{
    static TSongRequest store;
    return store;
}

QString SongRequestLogFileName()
{
    return DataFolder + QStringLiteral("Log/songrequest.txt");
}

void WriteSongRequestLog(const QString &S)
{
    if (!gRequestLog)
        gRequestLog = std::make_unique<TLog>(SongRequestLogFileName(), 2, QStringConverter::Utf8);
    gRequestLog->Log(S, true);
}

void CloseSongRequestLog()
{
    gRequestLog.reset();
}

QString HandOverRequestedSong(qint64 ADelay)
{
    TSongRequest &s = SongRequests();
    TSongRequest::TRequest *r = s.GetNextRequestedSong(ADelay);
    if (!r)
        return {};
    r->Played = true;
    s.LastPlayed = {r->FN, r->Msg, TickCount64()};
    // The name is copied now because CleanupPlayedRequests may erase and free the entry r points
    // to.
    const QString fn = r->FN; // r may be trimmed below
    const int removed = s.CleanupPlayedRequests();
    RefreshSongRequestFrames(removed > 0);
    return fn;
}

int AddSongRequestListener(std::function<void(bool AReload)> AListener)
{
    gListeners[gNextListener] = std::move(AListener);
    return gNextListener++;
}

void RemoveSongRequestListener(int AHandle)
{
    gListeners.erase(AHandle);
}

void RefreshSongRequestFrames(bool AReload)
{
    // Iterating a copy lets a listener add or remove listeners during the call without
    // invalidating the loop.
    const auto copy = gListeners;
    for (const auto &[h, f] : copy)
        f(AReload);
}

void InstallSongRequestStore()
{
    orvanta::SetRequestedSongSource(&HandOverRequestedSong);
    // The check only looks for a due request; only the source marks one played.
    orvanta::SetRequestedSongCheck([](qint64 ADelay) { return SongRequests().GetNextRequestedSong(ADelay) != nullptr; });
}

void RemoveSongRequestStore()
{
    orvanta::SetRequestedSongSource({});
    orvanta::SetRequestedSongCheck({});
}
