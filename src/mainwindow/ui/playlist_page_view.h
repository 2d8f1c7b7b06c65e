#pragma once

// The playlist view of one playlist page: the page frame's playlist in the full playlist view, the user's
// selection handed to the frame, the frame's events raised from the view, and the page's menu entries
// "Move to", "Copy to" and "Move under playing track". Main thread only.

#include "frames/ui/fr_playlist.h"

#include <functional>

class QAction;
class QMenu;
class TPlaylistPageFrame;

class TPlaylistPageView : public TPlaylistFr
{
    Q_OBJECT
public:
    // AFrame outlives the view's use of it: the page set removes the view before it frees the frame.
    TPlaylistPageView(QWidget *AParent, TPlaylistPageFrame *AFrame);
    ~TPlaylistPageView() override;

    TPlaylistPageFrame *PageFrame() const { return FPage; }
    // Rows again from the playlist, with the frame's selection and focus.
    void Refresh();

    QMenu *Moveto1;
    QMenu *Copyto1;
    QAction *Moveunderplayingtrack1;
    // Fills the two submenus just before the menu shows.
    std::function<void(TPlaylistPageView *AView)> OnPrepareMenu;
    // The user changed the column layout.
    std::function<void(TPlaylistPageView *AView)> OnLayoutChange;

private:
    TPlaylistPageFrame *FPage;
};
