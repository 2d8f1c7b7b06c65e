/*
 * Presents a TPlaylist as a flat table: each row is a playlist item, the columns and their default
 * captions come from the playlist column definitions, and cell texts come from ColumnText. The
 * model keeps the item ids it saw at the last Refresh. Refresh compares these ids with the
 * playlist to send the smallest fitting notification: an insert, a remove, a reset, or a change of
 * all cells. Pictures are chosen by IconIndex and drawn by PlaylistIcon.
 */
#include "frames/ui/playlist_item_model.h"

#include "audio/playlist/playlist.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "frames/playlist/playlist_columns.h"
#include "frames/ui/playlist_icons.h"

#include <QFontMetrics>

using namespace orvanta::playlistview;

namespace {

// Returns the ItemId of each playlist item in playlist order; this is the row identity that
// Refresh compares.
std::vector<int> rowIds(const TPlaylist &APlaylist)
{
    std::vector<int> ids(std::size_t(APlaylist.Count()));
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = APlaylist.GetPlaylistItem(int(i))->ItemId;
    return ids;
}

} // namespace

TPlaylistItemModel::TPlaylistItemModel(TPlaylist &APlaylist, QObject *AParent)
    : QAbstractTableModel(AParent), FPlaylist(APlaylist)
{
    TakeRows(rowIds(FPlaylist));
    for (int c = 0; c < ColumnCount; ++c)
        FCaptions << QString::fromUtf8(ColumnDefault(c).Caption);
}

int TPlaylistItemModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : FRows;
}

int TPlaylistItemModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : ColumnCount;
}

void TPlaylistItemModel::TakeRows(std::vector<int> &&AIds)
{
    FRowIds = std::move(AIds);
    FRows = int(FRowIds.size());
}

bool TPlaylistItemModel::Refresh(bool AForce)
{
    std::vector<int> ids = rowIds(FPlaylist);
    // When forced, or when the row count is out of step with the stored ids, the rows are reset
    // rather than compared.
    if (AForce || FRowIds.size() != std::size_t(FRows)) {
        beginResetModel();
        TakeRows(std::move(ids));
        endResetModel();
        return true;
    }
    // The rows that kept their item at both ends; what lies between them changed.
    const std::size_t common = std::min(ids.size(), FRowIds.size());
    std::size_t head = 0;
    while (head < common && ids[head] == FRowIds[head])
        ++head;
    std::size_t tail = 0;
    // The tail scan stops at common - head, so a row already matched from the front is never
    // matched again from the back.
    while (tail < common - head && ids[ids.size() - 1 - tail] == FRowIds[FRowIds.size() - 1 - tail])
        ++tail;
    // Example: old ids 1,2,3,4 and new 1,2,9,3,4 give head 2 and tail 2, so first 2, oldLast 1 and
    // newLast 2, and row 2 is inserted. New ids 1,4 give head 1 and tail 1, so first 1, newLast 0
    // and oldLast 2, and rows 1 to 2 are removed.
    const int first = int(head);
    const int oldLast = int(FRowIds.size() - tail) - 1;
    const int newLast = int(ids.size() - tail) - 1;
    if (oldLast < first && newLast >= first) {
        beginInsertRows(QModelIndex(), first, newLast);
        TakeRows(std::move(ids));
        endInsertRows();
        return true;
    }
    if (newLast < first && oldLast >= first) {
        beginRemoveRows(QModelIndex(), first, oldLast);
        TakeRows(std::move(ids));
        endRemoveRows();
        return true;
    }
    // Here both ranges are non-empty, as when 1,2,3 becomes 1,5,6,3 (row 1 replaced by rows 1 to
    // 2). That is not one plain block, so the model is reset.
    if (ids.size() != FRowIds.size()) {
        beginResetModel();
        TakeRows(std::move(ids));
        endResetModel();
        return true;
    }
    // With the same length, the ids are taken without a row notification and false is returned,
    // even when items swapped places.
    FRowIds = std::move(ids);
    // Texts may change without a change of order (a tag read, a mark set): all rows, as before.
    if (FRows > 0)
        Q_EMIT dataChanged(index(0, 0), index(FRows - 1, ColumnCount - 1));
    return false;
}

void TPlaylistItemModel::SetCaption(int AColumn, const QString &ACaption)
{
    if (AColumn < 0 || AColumn >= ColumnCount)
        return;
    // FCaptions holds one entry per column from the constructor, so the bounds check above keeps
    // this index valid.
    FCaptions[AColumn] = ACaption;
    Q_EMIT headerDataChanged(Qt::Horizontal, AColumn, AColumn);
}

void TPlaylistItemModel::SetMainColumn(int AColumn)
{
    if (AColumn == FMainColumn)
        return;
    FMainColumn = AColumn;
    // Changing the main column only moves the row icons, so only DecorationRole is announced.
    if (FRows > 0)
        Q_EMIT dataChanged(index(0, 0), index(FRows - 1, ColumnCount - 1), {Qt::DecorationRole});
}

int TPlaylistItemModel::IconIndex(int ARow, int AColumn) const
{
    // Checked against the live playlist rather than FRows, because the playlist may have changed
    // since the last Refresh.
    if (ARow < 0 || ARow >= FPlaylist.Count())
        return -1;
    const TPlaylistItem &it = *FPlaylist.GetPlaylistItem(ARow);
    if (AColumn == FMainColumn) {
        // In the main column, an item that cannot be played shows the comment picture. Otherwise
        // the played mark (only when the player settings enable it) and scheduling choose among 0
        // to 3; for example, a played scheduled item gives 3.
        if (!it.Playable())
            return 8;
        const bool mark = PlayerIni && PlayerIni->MarkPlayedFiles && it.Played;
        if (mark)
            return it.Scheduled ? 3 : 1;
        return it.Scheduled ? 2 : 0;
    }
    switch (AColumn) {
    case colInsertStop:
        return 7;
    case colDelete:
        return 5;
    case colPrelisten:
        // Rows that cannot be played get no prelisten or play picture.
        return it.Playable() ? 4 : -1;
    case colPlay:
        return it.Playable() ? 6 : -1;
    default:
        return -1;
    }
}

QVariant TPlaylistItemModel::data(const QModelIndex &AIndex, int ARole) const
{
    // Rows past the playlist's current end return nothing, since the model's rows can lag behind
    // the playlist until the next Refresh.
    if (!AIndex.isValid() || AIndex.row() >= FPlaylist.Count())
        return {};
    const int row = AIndex.row();
    const int col = AIndex.column();
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return ColumnText(FPlaylist, row, col);
    case Qt::DecorationRole: {
        const int icon = IconIndex(row, col);
        return icon >= 0 ? QVariant(PlaylistIcon(icon)) : QVariant();
    }
    // In the last-played and tags columns the tip shows fuller text: the play history, or the
    // tab-separated tags with each tab turned into two spaces.
    case Qt::ToolTipRole: {
        const TPlaylistItem &it = *FPlaylist.GetPlaylistItem(row);
        if (col == colLastPlayed)
            return it.T.LastPlayedHistory;
        if (col == colTags)
            return QString(it.T.TagsList).replace(QLatin1Char('\t'), QStringLiteral("  "));
        return ColumnText(FPlaylist, row, col);
    }
    default:
        return {};
    }
}

QVariant TPlaylistItemModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return {};
    // QStringList::value gives an empty string for a section outside the captions.
    return FCaptions.value(ASection);
}
