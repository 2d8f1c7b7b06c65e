#pragma once

// The playlist of one playlist page and what its list shows: the selection (in the order it was made) and
// the focused row. The list widget mirrors it and pushes the user's selection back; the player core and the
// page commands work on it without a window. Main thread only.

#include "services/frames/selection_playlist_frame.h"

#include <functional>

class TPlaylistPageFrame : public TSelectionPlaylistFrame
{
public:
    void RunMenuCommand(const QString &ACaption) override;
    bool SavePlaylist(const QString &AFileName) override;

    // With the edit right (asked with its message): an undo point, then the selected items go. False when
    // refused or nothing is selected.
    bool DeleteSelected();

    // The list widget's hook: a menu command by caption.
    std::function<void(const QString &ACaption)> OnMenuCommand;
};
