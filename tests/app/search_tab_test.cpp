// The left panel's Search tab of the main window: the search page is there once the profile is loaded,
// takes the keyboard from the panel's "Search" view, and brings the profile's field back.

#include "app/ui/plmain_stages.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "core/settings/com_lists.h"
#include "library/ui/fr_search.h"
#include "library/ui/search_list_view.h"
#include "mainwindow/ui/plmain.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "test_env.h"
#include "player/core/player_globals.h"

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

class QuietSearchBoxes : public orvanta::IMessageBoxUi
{
public:
    int ShowMessageBox(const QString &, const QString &, int) override { return orvanta::IDOK; }
};

class SearchTab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        const QString prog = orvanta::test::makeScratchDir(QStringLiteral("searchtab")) + QLatin1Char('/');
        QDir().mkpath(prog + QStringLiteral("Profile"));
        QDir().mkpath(prog + QStringLiteral("Log"));
        orvanta::InitSettingsUnit(prog);
        orvanta::resetStartupLog(QString());
        orvanta::SetMessageBoxUi(&Boxes);
        ExitMode = 0;
        Form = std::make_unique<TForm1>();
        Stages = new TMainFormStages(Form.get(), nullptr, {});
        Stages->StartExitWatchdogProc = [] {};
    }
    void TearDown() override
    {
        Form.reset();
        orvanta::SetMessageBoxUi(nullptr);
        orvanta::FinalizeSettingsUnit();
        ExitMode = 0;
    }

    QuietSearchBoxes Boxes;
    std::unique_ptr<TForm1> Form;
    TMainFormStages *Stages = nullptr; // owned by the form
};

} // namespace

TEST_F(SearchTab, HoldsTheSearchPageAfterTheProfileLoad)
{
    Form->resize(1280, 800);
    Form->show();
    ASSERT_TRUE(orvanta::test::settleUntil([this] { return Form->UIInitialized; }, 20000));
    auto *page = Form->TabSheet2->findChild<TSearchFr *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Form->PageControl1->tabText(Form->PageControl1->indexOf(Form->TabSheet2)), QStringLiteral("Search"));
    EXPECT_EQ(page->FieldIdx(), Profile->LastSearchIndex);
    EXPECT_EQ(page->btField->text(), QStringLiteral(" Title"));
    EXPECT_EQ(Form->TabSheet2->focusProxy(), page->edFindText);
    EXPECT_TRUE(TSearchFr::SearchFrameList().contains(page));
    EXPECT_TRUE(page->FLV->styleSheet().contains("QTreeView::item { height:")) << "the window's search row height";

    // A search stores the page's state in the profile.
    page->ChooseField(2);
    page->SelectAllLibraries();
    page->RunSearch();
    EXPECT_EQ(Profile->LastSearchIndex, 2);
    EXPECT_EQ(Profile->LastSearchBaseId, -2);
    EXPECT_EQ(Profile->LastSearchDirection, 1);
    page->FLV->header()->resizeSection(0, 150);
    ASSERT_GT(Profile->Col_FindResult->Count(), 0);
    EXPECT_EQ(Form->TabSheet2->findChild<TSearchFr *>(), page);
    Form->PageControl1->setCurrentWidget(Form->TabSheet2);
    orvanta::test::saveScreenshots(*Form->TabSheet2, "main_window_search_tab");
}
