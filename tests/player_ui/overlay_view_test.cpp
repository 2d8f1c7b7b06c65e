/*
 * Checks that the overlay manager keeps its tabbed view in step with the overlays. NewPlaybackWnd
 * adds a page and tab named after the file and makes them active, and the page's list shows the
 * item. Clicking the page's Button1 removes page, tab and overlay again. The overlays play through
 * a secondary player environment whose outputs are a decoding float mixer created for the test.
 */
#include "player/ui/overlay/fr_overlay_view.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/secondary_env.h"
#include "player/ov_overlay_list.h"
#include "screenshots.h"
#include "wait.h"
#include "settings_globals.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

} // namespace

// An overlay opens on its own page and tab showing its playlist; "Stop" removes page and tab again.
TEST(OverlayView, PagesFollowTheOverlays)
{
    orvanta::test::SettingsGlobals settings;
    // The non-stop decoding mixer is passed as both mixer outputs of the secondary environment.
    const sl::Handle mixer = sl::mixerCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
    SetSecondaryPlayerEnv({nullptr, mixer, mixer});
    {
        TOverlayTabsView view(new QLabel(QStringLiteral("main")), QStringLiteral("Playlist"));
        TOverlayManager manager(&view);
        // The file does not exist; the tab and list text still come from its base name without the
        // extension.
        TOverlayPlaybackFr *f = manager.NewPlaybackWnd(QStringLiteral("/nowhere/Station ID.mp3"), QStringLiteral("Jingle"),
                                                       50, 100, stJingle, -1);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(view.Tabs()->count(), 2);
        EXPECT_EQ(view.Tabs()->tabText(1), QStringLiteral("Station ID"));
        EXPECT_EQ(view.ActivePageIndex(), 1);
        auto *page = qobject_cast<TOverlayPlaybackView *>(view.Pages()->widget(1));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->ListView2->count(), 1);
        EXPECT_EQ(page->ListView2->item(0)->text(), QStringLiteral("Station ID"));

        view.resize(367, 160);
        EXPECT_EQ(orvanta::test::saveScreenshots(view, QStringLiteral("overlay_player")).size(), 2);

        // The settle gives the removal time to run before the counts are checked.
        page->Button1->click();
        orvanta::test::settleFor(200);
        EXPECT_EQ(view.Tabs()->count(), 1);
        EXPECT_EQ(view.ActivePageIndex(), 0);
        EXPECT_EQ(manager.PageCount(), 0);
        EXPECT_EQ(OverlayList().Count(), 0);
    }
    SetSecondaryPlayerEnv({});
    sl::channelFree(mixer);
}
