#pragma once

// Saving and restoring the column layout of a list view. The view side implements the small header
// interface; the layouts are stored as TMyColumns in the settings.
class TMyColumns;

class ITreeColumnsHeader
{
public:
    virtual ~ITreeColumnsHeader() = default;
    virtual int ColumnCount() const = 0;
    virtual int ColumnWidth(int column) const = 0;
    // Display position of the column.
    virtual int ColumnPosition(int column) const = 0;
    virtual bool ColumnVisible(int column) const = 0;
    virtual void SetColumnWidth(int column, int width) = 0;
    virtual void SetColumnPosition(int column, int position) = 0;
    virtual void SetColumnVisible(int column, bool visible) = 0;
    virtual void SetMainColumn(int column) = 0;
    // Changes between these repaint once.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
};

// Replaces Columns by the header's columns in column order.
void SaveTreeColumns(const ITreeColumnsHeader &Tree, TMyColumns &Columns);
// Applies a stored layout only when the counts match and the positions are a permutation of
// 0..count-1; then the first visible column (in display order; column 0 when none is) becomes the main
// column. Returns whether the layout was applied.
bool LoadTreeColumns(ITreeColumnsHeader &Tree, const TMyColumns &Columns);
