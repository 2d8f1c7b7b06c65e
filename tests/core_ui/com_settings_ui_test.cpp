/*
 * Checks that a tree view's column layout survives being saved into TMyColumns by SaveTreeColumns
 * and loaded into a fresh view by LoadTreeColumns: display order, widths and hidden columns. It
 * also checks that installing the settings screen metrics yields positive sizes, then removes the
 * provider again.
 */
#include "core/settings/com_lists.h"
#include "core/settings/settings_env.h"
#include "core/ui/com_settings_ui.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

TEST(TreeViewColumns, LayoutSurvivesAFreshView)
{
    QStandardItemModel model(1, 3);
    QTreeView view;
    view.setModel(&model);
    view.header()->resizeSection(0, 70);
    view.header()->resizeSection(2, 130);
    // Moves logical column 2 to the front, so the display order is 2, 0, 1.
    view.header()->moveSection(2, 0); // display order 2, 0, 1
    view.header()->setSectionHidden(1, true);
    TTreeViewColumns columns(view);
    TMyColumns stored;
    SaveTreeColumns(columns, stored);
    ASSERT_EQ(stored.Count(), 3);
    // The order array gives each logical column its display position: column 0 is shown second
    // (1), column 1 third (2), column 2 first (0).
    EXPECT_EQ(stored.GetOrderArray(), (TIntArr{1, 2, 0}));

    QTreeView fresh;
    fresh.setModel(&model);
    TTreeViewColumns freshColumns(fresh);
    ASSERT_TRUE(LoadTreeColumns(freshColumns, stored));
    EXPECT_EQ(fresh.header()->visualIndex(2), 0);
    EXPECT_EQ(fresh.header()->visualIndex(0), 1);
    EXPECT_EQ(fresh.header()->sectionSize(2), 130);
    EXPECT_TRUE(fresh.header()->isSectionHidden(1));
    // The column now shown first, logical 2, carries the tree decoration.
    EXPECT_EQ(fresh.treePosition(), 2);
    // Loading leaves the view with updates switched on.
    EXPECT_TRUE(fresh.updatesEnabled());

    // Every permutation of four columns is restored exactly.
    QStandardItemModel wide(1, 4);
    // Starting sorted, next_permutation walks all 24 orders; order[c] is both the stored Pos of
    // column c and its expected display index.
    int order[] = {0, 1, 2, 3};
    do {
        TMyColumns layout;
        for (int c = 0; c < 4; ++c) {
            TMyColumn *col = layout.Add();
            col->Pos = order[c];
            col->Visible = true;
        }
        QTreeView v;
        v.setModel(&wide);
        TTreeViewColumns vc(v);
        ASSERT_TRUE(LoadTreeColumns(vc, layout));
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(v.header()->visualIndex(c), order[c]);
    } while (std::next_permutation(order, order + 4));
}

TEST(SettingsScreen, MetricsComeFromTheScreen)
{
    orvanta::InstallSettingsScreenMetrics();
    const orvanta::ScreenMetrics m = orvanta::screenMetrics();
    EXPECT_GT(m.ppi, 0);
    EXPECT_GT(m.width, 0);
    EXPECT_GT(m.height, 0);
    // Clears the provider so later tests do not use the one installed here.
    orvanta::setScreenMetricsProvider(nullptr);
}
