// The track-information panel on a playlist page: it follows the focused item through the main player's
// controller, reads tags, technical line and cover in the background (the cover scaled by the helper
// program), drops results that arrive after the selection moved, saves edits through WriteTrackInfo, and
// opens the cover at full size.
#include "library_ui_util.h"
#include "media_fixture.h"
#include "modal_dialogs.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_env.h"

#include "core/settings/com_trackdb.h"
#include "core/util/mz_datetime.h"
#include "library/info/fileinfo_readers.h"
#include "library/info/tag_manager.h"
#include "library/info/tagger.h"
#include "library/library_storage.h"
#include "library/ui/fr_fileinfo.h"
#include "library/ui/frm_coverview.h"
#include "library/ui/mz_tags_list.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMutexLocker>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvanta::library;

namespace {

// Each test gets a scratch folder, a SQLite store for extra track info, and a world with three
// items. Rows 0 and 1 are tracks with their own folder and cover, and row 2 is a comment line. The
// panel is tied to the world's controller.
class FileInfoPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dir = orvanta::test::makeScratchDir(QStringLiteral("fileinfo_panel"));
        SetUseTagReadHelper(false);
        InitTagLibLoader();
        SetTagEditorParams(TTagEditorParams::Create(QString(), false, true));
        TDatabaseParams p;
        p.DBPath = Dir + QStringLiteral("/tracks.db");
        p.UsrDir = Dir + QLatin1Char('/');
        // The store must exist before track() runs, because track() writes extra info and expects
        // the trAdd bit back.
        InitAdditionalInfoStorage(aiSQLite, p);
        World = std::make_unique<TLibraryPagesWorld>();
        // Two tracks in folders of their own, each with its cover, a BPM and user tags; a comment line.
        First = track(QStringLiteral("one"), QStringLiteral("First title"), QStringLiteral("Ann Artist"), QSize(300, 200),
                      Qt::red, QStringLiteral("rock\tnight"));
        Second = track(QStringLiteral("two"), QStringLiteral("Second title"), QStringLiteral("Bob Band"), QSize(120, 240),
                       Qt::blue, QStringLiteral("jazz"));
        // The "#" item becomes a comment row. Tests that call Fill later append after these three,
        // so their items start at row 3.
        World->Fill({First, Second, QStringLiteral("#News at nine")});
        Panel = std::make_unique<TFileInfoFr>(QStringLiteral(ORVANTA_HELPER_PATH));
        // The controller is given to the panel before Initialize.
        Panel->SetPlaybackControl(World->Control.get());
        Panel->Initialize();
        Panel->resize(760, 95);
        Panel->show();
        // As the main window does: a selection change of the displayed page refreshes the panel.
        World->Control->OnPlaybackEvent = [this](TPlaybackControl *, TPlaybackNotifyType AType) {
            if (AType == plnSelectionChange)
                Panel->UpdateTagEdit(false, -1);
        };
    }
    // The order matters: any open cover window is closed, then the panel is destroyed, then the
    // world is reset only after no reader is running. If that wait fails, the assertion returns
    // early and World is released by the fixture's destructor instead.
    void TearDown() override
    {
        // When no cover window is open, CoverView() is null here, and deleting null does nothing.
        delete CoverView();
        Panel.reset();
        ASSERT_TRUE(orvanta::test::settleUntil([] { return TFileInfoReaders::Running() == 0; }, 10000));
        World.reset();
    }

    // Makes folder/song.mp3 with the given title and artist, and folder.jpg as a single-colour
    // cover of ACover size. It then writes the tags, BPM 128 and play count 3 as extra info, and
    // returns the audio file's path.
    QString track(const QString &AFolder, const QString &ATitle, const QString &AArtist, QSize ACover, Qt::GlobalColor AColor,
                  const QString &ATags)
    {
        const QString folder = Dir + QLatin1Char('/') + AFolder;
        QDir().mkpath(folder);
        const QString fn = MakeAudioFile(folder, QStringLiteral("song.mp3"), ATitle, AArtist);
        EXPECT_FALSE(fn.isEmpty());
        // For "one" this is a 300x200 red picture, which the panel later shows scaled to 83x55.
        QImage cover(ACover, QImage::Format_RGB32);
        cover.fill(AColor);
        EXPECT_TRUE(cover.save(folder + QStringLiteral("/folder.jpg"), "JPEG"));
        TPlaylistEntry t;
        // The file's own fields are read first, so that the write below keeps its title and
        // artist.
        ReadTrackInfo(fn, t, rfAddInfo);
        // Tags are tab-separated: "rock\tnight" shows as the two tags rock and night.
        t.TagsList = ATags;
        t.BPM = QStringLiteral("128");
        t.PlayCount = 3;
        EXPECT_EQ(WriteTrackInfo(fn, t, wfAddInfo) & trAdd, trAdd);
        return fn;
    }

    // Selects ARow and waits until the panel has shown its reading.
    bool focus(int ARow)
    {
        // The spy is created before the selection changes, so a result handled during SelectOnly
        // is not missed.
        QSignalSpy shown(Panel.get(), &TFileInfoFr::ResultHandled);
        World->Page->SelectOnly(ARow);
        // Only a ResultHandled for the current TagId with the accepted flag true counts. Results
        // for earlier requests, or dropped ones, keep it waiting until the 10 s limit.
        return orvanta::test::settleUntil(
            [&] {
                for (const QList<QVariant> &s : shown)
                    if (s.at(0).toInt() == Panel->TagId() && s.at(1).toBool())
                        return true;
                return false;
            },
            10000);
    }
    // Looks up a panel child by object name; returns null if it is not found.
    template <class T> T *child(const char *AName) { return Panel->findChild<T *>(QLatin1String(AName)); }

    QString Dir, First, Second;
    std::unique_ptr<TLibraryPagesWorld> World;
    std::unique_ptr<TFileInfoFr> Panel;
};

} // namespace

TEST_F(FileInfoPanel, ShowsTheFocusedItemsTagsTechnicalLineAndCover)
{
    ASSERT_TRUE(focus(0));
    EXPECT_EQ(child<QLineEdit>("artist")->text(), QStringLiteral("Ann Artist"));
    EXPECT_EQ(child<QLineEdit>("title")->text(), QStringLiteral("First title"));
    EXPECT_EQ(child<TTagsList>("TagsList1")->Tags(), (QStringList{QStringLiteral("rock"), QStringLiteral("night")}));
    // The file name field carries the full path in its tooltip.
    EXPECT_EQ(child<QLineEdit>("lbTagFileName")->toolTip(), First);
    const QString info = child<QLabel>("mpinfo")->text();
    EXPECT_TRUE(info.startsWith(QStringLiteral("MP3 "))) << info.toStdString();
    EXPECT_TRUE(info.contains(GetAudioInfo(First).trimmed())) << info.toStdString();
    // The technical lines are separated by "\r\n".
    EXPECT_TRUE(info.contains(QStringLiteral("BPM: 128\r\nPlaycount: 3"))) << info.toStdString();
    EXPECT_TRUE(info.endsWith(QStringLiteral("Played: n/a"))) << info.toStdString();
    // The save button stays hidden until an edit starts.
    EXPECT_FALSE(child<QToolButton>("btSaveTag2")->isVisible());

    // The cover comes back from the helper scaled into the 83-pixel box, proportions kept.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !Panel->CoverBitmap().isNull(); }, 10000));
    const QImage cover = Panel->CoverBitmap();
    // Width is the limit here: 300 becomes 83, and height 200*83/300 = 55.3 becomes 55. Dividing
    // by the device-pixel ratio compares logical sizes.
    EXPECT_EQ(cover.size() / cover.devicePixelRatio(), QSize(83, 55));
    // JPEG only approximates the fill colour, so the test checks a threshold rather than exactly
    // 255.
    EXPECT_GT(qRed(cover.pixel(cover.width() / 2, cover.height() / 2)), 200);
    orvanta::test::saveScreenshots(*Panel, QStringLiteral("fileinfo_panel"));

    ASSERT_TRUE(focus(1));
    EXPECT_EQ(child<QLineEdit>("artist")->text(), QStringLiteral("Bob Band"));
    EXPECT_EQ(child<TTagsList>("TagsList1")->Tags(), QStringList{QStringLiteral("jazz")});
    ASSERT_TRUE(orvanta::test::settleUntil(
        [&] { return !Panel->CoverBitmap().isNull() && qBlue(Panel->CoverBitmap().pixel(10, 10)) > 200; }, 10000));
    // Height is the limit here: 240 becomes 83, and width 120*83/240 = 41.5 becomes 41.
    EXPECT_EQ(Panel->CoverBitmap().size() / Panel->CoverBitmap().devicePixelRatio(), QSize(41, 83));

    // A comment line is no track: the panel empties and is disabled.
    World->Page->SelectOnly(2);
    EXPECT_TRUE(child<QLineEdit>("artist")->text().isEmpty());
    EXPECT_FALSE(child<QWidget>("Panel1")->isEnabled());
    EXPECT_TRUE(Panel->CoverBitmap().isNull());
    EXPECT_TRUE(Panel->InfoFileName().isEmpty());
}

TEST_F(FileInfoPanel, EditsAreSavedAndReadBack)
{
    ASSERT_TRUE(focus(0));
    QLineEdit *artist = child<QLineEdit>("artist");
    artist->setFocus();
    // selectAll followed by typing replaces the whole field.
    artist->selectAll();
    QTest::keyClicks(artist, QStringLiteral("New Artist"));
    EXPECT_TRUE(Panel->Editing());
    EXPECT_TRUE(child<QToolButton>("btSaveTag2")->isVisible());
    EXPECT_TRUE(child<QToolButton>("btDiscard")->isVisible());
    // While editing, another selection does not overwrite the fields.
    World->Page->SelectOnly(1);
    EXPECT_EQ(artist->text(), QStringLiteral("New Artist"));
    child<QLineEdit>("title")->clear();
    child<TTagsList>("TagsList1")->SetTagsString(QStringLiteral("rock\tnight\tmorning"));
    // Return saves the artist, the cleared title and the three tags to First, the file being
    // edited, even though the selection has moved to row 1.
    QTest::keyClick(artist, Qt::Key_Return);
    EXPECT_FALSE(Panel->Editing());
    EXPECT_FALSE(child<QToolButton>("btSaveTag2")->isVisible());

    TPlaylistEntry back;
    // Both bits must be set: the file's tag was read, and so was its extra info.
    ASSERT_EQ(ReadTrackInfo(First, back, rfAddInfo) & (trTag | trAdd), trTag | trAdd);
    EXPECT_EQ(back.Artist, QStringLiteral("New Artist"));
    EXPECT_EQ(back.Title.trimmed(), QString()); // an empty title is written as one blank
    EXPECT_FALSE(back.Title.isEmpty());
    EXPECT_EQ(back.TagsList, QStringLiteral("rock\tnight\tmorning"));
    // No recorded message means nothing was refused or reported as failing.
    EXPECT_TRUE(World->Boxes.Texts.isEmpty()) << World->Boxes.Texts.join(QLatin1Char('|')).toStdString();

    // Escape throws the edits away and reads the track again.
    World->Page->SelectOnly(2);
    ASSERT_TRUE(focus(0));
    QTest::keyClicks(artist, QStringLiteral("zzz"));
    EXPECT_TRUE(Panel->Editing());
    // The spy is made before Escape so that it catches the re-read Escape triggers.
    QSignalSpy shown(Panel.get(), &TFileInfoFr::ResultHandled);
    QTest::keyClick(artist, Qt::Key_Escape);
    EXPECT_FALSE(Panel->Editing());
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !shown.isEmpty(); }, 10000));
    // The re-read shows the saved "New Artist", not the discarded "zzz".
    EXPECT_EQ(artist->text(), QStringLiteral("New Artist"));

    // A stream cannot be saved.
    World->Fill({QStringLiteral("http://radio.example/stream")});
    World->Page->SelectOnly(3);
    QTest::keyClicks(artist, QStringLiteral("x"));
    QTest::keyClick(artist, Qt::Key_Return);
    EXPECT_TRUE(World->Boxes.Texts.contains(QStringLiteral("Cannot save tags for a stream.")))
        << World->Boxes.Texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(FileInfoPanel, AResultThatArrivesAfterTheSelectionMovedIsDropped)
{
    QSignalSpy handled(Panel.get(), &TFileInfoFr::ResultHandled);
    World->Page->SelectOnly(0);
    // Each new request increments TagId by one, as the next assertion checks.
    const int firstRequest = Panel->TagId();
    World->Page->SelectOnly(1);
    const int secondRequest = Panel->TagId();
    ASSERT_EQ(secondRequest, firstRequest + 1);
    // Both reads report back, but only the result whose id equals secondRequest is handled as
    // accepted.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return handled.size() == 2; }, 10000));
    for (const QList<QVariant> &s : handled)
        EXPECT_EQ(s.at(1).toBool(), s.at(0).toInt() == secondRequest) << s.at(0).toInt();
    EXPECT_EQ(child<QLineEdit>("artist")->text(), QStringLiteral("Bob Band"));

    // A result for an older request changes nothing.
    TPlaylistEntry stale;
    stale.Artist = QStringLiteral("Stale");
    // Passing an old id directly leaves the fields unchanged.
    Panel->ShowReaderResult(firstRequest, stale, QStringLiteral("old"), QByteArray());
    EXPECT_EQ(child<QLineEdit>("artist")->text(), QStringLiteral("Bob Band"));

    // The same file again without force starts no reader.
    Panel->UpdateTagEdit(false, -1);
    EXPECT_EQ(Panel->TagId(), secondRequest);
    Panel->UpdateTagEdit(true, -1);
    EXPECT_EQ(Panel->TagId(), secondRequest + 1);
}

TEST_F(FileInfoPanel, CoverViewOpensFullSizeAndClosesOnAClickOrFocusLoss)
{
    ASSERT_TRUE(focus(0));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !Panel->CoverBitmap().isNull(); }, 10000));
    QWidget *box = child<QWidget>("PaintBox1");
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_NE(CoverView(), nullptr);
    // The window shows the cover at its stored 300x200, not the 83x55 used in the panel.
    EXPECT_EQ(CoverView()->Picture().size(), QSize(300, 200));
    EXPECT_EQ(CoverView()->size(), QSize(300, 200));
    EXPECT_TRUE(CoverView()->windowFlags() & Qt::FramelessWindowHint);
    orvanta::test::saveScreenshots(*CoverView(), QStringLiteral("cover_view"));

    // A click on the picture closes it; a click on the panel right after does not open it again.
    QTest::mouseClick(CoverView(), Qt::LeftButton);
    EXPECT_EQ(CoverView(), nullptr);
    // A click right after closing does not reopen the window. After a 350 ms wait the same click
    // does.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(CoverView(), nullptr);
    QTest::qWait(350);
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_NE(CoverView(), nullptr);

    // Another window takes the focus: it closes.
    QApplication::setActiveWindow(CoverView());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(orvanta::test::settleUntil([] { return CoverView() == nullptr; }, 2000));
}

// The same panel on a screen of device-pixel ratio 2 (the suite's environment sets it).
class FileInfoPanelHiDpi : public FileInfoPanel
{
};

TEST_F(FileInfoPanelHiDpi, TheCoverIsScaledForTheScreensPixels)
{
    // The suite's environment sets a ratio of 2.
    ASSERT_EQ(Panel->devicePixelRatioF(), 2.0);
    ASSERT_TRUE(focus(0));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !Panel->CoverBitmap().isNull(); }, 10000));
    // The logical 83x55 at ratio 2 becomes 166x110 physical pixels, since 200*166/300 = 110.7
    // becomes 110.
    EXPECT_EQ(Panel->CoverBitmap().size(), QSize(166, 110));
    EXPECT_EQ(Panel->CoverBitmap().devicePixelRatio(), 2.0);
    orvanta::test::saveScreenshots(*Panel, QStringLiteral("fileinfo_panel_hidpi"));
}

TEST(CoverViewSizes, TallPicturesShrinkToTheWorkAreaKeepingTheirProportions)
{
    // 300x200 fits and is kept. 800x2000 against 1050 halves to 400x1000. 1000x1000 at a work area
    // of exactly 1000 is kept. An empty picture stays 0x0.
    const struct
    {
        QSize Picture;
        int WorkArea;
        QSize Window;
    } cases[] = {
        {{300, 200}, 1000, {300, 200}}, {{800, 2000}, 1050, {400, 1000}}, {{1000, 1000}, 1000, {1000, 1000}}, {{0, 0}, 500, {0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CoverViewSize(c.Picture, c.WorkArea), c.Window) << c.Picture.width() << "x" << c.Picture.height();
}

TEST_F(FileInfoPanel, AtMostFiveReadersUntilTwoSecondsPassWithoutAStart)
{
    // Fresh copies miss the tag cache, so each reader waits for the tag library, held here.
    QStringList files;
    // Fresh copies of First, so that each reader has to wait for the tag library.
    for (int i = 0; i < 7; ++i) {
        files << Dir + QStringLiteral("/copy%1.mp3").arg(i);
        ASSERT_TRUE(QFile::copy(First, files.last()));
    }
    TFileInfoReaders readers;
    QList<int> ready;
    QObject::connect(&readers, &TFileInfoReaders::Ready, &readers,
                     [&](int ATagId, const TPlaylistEntry &, const QString &, const QByteArray &) { ready << ATagId; });
    {
        // While the lock is held no reader can finish, so each started reader stays counted.
        QMutexLocker held(&TagLibLock());
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(readers.Start(i + 1, files[i])) << i;
        EXPECT_EQ(TFileInfoReaders::Counted(), 5);
        // A sixth start is refused while five have been counted.
        EXPECT_FALSE(readers.Start(6, files[5]));
        // After CountResetMs pass with no start, the count resets and a new start is allowed
        // again.
        QTest::qWait(int(TFileInfoReaders::CountResetMs) + 100);
        EXPECT_TRUE(readers.Start(7, files[6]));
    }
    // Six results arrive: ids 1 to 5 and 7, never the refused 6. They are sorted because the
    // completion order varies.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return ready.size() == 6; }, 10000));
    std::sort(ready.begin(), ready.end());
    EXPECT_EQ(ready, (QList<int>{1, 2, 3, 4, 5, 7}));
}

TEST_F(FileInfoPanel, AnItemNamedWithDateMacrosShowsTodaysFile)
{
    const QString year = QString::number(DateTimeToQt(StationNow()).date().year());
    // The expected file is the item's name with the "?yyyy" part replaced by the station clock's
    // four-digit year.
    const QString today = Dir + QStringLiteral("/one/news") + year + QStringLiteral(".mp3");
    ASSERT_TRUE(QFile::copy(First, today));
    World->Fill({Dir + QStringLiteral("/one/news?yyyy.mp3")});
    // Fill appended the dated item after the three fixture rows, so it is row 3.
    ASSERT_TRUE(focus(3));
    EXPECT_EQ(Panel->InfoFileName(), today);
    EXPECT_EQ(child<QLineEdit>("artist")->text(), QStringLiteral("Ann Artist"));
}
