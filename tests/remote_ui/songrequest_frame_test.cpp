// The song-request list and its window, offscreen, over the real store and a main player on ":decode".

#include "player_env.h"

#include "audio/playlist/item_origin.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "remote/requests/ov_songrequest.h"
#include "remote/ui/fr_songrequest.h"
#include "remote/ui/frm_songrequest.h"
#include "screenshots.h"
#include "player/core/dm_player.h"
#include "recording_boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Collects the text of every column of top-level row ARow. ARow must exist: topLevelItem returns
// null past the end, and the loop uses that item without a check.
QStringList rowTexts(const QTreeWidget &AList, int ARow)
{
    QStringList out;
    for (int c = 0; c < AList.columnCount(); ++c)
        out << AList.topLevelItem(ARow)->text(c);
    return out;
}

class SongRequestFrameTest : public playertest::PlayerFixture
{
protected:
    // Steps run in this order: the base fixture, then the player built over the frame and pages,
    // then a Log folder under DataFolder. The store is global, so it and LastPlayed are emptied
    // here, and requests from an earlier test never reach this one.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        FDm = build(FFrame, FPages);
        QDir().mkpath(DataFolder + QStringLiteral("Log"));
        SongRequests().Clear();
        SongRequests().LastPlayed = {};
        // Three tracks with track 0 current. "To playlist" therefore inserts at index 1 and the
        // count goes from 3 to 4.
        for (int i = 0; i < 3; ++i) {
            TPlaylistAddParams p;
            pl()->AddTrack(QStringLiteral("/music/%1.mp3").arg(i), p);
        }
        pl()->SetCurrentTrack(pl()->GetPlaylistItem(0));
    }
    // Runs in the reverse order of SetUp: the store is emptied and the log closed before the
    // player and the base fixture go away.
    void TearDown() override
    {
        SongRequests().Clear();
        CloseSongRequestLog();
        teardown(FDm, FFrame);
        PlayerFixture::TearDown();
    }
    TPlaylist *pl() const { return FFrame.Playlist(); }
    // A request made AMinutes (and a second) ago.
    static void request(const QString &AFile, const QString &AMsg, int AMinutes)
    {
        // TS is set in the past. For AMinutes = 5 it lies 5 * 60000 + 1000 = 301000 ms back, so a
        // whole-minute age comes out as 5 and not 4.
        auto q = std::make_unique<TSongRequest::TRequest>();
        q->FN = AFile;
        q->Msg = AMsg;
        q->TS = TickCount64() - AMinutes * 60000LL - 1000;
        ASSERT_EQ(SongRequests().Add(q), TSongRequest::arAdded);
    }
    // Making a row current is what the frame reacts to: it fills mMessage and gives Ctrl+C and the
    // buttons their target.
    static void select(TSongRequestFr &AFrame, int ARow)
    {
        AFrame.ListView1->setCurrentItem(AFrame.ListView1->topLevelItem(ARow));
    }

    playertest::Frame FFrame;
    playertest::Pages FPages;
    // Owns the player that SetUp builds; TearDown hands it to teardown together with FFrame.
    std::unique_ptr<TdmPlayer> FDm;
};

TEST_F(SongRequestFrameTest, ListsRequestsAndPutsOneIntoThePlaylist)
{
    // Built after SetUp has emptied the store, so the list starts with no rows.
    TSongRequestFr fr;
    fr.resize(540, 300);
    fr.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr));
    EXPECT_EQ(fr.ListView1->topLevelItemCount(), 0);
    request(QStringLiteral("/music/Artist One - Song A.mp3"), QStringLiteral("for Anna"), 5);
    request(QStringLiteral("/music/Second Band - Other Song.mp3"), QStringLiteral("Happy birthday\nfrom Tom"), 0);

    // The store's listeners reload the frame.
    ASSERT_EQ(fr.ListView1->topLevelItemCount(), 2);
    // The columns are artist, title, message and age. The file name loses its folder and extension
    // and is split at " - ".
    EXPECT_EQ(rowTexts(*fr.ListView1, 0),
              QStringList({QStringLiteral("Artist One"), QStringLiteral("Song A"), QStringLiteral("for Anna"),
                           QStringLiteral("5 minutes ago")}));
    // A request made 0 minutes ago lies one second back, so it shows "0 minutes ago".
    EXPECT_EQ(rowTexts(*fr.ListView1, 1).at(3), QStringLiteral("0 minutes ago"));
    // Before any row is selected the message box stays empty.
    EXPECT_TRUE(fr.mMessage->toPlainText().isEmpty());
    select(fr, 1);
    // The message is shown whole, with its line break.
    EXPECT_EQ(fr.mMessage->toPlainText(), QStringLiteral("Happy birthday\nfrom Tom"));

    // Ctrl+C copies the file name; other shift states and no selection copy nothing.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Ctrl+Shift+C must leave the clipboard as it was.
    QTest::keyClick(fr.ListView1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    QTest::keyClick(fr.ListView1, Qt::Key_C, Qt::ControlModifier);
    // Plain Ctrl+C puts the full path of the selected row on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("/music/Second Band - Other Song.mp3"));

    // The ages follow the clock while the rows match the store.
    SongRequests().Items(1).TS -= 7 * 60000LL;
    // Calling the timer handler directly refreshes the ages without waiting. The request moved
    // from 0 to 7 minutes back now reads "7 minutes ago".
    fr.Timer1Timer();
    EXPECT_EQ(rowTexts(*fr.ListView1, 1).at(3), QStringLiteral("7 minutes ago"));

    // "To playlist": right after the current track, scheduled; the request is played, grey and kept.
    select(fr, 0);
    // Button4 is the "To playlist" button; row 0 is the request sent.
    QTest::mouseClick(fr.Button4, Qt::LeftButton);
    ASSERT_EQ(pl()->Count(), 4);
    // Index 1 is right after the current track at index 0.
    EXPECT_EQ(pl()->GetPlaylistItem(1)->FN, QStringLiteral("/music/Artist One - Song A.mp3"));
    EXPECT_TRUE(pl()->GetPlaylistItem(1)->Scheduled);
    // The listener named the file: it keeps the remote interface's origin, the operator's items do not.
    EXPECT_TRUE(orvanta::IsRemoteItem(pl()->GetPlaylistItem(1)));
    EXPECT_FALSE(orvanta::IsRemoteItem(pl()->GetPlaylistItem(0)));
    // The request is marked played, LastPlayed gets a copy of it, and the store still holds both
    // requests.
    EXPECT_TRUE(SongRequests().Items(0).Played);
    EXPECT_EQ(SongRequests().LastPlayed.Msg, QStringLiteral("for Anna"));
    EXPECT_EQ(SongRequests().Count(), 2);
    EXPECT_EQ(fr.ListView1->topLevelItem(0)->foreground(0).color(), QColor(Qt::gray));
    EXPECT_FALSE(fr.ListView1->topLevelItem(0)->font(0).bold());
    // Only the played row is grey; the unplayed row keeps its normal colour.
    EXPECT_NE(fr.ListView1->topLevelItem(1)->foreground(0).color(), QColor(Qt::gray));

    // While the main player plays it (name compared without case) the row is also bold.
    pl()->GetPlaylistItem(1)->FN = QStringLiteral("/MUSIC/artist one - song a.mp3");
    pl()->SetCurrentTrack(pl()->GetPlaylistItem(1));
    // Called directly so the frame compares its rows with the new current track now.
    RefreshSongRequestFrames(false);
    EXPECT_TRUE(fr.ListView1->topLevelItem(0)->font(0).bold());
    // Captured while row 0 is both grey and bold.
    orvanta::test::saveScreenshots(fr, QStringLiteral("song_request_frame"));

    // Without a current track the request is appended.
    pl()->SetCurrentTrack(nullptr);
    // Row 1 is the request not yet sent.
    select(fr, 1);
    QTest::mouseClick(fr.Button4, Qt::LeftButton);
    // With no current track the count goes from 4 to 5 and the new item is the last one, at index
    // 4.
    ASSERT_EQ(pl()->Count(), 5);
    EXPECT_EQ(pl()->GetPlaylistItem(4)->FN, QStringLiteral("/music/Second Band - Other Song.mp3"));

    // Clear asks first.
    orvanta::test::RecordingBoxes boxes{orvanta::IDNO, QStringLiteral("%1: %2 (%3)")};
    // Button2 is Clear. The boxes record title, text and a number, and answer No, so nothing is
    // removed.
    QTest::mouseClick(fr.Button2, Qt::LeftButton);
    EXPECT_EQ(boxes.Shown, QStringList{QStringLiteral("Clear: Are you sure? (34)")});
    EXPECT_EQ(SongRequests().Count(), 2);
    boxes.Answer = orvanta::IDYES;
    QTest::mouseClick(fr.Button2, Qt::LeftButton);
    // After a Yes the store and the list are both empty.
    EXPECT_EQ(SongRequests().Count(), 0);
    EXPECT_EQ(fr.ListView1->topLevelItemCount(), 0);
    // Clear keeps LastPlayed, which still holds the last request sent to the playlist.
    EXPECT_EQ(SongRequests().LastPlayed.FN, QStringLiteral("/music/Second Band - Other Song.mp3"));
}

TEST_F(SongRequestFrameTest, WindowIsBuiltAnewAfterClosingAndKeepsItsPlace)
{
    // The request exists before the window does; the new window loads it at 161.
    request(QStringLiteral("/music/Artist One - Song A.mp3"), QStringLiteral("for Anna"), 2);
    ShowSongRequests();
    TSongRequestFrm *w = SongRequestWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Requested songs"));
    EXPECT_EQ(w->Frame->ListView1->topLevelItemCount(), 1);
    const QList<QImage> shots = orvanta::test::saveScreenshots(*w, QStringLiteral("song_request_window"));
    ASSERT_EQ(shots.size(), 2);
    // The second image has twice the width and height of the first.
    EXPECT_EQ(shots[1].size(), shots[0].size() * 2);
    ShowSongRequests();
    // A second ShowSongRequests shows the same window and does not build a new one.
    EXPECT_EQ(SongRequestWindow(), w);

    // Moving by (17, 9) leaves the default place, so the test can see whether the place comes back
    // later.
    w->move(w->pos() + QPoint(17, 9));
    const QPoint placed = w->pos();
    QTest::keyClick(w, Qt::Key_Escape);
    // The closed window is deleted later. Handling the deferred deletes is what lets
    // SongRequestWindow() return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SongRequestWindow(), nullptr);
    QFile ini(DataFolder + QStringLiteral("windowpos.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Closing writes the window's place to windowpos.ini under the [OVSongRequest] section.
    EXPECT_TRUE(ini.readAll().contains("[OVSongRequest]"));

    // Added while no window is open; the next window must list it along with the older one.
    request(QStringLiteral("/music/Another - Tune.mp3"), QString(), 0);
    ShowSongRequests();
    w = SongRequestWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Frame->ListView1->topLevelItemCount(), 2);
    // The new window opens where the old one was closed.
    EXPECT_EQ(w->pos(), placed);
    // Button3 also closes the window and leads to its deletion.
    QTest::mouseClick(w->Button3, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SongRequestWindow(), nullptr);
}

} // namespace
