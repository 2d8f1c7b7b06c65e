/*
 * Checks TMzShellTreeView, a tree of folders whose listings arrive some time after they are asked
 * for, together with its helpers for links, desktop entries and mount tables. The fixture points
 * HOME at a scratch folder holding a small Music and Desktop tree, so the Home and Desktop nodes
 * show known content. InitTree starts a walk that opens one folder at a time towards a path. Tests
 * wait on walkFinished or childrenAdded before looking, and find nodes by the path stored in each
 * item. The static helpers for listing, ordering, path prefixes and parsing are tested directly,
 * without a tree.
 */
#include "controls/mz_shell_tree_view.h"

#include "controls/desktop_entry.h"
#include "controls/mount_table.h"

#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// QDir::mkpath makes missing parents, so a path such as Music/folder 1/deep needs no separate
// Music entry.
void mkdirs(const QString &root, const QStringList &paths)
{
    for (const QString &p : paths)
        ASSERT_TRUE(QDir().mkpath(QDir(root).filePath(p))) << qPrintable(p);
}

QStringList childTexts(QTreeWidgetItem *node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

QStringList topTexts(QTreeWidget &tree)
{
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        out << tree.topLevelItem(i)->text(0);
    return out;
}

struct ShellTreeFixture : ::testing::Test
{
    QString home;
    QByteArray oldHome;
    TMzShellTreeView *tree = nullptr;
    void SetUp() override
    {
        // The canonical form is used, so the expected paths built from home hold no links or dot
        // parts.
        home = QDir(orvanta::test::makeScratchDir(QStringLiteral("shellhome"))).canonicalPath();
        oldHome = qgetenv("HOME");
        // HOME is replaced before the tree is built and put back in TearDown, so the Home and
        // Desktop nodes show this scratch tree.
        qputenv("HOME", home.toUtf8());
        // Music gets mixed-case numbered folders, a hidden folder and, below, a file, so listings
        // can be checked both for order and for what they leave out.
        mkdirs(home, {"Music/Folder 10", "Music/Folder 2", "Music/folder 1/deep", "Music/.hidden", "Desktop/On desk"});
        QFile f(home + "/Music/song.mp3");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        tree = new TMzShellTreeView;
        tree->resize(300, 400);
        tree->show();
    }
    void TearDown() override
    {
        delete tree;
        qputenv("HOME", oldHome);
    }
    // Waits until a walk has ended (selected its target or given up).
    bool walk(const QString &path)
    {
        QSignalSpy done(tree, &TMzShellTreeView::walkFinished);
        tree->InitTree(path);
        // Gives up after ten seconds and returns false, so the caller's ASSERT fails instead of
        // hanging.
        return done.wait(10000);
    }
    QTreeWidgetItem *find(const QString &path)
    {
        // Visits every node, expanded or not, and compares the path in its item; nodes for which
        // itemOf gives null are skipped.
        QTreeWidgetItemIterator it(tree);
        for (; *it; ++it) {
            const TShellItem *item = TMzShellTreeView::itemOf(*it);
            if (item && item->FPath == path)
                return *it;
        }
        return nullptr;
    }
};

TEST_F(ShellTreeFixture, EmptyPathShowsTheDesktopAndItsPlacesFlat)
{
    // The spy is made before InitTree, so a listing that finishes quickly is not missed.
    QSignalSpy added(tree, &TMzShellTreeView::childrenAdded);
    tree->InitTree(QString());
    ASSERT_TRUE(added.wait(10000));
    const QStringList top = topTexts(*tree);
    ASSERT_GE(top.size(), 4);
    // With no path, Desktop comes first, then Computer and Home, then the Desktop folder's own
    // contents at the same level instead of under it.
    EXPECT_EQ(top.mid(0, 4), QStringList({"Desktop", "Computer", "Home", "On desk"}));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0) << "the Desktop node has no expand button";
    // Nothing is selected after an empty InitTree, and no walk is left running.
    EXPECT_TRUE(tree->SelectedPath().isEmpty());
    EXPECT_TRUE(tree->SelectedFolder().isEmpty());
    EXPECT_FALSE(tree->walkRunning());
}

TEST_F(ShellTreeFixture, WalkOpensEachFolderOnTheWayAndSelectsTheTarget)
{
    // The target is three levels below Music, so the walk has to open Home, Music and folder 1 in
    // turn.
    ASSERT_TRUE(walk(home + "/Music/folder 1/deep"));
    EXPECT_EQ(tree->SelectedPath(), home + "/Music/folder 1/deep");
    EXPECT_EQ(tree->SelectedFolder(), home + "/Music/folder 1/deep");
    QTreeWidgetItem *music = find(home + "/Music");
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->isExpanded());
    // Folders only, no hidden ones, in natural order.
    EXPECT_EQ(childTexts(music), QStringList({"folder 1", "Folder 2", "Folder 10"}));
    EXPECT_TRUE(find(home + "/Music/folder 1/deep")->isExpanded()) << "the target opens too";

    // A path that does not exist opens what matches and selects nothing.
    ASSERT_TRUE(walk(home + "/Music/Folder 2/missing"));
    EXPECT_TRUE(tree->SelectedPath().isEmpty());
    ASSERT_TRUE(find(home + "/Music/Folder 2"));
    EXPECT_TRUE(find(home + "/Music/Folder 2")->isExpanded());

    // "Folder 1" is a textual prefix of "Folder 10" but not a step towards it.
    ASSERT_TRUE(walk(home + "/Music/Folder 10"));
    EXPECT_EQ(tree->SelectedPath(), home + "/Music/Folder 10");
}

TEST_F(ShellTreeFixture, WalkOutsideHomeGoesThroughComputerAndTheVolume)
{
    // The canonical form of /usr/share is the target, so a link on the way cannot make the
    // selected path differ.
    const QString target = QDir(QStringLiteral("/usr/share")).canonicalPath();
    ASSERT_TRUE(walk(target));
    EXPECT_EQ(tree->SelectedPath(), target);
    // The second top node is Computer, a node with an empty path, and reaching a folder outside
    // home has to expand it.
    QTreeWidgetItem *computer = tree->topLevelItem(1);
    ASSERT_TRUE(computer);
    EXPECT_EQ(computer->text(0), QStringLiteral("Computer"));
    EXPECT_TRUE(computer->isExpanded());
    EXPECT_TRUE(TMzShellTreeView::itemOf(computer)->FPath.isEmpty());
}

TEST_F(ShellTreeFixture, WalkGivesUpAfter21Steps)
{
    QString deep = home;
    for (int i = 1; i <= 25; ++i)
        deep += QStringLiteral("/d%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(deep));
    // The walk still ends, by giving up, so walkFinished fires while nothing is selected.
    ASSERT_TRUE(walk(deep));
    EXPECT_TRUE(tree->SelectedPath().isEmpty());
    // Home is the first step, then d1 ... d20; d20's own listing shows d21, which is never opened.
    QTreeWidgetItem *d20 = find(home + QStringLiteral("/d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/d11/d12/d13/d14/d15/d16/d17/d18/d19/d20"));
    ASSERT_TRUE(d20);
    EXPECT_TRUE(d20->isExpanded());
    // d20's listing may still be on its way when the walk ends, so the test waits up to two
    // seconds for it and ignores whether the signal came.
    QSignalSpy listed(tree, &TMzShellTreeView::childrenAdded);
    listed.wait(2000);
    // d21 appears as a child but stays closed, which shows the walk stopped at d20.
    QTreeWidgetItem *d21 = find(TMzShellTreeView::itemOf(d20)->FPath + "/d21");
    ASSERT_TRUE(d21);
    EXPECT_FALSE(d21->isExpanded());
}

TEST_F(ShellTreeFixture, SecondInitTreeReplacesTheFirst)
{
    // The first walk is not waited for. The second InitTree must drop it, so none of its Music
    // nodes survive and only one Desktop node exists.
    tree->InitTree(home + "/Music/Folder 2");
    ASSERT_TRUE(walk(home + "/Desktop/On desk"));
    EXPECT_EQ(tree->SelectedPath(), home + "/Desktop/On desk");
    EXPECT_FALSE(find(home + "/Music")) << "nothing of the first walk";
    QTreeWidgetItemIterator it(tree);
    int desktops = 0;
    for (; *it; ++it)
        desktops += (*it)->text(0) == QLatin1String("Desktop") ? 1 : 0;
    EXPECT_EQ(desktops, 1);
}

TEST_F(ShellTreeFixture, CollapsingForgetsAndReExpandingListsAfresh)
{
    ASSERT_TRUE(walk(home + "/Music"));
    QTreeWidgetItem *music = find(home + "/Music");
    ASSERT_TRUE(music);
    QSignalSpy listed(tree, &TMzShellTreeView::childrenAdded);
    // Opening the target lists Music's three folders; if that listing has already arrived, the
    // wait is skipped.
    ASSERT_TRUE(music->childCount() == 3 || listed.wait(10000)); // the target's own listing
    ASSERT_EQ(music->childCount(), 3);
    music->setExpanded(false);
    // Collapsing drops the listed children and leaves a single placeholder, so the next expand
    // must list the folder again.
    EXPECT_EQ(childTexts(music), QStringList({"..."}));
    // A folder made now can only show up if the next expand lists the folder afresh.
    mkdirs(home, {"Music/Folder 3"});
    QSignalSpy added(tree, &TMzShellTreeView::childrenAdded);
    music->setExpanded(true);
    music->setExpanded(false);
    music->setExpanded(true); // while listing: no second listing, the placeholder stays
    ASSERT_TRUE(added.wait(10000));
    // A further 200 ms gives any second, unwanted listing time to arrive and raise the count.
    QTest::qWait(200);
    EXPECT_EQ(added.count(), 1);
    // The new Folder 3 sorts between 2 and 10 by its number, not by its text.
    EXPECT_EQ(childTexts(music), QStringList({"folder 1", "Folder 2", "Folder 3", "Folder 10"}));
}

TEST_F(ShellTreeFixture, DestroyingWhileListingIsSafe)
{
    // The listing started here is still running when the tree is deleted; the test only needs the
    // process to survive its result.
    tree->InitTree(home + "/Music/Folder 2");
    delete tree;
    tree = nullptr;
    QTest::qWait(300); // the listing's late result has nowhere to go
    SUCCEED();
}

TEST(ShellTree, ListingSkipsFilesHiddenFoldersAndLinkLoops)
{
    const QString root = QDir(orvanta::test::makeScratchDir(QStringLiteral("shelllist"))).canonicalPath();
    mkdirs(root, {"a/b", "a/.dot", "elsewhere/x"});
    QFile f(root + "/a/file.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(root + "/a", root + "/a/b/up"));         // back to its own ancestor
    ASSERT_TRUE(QFile::link(root + "/a/b", root + "/a/b/self"));     // to itself
    ASSERT_TRUE(QFile::link(root + "/elsewhere", root + "/a/b/out")); // a plain link to another tree
    ASSERT_TRUE(QFile::link(root + "/gone", root + "/a/b/dangling"));
    // The cancel flag stays false, so each listing runs to the end.
    std::atomic<bool> cancel{false};
    QStringList names;
    for (const TEnumListItem &e : TMzShellTreeView::enumerateFolder(root + "/a/b", cancel))
        names << e.DisplayName;
    // Of the four links only out is listed: up and self lead back into a, and dangling leads
    // nowhere.
    EXPECT_EQ(names, QStringList({"out"}));
    names.clear();
    for (const TEnumListItem &e : TMzShellTreeView::enumerateFolder(root + "/a", cancel))
        names << e.DisplayName;
    // In a, the file and the dot folder are left out, which leaves only b.
    EXPECT_EQ(names, QStringList({"b"}));
}

TEST(ShellTree, OrderAndPathPrefixes)
{
    TShellItem virt, f2, f10, file;
    virt.IsFolder = f2.IsFolder = f10.IsFolder = true;
    f2.FPath = "/m/Folder 2";
    f10.FPath = "/m/Folder 10";
    file.FPath = "/m/a";
    // Folder 2 sorts before Folder 10 by the number in its name, and a folder with an empty path
    // sorts before real folders. Folders come before files, and a null node is never less.
    EXPECT_TRUE(TMzShellTreeView::shellNodeLess(&f2, &f10));
    EXPECT_TRUE(TMzShellTreeView::shellNodeLess(&virt, &f2));
    EXPECT_TRUE(TMzShellTreeView::shellNodeLess(&f10, &file)) << "folders first";
    EXPECT_FALSE(TMzShellTreeView::shellNodeLess(nullptr, &f2));
    // An empty prefix or the root matches any path. Otherwise the prefix must end where a
    // separator follows in the longer path, and case counts.
    EXPECT_TRUE(TMzShellTreeView::isPathPrefix("", "/x"));
    EXPECT_TRUE(TMzShellTreeView::isPathPrefix("/", "/x"));
    EXPECT_TRUE(TMzShellTreeView::isPathPrefix("/mus", "/mus/a"));
    EXPECT_FALSE(TMzShellTreeView::isPathPrefix("/mus", "/music"));
    EXPECT_FALSE(TMzShellTreeView::isPathPrefix("/Music", "/music"));
}

TEST(ShellTree, ResolveShellLink)
{
    const QString root = QDir(orvanta::test::makeScratchDir(QStringLiteral("shelllink"))).canonicalPath();
    mkdirs(root, {"target"});
    // target starts as junk, so the test can see that a failed resolve empties it.
    QString target = QStringLiteral("junk");
    QFile plain(root + "/plain.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(ResolveShellLink(root + "/plain.txt", target));
    EXPECT_TRUE(target.isEmpty());
    // A file that does not exist also fails.
    EXPECT_FALSE(ResolveShellLink(root + "/none", target));

    ASSERT_TRUE(QFile::link(root + "/target", root + "/link"));
    // A symbolic link resolves to the path it points at.
    EXPECT_TRUE(ResolveShellLink(root + "/link", target));
    EXPECT_EQ(target, root + "/target");

    QFile desktop(root + "/music.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write(QStringLiteral("[Desktop Entry]\nType=Link\nName=Music\nURL=file://%1/target\n").arg(root).toUtf8());
    desktop.close();
    EXPECT_TRUE(ResolveShellLink(root + "/music.desktop", target));
    EXPECT_EQ(target, root + "/target");

    // A folder whose name holds a comma, a semicolon and a space; a comment and a localised key before it.
    mkdirs(root, {"a, b; c"});
    QFile comma(root + "/comma.desktop");
    ASSERT_TRUE(comma.open(QIODevice::WriteOnly));
    comma.write(QStringLiteral("# made by hand\n[Desktop Entry]\nName[de]=Musik\nType=Link\nURL=file://%1/a,%20b;%20c\n"
                               "[Other Group]\nURL=file:///elsewhere\n")
                    .arg(root)
                    .toUtf8());
    comma.close();
    // The %20 escapes become spaces while the comma and semicolon stay. Only the URL in the
    // Desktop Entry group counts, not the one in the later group.
    EXPECT_TRUE(ResolveShellLink(root + "/comma.desktop", target));
    EXPECT_EQ(target, root + "/a, b; c");
}

TEST(ShellTree, DesktopEntryValues)
{
    // Spaces around '=' are trimmed, the \s and \n escapes become a space and a newline, keys with
    // a locale in brackets are dropped, and reading stops at the next group.
    const QHash<QString, QString> e = orvanta::readDesktopEntry(
        "[Desktop Entry]\nType = Link\nName=Two\\sWords\\nand more\nName=Second\nComment[fr]=x\n"
        "URL=http://host/p?a=1,2;3%20\n[Desktop Action new]\nExec=other\n");
    EXPECT_EQ(e.value("Type"), "Link");
    EXPECT_EQ(e.value("Name"), "Two Words\nand more") << "the first of a repeated key wins";
    // readDesktopEntry keeps %20 as written, while ResolveShellLink above turns it into a space.
    EXPECT_EQ(e.value("URL"), "http://host/p?a=1,2;3%20");
    EXPECT_FALSE(e.contains("Comment[fr]"));
    EXPECT_FALSE(e.contains("Exec")) << "other groups are not the entry";
}

TEST(ShellTree, BindMountsAreNotVolumes)
{
    // Each line is a mountinfo record: after the mount ID, parent ID and major:minor pair come the
    // folder of the file system being mounted and the mount point, and the type follows the dash.
    const QString info = QStringLiteral(
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 8:17 / /media/music rw shared:2 - ext4 /dev/sdb1 rw\n"
        "24 22 8:17 /station/jingles /srv/jingles rw shared:2 - ext4 /dev/sdb1 rw\n"   // a folder bound
        "25 22 8:17 / /mnt/music\\040copy rw shared:2 - ext4 /dev/sdb1 rw\n"         // the volume again
        "26 22 0:40 /@home /home rw shared:3 - btrfs /dev/sdc1 rw,subvol=/@home\n"    // a subvolume
        "27 22 0:40 /@home/ann/x /opt/x rw - btrfs /dev/sdc1 rw,subvol=/@home\n"     // a folder of it
        "28 22 0:41 / /run/user/1000 rw,nosuid shared:9 master:1 - tmpfs tmpfs rw\n"
        "garbage line\n");
    const QSet<QString> binds = orvanta::bindMountPoints(info);
    // A mount counts as a bind when it shows a folder inside a file system, or when it mounts 8:17
    // again at /mnt/music copy. For btrfs the expected set treats /home as the volume and /opt/x
    // as a folder of it. \040 in a mount point becomes a space, and the tmpfs and unparsable lines
    // add nothing.
    EXPECT_EQ(binds, (QSet<QString>{"/srv/jingles", "/mnt/music copy", "/opt/x"}));
}

} // namespace
