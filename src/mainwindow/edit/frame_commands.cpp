/*
 * Each Edit command is a call on a temporary playlist editor built for the frame. Select all is
 * the exception: it drives the frame's selection directly.
 */
#include "mainwindow/edit/frame_commands.h"

#include "audio/playlist/playlist.h"
#include "frames/edit/playlist_editing.h"
#include "services/frames/playlist_frame.h"

namespace orvanta {

void CopySelectedItems(IPlaylistFrame &AFrame)
{
    TPlaylistEditing(AFrame).EditCopy();
}

void CutSelectedItems(IPlaylistFrame &AFrame)
{
    TPlaylistEditing(AFrame).Cut();
}

void PasteItems(IPlaylistFrame &AFrame)
{
    TPlaylistEditing(AFrame).Paste();
}

void DeleteSelectedItems(IPlaylistFrame &AFrame)
{
    TPlaylistEditing(AFrame).DeleteSelected();
}

void DeleteAllItems(IPlaylistFrame &AFrame)
{
    TPlaylistEditing(AFrame).DeleteAll();
}

void CropSelectedItems(IPlaylistFrame &AFrame)
{
    TPlaylistEditing(AFrame).CropSelected();
}

void SelectAllItems(IPlaylistFrame &AFrame)
{
    TPlaylist *pl = AFrame.Playlist();
    if (!pl || pl->Count() == 0)
        return;
    // SelectOnly replaces any earlier selection with the first row, then the other rows are added
    // one by one. A missing or empty playlist leaves the selection alone.
    AFrame.SelectOnly(0);
    for (int i = 1; i < pl->Count(); ++i)
        AFrame.AddToSelection(i);
}

} // namespace orvanta
