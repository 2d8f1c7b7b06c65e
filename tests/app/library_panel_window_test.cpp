// The left panel of the running main window on the screens an operator meets first (offscreen screens of
// 1280x800 and 1920x1080): the user tag colours on the playlist's chips (at start, after the tag editor's
// OK, after a profile load), the auto-intro rule's tags as chips with the delete dialog behind their
// control, the information strip's fields, the search page's room and its buttons, and the explorer's
// first folder.

#include "app/startup/tag_edit_init.h"
#include "app/ui/broadcast_install.h"
#include "mainwindow/ui/plmain_stages.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_profileitems.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "frames/playlist/playlist_columns.h"
#include "frames/ui/fr_playlist.h"
#include "frames/ui/playlist_row_delegate.h"
#include "frames/ui/playlist_tree.h"
#include "library/db/dm_sqlite.h"
#include "library/info/tag_manager.h"
#include "library/ui/fr_fileexplorer.h"
#include "library/ui/fr_fileinfo.h"
#include "library/ui/fr_search.h"
#include "library/ui/frm_tagdelete.h"
#include "library/ui/frm_taglist.h"
#include "library/ui/mz_tags_list.h"
#include "library/ui/search_list_view.h"
#include "library/ui/search_model.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "modal_dialogs.h"
#include "no_sound_cards.h"
#include "player/core/dm_player.h"
#include "screenshots.h"
#include "settingsui/ui/frm_autointro.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "test_env.h"
#include "test_files.h"
#include "tone_wav_util.h"
#include "recording_boxes.h"
#include "main_window_harness.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using orvanta::test::settleUntil;
using orvanta::test::whenModal;

namespace {

const QString kLongArtist = QStringLiteral("Cedar Fox and the Midnight Harbour Lantern Orchestra of Greater Riverside");

// A second of tone as MP3 with an artist tag, made by ffmpeg.
QString makeTaggedMp3(const QString &AFile, const QString &AArtist)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("sine=frequency=441:sample_rate=44100:duration=1"), QStringLiteral("-metadata"),
             QStringLiteral("artist=") + AArtist, QStringLiteral("-metadata"), QStringLiteral("title=Harbour"), AFile});
    return p.waitForFinished(30000) && p.exitCode() == 0 ? AFile : QString();
}

int countNear(const QImage &AImage, const QColor &AColor, int ATolerance)
{
    int n = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            if (std::abs(c.red() - AColor.red()) <= ATolerance && std::abs(c.green() - AColor.green()) <= ATolerance &&
                std::abs(c.blue() - AColor.blue()) <= ATolerance)
                ++n;
        }
    return n;
}

// The program's modules in their start order, a ":decode" output, a playlist of one tagged file handed over
// on the command line and a tag list with Ballad in blue and Drive in green.
class LibraryPanel : public orvanta::test::MainWindowHarness
{
protected:
    void SetUp() override
    {
        openRunningProgram(QStringLiteral("leftpanel"));
        if (HasFatalFailure())
            return;
        writeTagList(0xFF0000);

        Music = orvanta::test::makeScratchDir(QStringLiteral("leftpanel-music")) + QLatin1Char('/');
        Song = makeTaggedMp3(Music + QStringLiteral("harbour.mp3"), kLongArtist);
        ASSERT_FALSE(Song.isEmpty());
        writeTone(Music + QStringLiteral("plain.wav"), 2.0);
        writeFile(Music + QStringLiteral("list.m3u"), "#EXTM3U\r\n" + Song.toUtf8() + "\r\n" +
                                                          (Music + QStringLiteral("plain.wav")).toUtf8() + "\r\n");

        startRunningWindow({QStringLiteral("list"), Music + QStringLiteral("list.m3u")}, [this] {
            Windows = std::make_unique<TSettingsSubDialogs>([](int, int) {});
            // The song carries two user tags in the database, as the strip or a library build leaves them.
            TPlaylistEntry t;
            orvanta::library::ReadTrackInfo(Song, t, orvanta::library::rfAddInfo);
            t.TagsList = QStringLiteral("Ballad\tDrive");
            ASSERT_EQ(orvanta::library::WriteTrackInfo(Song, t, orvanta::library::wfAddInfo) & trAdd, trAdd);
        });
        if (HasFatalFailure())
            return;
        Form->show();
        ASSERT_TRUE(settleUntil([this] { return runningStagesDone(); }, 20000));
        // The whole screen, as an operator's station shows it.
        Form->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        settleUntil([] { return false; }, 200);
        ASSERT_TRUE(settleUntil([this] { return playlist() && playlist()->Count() == 2; }, 10000));
    }
    void windowClosed() override { Windows.reset(); }

    void writeTagList(TColor ABallad)
    {
        writeFile(Data + QStringLiteral("tagslist.lst"),
                  QStringLiteral("[Ballad]\r\nColor=%1\r\n[Drive]\r\nColor=%2\r\n").arg(ABallad).arg(0x00C000).toLatin1());
    }
    TPlaylist *playlist() const { return Form->PlaylistPage() ? Form->PlaylistPage()->Playlist() : nullptr; }
    TPlaylistFr *view() const { return playlist() ? TPlaylistFr::GetFrame(playlist()) : nullptr; }
    // The tags cell of the song's row as painted.
    QImage tagsCell()
    {
        TPlaylistFr *fr = view();
        fr->FLV->setColumnHidden(orvanta::playlistview::colTags, false);
        fr->FLV->header()->resizeSection(orvanta::playlistview::colTags, 160);
        fr->FLV->scrollTo(fr->FLV->model()->index(0, orvanta::playlistview::colTags));
        QCoreApplication::processEvents();
        const QRect cell = fr->FLV->visualRect(fr->FLV->model()->index(0, orvanta::playlistview::colTags));
        return fr->FLV->viewport()->grab(cell).toImage();
    }
    // Fills the search page's list with AHowMany rows and counts those shown whole.
    static int visibleSearchRows(TSearchFr &APage, int AHowMany)
    {
        QList<TLibraryTrack> rows;
        for (int i = 0; i < AHowMany; ++i)
            rows.append({1000 + i, QStringLiteral("/nowhere/track%1.mp3").arg(i)});
        APage.Model()->SetRows(rows);
        APage.FLV->doItemsLayout();
        QCoreApplication::processEvents();
        const QRect view = APage.FLV->viewport()->rect();
        int shown = 0;
        for (int r = 0; r < AHowMany; ++r)
            if (view.contains(APage.FLV->visualRect(APage.Model()->index(r, 0))))
                ++shown;
        APage.Model()->SetRows({});
        return shown;
    }
    bool screenIs(QSize ASize) const { return QGuiApplication::primaryScreen()->size() == ASize; }
    void grabLeftPanel(const QString &AName)
    {
        Form->LeftPanel->PageControl1->setCurrentWidget(Form->LeftPanel->TabSheet2);
        QCoreApplication::processEvents();
        orvanta::test::saveScreenshots(*Form->LeftPanel->pnLeft, AName);
    }

    QString Music, Song;
    std::unique_ptr<TSettingsSubDialogs> Windows;
};

class LibraryPanel1280 : public LibraryPanel
{
};
class LibraryPanel1920 : public LibraryPanel
{
};

} // namespace

TEST_F(LibraryPanel1280, TagColoursOfTheListFileReachThePlaylistChips)
{
    // At start.
    EXPECT_EQ(PlaylistTagColor(QStringLiteral("Ballad")), QColor(0, 0, 255));
    EXPECT_EQ(PlaylistTagColor(QStringLiteral("drive")), QColor(0, 0xC0, 0)) << "letter case ignored";
    ASSERT_TRUE(settleUntil([this] { return playlist()->GetPlaylistItem(0)->T.TagsList == QStringLiteral("Ballad\tDrive"); }, 10000))
        << playlist()->GetPlaylistItem(0)->T.TagsList.toStdString();
    QImage cell = tagsCell();
    EXPECT_GT(countNear(cell, QColor(0, 0, 255), 40), 40);
    EXPECT_GT(countNear(cell, QColor(0, 0xC0, 0), 40), 40);

    // After the tag editor's OK: the strip's tag field, shown by a click, opens the editor.
    using namespace orvanta::library;
    auto *info = Form->LeftPanel->pnFileInfo->findChild<TFileInfoFr *>();
    ASSERT_NE(info, nullptr);
    auto *chips = info->findChild<TTagsList *>(QStringLiteral("TagsList1"));
    ASSERT_NE(chips, nullptr);
    QTest::mouseClick(chips, Qt::LeftButton, {}, QPoint(5, chips->height() / 2));
    ASSERT_TRUE(chips->AddButton()->isVisible());
    bool edited = false;
    whenModal<TTagListEditFrm>([&](TTagListEditFrm &d) {
        d.LV->setCurrentRow(0);
        d.SetRowColor(0x0000FF); // red
        QTest::mouseClick(d.btOK, Qt::LeftButton);
        edited = true;
    });
    QTest::mouseClick(chips->AddButton(), Qt::LeftButton);
    ASSERT_TRUE(edited);
    EXPECT_EQ(PlaylistTagColor(QStringLiteral("Ballad")), QColor(255, 0, 0));
    cell = tagsCell();
    EXPECT_GT(countNear(cell, QColor(255, 0, 0), 40), 40);
    EXPECT_EQ(countNear(cell, QColor(0, 0, 255), 40), 0);

    // After a profile load: the file changed outside meanwhile.
    writeTagList(0x00FFFF); // yellow
    ASSERT_TRUE(Form->LoadProfile(QString()));
    ASSERT_TRUE(settleUntil([] { return PlaylistTagColor(QStringLiteral("Ballad")) == QColor(255, 255, 0); }, 10000));
}

TEST_F(LibraryPanel1280, AutoIntroTagsAreChipsAndTheirControlOpensTheDeleteDialog)
{
    Profile->AutoJingles->Clear();
    TAutoJingle *rule = Profile->AutoJingles->Add();
    rule->Name = QStringLiteral("Drive intros");
    rule->TagsFilter = true;
    rule->TagsList = QStringLiteral("Drive\tBallad\tLate night");
    bool ruleSeen = false;
    whenModal<TAutoIntroFrm>([&](TAutoIntroFrm &list) {
        // OK without a change stores the same text, in the same order.
        whenModal<TAutoIntroRuleFrm>([&](TAutoIntroRuleFrm &e) {
            EXPECT_EQ(e.TagsList1->Tags(), (QStringList{QStringLiteral("Drive"), QStringLiteral("Ballad"), QStringLiteral("Late night")}));
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
        });
        list.lvRules->setCurrentRow(0);
        QTest::mouseClick(list.btEdit, Qt::LeftButton);
        EXPECT_EQ(Profile->AutoJingles->Items(0)->TagsList, QStringLiteral("Drive\tBallad\tLate night"));

        // The delete control opens the delete dialog; the selected tag leaves the rule.
        whenModal<TAutoIntroRuleFrm>([&](TAutoIntroRuleFrm &e) {
            ASSERT_TRUE(e.TagsList1->DelButton()->isVisible());
            const QString caption = e.TagsList1->DelButton()->text();
            const QFontMetrics fm(e.TagsList1->DelButton()->font());
            for (const QChar c : caption)
                EXPECT_TRUE(fm.inFont(c)) << "no glyph for U+" << std::hex << int(c.unicode());
            bool deleted = false;
            whenModal<TTagDeleteFrm>([&](TTagDeleteFrm &d) {
                ASSERT_EQ(d.LV->count(), 3);
                d.LV->item(1)->setSelected(true);
                orvanta::test::saveScreenshots(d, QStringLiteral("library_panel_tag_delete"));
                QTest::mouseClick(d.btOK, Qt::LeftButton);
                deleted = true;
            });
            QTest::mouseClick(e.TagsList1->DelButton(), Qt::LeftButton);
            EXPECT_TRUE(deleted);
            EXPECT_EQ(e.TagsList1->Tags(), (QStringList{QStringLiteral("Drive"), QStringLiteral("Late night")}));
            orvanta::test::saveScreenshots(e, QStringLiteral("library_panel_autointro_rule_chips"));
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
        });
        list.lvRules->setCurrentRow(0);
        QTest::mouseClick(list.btEdit, Qt::LeftButton);
        EXPECT_EQ(Profile->AutoJingles->Items(0)->TagsList, QStringLiteral("Drive\tLate night"));
        ruleSeen = true;
        list.close();
    });
    QAction *open = Form->findChild<QAction *>(QStringLiteral("AutoIntro1"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    EXPECT_TRUE(ruleSeen);
}

TEST_F(LibraryPanel1280, InformationStripShowsTheStartOfItsFields)
{
    using namespace orvanta::library;
    auto *info = Form->LeftPanel->pnFileInfo->findChild<TFileInfoFr *>();
    ASSERT_NE(info, nullptr);
    auto *artist = info->findChild<QLineEdit *>(QStringLiteral("artist"));
    // Another item first, so that the song is read and shown afresh.
    Form->PlaylistPage()->SelectOnly(1);
    ASSERT_TRUE(settleUntil([&] { return info->InfoFileName() == Music + QStringLiteral("plain.wav") && artist->text().isEmpty(); }, 10000));
    Form->PlaylistPage()->SelectOnly(0);
    ASSERT_TRUE(settleUntil([&] { return info->InfoFileName() == Song && artist->text() == kLongArtist; }, 10000));
    ASSERT_EQ(artist->text(), kLongArtist);
    ASSERT_LT(artist->width(), artist->fontMetrics().horizontalAdvance(kLongArtist)) << "the text is longer than the field";
    // "Cedar Fox" shows from its first letter: the text is scrolled to its start and the words fit.
    EXPECT_EQ(artist->cursorPosition(), 0);
    EXPECT_LE(artist->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 4);
    EXPECT_GT(artist->width(), artist->fontMetrics().horizontalAdvance(QStringLiteral("Cedar Fox")) + 8);
    auto *file = info->findChild<QLineEdit *>(QStringLiteral("lbTagFileName"));
    EXPECT_EQ(file->cursorPosition(), 0);
    // The tag field holds two chips: " Ballad " and " Drive " with the gaps and the add button beside them.
    auto *chips = info->findChild<TTagsList *>(QStringLiteral("TagsList1"));
    const QFontMetrics fm(chips->font());
    const int twoChips = 3 + fm.horizontalAdvance(QStringLiteral(" Ballad ")) + 5 + fm.horizontalAdvance(QStringLiteral(" Drive ")) +
                         fm.horizontalAdvance(QStringLiteral(" ... ")) + 3 + 22;
    EXPECT_GE(chips->width(), twoChips);
    grabLeftPanel(QStringLiteral("library_panel_1280x800"));
}

TEST_F(LibraryPanel1280, SearchListTakesTheRoomAndEveryButtonIsReadable)
{
    Form->LeftPanel->PageControl1->setCurrentWidget(Form->LeftPanel->TabSheet2);
    auto *page = Form->LeftPanel->TabSheet2->findChild<TSearchFr *>();
    ASSERT_NE(page, nullptr);
    QCoreApplication::processEvents();
    // With the library pages in it the window still fits the screen, and the result list shows eight rows
    // (the effects have a page of their own, so the list shares the height only with the information strip
    // and the event log).
    EXPECT_LE(Form->height(), QGuiApplication::primaryScreen()->availableGeometry().height());
    EXPECT_GE(visibleSearchRows(*page, 30), 8);

    // Every button shows a picture or text whose every character the default fonts hold.
    for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(page))
            continue;
        EXPECT_TRUE(!b->icon().isNull() || !b->text().trimmed().isEmpty()) << qPrintable(b->objectName());
        const QFontMetrics fm(b->font());
        for (const QChar c : b->text())
            EXPECT_TRUE(c.isSpace() || fm.inFont(c)) << qPrintable(b->objectName()) << " has no glyph for U+" << std::hex
                                                     << int(c.unicode());
    }

    // After the tag cache was cleared a search says its results may be incomplete.
    page->RunSearch();
    EXPECT_FALSE(page->findChild<QLabel *>(QStringLiteral("lbStatus"))->text().contains(QStringLiteral("incomplete")));
    QAction *clear = Form->findChild<QAction *>(QStringLiteral("Cleartagcache1"));
    ASSERT_NE(clear, nullptr);
    clear->trigger();
    ASSERT_TRUE(dmSQLite && dmSQLite->CachePurged());
    page->RunSearch();
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("lbStatus"))->text().contains(
        QStringLiteral("results may be incomplete until the library is rebuilt")));
    dmSQLite->SetCachePurged(false);
}

TEST_F(LibraryPanel1280, ExplorerStartsAtTheUsersHome)
{
    auto *explorer = Form->LeftPanel->TabSheet1->findChild<orvanta::library::TFileExplorerFr *>();
    ASSERT_NE(explorer, nullptr);
    EXPECT_EQ(explorer->Folder(), QDir::homePath());
}

TEST_F(LibraryPanel1920, LeftPanelGrab)
{
    auto *page = Form->LeftPanel->TabSheet2->findChild<TSearchFr *>();
    ASSERT_NE(page, nullptr);
    grabLeftPanel(QStringLiteral("library_panel_1920x1080"));
    // The tab pages take the height a taller window gives.
    EXPECT_GE(visibleSearchRows(*page, 30), 8);
}
