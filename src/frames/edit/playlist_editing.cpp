/*
 * Carries out a playlist view's editing commands on the TPlaylist its frame shows: cut, copy and
 * paste through the clipboard, delete, crop, undo, shuffle, inserting files and folders, and
 * dragging and dropping rows. The commands that Run dispatches ask UACHasPerm first. Edits record
 * an undo point with AddUndo and make their changes inside an update bracket. Afterwards they set
 * the frame's selection to match the new rows and repaint. Selections are read through
 * SortedSelection, and deletions walk them from the last row back.
 */
#include "frames/edit/playlist_editing.h"

#include "audio/playlist/playlist.h"
#include "core/items/ov_filetypes.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_process.h"
#include "frames/edit/drop_names.h"
#include "frames/edit/file_jobs.h"
#include "frames/edit/playlist_clipboard.h"
#include "services/frames/playlist_frame.h"
#include "services/frames/selected_file_names.h"
#include "services/remote/uac.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>
#include <numeric>
#include <vector>

namespace orvanta {

namespace {

// Run's move commands and drops pass false; the clipboard, delete, crop and undo commands pass
// true.
bool mayEdit(bool AShowMessage)
{
    return UACHasPerm(ucEditPlaylist, AShowMessage);
}

// Opens the playlist's update bracket and closes it however the scope ends.
class TUpdateBracket
{
public:
    explicit TUpdateBracket(TPlaylist &APlaylist) : FPlaylist(APlaylist) { FPlaylist.BeginUpdate(); }
    // EndUpdate receives the negation of Changed. Changed starts true, so a bracket reports a
    // change unless the caller clears it, as InsertAtPos does when nothing was added.
    ~TUpdateBracket() { FPlaylist.EndUpdate(!Changed); }
    TUpdateBracket(const TUpdateBracket &) = delete;
    TUpdateBracket &operator=(const TUpdateBracket &) = delete;
    bool Changed = true;

private:
    TPlaylist &FPlaylist;
};

// ARows become the selection (in ascending order); AFocused (-1: the last of them) gets the focus.
void selectRows(IPlaylistFrame &AFrame, QVector<int> ARows, int AFocused)
{
    // Callers may pass rows unsorted; InsertAfterSelected, for example, puts the new row first.
    std::sort(ARows.begin(), ARows.end());
    AFrame.SelectRows(ARows, AFocused);
}

// A local name that is gone and was no playable file or playlist: a folder removed before it could be read.
// Missing files stay (the view marks them), as do streams and special items.
bool VanishedFolder(const QString &AName)
{
    const QFileInfo info(AName);
    return AName.startsWith(QLatin1Char('/')) && !info.exists() && !IsPlayableExt(QLatin1Char('.') + info.suffix()) &&
           !IsM3UFile(AName);
}

} // namespace

// FFrame is a reference, so the frame must outlive this object.
TPlaylistEditing::TPlaylistEditing(IPlaylistFrame &AFrame, TPlaylistEditEnv AEnv) : FFrame(AFrame), FEnv(std::move(AEnv))
{
}

bool TPlaylistEditing::Run(TCommand ACommand)
{
    switch (ACommand) {
    case TCommand::Cut:
        return Cut();
    case TCommand::Copy:
        return EditCopy();
    case TCommand::Paste:
        return Paste();
    case TCommand::Delete:
        return DeleteSelected();
    case TCommand::DeleteAll:
        return DeleteAll();
    case TCommand::Crop:
        return CropSelected();
    case TCommand::Undo:
        return Undo();
    case TCommand::MoveUp:
    case TCommand::MoveDown:
        return mayEdit(false) && MoveSelection(ACommand == TCommand::MoveUp ? -1 : 1);
    }
    // Reached only for a value outside the listed commands.
    return false;
}

QVector<int> TPlaylistEditing::SortedSelection() const
{
    const TPlaylist *pl = FFrame.Playlist();
    QVector<int> rows;
    if (!pl)
        return rows;
    // Rows outside 0..Count-1 are dropped, then sorting and unique remove duplicates: {5, 2, 2,
    // 99} with 10 rows gives {2, 5}.
    for (int r : FFrame.SelectedRows())
        if (r >= 0 && r < pl->Count())
            rows << r;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TPlaylistEditing::ForEachSelected(const std::function<void(int ARow)> &AOnRow, bool ABracket, bool AReselect)
{
    // Dereferenced without a check; every caller in this file has already made sure the frame has
    // a playlist.
    TPlaylist &pl = *FFrame.Playlist();
    const QVector<int> rows = SortedSelection();
    const int first = rows.isEmpty() ? -1 : rows.first();
    {
        std::optional<TUpdateBracket> bracket;
        if (ABracket)
            bracket.emplace(pl);
        // Visits from the last row back, so deleting a row never shifts the rows still to be
        // visited: {2, 5} handles 5, then 2.
        for (auto i = rows.size() - 1; i >= 0; --i)
            AOnRow(rows[i]);
    }
    if (AReselect) {
        // The indexes held by the frame are stale now; the row that followed the first one selected stays.
        FFrame.SelectOnly(first >= 0 && first < pl.Count() ? first : -1);
    }
}

bool TPlaylistEditing::CopySelectionToClipboard()
{
    TPlaylist *pl = FFrame.Playlist();
    if (!pl)
        return false;
    TPlaylistItemCopies copies;
    // Rows arrive last first, hence the reverse below to restore playlist order.
    ForEachSelected([&](int ARow) { copies.push_back(pl->GetPlaylistItem(ARow)->Clone()); }, false, false);
    std::reverse(copies.begin(), copies.end());
    const bool any = !copies.empty();
    // An empty selection still replaces the clipboard, leaving it empty.
    SetPlaylistClipboard(std::move(copies));
    return any;
}

bool TPlaylistEditing::EditCopy()
{
    return mayEdit(true) && CopySelectionToClipboard();
}

void TPlaylistEditing::DeleteRows()
{
    TPlaylist &pl = *FFrame.Playlist();
    // The undo point is recorded before any row is deleted.
    pl.AddUndo();
    ForEachSelected([&](int ARow) { pl.DelTrack(ARow); }, true, true);
    FFrame.RepaintTree();
}

bool TPlaylistEditing::Cut()
{
    // Deletion happens only after a non-empty copy, so an empty selection leaves the playlist
    // untouched.
    if (!mayEdit(true) || !CopySelectionToClipboard())
        return false;
    DeleteRows();
    return true;
}

bool TPlaylistEditing::Paste()
{
    TPlaylist *pl = FFrame.Playlist();
    if (!pl || !mayEdit(true) || PlaylistClipboardEmpty())
        return false;
    const QVector<int> selected = SortedSelection();
    const int first = selected.isEmpty() ? -1 : selected.first();
    // Pastes after the first selected row. With no selection, or when that row is the last, the
    // items go to the end. With selection {3, 7} in 10 rows, pos is 4.
    const int pos = first == -1 || first == pl->Count() - 1 ? pl->Count() : first + 1;
    // Fresh clones, so the same clipboard can be pasted again.
    TPlaylistItemCopies copies = PlaylistClipboardCopies();
    const int added = int(copies.size());
    pl->AddUndo();
    {
        TUpdateBracket bracket(*pl);
        int at = pos;
        for (auto &item : copies)
            pl->InsertItem(std::move(item), at++);
    }
    if (first >= 0) {
        // The selection keeps its items: rows after the insertion moved down.
        QVector<int> rows;
        // With selection {3, 7} and 2 items pasted at 4, the rows become {3, 9} and the focus goes
        // to 3.
        for (int r : selected)
            rows << (r >= pos ? r + added : r);
        selectRows(FFrame, rows, first);
    }
    FFrame.RepaintTree();
    return true;
}

bool TPlaylistEditing::DeleteSelected()
{
    TPlaylist *pl = FFrame.Playlist();
    if (!pl || !mayEdit(true))
        return false;
    const QVector<int> rows = SortedSelection();
    if (rows.isEmpty())
        return false;
    // When every row is selected, ClearAll empties the playlist with cfAll and drops the
    // selection, instead of deleting row by row.
    if (rows.size() == pl->Count())
        ClearAll();
    else
        DeleteRows();
    return true;
}

bool TPlaylistEditing::DeleteAll()
{
    TPlaylist *pl = FFrame.Playlist();
    if (!pl || !mayEdit(true))
        return false;
    // Asks only when the player settings exist and the confirmation is on; any answer but Yes
    // cancels.
    if (PlayerIni && PlayerIni->ConfirmPlaylistDeleteAll &&
        MyMessageBox(LangStrings[31], QStringLiteral("Delete all"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    ClearAll();
    return true;
}

void TPlaylistEditing::ClearAll()
{
    TPlaylist &pl = *FFrame.Playlist();
    pl.AddUndo();
    pl.ClearPlaylist(cfAll);
    FFrame.SelectOnly(-1);
    FFrame.RepaintTree();
}

bool TPlaylistEditing::CropSelected()
{
    TPlaylist *pl = FFrame.Playlist();
    if (!pl || !mayEdit(true))
        return false;
    const QVector<int> keep = SortedSelection();
    pl->AddUndo();
    {
        TUpdateBracket bracket(*pl);
        // Goes backwards, so each deletion leaves the lower indexes valid; binary_search relies on
        // keep being sorted. An empty selection deletes every row.
        for (int i = pl->Count() - 1; i >= 0; --i)
            if (!std::binary_search(keep.begin(), keep.end(), i))
                pl->DelTrack(i);
    }
    QVector<int> rows(keep.size());
    std::iota(rows.begin(), rows.end(), 0);
    // Keeping {4, 8} of 10 rows leaves them as rows 0 and 1, which become the selection.
    selectRows(FFrame, rows, -1);
    FFrame.RepaintTree();
    return true;
}

bool TPlaylistEditing::Undo()
{
    TPlaylist *pl = FFrame.Playlist();
    if (!pl || !mayEdit(true) || !pl->CanUndo())
        return false;
    pl->Undo();
    // The selection is cleared rather than mapped onto the restored rows.
    FFrame.SelectOnly(-1);
    FFrame.RepaintTree();
    return true;
}

bool TPlaylistEditing::SelectAll()
{
    const TPlaylist *pl = FFrame.Playlist();
    if (!pl || pl->Count() == 0)
        return false;
    // SelectOnly(0) replaces the old selection, then each further row is added to it.
    FFrame.SelectOnly(0);
    for (int i = 1; i < pl->Count(); ++i)
        FFrame.AddToSelection(i);
    return true;
}

QStringList TPlaylistEditing::DeleteSelectedAndFiles()
{
    TPlaylist *pl = FFrame.Playlist();
    QStringList kept;
    if (!pl)
        return kept;
    // Undo brings the items back (their files stay in the trash); without this point it would go back to
    // an older edit and lose everything done since.
    if (!FFrame.SelectedRows().isEmpty())
        pl->AddUndo();
    // Rows come last first, so prepending keeps the returned names in playlist order; they are the
    // files that could not be deleted.
    ForEachSelected(
        [&](int ARow) {
            // The name is copied out before the item may be deleted.
            const QString fn = pl->GetPlaylistItem(ARow)->FN;
            // The item goes only with its file: a file still on disk keeps its line in the playlist.
            if (DeleteFileToRecycleBin(fn) == 0)
                pl->DelTrack(ARow);
            else
                kept.prepend(fn);
        },
        true, true);
    FFrame.RepaintTree();
    return kept;
}

int TPlaylistEditing::InsertAtPos(const QStringList &AList, int APos)
{
    TPlaylist *pl = FFrame.Playlist();
    if (!pl || AList.isEmpty())
        return 0;
    TPlaylistAddParams params;
    // An out-of-range position becomes -1 (append); otherwise each added name moves the position
    // on, so the names keep their order.
    params.Position = APos < 0 || APos > pl->Count() ? -1 : APos;
    pl->AddUndo();
    int added = 0;
    const auto add = [&](const QString &AName) {
        pl->AddTrack(AName, params);
        ++added;
        if (params.Position != -1)
            ++params.Position;
    };
    // The bracket stays open until the function returns, so Changed is set from the final count
    // before it closes.
    TUpdateBracket bracket(*pl);
    for (const QString &entry : AList) {
        // Empty names are dropped, as are local names that are gone and are not playable files or
        // playlists.
        if (entry.isEmpty() || VanishedFolder(entry))
            continue;
        if (!QFileInfo(entry).isDir()) {
            add(entry);
            continue;
        }
        std::optional<QStringList> files;
        // A nullopt from FEnv.ScanFolder skips the folder entirely. Without that hook, the folder
        // is scanned here with no stop callback.
        if (FEnv.ScanFolder) {
            files = FEnv.ScanFolder(entry);
        } else {
            files.emplace();
            ScanFolderFiles(entry, *files, {});
        }
        if (!files)
            continue;
        // Each folder's files are sorted on their own, so the folders keep their order from AList.
        SortByFolderThenName(*files);
        for (const QString &f : std::as_const(*files))
            if (QFileInfo::exists(f)) // it may have gone since the scan
                add(f);
    }
    bracket.Changed = added > 0;
    return added;
}

int TPlaylistEditing::InsertFileAtPos(const QString &AFile, int APos)
{
    return InsertAtPos(QStringList{AFile}, APos);
}

int TPlaylistEditing::InsertAfterSelected(const QStringList &AFiles, const QString &ABroadcastTitle)
{
    TPlaylist *pl = FFrame.Playlist();
    // -1 means there was no playlist; otherwise the return value is the row of the first new item.
    if (!pl)
        return -1;
    const QVector<int> selected = SortedSelection();
    TPlaylistAddParams params;
    // Inserts after the first selected row, or appends when nothing is selected.
    params.Position = selected.isEmpty() ? -1 : selected.first() + 1;
    if (!ABroadcastTitle.isEmpty())
        params.BroadcastTitle = ABroadcastTitle;
    // start is the row the first new item gets: with 5 rows and no selection it is 5.
    const int start = params.Position == -1 ? pl->Count() : params.Position;
    pl->AddUndo();
    {
        TUpdateBracket bracket(*pl);
        bracket.Changed = !AFiles.isEmpty();
        for (const QString &f : AFiles) {
            pl->AddTrack(f, params);
            if (params.Position != -1)
                ++params.Position;
        }
    }
    if (!AFiles.isEmpty()) {
        // The selection keeps its items, and the first new row joins it.
        const auto shifted = [&](int ARow) { return ARow >= start ? ARow + int(AFiles.size()) : ARow; };
        // With selection {1, 4} and 2 files, start is 2 and rows become {2, 1, 6}, which
        // selectRows sorts.
        QVector<int> rows{start};
        for (int r : selected)
            rows << shifted(r);
        const int focused = FFrame.FocusedRow();
        selectRows(FFrame, rows, focused >= 0 ? shifted(focused) : -1);
    }
    FFrame.RepaintTree();
    return start;
}

int TPlaylistEditing::InsertFileAfterSelected(const QString &AFile, const QString &ABroadcastTitle)
{
    return InsertAfterSelected(QStringList{AFile}, ABroadcastTitle);
}

int TPlaylistEditing::InsertComment(const QString &AText)
{
    // A comment is inserted as a name ending in ".comment" and goes through AddTrack like a file.
    return InsertFileAfterSelected(AText + QStringLiteral(".comment"), QString());
}

int TPlaylistEditing::InsertPlaylistFile(const QString &AFileName, TFilePlace APlace, const QString &AUserDir,
                                         bool AJoinSelection)
{
    TPlaylist *pl = FFrame.Playlist();
    if (!pl || AFileName.isEmpty())
        return 0;
    TPlaylistAddParams params;
    params.UserDir = AUserDir;
    if (APlace == TFilePlace::AfterCurrent) {
        // The playing track's index is used only when there is a current track; for other places,
        // Position keeps the default of TPlaylistAddParams.
        const int cur = pl->CurrentTrack() ? pl->CurrentTrackIndex() : -1;
        params.Position = cur >= 0 ? cur + 1 : -1;
    } else if (APlace == TFilePlace::AfterSelected) {
        const QVector<int> selected = SortedSelection();
        params.Position = selected.isEmpty() ? -1 : selected.first() + 1;
    }
    const int count = pl->InsertTracks(AFileName, params);
    // Only the last inserted row joins the selection, and only when the position was known and
    // that row is inside the playlist.
    if (AJoinSelection && params.Position >= 0 && count > 0) {
        const int last = params.Position + count - 1;
        if (last < pl->Count())
            FFrame.AddToSelection(last);
    }
    FFrame.RepaintTree();
    return count;
}

TCopySelection TPlaylistEditing::CopySelection() const
{
    TCopySelection out;
    const TPlaylist *pl = FFrame.Playlist();
    if (!pl)
        return out;
    for (int row : SortedSelection())
        out.Files << pl->GetPlaylistItem(row)->FN;
    // Numbers are added only when the whole of a non-empty playlist is selected.
    out.AddNumbers = pl->Count() > 0 && out.Files.size() == pl->Count();
    return out;
}

bool TPlaylistEditing::Randomize(const TRandomIndex &ARandom)
{
    TPlaylist *pl = FFrame.Playlist();
    if (!pl || !mayEdit(true))
        return false;
    pl->AddUndo();
    // The item addresses from before the shuffle let unchanged() detect an order that came back
    // the same.
    const int n = pl->Count();
    std::vector<const TPlaylistItem *> before;
    for (int i = 0; i < n; ++i)
        before.push_back(pl->GetPlaylistItem(i));
    const auto unchanged = [pl, &before, n] {
        for (int i = 0; i < n; ++i)
            if (pl->GetPlaylistItem(i) != before[std::size_t(i)])
                return false;
        return true;
    };
    pl->BeginUpdate();
    // A shuffle that gives the order back as it was looks like no shuffle at all: drawn again, a few times.
    for (int attempt = 0; attempt < 8 && (attempt == 0 || (n >= 2 && unchanged())); ++attempt)
        for (int i = 0; i < n; ++i) {
            const int j = ARandom(n);
            if (j != i && j >= 0 && j < n)
                pl->Exchange(j, i);
        }
    // If every round gave back the original order, the first item moves to the end, so a list of
    // two or more items always changes.
    if (n >= 2 && unchanged())
        pl->Move(0, n - 1);
    // EndUpdate gets true only for fewer than two items, where nothing could move.
    pl->EndUpdate(n < 2);
    FFrame.RepaintTree();
    return true;
}

void TPlaylistEditing::ResetPlayed()
{
    TPlaylist *pl = FFrame.Playlist();
    if (!pl)
        return;
    for (int i = 0; i < pl->Count(); ++i)
        pl->GetPlaylistItem(i)->Played = false;
    // The flags are set directly on the items, so the playlist is notified explicitly; no undo
    // point is recorded for this.
    pl->NotifyUpdated();
    FFrame.RepaintTree();
}

bool TPlaylistEditing::CanDragRows() const
{
    return mayEdit(false) && !SortedSelection().isEmpty();
}

bool TPlaylistEditing::DragRows(int ASource, int ATarget)
{
    TPlaylist *pl = FFrame.Playlist();
    const QVector<int> rows = SortedSelection();
    if (!pl || rows.isEmpty() || ASource == ATarget)
        return false;
    const int delta = ATarget - ASource;
    // Refuses a move that would push any selected row past either end: rows {0, 3} cannot move up.
    if (rows.first() + delta < 0 || rows.last() + delta >= pl->Count())
        return false;
    // The new selection assumes that every selected row moved by the same delta.
    pl->Relocate(rows, delta);
    QVector<int> moved;
    for (int r : rows)
        moved << r + delta;
    selectRows(FFrame, moved, ATarget);
    FFrame.RepaintTree();
    return true;
}

bool TPlaylistEditing::MoveSelection(int ADelta)
{
    const QVector<int> rows = SortedSelection();
    // The first selected row stands for the drag source; DragRows checks the bounds, so a move
    // past the top or bottom does nothing.
    return !rows.isEmpty() && DragRows(rows.first(), rows.first() + ADelta);
}

std::unique_ptr<QMimeData> TPlaylistEditing::DragData() const
{
    QStringList names;
    if (const TPlaylist *pl = FFrame.Playlist())
        for (int r : SortedSelection())
            if (const QString &fn = pl->GetPlaylistItem(r)->FN; !fn.isEmpty())
                names << fn;
    // The frame's address identifies this view in the payload; empty names are left out.
    return MakePlaylistRowsMime(names, &FFrame);
}

std::optional<QStringList> TPlaylistEditing::DroppedNames(const QMimeData &AData, const QObject *ASource,
                                                          bool &AFromDesktop) const
{
    AFromDesktop = false;
    QStringList names;
    const void *view = nullptr;
    // The order of lookup is the view-rows format, then a source offering ISelectedFileNames, then
    // the FEnv.SourceNames hook, then URLs; only the URLs set AFromDesktop.
    if (ReadPlaylistRowsMime(AData, names, view))
        return names;
    if (const auto *selected = dynamic_cast<const ISelectedFileNames *>(ASource))
        return selected->SelectedFileNames();
    if (FEnv.SourceNames)
        if (std::optional<QStringList> offered = FEnv.SourceNames(ASource))
            return offered;
    if (AData.hasUrls()) {
        AFromDesktop = true;
        return LocalFileNames(AData);
    }
    return std::nullopt;
}

bool TPlaylistEditing::CanDrop(const QMimeData &AData, const QObject *ASource) const
{
    bool desktop = false;
    return DroppedNames(AData, ASource, desktop).has_value();
}

bool TPlaylistEditing::Drop(const QMimeData &AData, const QObject *ASource, int ARow)
{
    QStringList names;
    const void *view = nullptr;
    // Rows dropped on their own view were moved while dragging.
    if (ReadPlaylistRowsMime(AData, names, view) && view == &FFrame)
        return false;
    bool desktop = false;
    const std::optional<QStringList> dropped = DroppedNames(AData, ASource, desktop);
    if (!dropped)
        return false;
    // Desktop names are filtered and inserted without a permission check; names from every other
    // source need edit permission.
    if (desktop)
        return DropDesktopNames(*dropped, ARow) > 0;
    if (!mayEdit(false))
        return false;
    // An ARow outside the playlist appends, since InsertAtPos turns it into -1.
    const int added = InsertAtPos(*dropped, ARow);
    // InsertAtPos does not repaint, so the drop repaints here.
    if (added > 0)
        FFrame.RepaintTree();
    return added > 0;
}

int TPlaylistEditing::DropDesktopNames(const QStringList &ANames, int ARow)
{
    // DesktopDropNames filters and sorts the names; InsertAtPos then expands any folders among
    // them.
    const int added = InsertAtPos(DesktopDropNames(ANames), ARow);
    if (added > 0)
        FFrame.RepaintTree();
    return added;
}

} // namespace orvanta
