#pragma once

// The rows of a playlist view: one per playlist item, in playlist order, with the column texts, the row
// and column icons and the cell hints. Main thread only.

#include <QAbstractTableModel>
#include <QStringList>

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
    // Rows again from the playlist: all of them when the count changed, else the texts only. Whether the
    // rows were rebuilt.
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
    TPlaylist &FPlaylist;
    QStringList FCaptions;
    int FRows = 0;
    int FMainColumn = 0;
};
