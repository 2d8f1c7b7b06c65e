#pragma once

// The search page's result list. A drop target (playlist view, cart wall) takes the files of the rows
// dragged from it through SelectedFileNames.

#include "controls/mz_virtual_trees.h"

#include <QStringList>

class TSearchResultModel;

class TSearchResultList : public TVirtualTreeSearch
{
    Q_OBJECT
public:
    TSearchResultList(TSearchResultModel *AModel, QWidget *AParent);
    // The files of the selected rows in row order.
    QStringList SelectedFileNames() const;
    QList<int> SelectedRows() const;

private:
    TSearchResultModel *FModel;
};
