// The file-explorer pages over real folders: the list and the tree browse, each tab keeps its folder, files
// go into the displayed playlist page, shortcuts (symbolic links) open their folder, and a link that loops
// ends the walk.
#include "library_ui_util.h"
#include "modal_dialogs.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_env.h"

#include "frames/edit/playlist_editing.h"
#include "services/frames/selected_file_names.h"
#include "library/ui/explorer_actions.h"
#include "library/ui/fr_fileexplorer.h"
#include "library/ui/fr_fileexplorertree.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace orvanta::library;

namespace {

void touchFile(const QString &APath)
{
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Names shown under AParent once the model has listed it.
QStringList shownNames(QAbstractItemView &AView, const QModelIndex &AParent)
{
    QStringList out;
    QAbstractItemModel *m = AView.model();
    for (int r = 0; r < m->rowCount(AParent); ++r)
        out << m->index(r, 0, AParent).data().toString();
    out.sort();
    return out;
}

class FileExplorer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Root = QFileInfo(orvanta::test::makeScratchDir(QStringLiteral("file_explorer"))).canonicalFilePath();
        Music = Root + QStringLiteral("/Music");
        QDir().mkpath(Music + QStringLiteral("/Albums/Blue"));
        QDir().mkpath(Root + QStringLiteral("/Jingles"));
        touchFile(Music + QStringLiteral("/a song.mp3"));
        touchFile(Music + QStringLiteral("/b song.flac"));
        touchFile(Music + QStringLiteral("/notes.txt"));
        touchFile(Music + QStringLiteral("/show.m3u"));
        touchFile(Root + QStringLiteral("/Jingles/jingle.wav"));
        // Shortcuts: one to a folder, one to itself (a loop), one back to an ancestor.
        ASSERT_TRUE(QFile::link(Root + QStringLiteral("/Jingles"), Music + QStringLiteral("/jingles.lnk")));
        ASSERT_TRUE(QFile::link(Music + QStringLiteral("/loop.lnk"), Music + QStringLiteral("/loop.lnk")));
        ASSERT_TRUE(QFile::link(Root, Music + QStringLiteral("/Albums/Blue/up")));
        World = std::make_unique<TLibraryPagesWorld>();
        World->Fill({QStringLiteral("/m/first.mp3"), QStringLiteral("/m/last.mp3")});
        World->Page->SelectOnly(0);
    }

    QString Root, Music;
    std::unique_ptr<TLibraryPagesWorld> World;
};

bool listShows(TFileExplorerFr &AFrame, const QString &AName)
{
    return orvanta::test::settleUntil(
        [&] { return shownNames(*AFrame.List(), AFrame.List()->rootIndex()).contains(AName); }, 5000);
}

QModelIndex listRow(TFileExplorerFr &AFrame, const QString &AName)
{
    QAbstractItemModel *m = AFrame.List()->model();
    const QModelIndex root = AFrame.List()->rootIndex();
    for (int r = 0; r < m->rowCount(root); ++r)
        if (m->index(r, 0, root).data().toString() == AName)
            return m->index(r, 0, root);
    return {};
}

} // namespace

TEST_F(FileExplorer, ListBrowsesFoldersAndAddsFilesAfterTheSelection)
{
    TFileExplorerFr frame;
    frame.Init();
    frame.resize(320, 400);
    frame.show();
    frame.SetFolder(Music);
    EXPECT_EQ(frame.Folder(), Music);
    ASSERT_TRUE(listShows(frame, QStringLiteral("a song.mp3")));
    const QStringList names = shownNames(*frame.List(), frame.List()->rootIndex());
    EXPECT_TRUE(names.contains(QStringLiteral("show.m3u")));
    EXPECT_TRUE(names.contains(QStringLiteral("Albums")));
    EXPECT_TRUE(names.contains(QStringLiteral("jingles.lnk")));
    EXPECT_FALSE(names.contains(QStringLiteral("notes.txt")));
    orvanta::test::saveScreenshots(frame, QStringLiteral("explorer_list"));

    // Insert adds the file after the page's selection.
    frame.List()->setCurrentIndex(listRow(frame, QStringLiteral("a song.mp3")));
    QTest::keyClick(frame.List(), Qt::Key_Insert);
    EXPECT_EQ(World->Files(), (QStringList{QStringLiteral("/m/first.mp3"), Music + QStringLiteral("/a song.mp3"),
                                           QStringLiteral("/m/last.mp3")}));
    // Not on a folder.
    frame.List()->setCurrentIndex(listRow(frame, QStringLiteral("Albums")));
    QTest::keyClick(frame.List(), Qt::Key_Insert);
    EXPECT_EQ(World->Files().size(), 3);
    // Not while the displayed tab is no playlist.
    World->FProfile.PlaylistTabs->Items(0)->TabType = ttWebBrowser;
    frame.List()->setCurrentIndex(listRow(frame, QStringLiteral("b song.flac")));
    QTest::keyClick(frame.List(), Qt::Key_Insert);
    EXPECT_EQ(World->Files().size(), 3);
    World->FProfile.PlaylistTabs->Items(0)->TabType = ttPlaylist;

    // Double-click with the profile's "add" action.
    World->FProfile.OtherListsDoubleClickFunction = 1;
    const QModelIndex b = listRow(frame, QStringLiteral("b song.flac"));
    frame.List()->setCurrentIndex(b);
    const QPoint at = frame.List()->visualRect(b).center();
    QTest::mouseClick(frame.List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(frame.List()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(World->Files().value(1), Music + QStringLiteral("/b song.flac")) << World->Files().join(QLatin1Char('|')).toStdString();

    // A folder opens in the list; a shortcut opens its target; the parent entry goes up.
    frame.List()->doubleClicked(listRow(frame, QStringLiteral("Albums")));
    EXPECT_EQ(frame.Folder(), Music + QStringLiteral("/Albums"));
    ASSERT_TRUE(listShows(frame, QStringLiteral("..")));
    frame.List()->doubleClicked(listRow(frame, QStringLiteral("..")));
    EXPECT_EQ(frame.Folder(), Music);
    ASSERT_TRUE(listShows(frame, QStringLiteral("jingles.lnk")));
    frame.List()->doubleClicked(listRow(frame, QStringLiteral("jingles.lnk")));
    EXPECT_EQ(QFileInfo(frame.Folder()).canonicalFilePath(), Root + QStringLiteral("/Jingles"));
    ASSERT_TRUE(listShows(frame, QStringLiteral("jingle.wav")));
    // A shortcut that loops leads nowhere and changes nothing.
    frame.SetFolder(Music);
    ASSERT_TRUE(listShows(frame, QStringLiteral("loop.lnk")));
    frame.List()->doubleClicked(listRow(frame, QStringLiteral("loop.lnk")));
    EXPECT_EQ(frame.Folder(), Music);

    // A missing folder shows the computer's drives.
    frame.SetFolder(Root + QStringLiteral("/gone"));
    EXPECT_EQ(frame.Folder(), QString());
    EXPECT_EQ(frame.Combo()->currentText(), QStringLiteral("Computer"));
}

TEST_F(FileExplorer, TreeBrowsesAddsWithTheEditRightAndReRootsAtShortcuts)
{
    TFileExplorerTreeFr frame;
    frame.Init();
    frame.resize(320, 400);
    frame.show();
    frame.SetFolder(Music);
    EXPECT_EQ(frame.Folder(), Music);
    QTreeView *tree = frame.Tree();
    const QModelIndex music = tree->currentIndex();
    ASSERT_TRUE(tree->isExpanded(music));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return shownNames(*tree, music).contains(QStringLiteral("a song.mp3")); }, 5000));
    EXPECT_FALSE(shownNames(*tree, music).contains(QStringLiteral("notes.txt")));
    EXPECT_TRUE(shownNames(*tree, music).contains(QStringLiteral("Albums")));
    // The opened folder is brought into view once its ancestors are listed.
    EXPECT_TRUE(orvanta::test::settleUntil(
        [&] { return tree->viewport()->rect().contains(tree->visualRect(music).center()); }, 3000));
    QTest::qWait(300); // the view's delayed layout, for the grab
    orvanta::test::saveScreenshots(frame, QStringLiteral("explorer_tree"));

    auto select = [&](const QString &AName) {
        for (int r = 0; r < tree->model()->rowCount(music); ++r)
            if (tree->model()->index(r, 0, music).data().toString() == AName)
                tree->setCurrentIndex(tree->model()->index(r, 0, music));
    };
    // Without the edit right: the refusal, nothing added.
    World->Allowed = false;
    select(QStringLiteral("a song.mp3"));
    QTest::keyClick(tree, Qt::Key_Insert);
    EXPECT_EQ(World->Files().size(), 2);
    EXPECT_FALSE(World->Boxes.Texts.isEmpty());
    World->Allowed = true;
    QTest::keyClick(tree, Qt::Key_Insert);
    EXPECT_EQ(World->Files().value(1), Music + QStringLiteral("/a song.mp3"));

    // Dragged onto a playlist view, the tree offers its selected paths.
    select(QStringLiteral("Albums"));
    for (int r = 0; r < tree->model()->rowCount(music); ++r)
        if (tree->model()->index(r, 0, music).data().toString() == QLatin1String("b song.flac"))
            tree->selectionModel()->select(tree->model()->index(r, 0, music), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    auto *source = dynamic_cast<ISelectedFileNames *>(tree);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->SelectedFileNames(),
              (QStringList{Music + QStringLiteral("/Albums"), Music + QStringLiteral("/b song.flac")}));
    std::unique_ptr<QMimeData> dragged(tree->model()->mimeData(tree->selectionModel()->selectedRows()));
    const int beforeDrop = World->Files().size();
    ASSERT_TRUE(orvanta::TPlaylistEditing(*World->Page).Drop(*dragged, tree, -1));
    // The folder's walk does not follow the link back up to the root, so only the file comes in.
    EXPECT_EQ(World->Files().size(), beforeDrop + 1);
    EXPECT_EQ(World->Files().last(), Music + QStringLiteral("/b song.flac"));
    const int afterDrop = World->Files().size();

    // The search edit finds the next visible match after the selection with Enter.
    frame.SearchEdit()->setFocus();
    QTest::keyClicks(frame.SearchEdit(), QStringLiteral("song"));
    EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("a song.mp3"));
    QTest::keyClick(frame.SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("b song.flac"));

    // A shortcut to a folder re-roots the tree there; one that loops does nothing.
    select(QStringLiteral("loop.lnk"));
    frame.Actions().Addtoplaylist1->trigger();
    EXPECT_EQ(frame.Folder(), Music + QStringLiteral("/loop.lnk"));
    select(QStringLiteral("jingles.lnk"));
    frame.Actions().Addtoplaylist1->trigger();
    EXPECT_EQ(frame.Folder(), Root + QStringLiteral("/Jingles"));
    EXPECT_EQ(World->Files().size(), afterDrop);

    // A folder reached through a link back to an ancestor opens at the ancestor itself; a path through the
    // looping link or a missing folder shows the root.
    frame.SetFolder(Music + QStringLiteral("/Albums/Blue/up/Music"));
    EXPECT_EQ(frame.Folder(), Music);
    frame.SetFolder(Music + QStringLiteral("/loop.lnk/x"));
    EXPECT_FALSE(tree->currentIndex().isValid());
    frame.SetFolder(Root + QStringLiteral("/gone"));
    EXPECT_FALSE(tree->currentIndex().isValid());
}

TEST_F(FileExplorer, EveryTabKeepsItsOwnFolder)
{
    QTabWidget tabs;
    auto *list = new TFileExplorerFr;
    auto *tree = new TFileExplorerTreeFr;
    auto *second = new TFileExplorerFr;
    tabs.addTab(list, QStringLiteral("Music"));
    tabs.addTab(tree, QStringLiteral("Jingles"));
    tabs.addTab(second, QStringLiteral("Albums"));
    list->Init();
    tree->Init();
    second->Init();
    tabs.resize(360, 420);
    tabs.show();
    list->SetFolder(Music);
    tree->SetFolder(Root + QStringLiteral("/Jingles"));
    second->SetFolder(Music + QStringLiteral("/Albums"));
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < tabs.count(); ++i) {
            tabs.setCurrentIndex(i);
            QCoreApplication::processEvents();
        }
    EXPECT_EQ(list->Folder(), Music);
    EXPECT_EQ(tree->Folder(), Root + QStringLiteral("/Jingles"));
    EXPECT_EQ(second->Folder(), Music + QStringLiteral("/Albums"));
    tabs.setCurrentIndex(0);
    ASSERT_TRUE(listShows(*list, QStringLiteral("a song.mp3")));
    orvanta::test::saveScreenshots(tabs, QStringLiteral("explorer_tabs"));
}
