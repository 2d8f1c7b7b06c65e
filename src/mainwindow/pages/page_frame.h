#pragma once

// The playlist of one playlist page and what its list shows: the selection (in the order it was made) and
// the focused row. The list widget mirrors it and pushes the user's selection back; the player core and the
// page commands work on it without a window. Main thread only.

#include "frames/services/playlist_frame.h"

#include <functional>
#include <memory>

class TPlaylist;

class TPlaylistPageFrame : public IPlaylistFrame
{
public:
    TPlaylistPageFrame();
    ~TPlaylistPageFrame() override;
    TPlaylistPageFrame(const TPlaylistPageFrame &) = delete;
    TPlaylistPageFrame &operator=(const TPlaylistPageFrame &) = delete;

    // IPlaylistFrame
    TPlaylist *Playlist() const override { return FPlaylist.get(); }
    int FocusedRow() const override;
    // Rows outside the playlist (after others removed items) are left out.
    QVector<int> SelectedRows() const override;
    void SelectOnly(int ARow) override;
    void AddToSelection(int ARow) override;
    void SelectRows(const QVector<int> &ARows, int AFocused) override;
    void ScrollIntoView(int ARow) override;
    void SetCurrentTrack() override;
    void RunMenuCommand(const QString &ACaption) override;
    void RepaintTree() override;
    bool SavePlaylist(const QString &AFileName) override;
    int LoadFromPlaylist(const QString &AFileName, bool AShuffle) override;

    // The list's selection, in selection order, and its focused row (-1 none); from the list widget.
    void SetSelection(const QVector<int> &ARows, int AFocused);
    void ClearSelection() { SetSelection({}, -1); }
    // With the edit right (asked with its message): an undo point, then the selected items go. False when
    // refused or nothing is selected.
    bool DeleteSelected();

    // The list widget's hooks: the playlist or the selection changed, a row wants to be seen, a menu
    // command by caption.
    std::function<void()> OnViewChange;
    std::function<void(int ARow)> OnScrollRequest;
    std::function<void(const QString &ACaption)> OnMenuCommand;

private:
    void ViewChanged();

    std::unique_ptr<TPlaylist> FPlaylist;
    QVector<int> FSelected;
    int FFocused = -1;
};
