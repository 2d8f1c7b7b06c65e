#pragma once

// The editing side of a playlist view: the playlist clipboard, delete, crop and clear, inserts (folders
// scanned, their files sorted; playlist files), row moves and drops from other views, the cart wall and the
// desktop, shuffling and the played marks. Each change of the list other than a move pushes an undo point
// first and runs inside one update bracket. Changing commands ask the edit right (with its message; drags
// and drops silently). Main thread only.

#include "services/frames/playlist_editor.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class IPlaylistFrame;
class TPlaylist;

namespace orvanta {

// Draws a number in 0 .. ACount - 1.
using TRandomIndex = std::function<int(int ACount)>;

// "Copy to folder...": the file names of the selected rows in playlist order, numbered when every item of
// the playlist is selected.
struct TCopySelection
{
    QStringList Files;
    bool AddNumbers = false;
};

// Where the tracks of a playlist file go: at the end, after the playlist's current track or after the
// first selected item (each at the end without one).
enum class TFilePlace { End, AfterCurrent, AfterSelected };

struct TPlaylistEditEnv
{
    // The files found below AFolder, in any order; nullopt when the operator cancelled the scan. Unset:
    // the folder is read on the calling thread.
    std::function<std::optional<QStringList>(const QString &AFolder)> ScanFolder;
    // The entries a drag source other than a playlist view or a selected-file-names source offers (a cart
    // button); nullopt when it offers none.
    std::function<std::optional<QStringList>(const QObject *ASource)> SourceNames;
};

class TPlaylistEditing : public IPlaylistEditor
{
public:
    explicit TPlaylistEditing(IPlaylistFrame &AFrame, TPlaylistEditEnv AEnv = {});

    // IPlaylistEditor
    bool Run(TCommand ACommand) override;
    bool CanDragRows() const override;
    bool DragRows(int ASource, int ATarget) override;
    std::unique_ptr<QMimeData> DragData() const override;
    bool CanDrop(const QMimeData &AData, const QObject *ASource) const override;
    bool Drop(const QMimeData &AData, const QObject *ASource, int ARow) override;

    bool EditCopy();
    bool Cut();
    bool Paste();
    bool DeleteSelected();
    // Asks "Are you sure?" first when the player setting ConfirmPlaylistDeleteAll is on.
    bool DeleteAll();
    bool CropSelected();
    bool Undo();
    // Every row selected, the first one focused; false on an empty list.
    bool SelectAll();
    // The selected items whose files went to the desktop trash leave the list; the others stay. The names
    // that could not be moved, in list order. The caller asks the right and the operator.
    QStringList DeleteSelectedAndFiles();
    // Inserts AList at APos (-1: the end), each folder replaced by its files sorted by folder, then name.
    // The number of items inserted.
    int InsertAtPos(const QStringList &AList, int APos);
    int InsertFileAtPos(const QString &AFile, int APos);
    // After the first selected row (at the end without one), each with ABroadcastTitle when given; the
    // first new row joins the selection. The index of the first new item.
    int InsertAfterSelected(const QStringList &AFiles, const QString &ABroadcastTitle);
    int InsertFileAfterSelected(const QString &AFile, const QString &ABroadcastTitle);
    // A comment item of the typed text, inserted as above.
    int InsertComment(const QString &AText);
    // The tracks of the playlist file AFileName at APlace, relative names taken from AUserDir when given;
    // no undo point. With AJoinSelection the last new item joins the selection and gets the focus. The
    // number of tracks inserted, -1 when the file cannot be read (nothing changes).
    int InsertPlaylistFile(const QString &AFileName, TFilePlace APlace, const QString &AUserDir = {},
                           bool AJoinSelection = false);
    TCopySelection CopySelection() const;
    // An undo point, then for every position i in order an exchange with a position drawn from the whole
    // list (n draws of n), inside one update. Items keep their identity, so the playing item stays the
    // current one. Asks the edit right.
    bool Randomize(const TRandomIndex &ARandom);
    // Every item not played; asks no right.
    void ResetPlayed();
    // The selected rows move by ADelta as a block; nothing moves when a row would leave the list.
    bool MoveSelection(int ADelta);
    // Desktop names (another program's drop): playable files, folders and M3U playlists, sorted.
    int DropDesktopNames(const QStringList &ANames, int ARow);

private:
    // The selected rows ascending, without repeats and rows outside the list.
    QVector<int> SortedSelection() const;
    // Calls AOnRow for each selected row from the highest down inside one update bracket; with
    // AReselect, the row that now has the first selected row's index is selected and focused.
    void ForEachSelected(const std::function<void(int ARow)> &AOnRow, bool ABracket, bool AReselect);
    bool CopySelectionToClipboard();
    void DeleteRows();
    void ClearAll();
    // The names a drop brings; nullopt when the drop is not one the view takes.
    std::optional<QStringList> DroppedNames(const QMimeData &AData, const QObject *ASource, bool &AFromDesktop) const;

    IPlaylistFrame &FFrame;
    TPlaylistEditEnv FEnv;
};

} // namespace orvanta
