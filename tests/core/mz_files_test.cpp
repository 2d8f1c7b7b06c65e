/*
 * Tests the file helpers on scratch folders that each test makes for itself. Missing paths give
 * neutral values, and listings include hidden files and recurse on request, with an optional
 * filter. Deletion removes links without following them. Folder copies skip or overwrite existing
 * files and can raise EDirCopyException. Containment checks compare whole path components after
 * resolving dot segments and links. Special folders follow the XDG variables.
 */
#include "core/util/mz_files.h"
#include "test_files.h"

#include "test_env.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// An unreadable file yields the text <missing>, so a failed comparison shows the file is absent
// rather than empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(MzFiles, MissingThingsGiveNeutralResults)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("neutral"));
    // A missing file and an empty path both give modified time 0.0.
    EXPECT_EQ(GetFileModifiedTime(dir + QStringLiteral("/none.mp3")), 0.0);
    EXPECT_EQ(GetFileModifiedTime(QString()), 0.0);
    EXPECT_EQ(GetFileSizeByName(dir + QStringLiteral("/none.mp3")), 0);
    EXPECT_TRUE(GetFilesInFolder(dir + QStringLiteral("/none"), true).isEmpty());
    // Deleting a folder that does not exist counts as success.
    EXPECT_TRUE(DeleteDirectory(dir + QStringLiteral("/none")));

    writeFile(dir + QStringLiteral("/a.mp3"), "12345");
    EXPECT_EQ(GetFileSizeByName(dir + QStringLiteral("/a.mp3")), 5);
    const QDateTime mtime = DateTimeToQt(GetFileModifiedTime(dir + QStringLiteral("/a.mp3")));
    // The file was just written, so its modified time, converted back to a QDateTime, must lie
    // within a minute of now.
    EXPECT_LT(std::abs(mtime.secsTo(QDateTime::currentDateTime())), 60);
}

TEST(MzFiles, ListsAndDeletesTrees)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("tree"));
    writeFile(dir + QStringLiteral("/a.mp3"), "a");
    writeFile(dir + QStringLiteral("/.hidden.mp3"), "h");
    writeFile(dir + QStringLiteral("/sub/b.wav"), "b");
    writeFile(dir + QStringLiteral("/sub/deeper/c.mp3"), "c");

    // Without recursion only the top-level files are listed, the hidden one included. Folders
    // themselves are never listed.
    QStringList flat = GetFilesInFolder(dir, false);
    flat.sort();
    EXPECT_EQ(flat, (QStringList{dir + QStringLiteral("/.hidden.mp3"), dir + QStringLiteral("/a.mp3")}));
    // With recursion, c.mp3 two levels down is found, and only the filter keeps sub/b.wav out.
    QStringList mp3 = GetFilesInFolder(dir, true, [](const QString &f) { return f.endsWith(QLatin1String(".mp3")); });
    mp3.sort();
    EXPECT_EQ(mp3, (QStringList{dir + QStringLiteral("/.hidden.mp3"), dir + QStringLiteral("/a.mp3"),
                                dir + QStringLiteral("/sub/deeper/c.mp3")}));

    // A link inside the tree is removed, its target left alone.
    const QString outside = orvanta::test::makeScratchDir(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/keep.txt"), "k");
    ASSERT_TRUE(QFile::link(outside, dir + QStringLiteral("/sub/link")));
    EXPECT_TRUE(DeleteDirectory(dir));
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
}

TEST(MzFiles, CopyDirectory)
{
    const QString src = orvanta::test::makeScratchDir(QStringLiteral("src"));
    const QString dst = orvanta::test::makeScratchDir(QStringLiteral("dst")) + QStringLiteral("/new/target");
    writeFile(src + QStringLiteral("/a.txt"), "new a");
    writeFile(src + QStringLiteral("/.h"), "hidden");
    writeFile(src + QStringLiteral("/Cart/b.txt"), "new b");

    // Judged by effect, the third argument decides whether existing target files are overwritten
    // and the fourth whether a failure raises. The missing /new/target folders are created.
    CopyDirectory(src, dst, false, true);
    EXPECT_EQ(readFile(dst + QStringLiteral("/a.txt")), "new a");
    EXPECT_EQ(readFile(dst + QStringLiteral("/.h")), "hidden");
    EXPECT_EQ(readFile(dst + QStringLiteral("/Cart/b.txt")), "new b");

    writeFile(dst + QStringLiteral("/a.txt"), "user a");
    // With overwriting off, a file already in the target keeps the user's content.
    CopyDirectory(src, dst, false, true);
    EXPECT_EQ(readFile(dst + QStringLiteral("/a.txt")), "user a");

    // Overwriting replaces the file even after the target is made read-only.
    QFile::setPermissions(dst + QStringLiteral("/a.txt"), QFile::ReadOwner);
    CopyDirectory(src, dst, true, true);
    EXPECT_EQ(readFile(dst + QStringLiteral("/a.txt")), "new a");

    // A linked folder is followed; a link back up the tree is not.
    const QString shared = orvanta::test::makeScratchDir(QStringLiteral("shared"));
    writeFile(shared + QStringLiteral("/s.txt"), "shared");
    ASSERT_TRUE(QFile::link(shared, src + QStringLiteral("/Linked")));
    // Cart/loop points back at src, so following it would recurse without end. The copy must leave
    // it out while still copying the Linked folder's content.
    ASSERT_TRUE(QFile::link(src, src + QStringLiteral("/Cart/loop")));
    CopyDirectory(src, dst, false, true);
    EXPECT_EQ(readFile(dst + QStringLiteral("/Linked/s.txt")), "shared");
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/Cart/loop")));

    // Missing source: nothing copied, nothing raised.
    EXPECT_NO_THROW(CopyDirectory(src + QStringLiteral("/none"), dst + QStringLiteral("/x"), false, true));
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/x")));
}

TEST(MzFiles, CopyDirectoryRaisesOnFailure)
{
    // A folder in the target where the source has a file cannot be overwritten, even by root.
    const QString src = orvanta::test::makeScratchDir(QStringLiteral("src-fail"));
    const QString dst = orvanta::test::makeScratchDir(QStringLiteral("dst-fail"));
    writeFile(src + QStringLiteral("/blocked.txt"), "x");
    writeFile(src + QStringLiteral("/ok.txt"), "y");
    // blocked.txt exists in the target as a folder, so copying the source file of that name must
    // fail.
    writeFile(dst + QStringLiteral("/blocked.txt/inner"), "folder in the way");
    try {
        CopyDirectory(src, dst, true, true);
        ADD_FAILURE() << "no exception";
    } catch (const EDirCopyException &e) {
        const QString msg = QString::fromStdString(e.what());
        // The message begins with the exception's code and then names both full paths in quotes.
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Code %1. ").arg(e.Code()))) << e.what();
        EXPECT_TRUE(msg.contains(QStringLiteral("Cannot copy \"%1/blocked.txt\" to \"%2/blocked.txt\"").arg(src, dst)))
            << e.what();
    }
    // With the fourth argument false the same failure passes silently, and the other files are
    // still copied.
    EXPECT_NO_THROW(CopyDirectory(src, dst, true, false));
    EXPECT_EQ(readFile(dst + QStringLiteral("/ok.txt")), "y");
}

TEST(MzFiles, PathsByWholeComponents)
{
    const QString root = orvanta::test::makeScratchDir(QStringLiteral("paths"));
    QDir().mkpath(root + QStringLiteral("/Music/Rock"));
    QDir().mkpath(root + QStringLiteral("/Musical"));
    QDir().mkpath(root + QStringLiteral("/etc"));
    // Music/escape leads to a folder outside Music, so a check on the text alone would wrongly
    // call paths through it inside.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/etc"), root + QStringLiteral("/Music/escape")));

    // Trailing slashes do not matter, and a folder counts as inside itself. Names that only share
    // a prefix (Musical, Music2) are outside. A .. that leaves the folder and a link to outside
    // are refused. A path that does not exist yet is still judged.
    const struct { const char *path; const char *folder; bool inside; } cases[] = {
        {"/Music/Rock/a.mp3", "/Music/", true},
        {"/Music/Rock/a.mp3", "/Music", true},
        {"/Music", "/Music/", true},
        {"/Musical/a.mp3", "/Music", false},
        {"/Music2/a.mp3", "/Music", false},
        {"/Music/../etc/passwd", "/Music", false},
        {"/Music/./Rock/../Rock/new.mp3", "/Music", true},
        {"/Music/escape/passwd", "/Music", false},
        {"/Music/not/yet/there.mp3", "/Music", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsPathInside(root + QLatin1String(c.path), root + QLatin1String(c.folder)), c.inside)
            << c.path << " in " << c.folder;

    // A relative path is made absolute against the current folder.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(root + QStringLiteral("/Music"));
    EXPECT_TRUE(IsPathInside(QStringLiteral("Rock/a.mp3"), root + QStringLiteral("/Music")));
    EXPECT_FALSE(IsPathInside(QStringLiteral("../Musical/a.mp3"), root + QStringLiteral("/Music")));
    QDir::setCurrent(saved);

    // The clean-up is textual: it resolves . and .., collapses double slashes and drops a trailing
    // slash, and /a need not exist.
    EXPECT_EQ(CanonicalizePath(QStringLiteral("/a/b/../c")), QStringLiteral("/a/c"));
    EXPECT_EQ(CanonicalizePath(QStringLiteral("/a/./b//c/")), QStringLiteral("/a/b/c"));
    EXPECT_EQ(CanonicalizePath(QString()), QString());
}

TEST(MzFiles, SpecialFoldersFollowXdg)
{
    // The expected value is whatever XDG_DATA_HOME holds when the test runs, plus a trailing
    // slash.
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QLatin1Char('/'));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_COMMON_APPDATA), QStringLiteral("/var/lib/"));
    EXPECT_TRUE(GetSpecialFolderPath(CSIDL_MYMUSIC).endsWith(QLatin1Char('/')));
    // An unknown folder id gives an empty path.
    EXPECT_TRUE(GetSpecialFolderPath(-5).isEmpty());
    // The version text has four parts, so it holds three dots.
    EXPECT_EQ(GetFileVersionStr().count(QLatin1Char('.')), 3);
}

} // namespace

TEST(MzFiles, DialogFiltersInQtForm)
{
    // A name|patterns pair becomes name (patterns) with semicolons turned into spaces, and pairs
    // are joined by ;;. A name already ending in its pattern in parentheses is not given it twice.
    // A pair with an empty pattern is dropped, and a lone name passes through.
    const struct {
        const char *In;
        const char *Out;
    } cases[] = {
        {"M3U Playlist|*.m3u;*.m3u8", "M3U Playlist (*.m3u *.m3u8)"},
        {"M3U Playlist (UTF-8)|*.m3u8|M3U Playlist|*.m3u", "M3U Playlist (UTF-8) (*.m3u8);;M3U Playlist (*.m3u)"},
        {"wav/mp3|*.wav;*.mp3|Line Input (line.in)|line.in", "wav/mp3 (*.wav *.mp3);;Line Input (line.in)"},
        {"Jingles list (*.lst)|*.lst", "Jingles list (*.lst)"},
        {"Archive|*.zip|Nothing|", "Archive (*.zip)"},
        {"Schedule (*.sdl)", "Schedule (*.sdl)"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orvanta::QtNameFilter(QString::fromUtf8(c.In)).toStdString(), c.Out) << c.In;
}
