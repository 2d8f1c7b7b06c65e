#pragma once

// The window side of the settings objects: the screen they scale to, and list views whose column layouts
// they store.
#include "core/settings/com_treecolumns.h"

class QTreeView;

namespace orvanta {

// Makes the settings objects scale to the main window's resolution and size their windows from its screen
// (the primary screen until a main window is set).
void InstallSettingsScreenMetrics();

} // namespace orvanta

// A tree or list view's header as the column-layout helpers see it; the main column is the one that
// shows the tree's branches.
class TTreeViewColumns : public ITreeColumnsHeader
{
public:
    explicit TTreeViewColumns(QTreeView &view) : FView(view) {}

    int ColumnCount() const override;
    int ColumnWidth(int column) const override;
    int ColumnPosition(int column) const override;
    bool ColumnVisible(int column) const override;
    void SetColumnWidth(int column, int width) override;
    void SetColumnPosition(int column, int position) override;
    void SetColumnVisible(int column, bool visible) override;
    void SetMainColumn(int column) override;
    void BeginUpdate() override;
    void EndUpdate() override;

private:
    QTreeView &FView;
    bool FWasEnabled = true;
};
