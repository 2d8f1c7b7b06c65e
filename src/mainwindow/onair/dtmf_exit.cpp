/*
 * Applies an end-DTMF sequence to the playlist in two phases. If the current track carries the
 * sequence, that contiguous run is marked played and the item after it is started. Then every item
 * carrying the sequence is deleted, from the end backwards, inside one update bracket.
 */
#include "mainwindow/onair/dtmf_exit.h"

#include "audio/playlist/playlist.h"

namespace {

bool sameDtmf(const QString &A, const QString &B)
{
    return QString::compare(A, B, Qt::CaseInsensitive) == 0;
}

} // namespace

TDtmfExitResult ProcessDtmfExitOn(TPlaylist &APlaylist, const QString &ADtmf, const std::function<void()> &APlayCurrent)
{
    TDtmfExitResult r;
    TPlaylistItem *current = APlaylist.CurrentTrack();
    const int i = current ? APlaylist.IndexOf(current) : -1;
    // An empty sequence would match every item without one: no sequence ends no event.
    if (i == -1 || ADtmf.isEmpty())
        return r;
    if (sameDtmf(current->DTMFExit, ADtmf)) {
        int j = i;
        // Walks forward from the current item while items carry the same sequence; since the
        // current item matches, at least one item is marked.
        while (j < APlaylist.Count() && sameDtmf(APlaylist.GetPlaylistItem(j)->DTMFExit, ADtmf)) {
            APlaylist.GetPlaylistItem(j)->Played = true;
            r.Skipped = true;
            ++j;
        }
        // When the run reaches the end of the list nothing is started, which NeedNextTrack then
        // reports.
        if (r.Skipped && j < APlaylist.Count()) {
            APlaylist.SetCurrentTrack(APlaylist.GetPlaylistItem(j));
            if (APlayCurrent)
                APlayCurrent();
            r.Started = true;
        }
    }
    APlaylist.BeginUpdate();
    // Deleting from the back keeps the indexes of the items not yet visited valid.
    for (int k = APlaylist.Count() - 1; k >= 0; --k)
        if (sameDtmf(APlaylist.GetPlaylistItem(k)->DTMFExit, ADtmf)) {
            APlaylist.DelTrack(k);
            ++r.Deleted;
        }
    APlaylist.EndUpdate(r.Deleted == 0);
    return r;
}
