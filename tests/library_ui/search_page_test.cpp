// The search page over a real library: the debounced search, its query, the status count, the tag filter,
// a folder source with its temporary table, and the result actions into a real playlist page.
#include "search_page_util.h"

#include "modal_dialogs.h"
#include "screenshots.h"

#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "library/db/dm_sqlite.h"
#include "library/ui/fr_search.h"
#include "library/ui/frm_columns.h"
#include "library/ui/frm_taglist.h"
#include "library/ui/mz_tags_list.h"
#include "library/ui/search_list_view.h"
#include "library/ui/search_model.h"
#include "mainwindow/pages/page_frame.h"
#include "services/mainwindow/playlist_pages.h"
#include "services/mainwindow/sibling_msgs.h"
#include "services/mainwindow/sibling_records.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "platform/wndmsg/wnd_client.h"
#include "platform/wndmsg/wnd_server.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>

using orvanta::test::settleUntil;
using orvanta::test::whenModal;

namespace {

// One playlist page as the main window's page set, active and registered with the player's controller.
class TOnePage : public IPlaylistPages
{
public:
    TOnePage()
    {
        Control.PageControl = this;
        Control.InitPage(&Frame);
        PlaybackControl = &Control;
    }
    ~TOnePage() override
    {
        PlaybackControl = nullptr;
        Control.DonePage(&Frame);
        Control.PageControl = nullptr;
    }
    int PageCount() const override { return 1; }
    int ActivePage() const override { return 0; }
    void SetActivePage(int) override {}
    IPlaylistFrame *PageFrame(int AIndex) const override { return AIndex == 0 ? const_cast<TPlaylistPageFrame *>(&Frame) : nullptr; }
    QStringList Files() const
    {
        QStringList out;
        for (int i = 0; i < Frame.Playlist()->Count(); ++i)
            out << Frame.Playlist()->GetPlaylistItem(i)->FN;
        return out;
    }

    TPlaybackControl Control;
    TPlaylistPageFrame Frame;
};

// Types into the search box one key at a time, AGapMs apart.
void typeSlowly(TSearchFr &APage, const QString &AText, int AGapMs)
{
    for (QChar c : AText) {
        QTest::keyClicks(APage.edFindText, QString(c));
        QTest::qWait(AGapMs);
    }
}

void selectRows(TSearchFr &APage, const QList<int> &ARows)
{
    APage.FLV->selectionModel()->clearSelection();
    for (int r : ARows)
        APage.FLV->selectionModel()->select(APage.Model()->index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QStringList rowFiles(const TSearchFr &APage)
{
    QStringList out;
    for (int r = 0; r < APage.Model()->Count(); ++r)
        out << APage.Model()->Row(r).FileName;
    return out;
}

} // namespace

TEST_F(SearchPageTest, TypingSearchesOnceAfterThePauseWithTheQueryOfTheField)
{
    QStringList files;
    files << Track("b.mp3", "Beta Song", "Zed") << Track("a.mp3", "Alpha Song", "Zed") << Track("c.mp3", "Gamma", "Other");
    const int lib = MakeLibrary("Main", files);
    Player->SearchDelay = 800;

    TSearchFr page;
    page.Init(true);
    page.SetLibraryId(lib);
    page.show();
    int searches = 0;
    QObject::connect(page.Model(), &QAbstractItemModel::modelReset, &page, [&] { ++searches; });
    EXPECT_EQ(page.btSource->text(), " Main");
    EXPECT_EQ(page.Model()->Count(), 0) << "a new page shows nothing before its first search";

    page.ChooseField(1); // Artist: sorts by Title
    typeSlowly(page, "zed", 100);
    EXPECT_EQ(searches, 0) << "no search while typing faster than the pause";
    EXPECT_EQ(page.tmrSearch.interval(), 800);
    ASSERT_TRUE(settleUntil([&] { return searches > 0; }, 5000));
    QTest::qWait(900);
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(page.SearchQuery().endsWith("ORDER BY title  COLLATE MyNoCase ASC LIMIT 1000"))
        << page.SearchQuery().toStdString();
    EXPECT_EQ(rowFiles(page), (QStringList{files[1], files[0]})) << "the database orders, by title";
    EXPECT_EQ(page.lbStatus->text(), "2 tracks");

    // Header clicks search at once: the sort column flips its direction; another column sorts ascending;
    // the pre-listen column orders nothing.
    page.HeaderClick(1);
    EXPECT_TRUE(page.SearchQuery().endsWith("ORDER BY title  COLLATE MyNoCase DESC LIMIT 1000"));
    EXPECT_EQ(rowFiles(page), (QStringList{files[0], files[1]}));
    page.HeaderClick(0);
    EXPECT_TRUE(page.SearchQuery().endsWith("ORDER BY artist  COLLATE MyNoCase ASC LIMIT 1000"));
    page.HeaderClick(12);
    EXPECT_FALSE(page.SearchQuery().contains("ORDER BY"));
    EXPECT_TRUE(page.SearchQuery().endsWith(" LIMIT 1000"));

    // A tempo search, then the Title field: no tempo condition is left.
    page.ChooseField(10);
    page.edFindText->setText("120");
    page.RunSearch();
    const QString bpmQuery = page.SearchQuery();
    page.ChooseField(0);
    page.edFindText->setText("Gamma");
    page.RunSearch();
    EXPECT_NE(bpmQuery, page.SearchQuery());
    EXPECT_EQ(rowFiles(page), QStringList{files[2]});
    EXPECT_TRUE(page.SearchQuery().endsWith("ORDER BY title  COLLATE MyNoCase ASC LIMIT 1000"))
        << "choosing a field sorts by its column";

    // Esc in the search box clears it and searches after the pause.
    page.edFindText->setFocus();
    QTest::keyClick(page.edFindText, Qt::Key_Escape);
    EXPECT_EQ(page.edFindText->text(), "");
    EXPECT_TRUE(page.tmrSearch.isActive());
    page.tmrSearch.stop();

    // "(All)": the caption changes at once, the list at the next search.
    page.edFindText->clear();
    page.SelectAllLibraries();
    EXPECT_EQ(page.btSource->text(), " (All)");
    EXPECT_EQ(page.Model()->Count(), 1);
    page.RunSearch();
    EXPECT_EQ(page.Model()->Count(), 3);

    // No source: empty list, the count 0.
    page.SelectLibrary(-1, false);
    EXPECT_EQ(page.Model()->Count(), 0);
    EXPECT_EQ(page.lbStatus->text(), "0 tracks");
    EXPECT_TRUE(page.SearchQuery().isEmpty());
}

TEST_F(SearchPageTest, TheLimitShowsAPlusAndCellsShowTheirTexts)
{
    int lib = -1;
    ASSERT_TRUE(dmSQLite->LibraryCreate("Big", lib));
    for (int i = 0; i < 1000; ++i) {
        const QString f = Dir + QStringLiteral("/none/%1.mp3").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(dmSQLite->LibraryAddTrack(lib, dmSQLite->GetTrackId(f, true), f));
    }
    TSearchFr page;
    page.Init(true);
    page.SetLibraryId(lib);
    page.RunSearch();
    EXPECT_EQ(page.Model()->Count(), 1000);
    EXPECT_EQ(page.lbStatus->text(), "1000+ tracks");
    Player->SearchMaxResults = 999;
    page.RunSearch();
    EXPECT_EQ(page.lbStatus->text(), "999+ tracks");
    Player->SearchMaxResults = 1001;
    page.RunSearch();
    EXPECT_EQ(page.lbStatus->text(), "1000 tracks");
    EXPECT_TRUE(page.SearchQuery().endsWith(" LIMIT 1001"));

    // Restoring a page with all libraries and no folder.
    TSearchFr restored;
    restored.Init(true);
    restored.SetLibraryId(-2);
    EXPECT_EQ(restored.LibraryId(), -2);
    EXPECT_EQ(restored.btSource->text(), " (All)");
    restored.RunSearch();
    EXPECT_EQ(restored.Model()->Count(), 1000);

    // A lost database: an empty list and the count 0, nothing else.
    dmSQLite->Disconnect();
    restored.RunSearch();
    EXPECT_EQ(restored.Model()->Count(), 0);
    EXPECT_EQ(restored.lbStatus->text(), "0 tracks");

    // A missing file: its length is unknown, artist and title come from its name.
    const QModelIndex dur = page.Model()->index(0, 2);
    EXPECT_EQ(dur.data().toString(), QString::fromUtf8("––:––"));
    EXPECT_FALSE((page.Model()->index(0, 0).data().toString() + page.Model()->index(0, 1).data().toString()).isEmpty());
}

TEST_F(SearchPageTest, TheTagFilterNarrowsAndTheChipEditorChoosesIt)
{
    const QString a = Track("a.mp3", "Alpha", "One");
    const QString b = Track("b.mp3", "Beta", "Two");
    const int lib = MakeLibrary("Main", {a, b});
    SetTags(a, "Rock");
    SetTags(b, "Rock\tLive");
    QFile::remove(GetTagsListFileName());

    TSearchFr page;
    page.Init(true);
    page.SetLibraryId(lib);
    page.resize(520, 300);
    page.show();
    page.RunSearch();
    EXPECT_EQ(page.Model()->Count(), 2);

    // The editor: two tags added, Live checked, OK; the filter holds Live and searches after the pause.
    whenModal<TTagListEditFrm>([](TTagListEditFrm &d) {
        EXPECT_TRUE(d.AddTag("[Rock]"));
        EXPECT_TRUE(d.AddTag("Live"));
        d.LV->item(1)->setCheckState(Qt::Checked);
        d.btOK->click();
    });
    page.TagsList1->AddButton()->click();
    EXPECT_EQ(page.TagsList1->TagsString(), "Live");
    ASSERT_TRUE(settleUntil([&] { return page.Model()->Count() == 1; }, 3000));
    EXPECT_EQ(page.Model()->Row(0).FileName, b);
    orvanta::test::saveScreenshots(page, "search_page");

    // The filter's delete button empties it.
    page.TagsList1->DelButton()->click();
    EXPECT_EQ(page.TagsList1->TagsString(), "");
    ASSERT_TRUE(settleUntil([&] { return page.Model()->Count() == 2; }, 3000));
}

TEST_F(SearchPageTest, AFolderSourceCountsThenSearchesItsTableAlsoAfterAReconnect)
{
    Track("x.mp3", "Xray", "Folder", "music");
    Track("y.mp3", "Yankee", "Folder", "music/sub");
    Track("z.mp3", "Zulu", "Folder", "music/sub");
    QDir().mkpath(Dir + "/empty");

    TSearchFr page;
    page.Init(true);
    page.SetFolder(Dir + "/music/");
    EXPECT_EQ(page.btSource->text(), QStringLiteral(" ") + LangStrings[70] + " music");
    QStringList seen;
    QObject::connect(&page.tmrFolderLoad, &QTimer::timeout, &page, [&] { seen << page.lbStatus->text(); });
    page.RunSearch();
    EXPECT_EQ(page.Model()->Count(), 0) << "nothing while the folder is read";
    EXPECT_TRUE(page.tmrFolderLoad.isActive());
    EXPECT_EQ(page.tmrFolderLoad.interval(), 200);
    ASSERT_TRUE(settleUntil([&] { return page.Model()->Count() == 3; }, 30000));
    EXPECT_EQ(page.lbStatus->text(), "3 tracks");
    for (const QString &s : seen)
        EXPECT_TRUE(s.startsWith("Reading folder... ")) << s.toStdString();

    // Field search over the folder's temporary table.
    page.edFindText->setText("yank");
    page.RunSearch();
    ASSERT_EQ(page.Model()->Count(), 1);

    // After a reconnect the table is gone with the old connection: the next search fills it first.
    const int before = dmSQLite->ConnectId();
    dmSQLite->Disconnect();
    dmSQLite->Connect(Dir + QStringLiteral("/tracks.db"));
    ASSERT_NE(dmSQLite->ConnectId(), before);
    page.RunSearch();
    EXPECT_EQ(page.Model()->Count(), 1) << "refilled from the loaded list, not walked again";
    EXPECT_FALSE(page.tmrFolderLoad.isActive());

    // A change inside the watched folder: the list is read again at the next search.
    page.edFindText->setText("k");
    page.RunSearch();
    ASSERT_EQ(page.Model()->Count(), 1);
    Track("w.mp3", "Whiskey", "Folder", "music");
    ASSERT_TRUE(settleUntil([&] {
        page.RunSearch();
        return page.tmrFolderLoad.isActive();
    }, 10000));
    ASSERT_TRUE(settleUntil([&] { return page.Model()->Count() == 2; }, 30000)) << "Whiskey and Yankee hold a \"k\"";

    // An empty folder: counted, then 0.
    page.edFindText->clear();
    page.SetFolder(Dir + "/empty");
    page.RunSearch();
    ASSERT_TRUE(settleUntil([&] { return !page.tmrFolderLoad.isActive(); }, 10000));
    EXPECT_EQ(page.Model()->Count(), 0);
    EXPECT_EQ(page.lbStatus->text(), "0 tracks");
}

TEST_F(SearchPageTest, ResultActionsReachThePlaylistPrelistenAndTheTool)
{
    QStringList files;
    files << Track("1.mp3", "T1", "A") << Track("2.mp3", "T2", "A") << Track("3.mp3", "T3", "A")
          << Track("4.mp3", "T4", "A");
    const int lib = MakeLibrary("Main", files);
    TOnePage pages;
    pages.Frame.Playlist()->AddTrack(files[3], TPlaylistAddParams());
    pages.Frame.Playlist()->AddTrack(files[3], TPlaylistAddParams());
    pages.Frame.SetSelection({0}, 0);

    TSearchFr page;
    page.Init(true);
    page.SetLibraryId(lib);
    page.show();
    QApplication::setActiveWindow(&page);
    page.RunSearch();
    ASSERT_EQ(rowFiles(page), files);
    page.FLV->setFocus();
    ASSERT_TRUE(settleUntil([&] { return page.FLV->hasFocus(); }, 2000));

    // Num-: three rows appended in list order.
    selectRows(page, {2, 0, 1});
    QTest::keyClick(page.FLV, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(pages.Files(), (QStringList{files[3], files[3], files[0], files[1], files[2]}));
    // Ins: after the playlist's selection.
    selectRows(page, {1});
    QTest::keyClick(page.FLV, Qt::Key_Insert);
    EXPECT_EQ(pages.Files().at(1), files[1]);
    // Double-click with the add setting: only the first selected row, after the selection.
    Profile->OtherListsDoubleClickFunction = 1;
    selectRows(page, {2, 3});
    page.ListDoubleClick();
    EXPECT_EQ(pages.Files().size(), 7);
    EXPECT_EQ(pages.Files().at(1), files[2]);
    // The drop side's list of files: selected rows in row order.
    selectRows(page, {3, 1});
    EXPECT_EQ(page.FLV->SelectedFileNames(), (QStringList{files[1], files[3]}));
    const std::unique_ptr<QMimeData> drag(page.Model()->mimeData(page.FLV->selectionModel()->selectedIndexes()));
    EXPECT_EQ(drag->urls(), (QList<QUrl>{QUrl::fromLocalFile(files[1]), QUrl::fromLocalFile(files[3])}));

    // A file removed since the search is refused with a message, the others go in.
    const int before = pages.Files().size();
    QFile::rename(files[3], files[3] + ".gone");
    selectRows(page, {0, 3});
    Boxes.Texts.clear();
    QTest::keyClick(page.FLV, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(pages.Files().size(), before + 1);
    EXPECT_EQ(pages.Files().last(), files[0]);
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_TRUE(Boxes.Texts[0].contains(files[3]));
    QFile::rename(files[3] + ".gone", files[3]);
    selectRows(page, {3, 1});

    // Pre-listen stepping.
    EXPECT_EQ(page.PrelistenGetInitialIndex(), 1);
    EXPECT_EQ(page.PrelistenGetNextTrack(-1), "");
    EXPECT_EQ(page.PrelistenGetNextTrack(4), "");
    EXPECT_EQ(page.PrelistenGetInitialIndex(), 1) << "selection unchanged";
    EXPECT_EQ(page.PrelistenGetNextTrack(2), files[2]);
    EXPECT_EQ(page.SelectedFileNames(), QStringList{files[2]});

    // Without a configured player the pre-listen error reaches the operator.
    page.Prelisten1->trigger();
    ASSERT_FALSE(Boxes.Texts.isEmpty());
    EXPECT_EQ(Boxes.Texts.last(), "Playback is not configured.");
    // Alt held down while clicking a row pre-listens that row.
    Boxes.Texts.clear();
    QTest::mouseClick(page.FLV->viewport(), Qt::LeftButton, Qt::AltModifier,
                      page.FLV->visualRect(page.Model()->index(0, 1)).center());
    EXPECT_EQ(Boxes.Texts, QStringList{"Playback is not configured."});
    EXPECT_EQ(page.SelectedFileNames(), QStringList{files[0]});

    // The tool's stepping over the page's socket: previous from the second row gives the first.
    orvanta::TakeCueBenchEditedFiles();
    QList<orvanta::TWndRecord> answers;
    orvanta::TWndServer asker([&](const orvanta::TWndRecord &R) {
        answers << R;
        return qint64(0);
    });
    ASSERT_TRUE(asker.Listen(QStringLiteral("search-test-asker-%1").arg(QCoreApplication::applicationPid())));
    selectRows(page, {1});
    orvanta::TWndRecord req;
    req.Msg = orvanta::WM_NEIGHBOUR_TRACK;
    req.WParam = -1;
    req.Data = asker.Path().toUtf8();
    ASSERT_TRUE(orvanta::SendWndRecordTo(page.ToolSocketPath(), req, 1000, false).Ok);
    ASSERT_TRUE(settleUntil([&] { return !answers.isEmpty(); }, 3000));
    EXPECT_EQ(answers[0].Msg, quint32(orvanta::WM_COPYDATA));
    EXPECT_EQ(orvanta::DecodeNeighbourAnswer(answers[0].Data), files[0]);
    EXPECT_EQ(page.SelectedFileNames(), QStringList{files[0]});
    // Next from the last row: no track, and the start row's file is still recorded.
    selectRows(page, {3});
    req.WParam = 1;
    ASSERT_TRUE(orvanta::SendWndRecordTo(page.ToolSocketPath(), req, 1000, false).Ok);
    ASSERT_TRUE(settleUntil([&] { return answers.size() == 2; }, 3000));
    EXPECT_EQ(answers[1].Msg, quint32(orvanta::WM_NO_NEIGHBOUR_TRACK));
    EXPECT_EQ(orvanta::TakeCueBenchEditedFiles(), (QStringList{files[1], files[0], files[3]}));

    // The tool stand-in gets its four arguments; its exit code 1 comes back to the page.
    QDir().mkpath(Dir + "/prog");
    ASSERT_TRUE(QFile::link(ORVANTA_TOOL_STANDIN, Dir + "/prog/CueBench"));
    ProgramFolder = Dir + "/prog/";
    ProfileFileName = Dir + "/Default.prf";
    qputenv("ORVANTA_TOOL_ARGS_FILE", (Dir + "/args.txt").toUtf8());
    QSignalSpy done(&page, &TSearchFr::CueBenchDone);
    selectRows(page, {2});
    page.CueBench1->trigger();
    ASSERT_TRUE(settleUntil([&] { return done.count() == 1; }, 10000));
    QFile args(Dir + "/args.txt");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split('\n'),
              (QStringList{Dir + "/prog/CueBench", files[2], "--profile=" + Dir + "/Default.prf",
                           "--handle=" + page.ToolSocketPath()}));
    EXPECT_EQ(orvanta::TakeCueBenchEditedFiles(), QStringList{files[2]});
    qunsetenv("ORVANTA_TOOL_ARGS_FILE");
}

TEST_F(SearchPageTest, EndToEndSearchFilterAddRetagAndFindAgain)
{
    const QString a = Track("a.mp3", "Morning", "Band");
    const QString b = Track("b.mp3", "Evening", "Band");
    const int lib = MakeLibrary("Main", {a, b});
    SetTags(a, "Calm");
    SetTags(b, "Calm");
    TOnePage pages;

    TSearchFr page;
    page.Init(true);
    page.SetLibraryId(lib);
    page.show();
    QApplication::setActiveWindow(&page);
    page.ChooseField(1);
    page.edFindText->setText("band");
    ASSERT_TRUE(settleUntil([&] { return page.Model()->Count() == 2; }, 3000));

    // Filter by the tag through the chip editor.
    whenModal<TTagListEditFrm>([](TTagListEditFrm &d) {
        EXPECT_TRUE(d.AddTag("Calm"));
        EXPECT_TRUE(d.AddTag("Night"));
        d.LV->item(0)->setCheckState(Qt::Checked);
        d.btOK->click();
    });
    page.TagsList1->AddButton()->click();
    QTest::qWait(50);
    page.RunSearch();
    ASSERT_EQ(page.Model()->Count(), 2);

    // Add the evening track to the playlist page.
    const int row = rowFiles(page).indexOf(b);
    ASSERT_GE(row, 0);
    selectRows(page, {row});
    QApplication::setActiveWindow(&page);
    page.FLV->setFocus();
    ASSERT_TRUE(settleUntil([&] { return page.FLV->hasFocus(); }, 2000));
    QTest::keyClick(page.FLV, Qt::Key_Insert);
    ASSERT_EQ(pages.Files(), QStringList{b});

    // Another tag for it, then a search under the new tag finds it alone.
    SetTags(pages.Files().first(), StoredTags(b) + "\tNight");
    page.TagsList1->SetTagsString("Night");
    page.RunSearch();
    ASSERT_EQ(page.Model()->Count(), 1);
    EXPECT_EQ(page.Model()->Row(0).FileName, b);
}

TEST_F(SearchPageTest, ColumnChooserShowsExactlyTheCheckedColumns)
{
    TSearchFr page;
    page.Init(true);
    page.resize(600, 300);
    QHeaderView *h = page.FLV->header();
    h->moveSection(h->visualIndex(0), 5);
    h->resizeSection(10, 77);

    TColumnsFrm dlg(page.FLV);
    ASSERT_EQ(dlg.ListView1->count(), 15);
    EXPECT_EQ(dlg.ListView1->item(0)->text(), "Artist") << "listed by column index, not position";
    for (int c : {3, 10, 11})
        EXPECT_EQ(dlg.ListView1->item(c)->checkState(), Qt::Unchecked) << c;
    EXPECT_EQ(dlg.ListView1->item(1)->checkState(), Qt::Checked);
    orvanta::test::saveScreenshots(dlg, "search_column_chooser");
    dlg.ListView1->item(10)->setCheckState(Qt::Checked);
    dlg.btOK->click();
    EXPECT_FALSE(page.FLV->isColumnHidden(10));
    EXPECT_EQ(h->sectionSize(10), 77);
    EXPECT_EQ(h->visualIndex(0), 5);

    TColumnsFrm none(page.FLV);
    for (int c = 0; c < none.ListView1->count(); ++c)
        none.ListView1->item(c)->setCheckState(Qt::Unchecked);
    TColumnsFrm cancelled(page.FLV);
    cancelled.btCancel->click();
    EXPECT_FALSE(page.FLV->isColumnHidden(1));
    none.btOK->click();
    for (int c = 0; c < 15; ++c)
        EXPECT_TRUE(page.FLV->isColumnHidden(c)) << c;
}
