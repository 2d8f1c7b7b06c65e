/*
 * Turns the view's selection into ascending row numbers and maps them through the shared result
 * model to file names.
 */
#include "library/ui/search_list_view.h"

#include "library/ui/search_model.h"

#include <QItemSelectionModel>

#include <algorithm>

TSearchResultList::TSearchResultList(TSearchResultModel *AModel, QWidget *AParent)
    : TVirtualTreeSearch(AParent), FModel(AModel)
{
    setModel(AModel);
}

QList<int> TSearchResultList::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    // selectedRows comes back in selection order, so sorting is what gives SelectedFileNames its
    // result order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList TSearchResultList::SelectedFileNames() const
{
    QStringList files;
    for (int r : SelectedRows())
        files << FModel->Row(r).FileName;
    return files;
}
