// What an operator arranged comes back after a restart: the left panel's chosen tab and the search page's
// column order and widths, saved with the profile by one main window and read by the next.

#include "mainwindow/ui/plmain_stages.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "library/ui/fr_search.h"
#include "library/ui/search_list_view.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "modal_dialogs.h"
#include "player/core/player_globals.h"
#include "test_env.h"
#include "recording_boxes.h"
#include "main_window_harness.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TColumnLayout
{
    QList<int> Order; // logical indexes in display order
    QList<int> Widths;
    bool operator==(const TColumnLayout &) const = default;
};

TColumnLayout layoutOf(const QHeaderView &AHeader)
{
    TColumnLayout out;
    for (int v = 0; v < AHeader.count(); ++v)
        out.Order << AHeader.logicalIndex(v);
    for (int c = 0; c < AHeader.count(); ++c)
        out.Widths << (AHeader.isSectionHidden(c) ? -1 : AHeader.sectionSize(c));
    return out;
}

int columnNamed(const QHeaderView &AHeader, const QString &ACaption)
{
    for (int c = 0; c < AHeader.count(); ++c)
        if (AHeader.model()->headerData(c, Qt::Horizontal).toString() == ACaption)
            return c;
    return -1;
}

class RestartState : public orvanta::test::MainWindowHarness
{
protected:
    void SetUp() override
    {
        Boxes.Answer = orvanta::IDOK;
        openProgram(QStringLiteral("restartstate"));
    }
    // One run of the main window on the same program folder, up to its loaded profile.
    TForm1 &start()
    {
        startSettings();
        createWindow();
        EXPECT_TRUE(showWindow(QSize(1280, 800), [this] { return Form->UIInitialized; }));
        return *Form;
    }
    void stop() { closeWindow(); }
};

} // namespace

TEST_F(RestartState, TheLeftTabAndTheSearchColumnsComeBack)
{
    TForm1 &first = start();
    auto *search = first.LeftPanel->TabSheet2->findChild<TSearchFr *>();
    ASSERT_NE(search, nullptr);
    QHeaderView &header = *search->FLV->header();
    const int artist = columnNamed(header, QStringLiteral("Artist"));
    const int filename = columnNamed(header, QStringLiteral("Filename"));
    ASSERT_GE(artist, 0);
    ASSERT_GE(filename, 0);
    // The operator shows the file names, drags them before the artists and widens the artists.
    header.setSectionHidden(filename, false);
    header.moveSection(header.visualIndex(filename), header.visualIndex(artist));
    header.resizeSection(artist, 211);
    header.resizeSection(filename, 173);
    const TColumnLayout arranged = layoutOf(header);
    ASSERT_LT(header.visualIndex(filename), header.visualIndex(artist));
    // ... and clicks the Scheduler tab of the left panel.
    QTabBar *tabs = first.LeftPanel->PageControl1->tabBar();
    const int scheduler = first.LeftPanel->PageControl1->indexOf(first.LeftPanel->TabSheet4);
    ASSERT_GT(scheduler, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(scheduler).center());
    ASSERT_EQ(first.LeftPanel->PageControl1->currentIndex(), scheduler);
    first.SaveProfile(ProfileFileName, TScheduleSaveOptions(), true);
    stop();

    TForm1 &second = start();
    EXPECT_EQ(second.LeftPanel->PageControl1->currentIndex(), scheduler);
    auto *again = second.LeftPanel->TabSheet2->findChild<TSearchFr *>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(layoutOf(*again->FLV->header()).Order, arranged.Order);
    EXPECT_EQ(layoutOf(*again->FLV->header()).Widths, arranged.Widths);
}
