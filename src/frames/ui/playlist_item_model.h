#pragma once

// The rows of a playlist view: one per playlist item, in playlist order, with the column texts, the row
// and column icons and the cell hints. Main thread only.

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class TPlaylist;

class TPlaylistItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TPlaylistItemModel(TPlaylist &APlaylist, QObject *AParent);

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;

    TPlaylist &Playlist() const { return FPlaylist; }
    // Rows again from the playlist: a block of rows inserted or removed (a paste, a delete) as such, the rows
    // anew when forced or when rows changed in several places, else the texts only. Whether rows came or went.
    bool Refresh(bool AForce);
    void SetCaption(int AColumn, const QString &ACaption);
    QString Caption(int AColumn) const { return FCaptions.value(AColumn); }
    // The column that carries the row icon (the first visible one).
    void SetMainColumn(int AColumn);
    int MainColumn() const { return FMainColumn; }
    // 0..8: track, track_played, scheduled, scheduled_played, prelisten, delete, play, add_stop, comment;
    // -1 none.
    int IconIndex(int ARow, int AColumn) const;

private:
    void TakeRows(std::vector<int> &&AIds);

    TPlaylist &FPlaylist;
    QStringList FCaptions;
    int FRows = 0;
    std::vector<int> FRowIds; // the item of each row at the last refresh
    int FMainColumn = 0;
};
