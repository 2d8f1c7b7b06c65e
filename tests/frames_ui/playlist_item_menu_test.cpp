// The playlist view's item menu: availability as the menu opens on the view, expanding a playlist file in
// place (a broken one only removes the item), removing crossfade overrides, and a grab of the menu.

#include "edit_test_frame.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "frames/services/playlist_frame.h"
#include "frames/ui/fr_playlist.h"
#include "frames/ui/playlist_tree.h"
#include "modal_dialogs.h"
#include "screenshots.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ItemMenuFrame = TEditTestFrame;

struct ItemMenuFixture
{
    TSystemIni sys;
    TPlayerIni ini;
    TProfileStd prof;
    ItemMenuFrame frame;
    QTemporaryDir dir;
    std::unique_ptr<TPlaylistFr> view;

    explicit ItemMenuFixture(const QStringList &AItems)
    {
        SystemIni = &sys;
        PlayerIni = &ini;
        Profile = &prof;
        orvanta::resetLangStrings();
        for (const QString &n : AItems)
            frame.List.AddTrack(path(n), TPlaylistAddParams());
        view = std::make_unique<TPlaylistFr>(nullptr, frame);
        frame.List.OnPlaylistChange = [this] { view->RefreshView(false); };
        view->OnSelectionPush = [this](const QVector<int> &ARows, int AFocused) {
            frame.Selected = ARows;
            frame.Focused = AFocused;
        };
        view->Init(nullptr);
        view->resize(700, 240);
        view->show();
        orvanta::test::settleUntil([] { return false; }, 30);
    }
    ~ItemMenuFixture()
    {
        view.reset();
        frame.List.OnPlaylistChange = nullptr;
        Profile = nullptr;
        PlayerIni = nullptr;
        SystemIni = nullptr;
    }
    QString path(const QString &AName) const { return AName.startsWith('/') || AName.contains(QStringLiteral("://")) ? AName : dir.filePath(AName); }
    void select(const QVector<int> &ARows)
    {
        frame.Selected = ARows;
        frame.Focused = ARows.isEmpty() ? -1 : ARows.last();
        view->PullSelection();
    }
    // Opens the menu as a right click on the list does and lets it show.
    void openMenu()
    {
        Q_EMIT view->FLV->customContextMenuRequested(QPoint(20, 20));
        orvanta::test::settleUntil([this] { return view->PlaylistMenu->isVisible(); }, 2000);
    }
    QAction *action(const char *AName) const
    {
        return view->findChild<QAction *>(QString::fromLatin1(AName));
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < frame.List.Count(); ++i)
            out << QFileInfo(frame.List.GetPlaylistItem(i)->FN).fileName();
        return out;
    }
    void writeList(const QString &AName, const QByteArray &ABytes)
    {
        QFile f(path(AName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }
};

} // namespace

TEST(PlaylistItemMenu, AvailabilityWhenTheMenuOpens)
{
    {
        ItemMenuFixture empty({});
        empty.openMenu();
        ASSERT_TRUE(empty.view->PlaylistMenu->isVisible());
        EXPECT_FALSE(empty.action("mPrelisten")->isEnabled());
        EXPECT_FALSE(empty.action("RemoveCustomCrossfade1")->isVisible());
        EXPECT_FALSE(empty.action("Opencontainingfolder1")->isEnabled());
        EXPECT_FALSE(empty.action("Addtoplaybackqueue1")->isEnabled());
        EXPECT_FALSE(empty.action("Calculatestarttime1")->isEnabled());
        empty.view->PlaylistMenu->hide();
    }
    ItemMenuFixture f({"a.mp3", "list.m3u8", "http://radio.example/live", "b.mp3"});
    f.select({1});
    f.openMenu();
    EXPECT_TRUE(f.action("Expandplaylist1")->isVisible());
    EXPECT_FALSE(f.action("mPrelisten")->isEnabled());
    EXPECT_TRUE(f.action("Opencontainingfolder1")->isEnabled());
    f.view->PlaylistMenu->hide();

    f.select({2});
    f.openMenu();
    EXPECT_FALSE(f.action("Expandplaylist1")->isVisible());
    EXPECT_TRUE(f.action("mPrelisten")->isEnabled());
    EXPECT_FALSE(f.action("Opencontainingfolder1")->isEnabled());
    EXPECT_FALSE(f.action("RemoveCustomCrossfade1")->isVisible());
    f.view->PlaylistMenu->hide();

    f.select({0, 3});
    f.openMenu();
    EXPECT_TRUE(f.action("RemoveCustomCrossfade1")->isVisible());
    EXPECT_TRUE(f.action("mPrelisten")->isEnabled());
    const QList<QImage> shots = orvanta::test::saveScreenshots(*f.view->PlaylistMenu, QStringLiteral("playlist_item_menu"));
    ASSERT_EQ(shots.size(), 2);
    EXPECT_FALSE(shots[0].isNull());
    f.view->PlaylistMenu->hide();
}

TEST(PlaylistItemMenu, ExpandAndRemoveCrossfade)
{
    ItemMenuFixture f({"a.mp3", "list.m3u8", "broken.m3u8", "b.mp3"});
    f.writeList("list.m3u8", "#EXTM3U\r\nx1.mp3\r\nx2.mp3\r\n");
    f.writeList("broken.m3u8", "\xEF\xBB\xBF#EXTM3U\r\n\xFF\xFE\xFF\r\n");
    f.frame.List.GetPlaylistItem(1)->BroadcastTitle = QStringLiteral("Block");

    f.select({1});
    f.action("Expandplaylist1")->trigger();
    EXPECT_EQ(f.names(), (QStringList{"a.mp3", "x1.mp3", "x2.mp3", "broken.m3u8", "b.mp3"}));
    EXPECT_EQ(f.frame.List.GetPlaylistItem(1)->BroadcastTitle, QStringLiteral("Block"));

    f.select({3});
    f.action("Expandplaylist1")->trigger();
    EXPECT_EQ(f.names(), (QStringList{"a.mp3", "x1.mp3", "x2.mp3", "b.mp3"}));

    for (int row : {0, 3}) {
        TPlaylistItem &it = *f.frame.List.GetPlaylistItem(row);
        it.CueIn = 100;
        it.FadeOut = 200;
        it.Mix = 300;
        it.Level = -4;
    }
    f.frame.List.GetPlaylistItem(1)->CueIn = 50;
    f.select({0, 3});
    f.action("RemoveCustomCrossfade1")->trigger();
    for (int row : {0, 3}) {
        const TPlaylistItem &it = *f.frame.List.GetPlaylistItem(row);
        EXPECT_EQ(it.CueIn, -1);
        EXPECT_EQ(it.FadeOut, -1);
        EXPECT_EQ(it.Mix, -1);
        EXPECT_EQ(it.Level, 0);
    }
    EXPECT_EQ(f.frame.List.GetPlaylistItem(1)->CueIn, 50);
}
