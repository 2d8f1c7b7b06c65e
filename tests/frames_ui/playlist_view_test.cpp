// The playlist view on a frame of its own: header sorting, the search pane, the delayed selection notice,
// the registry, the pre-listen walk, the row look on the delegate's values and on grabbed pixels, and the
// start-time and column dialogs.

#include "audio/playlist/playlist.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "frames/playlist/playlist_columns.h"
#include "frames/playlist/start_times.h"
#include "services/frames/playlist_frame.h"
#include "frames/ui/fr_playlist.h"
#include "frames/ui/frm_playlistcolumns.h"
#include "frames/ui/frm_setstarttime.h"
#include "frames/ui/playlist_item_model.h"
#include "frames/ui/playlist_row_delegate.h"
#include "frames/ui/playlist_tree.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "settings_globals.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvanta::playlistview;

namespace {

// The frame side a view mirrors: the playlist and the selection, as the main window's pages keep them.
class ListFrame : public IPlaylistFrame
{
public:
    // Pl is mutable so this const accessor can hand out a non-const playlist.
    TPlaylist *Playlist() const override { return &Pl; }
    int FocusedRow() const override { return Focused; }
    QVector<int> SelectedRows() const override { return Selected; }
    // Moves the selection to one row and pushes it into the view when one is attached; View is set
    // after the view is built.
    void SelectOnly(int ARow) override
    {
        Selected = {ARow};
        Focused = ARow;
        if (View)
            View->PullSelection();
    }
    // Frame services the view may call; here they do nothing, saving reports failure and loading
    // returns -1.
    void ScrollIntoView(int) override {}
    void SetCurrentTrack() override {}
    void RunMenuCommand(const QString &) override {}
    void RepaintTree() override {}
    bool SavePlaylist(const QString &) override { return false; }
    int LoadFromPlaylist(const QString &, bool) override { return -1; }

    mutable TPlaylist Pl;
    QVector<int> Selected;
    int Focused = -1;
    TPlaylistFr *View = nullptr;
};

struct ViewFixture : orvanta::test::SettingsGlobals
{
    ListFrame frame;
    std::unique_ptr<TPlaylistFr> view;

    ViewFixture()
    {
        // Forces 24-hour times, so start times read as "15:00:00".
        prof.ForceClock24h = true;
        prof.FileTypes->Items(1)->IsMix = false;
        orvanta::resetLangStrings();
        const char *titles[] = {"Morning News", "Coffee", "Evening", "Breakfast", "Alarm", "Drive"};
        // Lengths in ms: 3:00, 2:05, 3:20, 1:30, 0:45 and 4:00. Ratings run 0 to 10 in steps of 2,
        // and play counts run 10 down to 5, so Drive has the fewest plays.
        const int lengths[] = {180000, 125000, 200000, 90000, 45000, 240000};
        for (int i = 0; i < 6; ++i) {
            auto it = std::make_unique<TPlaylistItem>();
            it->FN = QStringLiteral("/music/%1.mp3").arg(QString::fromLatin1(titles[i]).toLower());
            it->T.Filename = it->FN;
            it->TrackTitle = QString::fromLatin1(titles[i]);
            it->T.Title = it->TrackTitle;
            it->T.Artist = QStringLiteral("Artist %1").arg(i);
            it->T.Duration = lengths[i];
            it->T.Rating = i * 2;
            it->T.PlayCount = 10 - i;
            // Each row already carries its title, artist, length, rating and play count.
            it->InfoLoaded = true;
            frame.Pl.AddItem(std::move(it));
        }
        // Row 1 (Coffee) gets two tags separated by a tab.
        frame.Pl.GetPlaylistItem(1)->T.TagsList = QStringLiteral("Morning\tNews");
        view = std::make_unique<TPlaylistFr>(nullptr, frame);
        // Lets SelectOnly push into the view; it must be set after the view exists.
        frame.View = view.get();
        frame.Pl.OnPlaylistChange = [this] { view->RefreshView(false); };
        view->OnSelectionPush = [this](const QVector<int> &ARows, int AFocused) {
            frame.Selected = ARows;
            frame.Focused = AFocused;
        };
        view->Init(nullptr);
        view->resize(900, 260);
        view->show();
        // Runs the event loop for 30 ms so layout and the first paint happen before a test starts.
        orvanta::test::settleFor(30);
    }
    ~ViewFixture()
    {
        view.reset();
        frame.Pl.OnPlaylistChange = nullptr;
    }
    QStringList titles() const
    {
        QStringList out;
        for (int i = 0; i < frame.Pl.Count(); ++i)
            out << frame.Pl.GetPlaylistItem(i)->TrackTitle;
        return out;
    }
    // Clicks the middle of the section at its current viewport position, so it still hits the
    // right column after sections have been moved or resized.
    void clickHeader(int AColumn)
    {
        QHeaderView *h = view->FLV->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(AColumn) + h->sectionSize(AColumn) / 2, h->height() / 2));
        orvanta::test::settleFor(20);
    }
    // Returns viewport coordinates; grabs of the whole view translate them by the viewport's
    // offset inside the view.
    QRect cellRect(int ARow, int AColumn) const
    {
        return view->FLV->visualRect(view->Model()->index(ARow, AColumn));
    }
};

// Counts pixels within ATolerance of AColor, using the sum of red, green and blue differences:
// with tolerance 10, (250, 255, 3) matches yellow because 5 + 0 + 3 = 8.
int countColor(const QImage &AImage, const QColor &AColor, int ATolerance = 40)
{
    int n = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            if (std::abs(c.red() - AColor.red()) + std::abs(c.green() - AColor.green())
                    + std::abs(c.blue() - AColor.blue()) <= ATolerance)
                ++n;
        }
    return n;
}

} // namespace

TEST(PlaylistView, HeaderClicksSortEachWayOnlyWithAllowSort)
{
    ViewFixture f;
    const QStringList start = f.titles();
    // With sorting off, a header click neither reorders nor leaves anything to undo.
    f.prof.AllowSort = false;
    f.clickHeader(colTrackTitle);
    EXPECT_EQ(f.titles(), start);
    EXPECT_FALSE(f.frame.Pl.CanUndo());

    f.prof.AllowSort = true;
    f.clickHeader(colTrackTitle);
    const QStringList ascending = {QStringLiteral("Alarm"), QStringLiteral("Breakfast"), QStringLiteral("Coffee"),
                                   QStringLiteral("Drive"), QStringLiteral("Evening"), QStringLiteral("Morning News")};
    EXPECT_EQ(f.titles(), ascending);
    EXPECT_EQ(f.view->Model()->data(f.view->Model()->index(0, colTrackTitle), Qt::DisplayRole).toString(),
              QStringLiteral("Alarm"));
    // A second click on the same column reverses the order.
    f.clickHeader(colTrackTitle);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(f.titles(), descending);
    // Another column sorts ascending by its own key: the entry's length.
    f.clickHeader(colDuration);
    EXPECT_EQ(f.titles().first(), QStringLiteral("Alarm"));
    EXPECT_EQ(f.titles().last(), QStringLiteral("Drive"));
    // Playcount: a number.
    f.clickHeader(colPlaycount);
    // Drive has the lowest play count, 5.
    EXPECT_EQ(f.titles().first(), QStringLiteral("Drive"));
    // A column without a key leaves the order alone (the sort is a stable one here).
    const QStringList before = f.titles();
    f.clickHeader(colStartTime);
    EXPECT_EQ(f.titles(), before);
    // The sort is undoable.
    EXPECT_TRUE(f.frame.Pl.CanUndo());
}

TEST(PlaylistView, SelectionNoticeWaitsFiftyMilliseconds)
{
    ViewFixture f;
    int notices = 0;
    f.view->OnSelectionChange = [&notices](TPlaylistFr *) { ++notices; };
    f.view->FLV->setFocus();
    // A click and a key move within one moment give no notice right away; after 150 ms exactly one
    // has arrived, with the last selection pushed to the frame.
    QTest::mouseClick(f.view->FLV->viewport(), Qt::LeftButton, {}, f.cellRect(1, colTrackTitle).center());
    QTest::keyClick(f.view->FLV, Qt::Key_Down);
    EXPECT_EQ(notices, 0);
    orvanta::test::settleFor(150);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(f.frame.Selected, QVector<int>{2});
    EXPECT_EQ(f.frame.Focused, 2);
    // Paused, focus changes raise nothing until a mouse press ends the pause.
    f.view->PauseSelChange = true;
    QTest::keyClick(f.view->FLV, Qt::Key_Down);
    orvanta::test::settleFor(100);
    EXPECT_EQ(notices, 1);
    QTest::mouseClick(f.view->FLV->viewport(), Qt::LeftButton, {}, f.cellRect(0, colTrackTitle).center());
    orvanta::test::settleFor(100);
    EXPECT_EQ(notices, 2);
    EXPECT_FALSE(f.view->PauseSelChange);
}

TEST(PlaylistView, SearchPaneFindsSelectsAndReports)
{
    ViewFixture f;
    // Called by name, so ShowSearchPane must be reachable through Qt's meta-object system.
    ASSERT_TRUE(QMetaObject::invokeMethod(f.view.get(), "ShowSearchPane"));
    orvanta::test::settleFor(20);
    ASSERT_TRUE(f.view->pnSearch->isVisible());
    // With lengths of 3:00 and 3:20, the test expects rows 0 and 2 to match: typing selects the
    // first and Return moves to the next.
    QTest::keyClicks(f.view->edSearch, QStringLiteral("03:"));
    EXPECT_EQ(f.frame.Selected, QVector<int>{0});
    QTest::keyClick(f.view->edSearch, Qt::Key_Return);
    EXPECT_EQ(f.frame.Selected, QVector<int>{2});
    EXPECT_TRUE(f.view->pnSearch->isVisible());
    orvanta::test::saveScreenshots(*f.view, QStringLiteral("playlist_view_search"));
    // Matching rows are shaded yellow while a match is active.
    const QImage shot = f.view->grab().toImage();
    EXPECT_GT(countColor(shot.copy(f.cellRect(0, colArtist).translated(f.view->FLV->viewport()->mapTo(f.view.get(), QPoint()))),
                         QColor(0xFF, 0xFF, 0x00), 10),
              0);
    QTest::keyClick(f.view->edSearch, Qt::Key_Return);
    EXPECT_EQ(f.view->lbPlaylistSearch->text(), QStringLiteral("Nothing more found."));
    QTest::mouseClick(f.view->btSearchUp, Qt::LeftButton);
    EXPECT_EQ(f.frame.Selected, QVector<int>{2});
    // setText sends no key presses, yet the label changes, so the search runs on text changes.
    f.view->edSearch->setText(QStringLiteral("no such thing"));
    EXPECT_EQ(f.view->lbPlaylistSearch->text(), QStringLiteral("Not found."));
    QTest::keyClick(f.view->edSearch, Qt::Key_Escape);
    EXPECT_FALSE(f.view->pnSearch->isVisible());
    EXPECT_TRUE(f.view->edSearch->text().isEmpty());
}

TEST(PlaylistView, RegistryPrelistenWalkAndActionColumns)
{
    ViewFixture f;
    ASSERT_TRUE(TPlaylistFr::Frames().contains(f.view.get()));
    EXPECT_EQ(TPlaylistFr::GetFrame(&f.frame.Pl), f.view.get());
    TPlaylist other;
    // A playlist that no view shows makes the lookup throw rather than return null.
    EXPECT_THROW(TPlaylistFr::GetFrame(&other), std::runtime_error);
    // Activating the window and focusing the list is what makes this view the active frame.
    QApplication::setActiveWindow(f.view.get());
    f.view->FLV->setFocus();
    orvanta::test::settleFor(20);
    EXPECT_EQ(TPlaylistFr::ActiveFrame(), f.view.get());
    EXPECT_TRUE(TPlaylistFr::ActiveControlIsPlaylist());

    EXPECT_EQ(f.view->PrelistenGetInitialIndex(), -1);
    // The walk returns row 3's file and selects that row, which then becomes the initial index;
    // with six rows, index 6 is past the end and gives an empty string.
    EXPECT_EQ(f.view->PrelistenGetNextTrack(3), QStringLiteral("/music/breakfast.mp3"));
    EXPECT_EQ(f.frame.Selected, QVector<int>{3});
    EXPECT_EQ(f.view->PrelistenGetInitialIndex(), 3);
    EXPECT_TRUE(f.view->PrelistenGetNextTrack(6).isEmpty());

    // Double-clicks raise the event except on the action columns; "Play" clicks raise their own.
    int doubles = 0, plays = 0;
    f.view->OnPlaylistDoubleClick = [&doubles](TPlaylistFr *) { ++doubles; };
    f.view->OnPlayColumnClick = [&plays](TPlaylistFr *) { ++plays; };
    QHeaderView *h = f.view->FLV->header();
    // Play and Delete are unhidden and moved to visual position 1, so their cells are in view at
    // this width.
    for (int c : {colPlay, colDelete}) {
        h->setSectionHidden(c, false);
        h->moveSection(h->visualIndex(c), 1);
    }
    orvanta::test::settleFor(20);
    // A single click comes first, because a real double click delivers a press and release before
    // the double-click event.
    auto doubleClick = [&f](int AColumn) {
        const QPoint at = f.cellRect(1, AColumn).center();
        QTest::mouseClick(f.view->FLV->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f.view->FLV->viewport(), Qt::LeftButton, {}, at);
        orvanta::test::settleFor(20);
    };
    doubleClick(colTrackTitle);
    EXPECT_EQ(doubles, 1);
    // The "Delete" column deletes the clicked row through the view's editor.
    ASSERT_NE(f.view->Editor(), nullptr);
    const int before = f.frame.Pl.Count();
    // The Delete cell removes its row, and the double-click event is not raised for it.
    doubleClick(colDelete);
    EXPECT_LT(f.frame.Pl.Count(), before);
    // The Play column raises its own event instead of the double-click one.
    doubleClick(colPlay);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(plays, 1);
    // The Delete key reaches the editor too.
    const int left = f.frame.Pl.Count();
    // Both the view's and the frame's selection are set, so the key acts on row 0 whichever one
    // the editor reads.
    f.view->SelectIndex(0, true);
    f.frame.Selected = {0};
    QTest::keyClick(f.view->FLV, Qt::Key_Delete);
    EXPECT_EQ(f.frame.Pl.Count(), left - 1);
}

TEST(PlaylistView, RowLookMarksStarsAndTags)
{
    ViewFixture f;
    TPlaylist &pl = f.frame.Pl;
    // Row 2 now shares row 0's file, so both are duplicates; no /music file exists, so every row
    // is also missing.
    pl.GetPlaylistItem(2)->FN = pl.GetPlaylistItem(0)->FN;
    f.view->SetShowDuplicates(true);
    f.view->SetShowNonExistent(true);
    TPlaylistRowDelegate &d = *f.view->Delegate();
    const QFont base = f.view->FLV->font();
    EXPECT_EQ(d.RowLook(0, 1, false, false, base).Frame, QColor(0xFF, 0x00, 0x00)); // duplicate and missing
    EXPECT_EQ(d.RowLook(1, 1, false, false, base).Frame, QColor(217, 19, 211));     // missing only
    f.view->SetShowNonExistent(false);
    EXPECT_FALSE(d.RowLook(1, 1, false, false, base).Frame.isValid());

    // The current track takes the playing font and colour.
    f.prof.PlayingFont->Color = 0x0000C0; // dark red
    pl.SetCurrentTrack(pl.GetPlaylistItem(3));
    const TPlaylistRowLook playing = d.RowLook(3, 1, false, false, base);
    EXPECT_EQ(playing.Text, QColor(0xC0, 0, 0));
    EXPECT_TRUE(playing.Font.bold());
    // A file type's row colour wins over the playing background.
    f.prof.PlayingBg = 0x00FF00;
    EXPECT_EQ(d.RowLook(3, 1, false, false, base).Background, QColor(0, 0xFF, 0));

    // Black selection shading gives grey 0.2.
    f.prof.SelectionSystem = false;
    f.prof.SelectionColor = 0x000000;
    f.view->UpdateProfileSettings();
    // 0.2 × 255 = 51, which is 0x33 for each channel.
    EXPECT_EQ(d.UnfocusedSelection, QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(d.RowLook(0, 1, true, false, base).Text, QColor(Qt::white));

    // Stars: none for 0, half a star for 1, five for 10; the number in a narrow cell.
    const QColor starColor(0xC0, 0, 0);
    // Draws the stars for a rating into a white image 24 pixels high and AWidth wide.
    auto stars = [&base, &starColor](int ARating, int AWidth) {
        QImage img(AWidth, 24, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        TPlaylistRowDelegate::DrawRatingStars(p, img.rect(), base, starColor, ARating);
        return img;
    };
    // Rating 0 draws nothing, neither star colour nor grey; rating 10 has no grey, while rating 1
    // leaves grey for the stars not reached.
    EXPECT_EQ(countColor(stars(0, 120), QColor(0xB4, 0xB4, 0xB4), 10), 0);
    EXPECT_EQ(countColor(stars(0, 120), starColor, 30), 0);
    const int half = countColor(stars(1, 120), starColor, 30);
    const int full = countColor(stars(10, 120), starColor, 30);
    EXPECT_GT(half, 0);
    EXPECT_GT(full, 6 * half);
    EXPECT_EQ(countColor(stars(10, 120), QColor(0xB4, 0xB4, 0xB4), 10), 0);
    EXPECT_GT(countColor(stars(1, 120), QColor(0xB4, 0xB4, 0xB4), 10), 0);
    // In 12 pixels, rating 7 shows no grey stars but does show star-coloured pixels; the wider
    // tolerance of 60 lets anti-aliased text edges count.
    QImage narrow = stars(7, 12);
    EXPECT_EQ(countColor(narrow, QColor(0xB4, 0xB4, 0xB4), 10), 0);
    EXPECT_GT(countColor(narrow, starColor, 60), 0);

    // Tag chips in their colours.
    PlaylistTagColors().insert(QStringLiteral("Morning"), QColor(0x20, 0xA0, 0x20));
    QImage chips(160, 22, QImage::Format_RGB32);
    chips.fill(Qt::white);
    {
        QPainter p(&chips);
        TPlaylistRowDelegate::PaintTagChips(p, chips.rect(), base, QStringLiteral("Morning\tNews"));
    }
    EXPECT_GT(countColor(chips, QColor(0x20, 0xA0, 0x20), 10), 50);
    EXPECT_GT(countColor(chips, QColor(0xD6, 0xE4, 0xF5), 10), 50);
    PlaylistTagColors().clear();
}

TEST(PlaylistView, GrabsPlainSelectedAndMarked)
{
    ViewFixture f;
    TPlaylist &pl = f.frame.Pl;
    // Each call returns two images; the second is read at twice the first's coordinates further
    // down.
    const QList<QImage> plain = orvanta::test::saveScreenshots(*f.view, QStringLiteral("playlist_view_plain"));
    ASSERT_EQ(plain.size(), 2);
    f.frame.Selected = {1, 2};
    f.frame.Focused = 2;
    f.view->PullSelection();
    orvanta::test::saveScreenshots(*f.view, QStringLiteral("playlist_view_selected"));

    // Row 4 now duplicates row 0, so both are marked while row 3 is not.
    pl.GetPlaylistItem(4)->FN = pl.GetPlaylistItem(0)->FN;
    f.view->SetShowDuplicates(true);
    f.frame.Selected = {};
    f.frame.Focused = -1;
    f.view->PullSelection();
    const QList<QImage> marked = orvanta::test::saveScreenshots(*f.view, QStringLiteral("playlist_view_marks"));
    ASSERT_EQ(marked.size(), 2);
    // The red frame runs along the marked rows only.
    const QPoint origin = f.view->FLV->viewport()->mapTo(f.view.get(), QPoint());
    const QRect row4 = f.cellRect(4, colTrackTitle).translated(origin);
    const QRect row3 = f.cellRect(3, colTrackTitle).translated(origin);
    EXPECT_GT(countColor(marked[0].copy(row4), QColor(0xFF, 0, 0), 10), 20);
    EXPECT_EQ(countColor(marked[0].copy(row3), QColor(0xFF, 0, 0), 10), 0);
    // The same row rectangle scaled by 2 for the double-size grab.
    const QRect row4x2(row4.topLeft() * 2, row4.size() * 2);
    EXPECT_GT(countColor(marked[1].copy(row4x2), QColor(0xFF, 0, 0), 10), 20);

    // Grid lines: between rows always, between columns unless only horizontal ones are asked for.
    const QColor grid(0xF3, 0xF3, 0xF3);
    const QRect row2 = f.cellRect(2, colTrackTitle).translated(origin);
    // Applies both grid flags, regrabs the view, and compares one pixel exactly with the grid
    // colour.
    auto gridPixels = [&](bool AGrid, bool AHorz, int AX, int AY) {
        f.prof.PlaylistGrid = AGrid;
        f.prof.PlaylistGridHorz = AHorz;
        f.view->UpdateProfileSettings();
        return f.view->grab().toImage().pixelColor(AX, AY) == grid;
    };
    // No grid gives no line under row 2; with grid and horizontal-only there is a line under it
    // but none at its right edge; grid without horizontal-only adds the line at the right edge.
    EXPECT_FALSE(gridPixels(false, false, row2.center().x(), row2.bottom()));
    EXPECT_TRUE(gridPixels(true, true, row2.center().x(), row2.bottom()));
    EXPECT_FALSE(gridPixels(true, true, row2.right(), row2.center().y()));
    EXPECT_TRUE(gridPixels(true, false, row2.right(), row2.center().y()));
    orvanta::test::saveScreenshots(*f.view, QStringLiteral("playlist_view_grid"));
}

TEST(PlaylistView, StartTimeDialogFixesTheSelectedRow)
{
    ViewFixture f;
    {
        TfrmSetStartTime d(nullptr, DateTimeFromQt(QDateTime(QDate(2026, 12, 14), QTime(14, 35))));
        // A start of 14:35 shows as 15:00 in the picker.
        EXPECT_EQ(d.DateTimePicker1->time(), QTime(15, 0));
        EXPECT_TRUE(d.DateTimePicker1->isEnabled());
        d.chContinuous->setChecked(true);
        EXPECT_FALSE(d.DateTimePicker1->isEnabled());
        d.chContinuous->setChecked(false);
        orvanta::test::saveScreenshots(d, QStringLiteral("playlist_start_time_dialog"));
    }
    f.frame.Selected = {1};
    f.frame.Focused = 1;
    f.view->PullSelection();
    orvanta::test::whenModal<TfrmSetStartTime>([](TfrmSetStartTime &d) {
        d.DateTimePicker1->setTime(QTime(15, 0));
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    // Row 1 is fixed at 15:00:00, and row 2 follows 2:05 later, after Coffee's 125000 ms; row 0,
    // above the selection, gets no time.
    f.view->Calculatestarttime1->trigger();
    EXPECT_TRUE(ColumnText(f.frame.Pl, 0, colStartTime).isEmpty());
    EXPECT_EQ(ColumnText(f.frame.Pl, 1, colStartTime), QStringLiteral("15:00:00"));
    EXPECT_EQ(ColumnText(f.frame.Pl, 2, colStartTime), QStringLiteral("15:02:05"));
    EXPECT_FALSE(f.view->ContinuousStartTime());
    EXPECT_FALSE(f.prof.ContinuousStartTime);
    // A rebuild keeps the fixed time.
    f.view->RefreshView(true);
    EXPECT_EQ(ColumnText(f.frame.Pl, 2, colStartTime), QStringLiteral("15:02:05"));

    // Continuous: every second from the selected row at the current time.
    orvanta::test::whenModal<TfrmSetStartTime>([](TfrmSetStartTime &d) {
        EXPECT_EQ(d.DateTimePicker1->time(), QTime(15, 0));
        d.chContinuous->setChecked(true);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    f.view->Calculatestarttime1->trigger();
    EXPECT_TRUE(f.view->ContinuousStartTime());
    EXPECT_TRUE(f.prof.ContinuousStartTime);
    const double now = NowDateTime();
    // Clearing row 1's time and waiting just over a second shows the continuous mode filling it
    // again on its own.
    f.frame.Pl.GetPlaylistItem(1)->StartTime = -1;
    orvanta::test::settleFor(1100);
    const double first = f.frame.Pl.GetPlaylistItem(1)->StartTime;
    // Start times are fractions of a day, so × 86400 gives seconds since midnight, which must be
    // within 3 s of now.
    EXPECT_NEAR(first * 86400.0, (now - std::floor(now)) * 86400.0, 3.0);
    // Row 2's gap after row 1 in seconds, pinned to a millisecond.
    EXPECT_NEAR((f.frame.Pl.GetPlaylistItem(2)->StartTime - first) * 86400.0, 125.0565, 1e-3);
    // Turned off so the once-a-second update stops before the fixture is destroyed.
    f.view->SetContinuousStartTime(false);
}

TEST(PlaylistView, ColumnDialogShowsAndHidesColumns)
{
    ViewFixture f;
    int changes = 0;
    f.view->OnColumnsChange = [&changes](TPlaylistFr *) { ++changes; };
    QHeaderView *h = f.view->FLV->header();
    // The default layout: "#" first, then the start time.
    EXPECT_EQ(h->logicalIndex(0), colNumber);
    EXPECT_EQ(h->logicalIndex(1), colStartTime);
    EXPECT_TRUE(h->isSectionHidden(colArtist));
    // The dialog lists one entry per column, in logical column order; Button1 applies the changes.
    orvanta::test::whenModal<TPlaylistColumnsFrm>([](TPlaylistColumnsFrm &d) {
        ASSERT_EQ(d.ListView1->count(), ColumnCount);
        EXPECT_EQ(d.ListView1->item(colArtist)->text(), QStringLiteral("Artist"));
        EXPECT_EQ(d.ListView1->item(colNumber)->checkState(), Qt::Checked);
        d.ListView1->item(colArtist)->setCheckState(Qt::Checked);
        d.ListView1->item(colNumber)->setCheckState(Qt::Unchecked);
        orvanta::test::saveScreenshots(d, QStringLiteral("playlist_columns_dialog"));
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    f.view->ShowColumnEditor();
    EXPECT_FALSE(h->isSectionHidden(colArtist));
    EXPECT_TRUE(h->isSectionHidden(colNumber));
    EXPECT_EQ(changes, 1);
    // The row icon moves to the first visible column.
    EXPECT_EQ(f.view->Model()->MainColumn(), colStartTime);
    EXPECT_EQ(f.view->Model()->IconIndex(0, colStartTime), 0);

    // Cancel changes nothing; hiding every column leaves column 0 the main one.
    orvanta::test::whenModal<TPlaylistColumnsFrm>([](TPlaylistColumnsFrm &d) {
        d.ListView1->item(colArtist)->setCheckState(Qt::Unchecked);
        // Button2 closes without applying, so Artist stays visible.
        QTest::mouseClick(d.Button2, Qt::LeftButton);
    });
    f.view->ShowColumnEditor();
    EXPECT_FALSE(h->isSectionHidden(colArtist));
    // The dialog is built directly on the list, with no modal run, and Apply is called after
    // unchecking every column.
    TPlaylistColumnsFrm all(nullptr, *f.view->FLV);
    for (int c = 0; c < all.ListView1->count(); ++c)
        all.ListView1->item(c)->setCheckState(Qt::Unchecked);
    all.Apply();
    EXPECT_EQ(FirstVisibleColumn(*f.view->FLV), 0);
}
