#pragma once

// The list of one playlist page: shows the page's playlist (the current track in bold), hands the user's
// selection to it and offers the page's menu with "Move to", "Copy to" and "Move under playing track".
// Main thread only.

#include <QListWidget>

#include <functional>

class QAction;
class QMenu;
class TPlaylistPageFrame;

class TPlaylistPageView : public QListWidget
{
    Q_OBJECT
public:
    // AFrame outlives the view's use of it: the page set removes the view before it frees the frame.
    TPlaylistPageView(QWidget *AParent, TPlaylistPageFrame *AFrame);
    ~TPlaylistPageView() override;

    TPlaylistPageFrame *Frame() const { return FFrame; }
    // Rows again from the playlist, with the frame's selection and focus.
    void Refresh();

    QMenu *pmFrame;
    QMenu *Moveto1;
    QMenu *Copyto1;
    QAction *Moveunderplayingtrack1;
    // Fills the two submenus just before the menu shows.
    std::function<void(TPlaylistPageView *AView)> OnPrepareMenu;

protected:
    void contextMenuEvent(QContextMenuEvent *AEvent) override;

private:
    void SelectionToFrame();

    TPlaylistPageFrame *FFrame;
    bool FRefreshing = false;
};
