// The main window's playlist-file logic without a window: the sibling tools' playlist message (also through
// a real socket), replacing a page from a file with an undo point, saving bytes and a save that fails, the
// names of copies and files, the recent list and the command line.

#include "edit_test_frame.h"

#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "services/frames/playlist_frame.h"
#include "frames/edit/file_jobs.h"
#include "mainwindow/files/tool_playlist.h"
#include "mainwindow/files/command_line.h"
#include "mainwindow/files/page_files.h"
#include "services/mainwindow/sibling_records.h"
#include "platform/wndmsg/wnd_client.h"
#include "platform/wndmsg/wnd_server.h"
#include "test_env.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace orvanta;

// The starting page for most cases below.
const QStringList FiveItems{q("a"), q("b"), q("c"), q("d"), q("e")};

TEST(PlaylistEdit, ItemNamesOfCopiesAndFiles)
{
    // A true flag puts a three-digit number with a period and a blank before the name, so 12 gives
    // "012. ". A name without an extension gets ".m3u8", and one with an extension keeps it. A
    // cart wall file always ends in ".cart", which replaces ".txt". The question names the file in
    // parentheses only when there is one.
    const struct
    {
        QString Got, Expected;
    } cases[] = {
        {CopyTargetName(q("/m/Song.mp3"), 1, true), q("001. Song.mp3")},
        {CopyTargetName(q("/m/Song.mp3"), 12, true), q("012. Song.mp3")},
        {CopyTargetName(q("/m/Song.mp3"), 12, false), q("Song.mp3")},
        {SaveAsFileName(q("/l/Morning")), q("/l/Morning.m3u8")},
        {SaveAsFileName(q("/l/Morning.m3u")), q("/l/Morning.m3u")},
        {CartWallFileName(q("/c/wall.txt")), q("/c/wall.cart")},
        {CartWallFileName(q("/c/wall")), q("/c/wall.cart")},
        {NewPlaylistQuestion(q("Save?"), q("/l/Morning.m3u8")), q("Save? (/l/Morning.m3u8)")},
        {NewPlaylistQuestion(q("Save?"), QString()), q("Save?")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.Got, c.Expected);
}

// Writes a tool's playlist of the given names (relative ones too) with CR LF line ends.
void writeToolList(const QString &AFile, const QStringList &ANames)
{
    // Relative names are written as given, so the reader has to resolve them against the list's
    // folder.
    QByteArray bytes("#EXTM3U\r\n");
    for (const QString &n : ANames)
        bytes += n.toUtf8() + "\r\n";
    writeFile(AFile, bytes);
}

// Points the shared DataFolder at a scratch folder with a slash at its end, and puts the old value
// back after each test, because the tool list names are built from it.
struct ToolPlaylist : ::testing::Test
{
    QString OldDataFolder;
    QString Folder;

    void SetUp() override
    {
        OldDataFolder = DataFolder;
        Folder = test::makeScratchDir(q("tool-playlist"));
        DataFolder = Folder + QLatin1Char('/');
    }
    void TearDown() override { DataFolder = OldDataFolder; }
};

TEST_F(ToolPlaylist, TheMessageChoosesAFixedFileAndAPosition)
{
    // Only WParam 0 and 1 name a file; 2 gives an empty name.
    EXPECT_EQ(ToolPlaylistFileName(0), DataFolder + q("Temp/LWTemp_000000.m3u8"));
    EXPECT_EQ(ToolPlaylistFileName(1), DataFolder + q("Temp/TVTemp.m3u8"));
    EXPECT_EQ(ToolPlaylistFileName(2), QString());
    writeToolList(ToolPlaylistFileName(1), {q("/m/x.mp3"), q("y.mp3")});
    // The relative "y.mp3" is expected to be resolved against the folder of the list file, Temp.
    const QString y = DataFolder + q("Temp/y.mp3");
    // LParam 2 inserts after the current track, or at the end without one. LParam 3 inserts after
    // item "a" when items 3 and 0 are selected and adds index 2 to the selection, or appends
    // without a selection. LParam 4 replaces the page and keeps the selection, and 0x7F appends.
    // In each case the return value is the 2 items read.
    const struct
    {
        qint64 LParam;
        int Current;
        QVector<int> Selected;
        QStringList Expected;
        QVector<int> SelectedAfter;
    } cases[] = {
        {2, 1, {}, {q("a"), q("b"), q("/m/x.mp3"), y, q("c"), q("d"), q("e")}, {}},
        {2, -1, {}, {q("a"), q("b"), q("c"), q("d"), q("e"), q("/m/x.mp3"), y}, {}},
        {3, -1, {3, 0}, {q("a"), q("/m/x.mp3"), y, q("b"), q("c"), q("d"), q("e")}, {3, 0, 2}},
        {3, -1, {}, {q("a"), q("b"), q("c"), q("d"), q("e"), q("/m/x.mp3"), y}, {}},
        {4, 2, {1}, {q("/m/x.mp3"), y}, {1}},
        {0x7F, 0, {1}, {q("a"), q("b"), q("c"), q("d"), q("e"), q("/m/x.mp3"), y}, {1}},
    };
    for (const auto &c : cases) {
        TEditTestFrame f;
        f.Fill(FiveItems);
        if (c.Current >= 0)
            f.List.SetCurrentTrack(f.List.GetPlaylistItem(c.Current));
        f.Selected = c.Selected;
        EXPECT_EQ(AddToolPlaylist(f, ToolPlaylistFileName(1), c.LParam, DataFolder), 2) << c.LParam;
        EXPECT_EQ(f.Names(), c.Expected) << c.LParam;
        EXPECT_EQ(f.Selected, c.SelectedAfter) << c.LParam;
        // Only the replacement records an undo point; it brings the page back.
        EXPECT_EQ(f.List.CanUndo(), c.LParam == 4) << c.LParam;
        if (c.LParam == 4) {
            f.List.Undo();
            EXPECT_EQ(f.Names(), FiveItems);
        }
    }
}

TEST_F(ToolPlaylist, AnUnreadableFileReplacesNothing)
{
    for (qint64 lparam : {2, 3, 4, 5}) {
        TEditTestFrame f;
        f.Fill(FiveItems);
        // File 0 has not been written in this test, so it cannot be read: the result is -1, the
        // page stays as it was, and there is no undo point.
        EXPECT_EQ(AddToolPlaylist(f, ToolPlaylistFileName(0), lparam, DataFolder), -1);
        EXPECT_EQ(f.Names(), FiveItems) << lparam;
        EXPECT_FALSE(f.List.CanUndo());
        // WParam 9 gives an empty file name, which returns 0 and adds nothing.
        EXPECT_EQ(AddToolPlaylist(f, ToolPlaylistFileName(9), lparam, DataFolder), 0);
        EXPECT_EQ(f.List.Count(), 5);
    }
}

TEST_F(ToolPlaylist, TheMessageArrivesThroughTheSocket)
{
    writeToolList(ToolPlaylistFileName(0), {q("/m/gen1.mp3"), q("/m/gen2.mp3"), q("/m/gen3.mp3")});
    TEditTestFrame f;
    f.Fill(FiveItems);
    // The server answers each WM_ADD_TOOL_PLAYLIST record with the count AddToolPlaylist returns,
    // and any other message with -1.
    TWndServer server([&](const TWndRecord &R) -> qint64 {
        return R.Msg == quint32(WM_ADD_TOOL_PLAYLIST) ? AddToolPlaylist(f, ToolPlaylistFileName(R.WParam), R.LParam, DataFolder) : -1;
    });
    QString error;
    ASSERT_TRUE(server.Listen(Folder + q("/sock"), &error)) << error.toStdString();
    // The record is sent from another thread with a 5000 ms limit, so this thread is left free to
    // serve the server.
    auto sent = std::async(std::launch::async, [&] {
        return SendWndRecordTo(server.Path(), TWndRecord{quint32(WM_ADD_TOOL_PLAYLIST), 0, 5, {}}, 5000);
    });
    // Qt events are processed while the send waits, so the server on this thread can take the
    // record and reply.
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    const TWndSendResult r = sent.get();
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    // LParam 5 appends the three names after the five items, and the reply carries the count 3.
    EXPECT_EQ(r.Result, 3);
    EXPECT_EQ(f.Names().mid(5), (QStringList{q("/m/gen1.mp3"), q("/m/gen2.mp3"), q("/m/gen3.mp3")}));
}

TEST(PageFiles, AFileReplacesThePageOnlyWhenItWasReadWithAnUndoPoint)
{
    const QString dir = test::makeScratchDir(q("page-replace"));
    const QString good = QDir(dir).filePath(q("good.m3u8"));
    writeToolList(good, {q("/m/one.mp3"), q("two.mp3")});
    TPlaylist list;
    fillPlaylist(list, FiveItems);
    list.SetCurrentTrack(list.GetPlaylistItem(2));
    list.SetLoadedFileName(q("/earlier.m3u"));
    // A missing file returns -1 and leaves the items, the undo state and the loaded file name
    // untouched.
    EXPECT_EQ(ReplaceFromPlaylistFile(list, QDir(dir).filePath(q("missing.m3u8")), false), -1);
    EXPECT_EQ(playlistNames(list), FiveItems);
    EXPECT_FALSE(list.CanUndo());
    EXPECT_EQ(list.LoadedFileName(), q("/earlier.m3u"));
    // A file that was read replaces the page, returns its count and becomes the loaded file, and
    // its relative name is resolved against its folder. One Undo brings back the five items.
    EXPECT_EQ(ReplaceFromPlaylistFile(list, good, false), 2);
    EXPECT_EQ(list.LoadedFileName(), good);
    EXPECT_EQ(playlistNames(list), (QStringList{q("/m/one.mp3"), QDir(dir).filePath(q("two.mp3"))}));
    list.Undo();
    EXPECT_EQ(playlistNames(list), FiveItems);
}

TEST(PageFiles, SavedBytesFollowTheExtensionAndReadBack)
{
    const QString dir = test::makeScratchDir(q("page-save"));
    TPlaylist list;
    const QStringList names{QDir(dir).filePath(q("Müller.mp3")), QDir(dir).filePath(q("sub/b.mp3"))};
    fillPlaylist(list, names);
    const QString u8 = QDir(dir).filePath(q("list.m3u8")), ansi = QDir(dir).filePath(q("list.m3u"));
    QString error;
    // The ".m3u8" save starts with the UTF-8 mark and the ".m3u" one does not; both use CR LF and
    // have no empty lines.
    ASSERT_TRUE(SavePagePlaylistFile(list, u8, error)) << error.toStdString();
    ASSERT_TRUE(SavePagePlaylistFile(list, ansi, error)) << error.toStdString();
    const QByteArray b8 = readAll(u8), ba = readAll(ansi);
    EXPECT_TRUE(b8.startsWith("\xEF\xBB\xBF#EXTM3U\r\n"));
    EXPECT_TRUE(ba.startsWith("#EXTM3U\r\n"));
    // The name in the playlist's folder is stored relative to it: UTF-8 in one, the ANSI code page in the other.
    EXPECT_TRUE(b8.contains("\r\nM\xC3\xBCller.mp3\r\n")) << b8.constData();
    EXPECT_TRUE(ba.contains("\r\nM\xFCller.mp3\r\n")) << ba.constData();
    EXPECT_TRUE(b8.contains("\r\nsub/b.mp3\r\n"));
    EXPECT_FALSE(b8.contains("\n\n"));
    // The ".m3u8" save also writes a ".state" file beside it.
    EXPECT_TRUE(QFileInfo::exists(u8 + q(".state")));
    // Reading either file back gives the full names again.
    for (const QString &file : {u8, ansi}) {
        TPlaylist back;
        ASSERT_EQ(ReplaceFromPlaylistFile(back, file, false), 2) << file.toStdString();
        EXPECT_EQ(playlistNames(back), names) << file.toStdString();
    }
}

TEST(PageFiles, AFailingSaveLeavesTheOldFileWhole)
{
    const QString dir = test::makeScratchDir(q("page-save-fail"));
    // The save writes a temporary file beside the target, named after it and longer: at the longest name
    // the file system takes, the temporary one cannot be made.
    const QString target = QDir(dir).filePath(QString(250, QLatin1Char('p')) + q(".m3u"));
    const QByteArray old("#EXTM3U\r\n/m/kept.mp3\r\n");
    writeFile(target, old);
    TPlaylist list;
    fillPlaylist(list, FiveItems);
    QString error;
    EXPECT_FALSE(SavePagePlaylistFile(list, target, error));
    EXPECT_FALSE(error.isEmpty());
    // The old file keeps its bytes exactly.
    EXPECT_EQ(readAll(target), old);
}

TEST(PageFiles, RecentListKeepsNineAndListedEntriesKeepTheirPlace)
{
    QStringList h;
    // Nine adds fill the list newest first, 9 down to 1, so "/l/6.m3u" sits at index 3.
    for (int i = 1; i <= 9; ++i)
        AddToRecentPlaylists(h, QStringLiteral("/l/%1.m3u").arg(i));
    EXPECT_EQ(h.size(), 9);
    EXPECT_EQ(h.first(), q("/l/9.m3u"));
    // A name that differs only in case counts as already listed: it stays at index 3 and is not
    // added again.
    AddToRecentPlaylists(h, q("/L/6.M3U"));
    EXPECT_EQ(h.indexOf(q("/l/6.m3u")), 3);
    EXPECT_EQ(h.size(), 9);
    // A new name goes first and pushes out the oldest, "/l/1.m3u".
    AddToRecentPlaylists(h, q("/l/10.m3u"));
    EXPECT_EQ(h.size(), 9);
    EXPECT_EQ(h.first(), q("/l/10.m3u"));
    EXPECT_FALSE(h.contains(q("/l/1.m3u")));
    // Captions number the entries from 1, each followed by a period and a blank.
    EXPECT_EQ(RecentPlaylistCaptions(h.mid(0, 3)), (QStringList{q("1. /l/10.m3u"), q("2. /l/9.m3u"), q("3. /l/8.m3u")}));
}

TEST(CommandLine, RequestsAndRefusals)
{
    const QString profiles = test::makeScratchDir(q("cmdline-profiles"));
    const QString cwd = QDir::currentPath();
    using K = TCommandLineKind;
    // "file" keeps its name as given, a URL too, and "list" resolves against the current folder.
    // "profile" puts the name in the profiles folder and adds ".prf" unless the name already ends
    // so in any case. Keywords match case exactly, so "PROFILE" is ignored without an error, as
    // are an unknown first word and empty input. A profile name with ".." or an absolute path is
    // refused with an error, and so is "file" without a name.
    const struct
    {
        QString P1, P2;
        K Kind;
        QString Name;
        bool Refused;
    } cases[] = {
        {q("file"), q("/music/a.mp3"), K::File, q("/music/a.mp3"), false},
        {q("file"), q("http://radio.example/live"), K::File, q("http://radio.example/live"), false},
        {q("list"), q("show.m3u8"), K::List, QDir(cwd).filePath(q("show.m3u8")), false},
        {q("profile"), q("Evening"), K::Profile, QDir(profiles).filePath(q("Evening.prf")), false},
        {q("profile"), q("Evening.PRF"), K::Profile, QDir(profiles).filePath(q("Evening.PRF")), false},
        {q("PROFILE"), q("Evening"), K::None, QString(), false},
        {q("profile"), q("../player"), K::None, QString(), true},
        {q("profile"), q("/etc/passwd"), K::None, QString(), true},
        {q("profile"), q("sub/../../x"), K::None, QString(), true},
        {q("file"), QString(), K::None, QString(), true},
        {q("--delay=5"), q("file"), K::None, QString(), false},
        {QString(), QString(), K::None, QString(), false},
    };
    for (const auto &c : cases) {
        const TCommandLineRequest r = ParseCommandLineRequest(c.P1, c.P2, profiles);
        EXPECT_EQ(r.Kind, c.Kind) << c.P1.toStdString() << " " << c.P2.toStdString();
        EXPECT_EQ(r.Name, c.Name) << c.P1.toStdString() << " " << c.P2.toStdString();
        EXPECT_EQ(!r.Error.isEmpty(), c.Refused) << c.P1.toStdString() << " " << c.P2.toStdString();
    }
}

} // namespace
