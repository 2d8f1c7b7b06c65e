// The main window's zone-1 pages offscreen: built from the profile's tabs and page playlists, switched,
// dragged, renamed and deleted through the tab bar and its menu, tracks copied through a page's menu, the
// delayed profile save, and grabs of the pages for a reviewer.

#include "main_window_fixture.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/m3u.h"
#include "audio/playlist/playlist.h"
#include "controls/frm_myinputquery.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_colors.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/playlist/playlist_columns.h"
#include "frames/ui/frm_playlistcolumns.h"
#include "frames/ui/playlist_item_model.h"
#include "frames/ui/playlist_tree.h"
#include "mainwindow/pages/page_frame.h"
#include "core/settings/hot_keys.h"
#include "mainwindow/pages/playlist_page_set.h"
#include "mainwindow/ui/page_set_host.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/plmain.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "wait.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

// Delivers the event synchronously through QApplication::sendEvent, with the local point mapped to
// a global one; AButton is the button that changed and AButtons the buttons held after it, so a
// drag can be scripted as press, moves holding the left button, and release.
void sendMouse(QWidget *AWidget, QEvent::Type AType, QPoint APos, Qt::MouseButton AButton, Qt::MouseButtons AButtons)
{
    QMouseEvent e(AType, APos, AWidget->mapToGlobal(APos), AButton, AButtons, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &e);
}

// Writes a profile and two playlist files to disk before the window opens, so each test starts
// from pages the window built from those files.
class PagesWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The profile on disk: two playlist pages with their playlists, a web page and a cart page.
        TProfileStd p;
        // Tabs 0 and 2 are the playlist pages, so only they get playlist files below; the file of
        // each is named by its tab index.
        setTabs(p, {"0:Morning", "1:Web", "0:Evening", "2:Jingles"});
        // Makes Evening, at index 2, the current playlist on opening; the first test expects both
        // the active tab and CurPlaylistIdx to be 2.
        p.LastPlaylistTabIndex = 2;
        // With auto-save on, changes made through the bar arm tmrProfileSaver, which later tests
        // check and wait for.
        p.AutoSavePrf = true;
        // Save writes into the profile's folder, so the folder is created first.
        QDir().mkpath(QFileInfo(ProfileFileName).path());
        p.Save(ProfileFileName, true);
        // Default_0.m3u belongs to Morning and Default_2.m3u to Evening, because the number in the
        // name is the tab index.
        writeList(0, {QStringLiteral("Sunrise"), QStringLiteral("Coffee")});
        writeList(2, {QStringLiteral("Sunset"), QStringLiteral("Night"), QStringLiteral("Stars")});
        // The window is opened only after every file exists, so it reads them while building its
        // pages.
        openShownWindow(QSize(1000, 560));
    }
    void writeList(int AIndex, const QStringList &ATitles)
    {
        writePlaylistFile(QFileInfo(ProfileFileName).path() + QStringLiteral("/Default_%1.m3u").arg(AIndex), ATitles);
    }
    QStringList rows(int APage) const
    {
        QStringList out;
        if (TPlaylistPageView *v = Form->PageHost()->View(APage))
            for (int i = 0; i < v->Model()->rowCount(); ++i)
                out << v->Model()->index(i, orvanta::playlistview::colTrackTitle).data().toString();
        return out;
    }
    // Bar captions, pages and the profile's tabs agree; the bar marks the current playlist.
    void expectInStep()
    {
        const TPlaylistTabs *tabs = Profile->PlaylistTabs;
        QStringList captions;
        for (int i = 0; i < tabs->Count(); ++i) {
            captions << tabs->Items(i)->Caption;
            // A view exists exactly where the tab is a playlist tab; the index is streamed so that
            // a failure names the tab.
            EXPECT_EQ(Form->PageHost()->View(i) != nullptr, tabs->Items(i)->TabType == ttPlaylist) << i;
        }
        EXPECT_EQ(Form->qvSmartTabs1->Captions(), captions);
        EXPECT_EQ(Form->pcPlaylist->PageCount(), tabs->Count());
        EXPECT_EQ(Form->pcPlaylist->ActivePageIndex(), Form->qvSmartTabs1->ActiveTab());
        // ActiveTab2 is the bar's mark for the playlist on air, which need not be the displayed
        // tab.
        EXPECT_EQ(Form->qvSmartTabs1->ActiveTab2(), PlaybackControl->CurPlaylistIdx());
        // lvPlaylist follows the displayed page, so it is null while a page without a view is
        // shown.
        EXPECT_EQ(Form->lvPlaylist, Form->PageHost()->View(Form->pcPlaylist->ActivePageIndex()));
    }
    QPoint tabCenter(int AIndex) const
    {
        // The horizontal middle of the tab's rectangle and the vertical middle of the bar give a
        // point inside tab AIndex for clicks and drags.
        const QRect r = Form->qvSmartTabs1->TabRect(AIndex);
        return QPoint(r.left() + r.width() / 2, Form->qvSmartTabs1->height() / 2);
    }

};

TEST_F(PagesWindow, BuildsThePagesOfTheProfileAndSwitchesWithoutChangingTheCurrentPlaylist)
{
    expectInStep();
    EXPECT_EQ(Form->qvSmartTabs1->Captions(),
              (QStringList{QStringLiteral("Morning"), QStringLiteral("Web"), QStringLiteral("Evening"), QStringLiteral("Jingles")}));
    EXPECT_EQ(Form->qvSmartTabs1->ActiveTab(), 2);
    EXPECT_EQ(PlaybackControl->CurPlaylistIdx(), 2);
    EXPECT_EQ(rows(0), (QStringList{QStringLiteral("Sunrise"), QStringLiteral("Coffee")}));
    EXPECT_EQ(rows(2), (QStringList{QStringLiteral("Sunset"), QStringLiteral("Night"), QStringLiteral("Stars")}));
    // At the start the displayed page is frame 2, the Evening page.
    EXPECT_EQ(Form->PlaylistPage(), Form->Pages()->Frame(2));
    orvanta::test::saveScreenshots(*Form, QStringLiteral("playlist_pages_evening"));

    // Showing Morning moves PlaylistIdx to 0, while the playlist on air stays at 2.
    QTest::mouseClick(Form->qvSmartTabs1, Qt::LeftButton, {}, tabCenter(0));
    EXPECT_EQ(Form->pcPlaylist->ActivePageIndex(), 0);
    EXPECT_EQ(PlaybackControl->PlaylistIdx(), 0);
    EXPECT_EQ(PlaybackControl->CurPlaylistIdx(), 2);
    expectInStep();
    QTest::mouseClick(Form->qvSmartTabs1, Qt::LeftButton, {}, tabCenter(1));
    // The web page has no playlist, so PlaylistIdx becomes -1 and no view is displayed.
    EXPECT_EQ(PlaybackControl->PlaylistIdx(), -1);
    EXPECT_EQ(Form->lvPlaylist, nullptr);
    expectInStep();
    // Ctrl+Tab steps through the pages.
    int key = vk::Tab;
    // The key is passed as an int variable rather than a literal. From the web page at 1, Ctrl+Tab
    // lands on Evening at 2.
    Form->FormKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(Form->pcPlaylist->ActivePageIndex(), 2);
    expectInStep();
}

TEST_F(PagesWindow, DraggingATabMovesItsPageAndKeepsTheCurrentPlaylistMarked)
{
    QWidget *bar = Form->qvSmartTabs1;
    const QPoint from = tabCenter(0);
    sendMouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A short move comes before the move onto the target, as in a real drag; the release over tab
    // 3 drops Morning there.
    sendMouse(bar, QEvent::MouseMove, from + QPoint(7, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseMove, tabCenter(3), Qt::NoButton, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, tabCenter(3), Qt::LeftButton, Qt::NoButton);
    // Morning goes from 0 to the end and the other tabs shift left by one.
    EXPECT_EQ(Form->qvSmartTabs1->Captions(),
              (QStringList{QStringLiteral("Web"), QStringLiteral("Evening"), QStringLiteral("Jingles"), QStringLiteral("Morning")}));
    expectInStep();
    // Evening moved from 2 to 1, so the index of the current playlist and the profile's
    // LastPlaylistTabIndex both follow it to 1.
    EXPECT_EQ(PlaybackControl->CurPlaylistIdx(), 1);
    EXPECT_EQ(Profile->LastPlaylistTabIndex, 1);
    // The playlist travels with its tab: Morning's tracks are now read at index 3.
    EXPECT_EQ(rows(3), (QStringList{QStringLiteral("Sunrise"), QStringLiteral("Coffee")}));
    EXPECT_TRUE(Form->Profiles->tmrProfileSaver->isActive());

    // The add menu's "Playlist": a new, empty playlist page at the end, shown.
    answerNameDialog(QStringLiteral("Late"));
    Form->pmAddPlaylist->actions().at(0)->trigger();
    EXPECT_EQ(Form->qvSmartTabs1->Captions().value(4), QStringLiteral("Late"));
    EXPECT_EQ(Form->pcPlaylist->ActivePageIndex(), 4);
    EXPECT_TRUE(rows(4).isEmpty());
    // Adding and showing a page leaves the playlist on air where it was.
    EXPECT_EQ(PlaybackControl->CurPlaylistIdx(), 1);
    expectInStep();
}

TEST_F(PagesWindow, TheTabMenuActsOnTheRightClickedTab)
{
    QTest::mouseClick(Form->qvSmartTabs1, Qt::RightButton, {}, tabCenter(0));
    // The menu appears asynchronously, so the test waits up to 5000 ms for it to become visible.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Form->pmPlaylistControl->isVisible(); }, 5000));
    // For a playlist tab the menu shows the non-playable item and hides the cart items.
    EXPECT_TRUE(Form->Nonplayableplaylist1->isVisible());
    EXPECT_TRUE(Form->SetActiveplaylist1->isEnabled());
    EXPECT_FALSE(Form->LoadCart1->isVisible());
    orvanta::test::saveScreenshots(*Form->pmPlaylistControl, QStringLiteral("playlist_pages_tab_menu"));
    answerNameDialog(QStringLiteral("Breakfast"));
    // Rename acts on the right-clicked tab 0, while the active tab stays at 2.
    Form->Rename1->trigger();
    Form->pmPlaylistControl->close();
    EXPECT_EQ(Form->qvSmartTabs1->Captions().value(0), QStringLiteral("Breakfast"));
    EXPECT_EQ(Form->qvSmartTabs1->ActiveTab(), 2);
    expectInStep();

    QTest::mouseClick(Form->qvSmartTabs1, Qt::RightButton, {}, tabCenter(3));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Form->pmPlaylistControl->isVisible(); }, 5000));
    // Tab 3 is the cart page: its menu hides the non-playable item and shows the cart items.
    EXPECT_FALSE(Form->Nonplayableplaylist1->isVisible());
    EXPECT_TRUE(Form->LoadCart1->isVisible());
    EXPECT_TRUE(Form->Playonlyonecart1->isVisible());
    Form->Delete1->trigger();
    Form->pmPlaylistControl->close();
    // The delete asks one question with this text before the tab is removed.
    EXPECT_EQ(Boxes.Shown, QStringList{QStringLiteral("Delete tab: Are you sure?")});
    EXPECT_EQ(Form->qvSmartTabs1->Captions(),
              (QStringList{QStringLiteral("Breakfast"), QStringLiteral("Web"), QStringLiteral("Evening")}));
    expectInStep();

    // Deleting the page on air hands the air to the first other playlist page.
    QTest::mouseClick(Form->qvSmartTabs1, Qt::RightButton, {}, tabCenter(2));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return Form->pmPlaylistControl->isVisible(); }, 5000));
    EXPECT_FALSE(Form->SetActiveplaylist1->isEnabled());
    EXPECT_EQ(Form->SetActiveplaylist1->statusTip(), QStringLiteral("This playlist is the active one already."));
    // The playlist on air cannot be made non-playable; a tab with no colour of its own has nothing to reset.
    EXPECT_FALSE(Form->Nonplayableplaylist1->isEnabled());
    EXPECT_EQ(Form->Nonplayableplaylist1->statusTip(), QStringLiteral("The active playlist cannot be non-playable."));
    EXPECT_FALSE(Form->BgColorDefault1->isEnabled());
    EXPECT_EQ(Form->BgColorDefault1->statusTip(), QStringLiteral("The colour is the default already."));
    // Gives the tab a colour of its own, then re-emits aboutToShow so the menu works out its
    // enabled items again without being reopened.
    Profile->PlaylistTabs->Items(2)->Color = clNavy;
    Q_EMIT Form->pmPlaylistControl->aboutToShow();
    EXPECT_TRUE(Form->BgColorDefault1->isEnabled());
    // Only the background colour was set, so resetting the font colour stays disabled.
    EXPECT_FALSE(Form->FontColorDefault1->isEnabled());
    Form->Delete1->trigger();
    Form->pmPlaylistControl->close();
    // Breakfast at 0 is the only other playlist page left, so it takes the air and is displayed.
    EXPECT_EQ(PlaybackControl->CurPlaylistIdx(), 0);
    EXPECT_EQ(Form->pcPlaylist->ActivePageIndex(), 0);
    expectInStep();
    orvanta::test::saveScreenshots(*Form, QStringLiteral("playlist_pages_after_delete"));

    // The delayed save writes the renamed tab and the remaining pages' playlists.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !Form->Profiles->tmrProfileSaver->isActive(); }, 4000));
    TProfileStd saved;
    saved.Read(ProfileFileName);
    // Breakfast and Web remain.
    ASSERT_EQ(saved.PlaylistTabs->Count(), 2);
    EXPECT_EQ(saved.PlaylistTabs->Items(0)->Caption, QStringLiteral("Breakfast"));
    TPlaylistEntryArr entries;
    // Breakfast's file still holds its two tracks, Sunrise and Coffee.
    ASSERT_EQ(LoadM3UPlaylist(QFileInfo(ProfileFileName).path() + QStringLiteral("/Default_0.m3u"), entries), M3U_OK);
    EXPECT_EQ(entries.size(), 2);
}

TEST_F(PagesWindow, APageMenuCopiesAndMovesTracksToOtherPlaylistPages)
{
    Form->Pages()->SetActivePage(0);
    TPlaylistPageView *view = Form->PageHost()->View(0);
    ASSERT_NE(view, nullptr);
    // Adds whole rows to the view's selection, so several calls build a multi-row selection.
    auto select = [view](int ARow) {
        view->FLV->selectionModel()->select(view->Model()->index(ARow, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // Row 1 is selected before row 0; the copy below puts Coffee before Sunrise, following the
    // order of selection.
    select(1);
    select(0);
    // Web and Jingles are not playlist pages, so Evening is the only target in the Copy to and
    // Move to submenus; the action's data is its page index, 2.
    Form->PreparePageMenu(view);
    ASSERT_EQ(view->Copyto1->actions().size(), 1);
    EXPECT_EQ(view->Copyto1->actions()[0]->text(), QStringLiteral("Evening"));
    EXPECT_EQ(view->Moveto1->actions()[0]->data().toInt(), 2);
    // A copy appends both tracks to Evening (3 + 2 = 5 rows) and leaves Morning unchanged.
    view->Copyto1->actions()[0]->trigger();
    EXPECT_EQ(rows(2), (QStringList{QStringLiteral("Sunset"), QStringLiteral("Night"), QStringLiteral("Stars"),
                                    QStringLiteral("Coffee"), QStringLiteral("Sunrise")}));
    EXPECT_EQ(rows(0), (QStringList{QStringLiteral("Sunrise"), QStringLiteral("Coffee")}));
    view->FLV->clearSelection();
    select(0);
    Form->PreparePageMenu(view);
    // The move takes Sunrise out of Morning, leaving Coffee, and Evening grows from 5 to 6 rows.
    view->Moveto1->actions()[0]->trigger();
    EXPECT_EQ(rows(0), QStringList{QStringLiteral("Coffee")});
    EXPECT_EQ(rows(2).size(), 6);
    // Under the playing track: after the current track of the current playlist.
    Form->Pages()->Frame(2)->Playlist()->SetCurrentTrack(Form->Pages()->Frame(2)->Playlist()->GetPlaylistItem(0));
    select(0);
    Form->PreparePageMenu(view);
    view->Moveunderplayingtrack1->trigger();
    EXPECT_TRUE(rows(0).isEmpty());
    EXPECT_EQ(rows(2).mid(0, 3), (QStringList{QStringLiteral("Sunset"), QStringLiteral("Coffee"), QStringLiteral("Night")}));
    orvanta::test::saveScreenshots(*Form, QStringLiteral("playlist_pages_moved"));
}

} // namespace

namespace {

// The window's menus reach the playlist view of the displayed page; the column layout goes to every page
// and into the profile.
TEST_F(PagesWindow, TheViewMenusReachThePlaylistViewOfTheDisplayedPage)
{
    Form->Pages()->SetActivePage(0);
    // Lets queued updates run so that lvPlaylist follows the newly displayed page.
    spin(50);
    TPlaylistPageView *view = Form->lvPlaylist;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view, Form->PageHost()->View(0));
    EXPECT_EQ(view->Model()->columnCount(), orvanta::playlistview::ColumnCount);
    // The number column counts from 1: row 1 shows "2".
    EXPECT_EQ(view->Model()->index(1, orvanta::playlistview::colNumber).data().toString(), QStringLiteral("2"));

    // The list gets the focus first so that the search command, looked up by object name, acts on
    // this view.
    view->FLV->setFocus();
    Form->findChild<QAction *>(QStringLiteral("N27"))->trigger();
    EXPECT_TRUE(view->pnSearch->isVisible());
    // Typing "coffee" selects the row titled "Coffee", row 1.
    QTest::keyClicks(view->edSearch, QStringLiteral("coffee"));
    EXPECT_EQ(Form->Pages()->Frame(0)->SelectedRows(), QVector<int>{1});
    orvanta::test::saveScreenshots(*Form, QStringLiteral("playlist_pages_view_search"));

    const int artist = orvanta::playlistview::colArtist;
    ASSERT_TRUE(view->FLV->header()->isSectionHidden(artist));
    // The handler is registered before the trigger, because the columns dialog is modal; it ticks
    // the artist entry, indexed by column number, and presses Button1 to accept.
    orvanta::test::whenModal<TPlaylistColumnsFrm>([artist](TPlaylistColumnsFrm &d) {
        d.ListView1->item(artist)->setCheckState(Qt::Checked);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    Form->findChild<QAction *>(QStringLiteral("Playlistcolumns1"))->trigger();
    EXPECT_FALSE(view->FLV->header()->isSectionHidden(artist));
    // The new layout is stored in the profile's Col_Master and applied to page 2 as well as to the
    // displayed page.
    ASSERT_EQ(Profile->Col_Master->Count(), orvanta::playlistview::ColumnCount);
    EXPECT_TRUE(Profile->Col_Master->Items(artist)->Visible);
    EXPECT_FALSE(Form->PageHost()->View(2)->FLV->header()->isSectionHidden(artist));
}

} // namespace
