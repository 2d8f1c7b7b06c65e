// The left panel's Search tab of the main window: the search page is there once the profile is loaded,
// takes the keyboard from the panel's "Search" view, and brings the profile's field back.

#include "mainwindow/ui/plmain_stages.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "core/settings/com_lists.h"
#include "library/ui/fr_search.h"
#include "library/ui/search_list_view.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "test_env.h"
#include "player/core/player_globals.h"
#include "recording_boxes.h"
#include "main_window_harness.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture that opens a program named "searchtab", loads its settings and builds the main window
// without showing it; the test shows and sizes the window itself.
class SearchTab : public orvanta::test::MainWindowHarness
{
protected:
    void SetUp() override
    {
        Boxes.Answer = orvanta::IDOK;
        openProgram(QStringLiteral("searchtab"));
        startSettings();
        createWindow();
    }
};

} // namespace

TEST_F(SearchTab, HoldsTheSearchPageAfterTheProfileLoad)
{
    Form->resize(1280, 800);
    Form->show();
    // The search page only exists once the profile has loaded, so wait up to 20 s for the window
    // to report its UI as initialized.
    ASSERT_TRUE(orvanta::test::settleUntil([this] { return Form->UIInitialized; }, 20000));
    auto *page = Form->LeftPanel->TabSheet2->findChild<TSearchFr *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Form->LeftPanel->PageControl1->tabText(Form->LeftPanel->PageControl1->indexOf(Form->LeftPanel->TabSheet2)), QStringLiteral("Search"));
    // The page starts on the field the profile last stored, so reading it back here checks the
    // profile load.
    EXPECT_EQ(page->FieldIdx(), Profile->LastSearchIndex);
    EXPECT_EQ(page->btField->text(), QStringLiteral(" Title"));
    // The tab hands focus to the search text box, so switching to "Search" puts typing straight
    // into the query.
    EXPECT_EQ(Form->LeftPanel->TabSheet2->focusProxy(), page->edFindText);
    EXPECT_TRUE(TSearchFr::SearchFrameList().contains(page));
    EXPECT_TRUE(page->FLV->styleSheet().contains("QTreeView::item { height:")) << "the window's search row height";

    // A search stores the page's state in the profile.
    page->ChooseField(2);
    page->SelectAllLibraries();
    // Running the search writes the chosen field (2), the "all libraries" base (-2) and the
    // direction into the profile.
    page->RunSearch();
    EXPECT_EQ(Profile->LastSearchIndex, 2);
    EXPECT_EQ(Profile->LastSearchBaseId, -2);
    EXPECT_EQ(Profile->LastSearchDirection, 1);
    // Resizing a column should record the result view's columns in the profile's Col_FindResult
    // list.
    page->FLV->header()->resizeSection(0, 150);
    ASSERT_GT(Profile->Col_FindResult->Count(), 0);
    // Searching must keep the same page object in the tab rather than build a new one.
    EXPECT_EQ(Form->LeftPanel->TabSheet2->findChild<TSearchFr *>(), page);
    Form->LeftPanel->PageControl1->setCurrentWidget(Form->LeftPanel->TabSheet2);
    orvanta::test::saveScreenshots(*Form->LeftPanel->TabSheet2, "main_window_search_tab");
}
