// "Print playlist..." of the File menu: the page's items through the data folder's template into the print
// window, and the error box when the template is missing.

#include "main_window_fixture.h"
#include "player_env.h"

#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "frames/services/playlist_frame.h"
#include "mainwindow/ui/plmain.h"
#include "modal_dialogs.h"
#include "player/core/player_globals.h"
#include "scheduler/ui/frm_print.h"
#include "screenshots.h"
#include "test_files.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

class PrintWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        OpenWindow(1000, 520);
        TPlaylist &pl = *PlaybackControl->PlaylistFr()->Playlist();
        for (const char *n : {"a.mp3", "b.mp3", "c.mp3"}) {
            pl.AddTrack(QDir(FEnv.Dir).filePath(QString::fromLatin1(n)), TPlaylistAddParams());
            pl.GetPlaylistItem(pl.Count() - 1)->TrackTitle = QStringLiteral("T<%1>").arg(QLatin1String(n));
        }
    }
    QAction *printAction() { return Form->findChild<QAction *>(QStringLiteral("aPrintPlaylist")); }
};

} // namespace

TEST_F(PrintWindow, PrintShowsThePageOrNamesTheMissingTemplate)
{
    ASSERT_NE(printAction(), nullptr);
    EXPECT_EQ(printAction()->text(), QStringLiteral("Print playlist..."));
    printAction()->trigger();
    ASSERT_FALSE(Boxes.Texts.isEmpty());
    EXPECT_TRUE(Boxes.Texts.last().endsWith(QStringLiteral("Template file not found!"))) << Boxes.Texts.last().toStdString();

    writeFile(DataFolder + QStringLiteral("Templates/PrintPlaylist.htm"),
              "<html><body><ol><!--PLAYLISTITEMSTART--><li>%index %tracktitle</li><!--PLAYLISTITEMEND--></ol></body></html>");
    QString shown;
    orvanta::test::whenModal<orvanta::scheduler::TPrintFrm>([&shown](orvanta::scheduler::TPrintFrm &AWindow) {
        shown = AWindow.WB->toPlainText();
        orvanta::test::saveScreenshots(AWindow, QStringLiteral("playlist_print_window"));
        AWindow.reject();
    });
    printAction()->trigger();
    EXPECT_TRUE(shown.contains(QStringLiteral("1 T<a.mp3>"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("3 T<c.mp3>"))) << shown.toStdString();
    EXPECT_TRUE(readAll(DataFolder + QStringLiteral("Temp/Playlist.htm")).contains("<li>2 T&lt;b.mp3&gt;</li>"));
}
