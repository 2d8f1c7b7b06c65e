#pragma once

// The playlist view's item commands that change files or stored track information: "Rename file...",
// "Set Rating" (also Ctrl+Shift+1 to 0 in the list), "Set File Type" and the "stop" command after the
// selection. Main thread only.

#include <QObject>

class QAction;
class QMenu;
class TPlaylistFr;

namespace orvanta::playlistview {
struct TItemMenuState;
}

class TPlaylistItemTools : public QObject
{
    Q_OBJECT
public:
    // Adds the commands to the view's menu and its Tools submenu (before AToolsBefore).
    TPlaylistItemTools(TPlaylistFr &AView, QMenu &AMenu, QMenu &ATools, QAction *AToolsBefore);

    void UpdateActions(const orvanta::playlistview::TItemMenuState &AState);

    QAction *mRenameFile;
    QMenu *Rating1;
    QMenu *SetFileType1;
    QAction *InsertStop1;
    QAction *miRating[11];

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void ToolsOpening();
    void Rename();
    void SetRating(int ARating);
    void SetFileType(int AIndex);
    void InsertStop();

    TPlaylistFr &FView;
    // The list whose keys are watched; compared only, as it may be going away.
    QObject *FTree;
};
