#include "frames/ui/playlist_item_model.h"

#include "audio/playlist/playlist.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "frames/playlist/playlist_columns.h"
#include "frames/ui/playlist_icons.h"

#include <QFontMetrics>

using namespace orvanta::playlistview;

TPlaylistItemModel::TPlaylistItemModel(TPlaylist &APlaylist, QObject *AParent)
    : QAbstractTableModel(AParent), FPlaylist(APlaylist), FRows(APlaylist.Count())
{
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

bool TPlaylistItemModel::Refresh(bool AForce)
{
    if (AForce || FRows != FPlaylist.Count()) {
        beginResetModel();
        FRows = FPlaylist.Count();
        endResetModel();
        return true;
    }
    if (FRows > 0)
        Q_EMIT dataChanged(index(0, 0), index(FRows - 1, ColumnCount - 1));
    return false;
}

void TPlaylistItemModel::SetCaption(int AColumn, const QString &ACaption)
{
    if (AColumn < 0 || AColumn >= ColumnCount)
        return;
    FCaptions[AColumn] = ACaption;
    Q_EMIT headerDataChanged(Qt::Horizontal, AColumn, AColumn);
}

void TPlaylistItemModel::SetMainColumn(int AColumn)
{
    if (AColumn == FMainColumn)
        return;
    FMainColumn = AColumn;
    if (FRows > 0)
        Q_EMIT dataChanged(index(0, 0), index(FRows - 1, ColumnCount - 1), {Qt::DecorationRole});
}

int TPlaylistItemModel::IconIndex(int ARow, int AColumn) const
{
    if (ARow < 0 || ARow >= FPlaylist.Count())
        return -1;
    const TPlaylistItem &it = *FPlaylist.GetPlaylistItem(ARow);
    if (AColumn == FMainColumn) {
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
        return it.Playable() ? 4 : -1;
    case colPlay:
        return it.Playable() ? 6 : -1;
    default:
        return -1;
    }
}

QVariant TPlaylistItemModel::data(const QModelIndex &AIndex, int ARole) const
{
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
    return FCaptions.value(ASection);
}
