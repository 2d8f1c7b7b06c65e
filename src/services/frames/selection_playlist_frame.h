#pragma once

// A playlist frame without a window: its own playlist, the selection in the order it was made and the
// focused row. The list widget mirrors it and pushes the user's selection back; the player core and the
// commands work on it. Main thread only.

#include "services/frames/playlist_frame.h"

#include "core/items/basetype.h"

#include <functional>
#include <memory>

class TSelectionPlaylistFrame : public IPlaylistFrame
{
public:
    TSelectionPlaylistFrame();
    ~TSelectionPlaylistFrame() override;
    TSelectionPlaylistFrame(const TSelectionPlaylistFrame &) = delete;
    TSelectionPlaylistFrame &operator=(const TSelectionPlaylistFrame &) = delete;

    TPlaylist *Playlist() const override { return FPlaylist.get(); }
    int FocusedRow() const override;
    // Rows outside the playlist (after others removed items) are left out.
    QVector<int> SelectedRows() const override;
    void SelectOnly(int ARow) override;
    void AddToSelection(int ARow) override;
    void SelectRows(const QVector<int> &ARows, int AFocused) override;
    void ScrollIntoView(int ARow) override;
    void SetCurrentTrack() override;
    void RepaintTree() override;
    int LoadFromPlaylist(const QString &AFileName, bool AShuffle) override;

    // The list's selection, in selection order, and its focused row (-1 none); from the list widget.
    void SetSelection(const QVector<int> &ARows, int AFocused);
    void ClearSelection() { SetSelection({}, -1); }

    // The list widget's hooks: the playlist or the selection changed, a row wants to be seen.
    std::function<void()> OnViewChange;
    std::function<void(int ARow)> OnScrollRequest;

protected:
    // The playlist becomes AEntries' items; their count.
    int Fill(const TPlaylistEntryArr &AEntries);

private:
    void ViewChanged();

    std::unique_ptr<TPlaylist> FPlaylist;
    QVector<int> FSelected;
    int FFocused = -1;
};
