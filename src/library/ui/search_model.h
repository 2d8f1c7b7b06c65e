#pragma once

// The rows of the search page's result list: (track id, file) pairs in result order, each track's
// information read the first time its row is shown. Main thread only.

#include "core/items/basetype.h"

#include <QAbstractTableModel>
#include <QList>

#include <memory>

struct TSearchFrRow
{
    qint64 TrackId = -1;
    std::shared_ptr<TPlaylistEntry> Entry; // read on the first display
    QString FileName;
};

class TSearchResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(const QList<TLibraryTrack> &ATracks);
    const TSearchFrRow &Row(int ARow) const { return FRows.at(ARow); }
    int Count() const { return int(FRows.size()); }
    // Forgets every row's information, so it is read again when shown.
    void DropEntries();
    // The track's information (read now when it was not yet).
    const TPlaylistEntry &Entry(int ARow) const;

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
    bool setHeaderData(int ASection, Qt::Orientation AOrientation, const QVariant &AValue, int ARole) override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &AIndexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

private:
    mutable QList<TSearchFrRow> FRows;
    QStringList FCaptions;
};
