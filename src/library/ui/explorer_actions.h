#pragma once

// What both file-explorer frames offer on a file: adding it after the selection of the displayed playlist
// page, pre-listening and the track-editing tool, with their shared pop-up menu.

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QEvent;
class QMenu;
class QWidget;

namespace orvanta::library {

class TExplorerActions : public QObject
{
    Q_OBJECT
public:
    explicit TExplorerActions(QWidget *AOwner);

    // Inserts AFile after the selection of the displayed playlist page; false when no playlist page is
    // displayed (nothing happens then).
    static bool AddToPlaylist(const QString &AFile);
    // Whether the main window's active playlist tab shows a playlist.
    static bool PlaylistShown();
    // Pre-listens AFile; a failure is told in a message box.
    static void Prelisten(const QString &AFile);
    // The filter of the list: every playable extension, playlists, line inputs and shortcuts.
    static QStringList NameFilters();
    // Shortcuts are symbolic links or desktop link files; a ".lnk" name without either resolves to nothing.
    static bool IsShortcut(const QString &APath);

    // The profile's double-click function on a file: 0 pre-listens, 1 adds to the playlist.
    void RunDoubleClickAction();
    // Insert without modifiers adds to the playlist; true when AEvent was that key.
    bool HandleInsertKey(QEvent *AEvent);

    QMenu *Menu() const { return FMenu; }
    QAction *Addtoplaylist1;
    QAction *Refresh1;
    QAction *Prelisten1;
    QAction *CueBench1;
    // The track-editing tool's launcher (it lives with the main window); unset: the item does nothing.
    std::function<void(const QString &AFile)> OnCueBench;

private:
    QMenu *FMenu;
};

} // namespace orvanta::library
