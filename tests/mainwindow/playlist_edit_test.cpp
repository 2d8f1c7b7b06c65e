// The main window's editing and playlist-file logic without a window: where insertions go, the Edit menu's
// commands, randomising, the sibling tools' playlist message (also through a real socket), replacing a
// page from a file with an undo point, saving bytes and a save that fails, the recent list and the
// command line.

#include "edit_test_frame.h"

#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/util/mz_utils_msgbox.h"
#include "services/frames/playlist_frame.h"
#include "mainwindow/edit/frame_commands.h"
#include "mainwindow/edit/playlist_edit.h"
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

void fillEditList(TPlaylist &AList, const QStringList &ANames)
{
    for (const QString &n : ANames)
        AList.AddTrack(n, TPlaylistAddParams());
}

QStringList editNames(const TPlaylist &AList)
{
    QStringList out;
    for (int i = 0; i < AList.Count(); ++i)
        out << AList.GetPlaylistItem(i)->FN;
    return out;
}

const QStringList FiveItems{q("a"), q("b"), q("c"), q("d"), q("e")};

TEST(PlaylistEdit, InsertionGoesAfterTheFirstSelectedItemWithOneUndoPoint)
{
    const struct
    {
        QVector<int> Selected;
        QStringList Expected;
    } cases[] = {
        {{}, {q("a"), q("b"), q("c"), q("d"), q("e"), q("x"), q("y")}},
        {{2}, {q("a"), q("b"), q("c"), q("x"), q("y"), q("d"), q("e")}},
        {{4, 1}, {q("a"), q("b"), q("x"), q("y"), q("c"), q("d"), q("e")}},
        {{4}, {q("a"), q("b"), q("c"), q("d"), q("e"), q("x"), q("y")}},
    };
    for (const auto &c : cases) {
        TEditTestFrame f;
        fillEditList(f.List, FiveItems);
        f.Selected = c.Selected;
        InsertAfterSelected(f, {q("x"), q("y")}, q("Station ID"));
        EXPECT_EQ(editNames(f.List), c.Expected) << c.Selected.size();
        const int x = int(c.Expected.indexOf(q("x")));
        EXPECT_EQ(f.List.GetPlaylistItem(x)->BroadcastTitle, q("Station ID"));
        EXPECT_EQ(f.List.GetPlaylistItem(x + 1)->BroadcastTitle, q("Station ID"));
        f.List.Undo();
        EXPECT_EQ(editNames(f.List), FiveItems);
        EXPECT_FALSE(f.List.CanUndo());
    }
}

TEST(PlaylistEdit, ItemNamesOfCommentsAndCopies)
{
    const struct
    {
        QString Got, Expected;
    } cases[] = {
        {CommentItemName(q("News")), q("News.comment")},
        {CommentItemName(QString()), q(".comment")},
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

TEST(PlaylistEdit, CopyToFolderNumbersOnlyWhenEveryItemIsSelected)
{
    const QString dir = test::makeScratchDir(q("copy-to-folder"));
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names << QDir(dir).filePath(QStringLiteral("src/t%1.mp3").arg(i));
        writeFile(names.last(), QByteArray::number(i));
    }
    TPlaylist list;
    fillEditList(list, names);
    QVector<int> all(12), eleven;
    for (int i = 0; i < 12; ++i)
        all[i] = i;
    eleven = all.mid(1);
    const TCopySelection every = CopySelection(list, all);
    const TCopySelection most = CopySelection(list, eleven);
    EXPECT_TRUE(every.AddNumbers);
    EXPECT_FALSE(most.AddNumbers);
    const QString numbered = QDir(dir).filePath(q("numbered")), plain = QDir(dir).filePath(q("plain"));
    QDir().mkpath(numbered);
    QDir().mkpath(plain);
    EXPECT_EQ(CopyFilesJob(every.Files, numbered, every.AddNumbers, {}), 12);
    EXPECT_EQ(CopyFilesJob(most.Files, plain, most.AddNumbers, {}), 11);
    EXPECT_EQ(readAll(QDir(numbered).filePath(q("001. t0.mp3"))), QByteArray("0"));
    EXPECT_EQ(readAll(QDir(numbered).filePath(q("012. t11.mp3"))), QByteArray("11"));
    EXPECT_TRUE(QFileInfo::exists(QDir(plain).filePath(q("t1.mp3"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(plain).filePath(q("t0.mp3"))));
    // A failing copy is asked about; Abort stops before the next file.
    int asked = 0;
    TCopyJobHooks abort;
    abort.Failed = [&](const QString &, const QString &) -> int { ++asked; return IDABORT; };
    EXPECT_EQ(CopyFilesJob({q("/nonexistent/x.mp3"), names[0]}, plain, false, abort), 0);
    EXPECT_EQ(asked, 1);
}

TEST(PlaylistEdit, RandomizeDrawsFromTheWholeListAndKeepsThePlayingItem)
{
    TEditTestFrame f;
    fillEditList(f.List, FiveItems);
    TPlaylistItem *playing = f.List.GetPlaylistItem(1);
    f.List.SetCurrentTrack(playing);
    // Draws per position 0..4: exchanges (3,0), (3,1), none, (0,3), (4,4 = none).
    const QVector<int> draws{3, 3, 2, 0, 4};
    int k = 0;
    RandomizePlaylist(f.List, [&](int ACount) {
        EXPECT_EQ(ACount, 5);
        return draws[k++];
    });
    EXPECT_EQ(k, 5);
    // a b c d e -> d b c a e -> d a c b e -> (2) -> b a c d e -> (4)
    EXPECT_EQ(editNames(f.List), (QStringList{q("b"), q("a"), q("c"), q("d"), q("e")}));
    EXPECT_EQ(f.List.CurrentTrack(), playing);
    EXPECT_EQ(f.List.CurrentTrackIndex(), 0);
    f.List.Undo();
    EXPECT_EQ(editNames(f.List), FiveItems);

    TPlaylist one;
    fillEditList(one, {q("only")});
    RandomizePlaylist(one, [](int) { return 0; });
    EXPECT_EQ(editNames(one), QStringList{q("only")});
    EXPECT_TRUE(one.CanUndo());

    // Draws that give the order back are drawn again; when they keep doing so the first item goes last.
    TPlaylist two;
    fillEditList(two, {q("a"), q("b")});
    int drawn = 0;
    RandomizePlaylist(two, [&drawn](int) { return drawn++ % 2; });
    EXPECT_EQ(editNames(two), (QStringList{q("b"), q("a")}));
    EXPECT_EQ(drawn, 16);
    two.Undo();
    EXPECT_EQ(editNames(two), (QStringList{q("a"), q("b")}));
}

TEST(PlaylistEdit, EditCommandsOnTheSelection)
{
    const struct
    {
        const char *Name;
        std::function<void(TEditTestFrame &)> Run;
        QStringList Expected;
    } cases[] = {
        {"delete", [](TEditTestFrame &F) { DeleteSelectedItems(F); }, {q("a"), q("c"), q("e")}},
        {"crop", [](TEditTestFrame &F) { CropSelectedItems(F); }, {q("b"), q("d")}},
        {"delete all", [](TEditTestFrame &F) { DeleteAllItems(F); }, {}},
        {"cut", [](TEditTestFrame &F) { CutSelectedItems(F); }, {q("a"), q("c"), q("e")}},
        {"copy, paste after b",
         [](TEditTestFrame &F) {
             CopySelectedItems(F);
             PasteItems(F);
         },
         {q("a"), q("b"), q("b"), q("d"), q("c"), q("d"), q("e")}},
    };
    for (const auto &c : cases) {
        TEditTestFrame f;
        fillEditList(f.List, FiveItems);
        f.Selected = {3, 1};
        c.Run(f);
        EXPECT_EQ(editNames(f.List), c.Expected) << c.Name;
        f.List.Undo();
        EXPECT_EQ(editNames(f.List), FiveItems) << c.Name;
    }
    EXPECT_FALSE(PlaylistClipboardEmpty());
    TEditTestFrame g;
    fillEditList(g.List, FiveItems);
    SelectAllItems(g);
    EXPECT_EQ(g.Selected, (QVector<int>{0, 1, 2, 3, 4}));
    ClearPlaylistClipboard();
    PasteItems(g);
    EXPECT_FALSE(g.List.CanUndo());
}

// Writes a tool's playlist of the given names (relative ones too) with CR LF line ends.
void writeToolList(const QString &AFile, const QStringList &ANames)
{
    QByteArray bytes("#EXTM3U\r\n");
    for (const QString &n : ANames)
        bytes += n.toUtf8() + "\r\n";
    writeFile(AFile, bytes);
}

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
    EXPECT_EQ(ToolPlaylistFileName(0), DataFolder + q("Temp/LWTemp_000000.m3u8"));
    EXPECT_EQ(ToolPlaylistFileName(1), DataFolder + q("Temp/TVTemp.m3u8"));
    EXPECT_EQ(ToolPlaylistFileName(2), QString());
    writeToolList(ToolPlaylistFileName(1), {q("/m/x.mp3"), q("y.mp3")});
    const QString y = DataFolder + q("Temp/y.mp3");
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
        fillEditList(f.List, FiveItems);
        if (c.Current >= 0)
            f.List.SetCurrentTrack(f.List.GetPlaylistItem(c.Current));
        f.Selected = c.Selected;
        EXPECT_EQ(AddToolPlaylist(f, ToolPlaylistFileName(1), c.LParam, DataFolder), 2) << c.LParam;
        EXPECT_EQ(editNames(f.List), c.Expected) << c.LParam;
        EXPECT_EQ(f.Selected, c.SelectedAfter) << c.LParam;
        // Only the replacement records an undo point; it brings the page back.
        EXPECT_EQ(f.List.CanUndo(), c.LParam == 4) << c.LParam;
        if (c.LParam == 4) {
            f.List.Undo();
            EXPECT_EQ(editNames(f.List), FiveItems);
        }
    }
}

TEST_F(ToolPlaylist, AnUnreadableFileReplacesNothing)
{
    for (qint64 lparam : {2, 3, 4, 5}) {
        TEditTestFrame f;
        fillEditList(f.List, FiveItems);
        EXPECT_EQ(AddToolPlaylist(f, ToolPlaylistFileName(0), lparam, DataFolder), -1);
        EXPECT_EQ(editNames(f.List), FiveItems) << lparam;
        EXPECT_FALSE(f.List.CanUndo());
        EXPECT_EQ(AddToolPlaylist(f, ToolPlaylistFileName(9), lparam, DataFolder), 0);
        EXPECT_EQ(f.List.Count(), 5);
    }
}

TEST_F(ToolPlaylist, TheMessageArrivesThroughTheSocket)
{
    writeToolList(ToolPlaylistFileName(0), {q("/m/gen1.mp3"), q("/m/gen2.mp3"), q("/m/gen3.mp3")});
    TEditTestFrame f;
    fillEditList(f.List, FiveItems);
    TWndServer server([&](const TWndRecord &R) -> qint64 {
        return R.Msg == quint32(WM_ADD_TOOL_PLAYLIST) ? AddToolPlaylist(f, ToolPlaylistFileName(R.WParam), R.LParam, DataFolder) : -1;
    });
    QString error;
    ASSERT_TRUE(server.Listen(Folder + q("/sock"), &error)) << error.toStdString();
    auto sent = std::async(std::launch::async, [&] {
        return SendWndRecordTo(server.Path(), TWndRecord{quint32(WM_ADD_TOOL_PLAYLIST), 0, 5, {}}, 5000);
    });
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    const TWndSendResult r = sent.get();
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Result, 3);
    EXPECT_EQ(editNames(f.List).mid(5), (QStringList{q("/m/gen1.mp3"), q("/m/gen2.mp3"), q("/m/gen3.mp3")}));
}

TEST(PageFiles, AFileReplacesThePageOnlyWhenItWasReadWithAnUndoPoint)
{
    const QString dir = test::makeScratchDir(q("page-replace"));
    const QString good = QDir(dir).filePath(q("good.m3u8"));
    writeToolList(good, {q("/m/one.mp3"), q("two.mp3")});
    TPlaylist list;
    fillEditList(list, FiveItems);
    list.SetCurrentTrack(list.GetPlaylistItem(2));
    list.SetLoadedFileName(q("/earlier.m3u"));
    EXPECT_EQ(ReplaceFromPlaylistFile(list, QDir(dir).filePath(q("missing.m3u8")), false), -1);
    EXPECT_EQ(editNames(list), FiveItems);
    EXPECT_FALSE(list.CanUndo());
    EXPECT_EQ(list.LoadedFileName(), q("/earlier.m3u"));
    EXPECT_EQ(ReplaceFromPlaylistFile(list, good, false), 2);
    EXPECT_EQ(list.LoadedFileName(), good);
    EXPECT_EQ(editNames(list), (QStringList{q("/m/one.mp3"), QDir(dir).filePath(q("two.mp3"))}));
    list.Undo();
    EXPECT_EQ(editNames(list), FiveItems);
}

TEST(PageFiles, SavedBytesFollowTheExtensionAndReadBack)
{
    const QString dir = test::makeScratchDir(q("page-save"));
    TPlaylist list;
    const QStringList names{QDir(dir).filePath(q("Müller.mp3")), QDir(dir).filePath(q("sub/b.mp3"))};
    fillEditList(list, names);
    const QString u8 = QDir(dir).filePath(q("list.m3u8")), ansi = QDir(dir).filePath(q("list.m3u"));
    QString error;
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
    EXPECT_TRUE(QFileInfo::exists(u8 + q(".state")));
    for (const QString &file : {u8, ansi}) {
        TPlaylist back;
        ASSERT_EQ(ReplaceFromPlaylistFile(back, file, false), 2) << file.toStdString();
        EXPECT_EQ(editNames(back), names) << file.toStdString();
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
    fillEditList(list, FiveItems);
    QString error;
    EXPECT_FALSE(SavePagePlaylistFile(list, target, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(target), old);
}

TEST(PageFiles, RecentListKeepsNineAndListedEntriesKeepTheirPlace)
{
    QStringList h;
    for (int i = 1; i <= 9; ++i)
        AddToRecentPlaylists(h, QStringLiteral("/l/%1.m3u").arg(i));
    EXPECT_EQ(h.size(), 9);
    EXPECT_EQ(h.first(), q("/l/9.m3u"));
    AddToRecentPlaylists(h, q("/L/6.M3U"));
    EXPECT_EQ(h.indexOf(q("/l/6.m3u")), 3);
    EXPECT_EQ(h.size(), 9);
    AddToRecentPlaylists(h, q("/l/10.m3u"));
    EXPECT_EQ(h.size(), 9);
    EXPECT_EQ(h.first(), q("/l/10.m3u"));
    EXPECT_FALSE(h.contains(q("/l/1.m3u")));
    EXPECT_EQ(RecentPlaylistCaptions(h.mid(0, 3)), (QStringList{q("1. /l/10.m3u"), q("2. /l/9.m3u"), q("3. /l/8.m3u")}));
}

TEST(CommandLine, RequestsAndRefusals)
{
    const QString profiles = test::makeScratchDir(q("cmdline-profiles"));
    const QString cwd = QDir::currentPath();
    using K = TCommandLineKind;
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
