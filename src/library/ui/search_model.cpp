/*
 * Keeps search results as rows of track id and file name, and fills each row's playlist entry the
 * first time a cell asks for it. The entry stays cached until DropEntries clears every row. data
 * formats cells from those entries. Headers prefer captions set through setHeaderData and
 * otherwise use the column table. Dragging rows yields a uri-list with each row's file once.
 */
#include "library/ui/search_model.h"

#include "audio/device/audio_devlists.h"
#include "controls/color_ref.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_profile.h"
#include "core/util/mz_color.h"
#include "library/info/tag_manager.h"
#include "library/search/search_columns.h"

#include <QApplication>
#include <QMimeData>
#include <QPalette>
#include <QStyle>
#include <QUrl>

#include <set>

using namespace orvanta::library;

void TSearchResultModel::SetRows(const QList<TLibraryTrack> &ATracks)
{
    // The reset tells views that every old index is gone, so no cached entry from the previous
    // result list is reached again.
    beginResetModel();
    FRows.clear();
    FRows.reserve(ATracks.size());
    for (const TLibraryTrack &t : ATracks)
        FRows.append({t.TrackId, nullptr, t.FN});
    endResetModel();
}

void TSearchResultModel::DropEntries()
{
    for (TSearchFrRow &r : FRows)
        r.Entry.reset();
    if (!FRows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(FRows.size()) - 1, kSearchColumnCount - 1));
}

const TPlaylistEntry &TSearchResultModel::Entry(int ARow) const
{
    // FRows is mutable so that this const getter can fill the cache. ARow is not range-checked
    // here.
    TSearchFrRow &r = FRows[ARow];
    if (!r.Entry) {
        r.Entry = std::make_shared<TPlaylistEntry>();
        r.Entry->Filename = r.FileName;
        const int res = ReadTrackInfoById(r.TrackId, *r.Entry, rfAddInfo | rfKeepEntry | rfAddInfoFromDatabase);
        // When the read reports no length (trLength not set), the duration is measured from the
        // file. The track id is passed only when the entry has one (>= 0).
        if (!(res & trLength)) {
            qint64 id = r.Entry->TrackId;
            r.Entry->Duration = GetTrackDuration(r.FileName, id >= 0 ? &id : nullptr);
        }
    }
    return *r.Entry;
}

int TSearchResultModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FRows.size());
}

int TSearchResultModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : kSearchColumnCount;
}

QVariant TSearchResultModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= FRows.size())
        return {};
    const int col = AIndex.column();
    switch (ARole) {
    case Qt::DisplayRole:
        return SearchCellText(Entry(AIndex.row()), col, Profile ? Profile->FnPlaylistColType : 0);
    case Qt::ToolTipRole:
        return col == 5 ? Entry(AIndex.row()).LastPlayedHistory : QVariant();
    case Qt::DecorationRole:
        return col == kPrelistenColumn ? QApplication::style()->standardIcon(QStyle::SP_MediaPlay) : QVariant();
    case Qt::BackgroundRole: {
        // Odd rows keep the view's own background. Even rows get the base colour scaled by 1.2 on
        // a dark palette (luminance below 100) or by 0.95 on a light one.
        if (AIndex.row() % 2)
            return {};
        const QColor base = QApplication::palette().color(QPalette::Base);
        const TColor b = TColor(orvanta::fromQColor(base));
        return orvanta::toQColor(orvanta::ColorRef(ScaleColor(b, GetColorLuminance(b) < 100 ? 1.2 : 0.95)));
    }
    default:
        return {};
    }
}

QVariant TSearchResultModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return {};
    // A non-empty caption set through setHeaderData wins; an empty or unset one falls back to the
    // column table.
    if (ASection < FCaptions.size() && !FCaptions[ASection].isEmpty())
        return FCaptions[ASection];
    const TSearchColumn *c = SearchColumn(ASection);
    return c ? QString::fromLatin1(c->Caption) : QVariant();
}

bool TSearchResultModel::setHeaderData(int ASection, Qt::Orientation AOrientation, const QVariant &AValue, int ARole)
{
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole || ASection < 0 || ASection >= kSearchColumnCount)
        return false;
    // Captions grow on demand. The gaps are filled with empty strings, which headerData treats as
    // unset.
    while (FCaptions.size() <= ASection)
        FCaptions.append(QString());
    FCaptions[ASection] = AValue.toString();
    Q_EMIT headerDataChanged(Qt::Horizontal, ASection, ASection);
    return true;
}

Qt::ItemFlags TSearchResultModel::flags(const QModelIndex &AIndex) const
{
    return QAbstractTableModel::flags(AIndex) | Qt::ItemIsDragEnabled;
}

QStringList TSearchResultModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData *TSearchResultModel::mimeData(const QModelIndexList &AIndexes) const
{
    // The std::set merges the several column indexes of one row and orders the rows, so each file
    // appears once and in result order.
    std::set<int> rows;
    for (const QModelIndex &i : AIndexes)
        rows.insert(i.row());
    QList<QUrl> urls;
    for (int r : rows)
        urls << QUrl::fromLocalFile(FRows.at(r).FileName);
    auto *m = new QMimeData;
    m->setUrls(urls);
    return m;
}
