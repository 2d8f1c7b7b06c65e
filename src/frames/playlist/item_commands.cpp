/*
 * Carries out the playlist menu's item commands: expanding a playlist-file item in place, clearing
 * crossfade overrides, writing a rating or file type into the files behind rows, and renaming an
 * item's file. ItemTrackFile decides which file a row stands for, and the stored-information
 * writers go through it so that track-list items reach the picked track. RenameItemFile relies on
 * RenameFileNoReplace, so an existing file is never overwritten.
 */
#include "frames/playlist/item_commands.h"

#include "audio/playlist/playlist.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/items/ov_specialitems.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace orvanta::playlistview {

int ExpandPlaylistItem(TPlaylist &APlaylist, int ARow)
{
    if (ARow < 0 || ARow >= APlaylist.Count())
        return -1;
    const TPlaylistItem *item = APlaylist.GetPlaylistItem(ARow);
    TPlaylistAddParams params;
    params.Position = ARow;
    params.BroadcastTitle = item->BroadcastTitle;
    params.Scheduled = item->Scheduled;
    // The name is copied before the item is removed, so the insert does not read from the removed
    // item.
    const QString name = item->FN;
    APlaylist.BeginUpdate();
    APlaylist.Remove(item);
    // The new items take the removed item's position, broadcast title and scheduled mark from
    // params.
    const int count = APlaylist.InsertTracks(name, params);
    APlaylist.EndUpdate(false);
    return count;
}

void RemoveCustomCrossfade(TPlaylist &APlaylist, const QVector<int> &ARows)
{
    for (int row : ARows) {
        if (row < 0 || row >= APlaylist.Count())
            continue;
        TPlaylistItem &it = *APlaylist.GetPlaylistItem(row);
        it.CueOut = it.CueIn = it.FadeIn = it.FadeOut = it.Mix = -1;
        it.Level = 0;
    }
}

QString ItemTrackFile(const TPlaylist &APlaylist, int ARow)
{
    if (ARow < 0 || ARow >= APlaylist.Count())
        return {};
    const TPlaylistItem *item = APlaylist.GetPlaylistItem(ARow);
    if (!IsTrackListItem(item->FN))
        return item->FN;
    TPlaylistPlayer *player = APlaylist.Playback();
    TTrackListBase *source = player ? player->TrackList() : nullptr;
    if (!source || !source->TrackSelected(item->FN))
        return {};
    // The item on air reports the file it resolved to, rather than asking the source for another
    // pick.
    if (player->CurrentPlaylist() == &APlaylist && APlaylist.CurrentTrack() == item)
        return item->T.Filename;
    return source->GetNextTrack(item->FN, false, false);
}

namespace {

int changeStoredInfo(TPlaylist &APlaylist, const QVector<int> &ARows, const std::function<void(TPlaylistEntry &)> &AChange)
{
    int written = 0;
    for (int row : ARows) {
        const QString file = ItemTrackFile(APlaylist, row);
        if (file.isEmpty())
            continue;
        TPlaylistEntry entry;
        // The whole stored information is read and written back, so only the field that AChange
        // sets differs.
        orvanta::readTrackInfo(file, entry);
        AChange(entry);
        if (orvanta::writeTrackInfo(file, entry))
            ++written;
        // The row is marked unloaded even when the write failed, so the single LoadTrackInfo after
        // the loop reads every touched row again.
        APlaylist.GetPlaylistItem(row)->InfoLoaded = false;
    }
    APlaylist.LoadTrackInfo();
    return written;
}

} // namespace

int SetItemsRating(TPlaylist &APlaylist, const QVector<int> &ARows, int ARating)
{
    // Out-of-range ratings are clamped: 12 becomes 10 and -1 becomes 0.
    const int rating = qBound(0, ARating, 10);
    return changeStoredInfo(APlaylist, ARows, [rating](TPlaylistEntry &E) { E.Rating = rating; });
}

int SetItemsIdentifier(TPlaylist &APlaylist, const QVector<int> &ARows, const QString &AIdentifier)
{
    return changeStoredInfo(APlaylist, ARows, [&AIdentifier](TPlaylistEntry &E) { E.Identifier = AIdentifier; });
}

QString RenameFileNoReplace(const QString &AFrom, const QString &ATo)
{
    const QByteArray from = QFile::encodeName(AFrom), to = QFile::encodeName(ATo);
    // Checking first and renaming after would let a file appear in between and be replaced.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // errno is read at once, before any other call can change it; with RENAME_NOREPLACE an
    // existing target gives the file-exists reason.
    return QString::fromLocal8Bit(std::strerror(errno));
}

TRenameResult RenameItemFile(TPlaylistItem &AItem, const QString &ANewName, QString *AError)
{
    if (ANewName == AItem.FN)
        return TRenameResult::Same;
    // With no file on disk, the rename touches only the list, and the new name also becomes the
    // title.
    if (!QFile::exists(AItem.FN)) {
        AItem.FN = ANewName;
        AItem.TrackTitle = ANewName;
        AItem.BroadcastTitle.clear();
        return TRenameResult::ListOnly;
    }
    const QString error = RenameFileNoReplace(AItem.FN, ANewName);
    if (!error.isEmpty()) {
        if (AError)
            *AError = error;
        return TRenameResult::Failed;
    }
    // Only the name follows the file; both titles are kept.
    AItem.FN = ANewName;
    return TRenameResult::Renamed;
}

} // namespace orvanta::playlistview
