/*
 * Copies a list view's column widths, display positions and visibility into a settings collection
 * and back again. Saving records one item per logical column, in column order. Loading checks the
 * whole stored layout before it changes anything. It then applies the layout inside one
 * BeginUpdate/EndUpdate pair and picks the main column from the positions it has just set.
 */
#include "core/settings/com_treecolumns.h"

#include "core/settings/com_lists.h"

#include <QVector>

namespace {
class HeaderUpdate
{
public:
    // The constructor and destructor pair BeginUpdate with EndUpdate, so every return path after
    // construction ends the update.
    explicit HeaderUpdate(ITreeColumnsHeader &tree) : FTree(tree) { FTree.BeginUpdate(); }
    ~HeaderUpdate() { FTree.EndUpdate(); }
    HeaderUpdate(const HeaderUpdate &) = delete;
    HeaderUpdate &operator=(const HeaderUpdate &) = delete;

private:
    ITreeColumnsHeader &FTree;
};

int firstVisibleColumn(const ITreeColumnsHeader &tree)
{
    int best = -1;
    int bestPos = 0;
    for (int c = 0; c < tree.ColumnCount(); ++c) {
        if (!tree.ColumnVisible(c))
            continue;
        const int pos = tree.ColumnPosition(c);
        // Keeps the visible column with the smallest display position; a tie keeps the lower
        // column index.
        if (best < 0 || pos < bestPos) {
            best = c;
            bestPos = pos;
        }
    }
    return best < 0 ? 0 : best;
}
} // namespace

void SaveTreeColumns(const ITreeColumnsHeader &Tree, TMyColumns &Columns)
{
    // Clearing first makes item i describe column i, which LoadTreeColumns relies on when it reads
    // the items back by index.
    Columns.Clear();
    for (int c = 0; c < Tree.ColumnCount(); ++c) {
        TMyColumn *col = Columns.Add();
        col->Width = Tree.ColumnWidth(c);
        col->Pos = Tree.ColumnPosition(c);
        col->Visible = Tree.ColumnVisible(c);
    }
}

bool LoadTreeColumns(ITreeColumnsHeader &Tree, const TMyColumns &Columns)
{
    const int n = Columns.Count();
    if (n != Tree.ColumnCount())
        return false;
    QVector<bool> seen(n, false);
    for (int i = 0; i < n; ++i) {
        const int pos = Columns.Items(i)->Pos;
        // Rejects out-of-range and repeated positions before HeaderUpdate is created, so a bad
        // layout leaves the header untouched.
        if (pos < 0 || pos >= n || seen[pos])
            return false;
        seen[pos] = true;
    }
    HeaderUpdate update(Tree);
    QVector<int> columnAt(n);
    for (int i = 0; i < n; ++i) {
        const TMyColumn *col = Columns.Items(i);
        Tree.SetColumnWidth(i, col->Width);
        Tree.SetColumnVisible(i, col->Visible);
        // Inverts the mapping; stored positions {2,0,1} give columnAt {1,2,0}.
        columnAt[col->Pos] = i;
    }
    // Placing the columns in display order keeps every earlier placement where it is.
    for (int pos = 0; pos < n; ++pos)
        Tree.SetColumnPosition(columnAt[pos], pos);
    // Runs after the positions are placed, because firstVisibleColumn reads them back from the
    // header.
    Tree.SetMainColumn(firstVisibleColumn(Tree));
    return true;
}
