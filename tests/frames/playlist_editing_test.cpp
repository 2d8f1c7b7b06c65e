// Editing a playlist through its frame: the shared clipboard between two frames, undo, deletion and what
// stays selected, crop, where insertions and comments go, copies to a folder, shuffling and the played
// marks, block moves at the ends, drops from other views, the desktop (folders scanned and sorted) and a
// selected-file-names source, removal to the trash, copies that never overwrite, and folder walks over a
// link loop.

#include "edit_test_frame.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/edit/drop_names.h"
#include "frames/edit/file_jobs.h"
#include "frames/edit/playlist_clipboard.h"
#include "frames/edit/playlist_editing.h"
#include "services/frames/selected_file_names.h"
#include "services/remote/uac.h"
#include "test_env.h"
#include "test_files.h"
#include "recording_boxes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace orvanta;
using TCommand = IPlaylistEditor::TCommand;

// These six names are shared by several tests, and the undo checks compare back against them.
const QStringList SixItems{q("a"), q("b"), q("c"), q("d"), q("e"), q("f")};

// A stand-in for the search results and the event log.
struct TNamesSource : QObject, ISelectedFileNames
{
    // Names are returned as they are, empty entries included, so drop tests can check that empty
    // names are skipped.
    QStringList Names;
    QStringList SelectedFileNames() const override { return Names; }
};

// The clipboard is shared between editors, while each list keeps its own undo points.
TEST(PlaylistEditing, ClipboardCarriesCopiesBetweenFramesAndUndoBringsThemBack)
{
    TEditTestFrame from, to;
    from.Fill(SixItems);
    to.Fill({q("x"), q("y"), q("z")});
    TPlaylistEditing source(from), target(to);
    from.List.GetPlaylistItem(3)->T.Title = q("Dee");
    // The selection was made as {3, 1}, yet the copies arrive as b then d, so cut takes rows in
    // list order.
    from.Selected = {3, 1};
    ASSERT_TRUE(source.Run(TCommand::Cut));
    EXPECT_EQ(from.Names(), (QStringList{q("a"), q("c"), q("e"), q("f")}));
    to.Selected = {1};
    // With row 1 selected the pasted items go after y: x y b d z.
    ASSERT_TRUE(target.Run(TCommand::Paste));
    EXPECT_EQ(to.Names(), (QStringList{q("x"), q("y"), q("b"), q("d"), q("z")}));
    EXPECT_EQ(to.List.GetPlaylistItem(3)->T.Title, q("Dee")) << "copies keep what the items held";
    // The focus returns to row 1, the row selected before the paste.
    EXPECT_EQ(to.Focused, 1) << "the row first selected is selected again";
    ASSERT_TRUE(source.Run(TCommand::Undo));
    EXPECT_EQ(from.Names(), SixItems);
    ASSERT_TRUE(target.Run(TCommand::Undo));
    EXPECT_EQ(to.Names(), (QStringList{q("x"), q("y"), q("z")}));
    // The clipboard keeps its items: pasting again, on the last row, appends them.
    to.Selected = {2};
    // Row 2 is the last of x y z, so inserting after it appends b d.
    ASSERT_TRUE(target.Paste());
    EXPECT_EQ(to.Names(), (QStringList{q("x"), q("y"), q("z"), q("b"), q("d")}));
    // Copy with nothing selected empties the clipboard; a paste then does nothing and pushes no undo point.
    from.Selected.clear();
    // Copy with no selection returns false but still empties the shared clipboard, which the fresh
    // frame's paste then finds empty.
    EXPECT_FALSE(source.Run(TCommand::Copy));
    EXPECT_TRUE(PlaylistClipboardEmpty());
    TEditTestFrame fresh;
    fresh.Fill(SixItems);
    TPlaylistEditing third(fresh);
    EXPECT_FALSE(third.Paste());
    EXPECT_FALSE(fresh.List.CanUndo());
}

// After a delete, the row now at the lowest deleted position stays selected if there is one. Rows
// {4, 2} leave a b d f with d at row 2 selected, while removing {4, 5} leaves no row 4 to select.
// After crop every remaining row is selected.
TEST(PlaylistEditing, DeleteCropAndClearWithWhatStaysSelected)
{
    const struct
    {
        const char *Name;
        QVector<int> Selected;
        TCommand Command;
        QStringList Expected;
        QVector<int> SelectedAfter;
    } cases[] = {
        {"rows 2 and 4 of six", {4, 2}, TCommand::Delete, {q("a"), q("b"), q("d"), q("f")}, {2}},
        {"every row", {0, 1, 2, 3, 4, 5}, TCommand::Delete, {}, {}},
        {"the last rows", {4, 5}, TCommand::Delete, {q("a"), q("b"), q("c"), q("d")}, {}},
        {"crop", {4, 1}, TCommand::Crop, {q("b"), q("e")}, {0, 1}},
        {"crop without a selection", {}, TCommand::Crop, {}, {}},
        {"delete all", {1}, TCommand::DeleteAll, {}, {}},
    };
    for (const auto &c : cases) {
        TEditTestFrame f;
        f.Fill(SixItems);
        f.Selected = c.Selected;
        TPlaylistEditing editor(f);
        EXPECT_TRUE(editor.Run(c.Command)) << c.Name;
        EXPECT_EQ(f.Names(), c.Expected) << c.Name;
        EXPECT_EQ(f.Selected, c.SelectedAfter) << c.Name;
        // The focus is the last selected row, or -1 when nothing stays selected.
        EXPECT_EQ(f.Focused, c.SelectedAfter.isEmpty() ? -1 : c.SelectedAfter.last()) << c.Name;
        // Each command pushes one undo point that restores all six items.
        EXPECT_TRUE(editor.Run(TCommand::Undo)) << c.Name;
        EXPECT_EQ(f.Names(), SixItems) << c.Name;
    }
    TEditTestFrame none;
    none.Fill(SixItems);
    TPlaylistEditing editor(none);
    // Delete with nothing selected returns false and pushes no undo point.
    EXPECT_FALSE(editor.Run(TCommand::Delete));
    EXPECT_FALSE(none.List.CanUndo());
}

// With the edit right refused, every edit command, row dragging and drops fail and change nothing.
// DeleteAll's confirmation is then driven by scripted message-box answers.
TEST(PlaylistEditing, RefusedRightsChangeNothingAndDeleteAllAsksWhenSetTo)
{
    TEditTestFrame f;
    f.Fill(SixItems);
    TPlaylistEditing editor(f);
    f.Selected = {0};
    ASSERT_TRUE(editor.Run(TCommand::Copy));
    // Only ucEditPlaylist is refused; every other right is granted. Passing nullptr later removes
    // the check.
    SetPermissionCheck([](TUACPerm APerm, bool) { return APerm != ucEditPlaylist; });
    f.Selected = {2, 3};
    for (TCommand c : {TCommand::Cut, TCommand::Copy, TCommand::Paste, TCommand::Delete, TCommand::DeleteAll,
                       TCommand::Crop, TCommand::MoveUp})
        EXPECT_FALSE(editor.Run(c)) << int(c);
    EXPECT_FALSE(editor.CanDragRows());
    TNamesSource search;
    search.Names = {q("s.mp3")};
    // Even a drop from a names source is refused, so the list keeps six items and has no undo
    // point.
    EXPECT_FALSE(editor.Drop(QMimeData(), &search, -1));
    EXPECT_EQ(f.Names(), SixItems);
    EXPECT_FALSE(f.List.CanUndo());
    SetPermissionCheck(nullptr);
    // With rights back, the copy of a made earlier is inserted after row 2, the lowest selected.
    // It lands at row 3 and the list has seven rows.
    ASSERT_TRUE(editor.Paste());
    EXPECT_EQ(f.Names().at(3), q("a")) << "the clipboard kept what was copied before";

    TPlayerIni ini;
    // ConfirmPlaylistDeleteAll makes DeleteAll ask first. The global PlayerIni is swapped for this
    // local copy and swapped back at the end.
    ini.ConfirmPlaylistDeleteAll = true;
    TPlayerIni *const old = PlayerIni;
    PlayerIni = &ini;
    // The boxes answer No and then Yes: No keeps all seven rows, Yes clears them, and both boxes
    // are captioned "Delete all".
    orvanta::test::RecordingBoxes boxes{IDNO};
    boxes.Answers = {IDNO, IDYES};
    EXPECT_FALSE(editor.DeleteAll());
    EXPECT_EQ(f.List.Count(), 7);
    EXPECT_TRUE(editor.DeleteAll());
    EXPECT_EQ(f.List.Count(), 0);
    EXPECT_EQ(boxes.Captions, (QStringList{q("Delete all"), q("Delete all")}));
    // The global must not keep pointing at a local that goes out of scope.
    PlayerIni = old;
}

const QStringList FiveItems{q("a"), q("b"), q("c"), q("d"), q("e")};

// No selection appends. A selection inserts after its lowest row, so {4, 1} puts x y after b, and
// selecting the last row also appends.
TEST(PlaylistEditing, InsertionGoesAfterTheFirstSelectedItemWithOneUndoPoint)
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
        f.Fill(FiveItems);
        f.Selected = c.Selected;
        // Both new items get the broadcast title and share one undo point, so a single Undo
        // restores the five names and leaves nothing to undo.
        TPlaylistEditing(f).InsertAfterSelected({q("x"), q("y")}, q("Station ID"));
        EXPECT_EQ(f.Names(), c.Expected) << c.Selected.size();
        const int x = int(c.Expected.indexOf(q("x")));
        EXPECT_EQ(f.List.GetPlaylistItem(x)->BroadcastTitle, q("Station ID"));
        EXPECT_EQ(f.List.GetPlaylistItem(x + 1)->BroadcastTitle, q("Station ID"));
        f.List.Undo();
        EXPECT_EQ(f.Names(), FiveItems);
        EXPECT_FALSE(f.List.CanUndo());
    }
}

// The item's name is its text plus ".comment", and an empty text gives just ".comment". With row 1
// selected it goes to row 2, the row InsertComment returns.
TEST(PlaylistEditing, CommentItemsAreNamedAfterTheirText)
{
    const struct
    {
        QString Text, Expected;
    } cases[] = {
        {q("News"), q("News.comment")},
        {QString(), q(".comment")},
    };
    for (const auto &c : cases) {
        TEditTestFrame f;
        f.Fill(FiveItems);
        f.Selected = {1};
        EXPECT_EQ(TPlaylistEditing(f).InsertComment(c.Text), 2);
        EXPECT_EQ(f.Names().at(2), c.Expected);
    }
}

// Copies are numbered only when the whole list is selected. With row 0 left out the eleven copies
// keep their own names.
TEST(PlaylistEditing, CopyToFolderNumbersOnlyWhenEveryItemIsSelected)
{
    const QString dir = test::makeScratchDir(q("copy-to-folder"));
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names << QDir(dir).filePath(QStringLiteral("src/t%1.mp3").arg(i));
        writeFile(names.last(), QByteArray::number(i));
    }
    TEditTestFrame f;
    f.Fill(names);
    TPlaylistEditing editor(f);
    QVector<int> all(12), eleven;
    for (int i = 0; i < 12; ++i)
        all[i] = i;
    eleven = all.mid(1);
    f.Selected = all;
    const TCopySelection every = editor.CopySelection();
    f.Selected = eleven;
    const TCopySelection most = editor.CopySelection();
    EXPECT_TRUE(every.AddNumbers);
    EXPECT_FALSE(most.AddNumbers);
    const QString numbered = QDir(dir).filePath(q("numbered")), plain = QDir(dir).filePath(q("plain"));
    QDir().mkpath(numbered);
    QDir().mkpath(plain);
    EXPECT_EQ(CopyFilesJob(every.Files, numbered, every.AddNumbers, {}), 12);
    EXPECT_EQ(CopyFilesJob(most.Files, plain, most.AddNumbers, {}), 11);
    // Numbers are three digits, a dot and a space, in list order: t0 becomes 001 and t11 becomes
    // 012.
    EXPECT_EQ(readAll(QDir(numbered).filePath(q("001. t0.mp3"))), QByteArray("0"));
    EXPECT_EQ(readAll(QDir(numbered).filePath(q("012. t11.mp3"))), QByteArray("11"));
    EXPECT_TRUE(QFileInfo::exists(QDir(plain).filePath(q("t1.mp3"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(plain).filePath(q("t0.mp3"))));
    // A failing copy is asked about; Abort stops before the next file.
    int asked = 0;
    TCopyJobHooks abort;
    // The hook runs once, for the missing file. Its IDABORT stops the job before names[0], so
    // nothing is copied.
    abort.Failed = [&](const QString &, const QString &) -> int { ++asked; return IDABORT; };
    EXPECT_EQ(CopyFilesJob({q("/nonexistent/x.mp3"), names[0]}, plain, false, abort), 0);
    EXPECT_EQ(asked, 1);
}

// Position i is exchanged with the drawn index over the whole list, and the current track stays
// current wherever it lands.
TEST(PlaylistEditing, RandomizeDrawsFromTheWholeListAndKeepsThePlayingItem)
{
    TEditTestFrame f;
    f.Fill(FiveItems);
    TPlaylistItem *playing = f.List.GetPlaylistItem(1);
    f.List.SetCurrentTrack(playing);
    // Draws per position 0..4: exchanges (3,0), (3,1), none, (0,3), (4,4 = none).
    const QVector<int> draws{3, 3, 2, 0, 4};
    int k = 0;
    // The draw gets the list count, here 5, and is called once per position.
    TPlaylistEditing(f).Randomize([&](int ACount) {
        EXPECT_EQ(ACount, 5);
        return draws[k++];
    });
    EXPECT_EQ(k, 5);
    // a b c d e -> d b c a e -> d a c b e -> (2) -> b a c d e -> (4)
    EXPECT_EQ(f.Names(), (QStringList{q("b"), q("a"), q("c"), q("d"), q("e")}));
    // The playing item b ended at row 0, and the list's current index follows it.
    EXPECT_EQ(f.List.CurrentTrack(), playing);
    EXPECT_EQ(f.List.CurrentTrackIndex(), 0);
    f.List.Undo();
    EXPECT_EQ(f.Names(), FiveItems);

    TEditTestFrame one;
    one.Fill({q("only")});
    // A single item cannot change order, yet Randomize still pushes an undo point.
    TPlaylistEditing(one).Randomize([](int) { return 0; });
    EXPECT_EQ(one.Names(), QStringList{q("only")});
    EXPECT_TRUE(one.List.CanUndo());

    // Draws that give the order back are drawn again; when they keep doing so the first item goes last.
    TEditTestFrame two;
    two.Fill({q("a"), q("b")});
    int drawn = 0;
    // Each pass draws 0 then 1, which swaps nothing and gives the order back. Sixteen draws are
    // eight passes before the fallback moves a last.
    TPlaylistEditing(two).Randomize([&drawn](int) { return drawn++ % 2; });
    EXPECT_EQ(two.Names(), (QStringList{q("b"), q("a")}));
    EXPECT_EQ(drawn, 16);
    two.List.Undo();
    EXPECT_EQ(two.Names(), (QStringList{q("a"), q("b")}));

    // Without the edit right nothing moves and no undo point is pushed.
    TEditTestFrame refused;
    refused.Fill(FiveItems);
    SetPermissionCheck([](TUACPerm APerm, bool) { return APerm != ucEditPlaylist; });
    // A refused Randomize returns false before calling the draw.
    EXPECT_FALSE(TPlaylistEditing(refused).Randomize([](int) { return 4; }));
    SetPermissionCheck(nullptr);
    EXPECT_EQ(refused.Names(), FiveItems);
    EXPECT_FALSE(refused.List.CanUndo());
}

// Each command runs on rows {3, 1} of a to e and must leave one undo point that restores the five
// names.
TEST(PlaylistEditing, EditCommandsOnTheSelection)
{
    const struct
    {
        const char *Name;
        std::function<void(TPlaylistEditing &)> Run;
        QStringList Expected;
    } cases[] = {
        {"delete", [](TPlaylistEditing &E) { E.DeleteSelected(); }, {q("a"), q("c"), q("e")}},
        {"crop", [](TPlaylistEditing &E) { E.CropSelected(); }, {q("b"), q("d")}},
        {"delete all", [](TPlaylistEditing &E) { E.DeleteAll(); }, {}},
        {"cut", [](TPlaylistEditing &E) { E.Cut(); }, {q("a"), q("c"), q("e")}},
        {"copy, paste after b",
         [](TPlaylistEditing &E) {
             // b and d are copied in row order and pasted after row 1, the lowest selected, giving
             // a b b d c d e.
             E.EditCopy();
             E.Paste();
         },
         {q("a"), q("b"), q("b"), q("d"), q("c"), q("d"), q("e")}},
    };
    for (const auto &c : cases) {
        TEditTestFrame f;
        f.Fill(FiveItems);
        f.Selected = {3, 1};
        TPlaylistEditing editor(f);
        c.Run(editor);
        EXPECT_EQ(f.Names(), c.Expected) << c.Name;
        f.List.Undo();
        EXPECT_EQ(f.Names(), FiveItems) << c.Name;
    }
    // Undo restored the list but did not clear the clipboard.
    EXPECT_FALSE(PlaylistClipboardEmpty());
    TEditTestFrame g;
    g.Fill(FiveItems);
    TPlaylistEditing editor(g);
    // SelectAll selects every row in order and focuses the last one. On an empty list it returns
    // false and selects nothing.
    EXPECT_TRUE(editor.SelectAll());
    EXPECT_EQ(g.Selected, (QVector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(g.Focused, 4);
    ClearPlaylistClipboard();
    // With the clipboard cleared, Paste changes nothing and pushes no undo point.
    editor.Paste();
    EXPECT_FALSE(g.List.CanUndo());
    TEditTestFrame empty;
    EXPECT_FALSE(TPlaylistEditing(empty).SelectAll());
    EXPECT_TRUE(empty.Selected.isEmpty());
}

// Every Played mark is cleared with a single repaint, not one per item.
TEST(PlaylistEditing, ResetPlayedClearsEveryMarkAndRepaints)
{
    TEditTestFrame f;
    f.Fill(FiveItems);
    for (int i : {0, 2, 4})
        f.List.GetPlaylistItem(i)->Played = true;
    TPlaylistEditing(f).ResetPlayed();
    for (int i = 0; i < f.List.Count(); ++i)
        EXPECT_FALSE(f.List.GetPlaylistItem(i)->Played) << i;
    EXPECT_EQ(f.Repaints, 1);
}

TEST(PlaylistEditing, PlaylistFilesGoWhereAskedAndAnUnreadableOneChangesNothing)
{
    const QString dir = test::makeScratchDir(q("insert-list"));
    const QString list = QDir(dir).filePath(q("show.m3u8"));
    // The list holds an absolute entry and a relative one, and the relative one is resolved
    // against the list file's folder into y.
    writeFile(list, "#EXTM3U\r\n/m/x.mp3\r\ny.mp3\r\n");
    const QString y = QDir(dir).filePath(q("y.mp3"));
    // AfterSelected inserts after row 1, the lowest selected, AfterCurrent after row 0, the
    // current track, and End appends. Only AfterSelected with Join adds row 3 to the selection;
    // otherwise the indexes stay {4, 1}.
    const struct
    {
        TFilePlace Place;
        bool Join;
        QStringList Expected;
        QVector<int> SelectedAfter;
    } cases[] = {
        {TFilePlace::AfterSelected, false, {q("a"), q("b"), q("/m/x.mp3"), y, q("c"), q("d"), q("e")}, {4, 1}},
        {TFilePlace::AfterSelected, true, {q("a"), q("b"), q("/m/x.mp3"), y, q("c"), q("d"), q("e")}, {4, 1, 3}},
        {TFilePlace::AfterCurrent, false, {q("a"), q("/m/x.mp3"), y, q("b"), q("c"), q("d"), q("e")}, {4, 1}},
        {TFilePlace::End, true, {q("a"), q("b"), q("c"), q("d"), q("e"), q("/m/x.mp3"), y}, {4, 1}},
    };
    for (const auto &c : cases) {
        TEditTestFrame f;
        f.Fill(FiveItems);
        f.List.SetCurrentTrack(f.List.GetPlaylistItem(0));
        f.Selected = {4, 1};
        TPlaylistEditing editor(f);
        // The call returns the number of entries added and repaints once. A missing list file
        // returns -1 and leaves the seven rows.
        EXPECT_EQ(editor.InsertPlaylistFile(list, c.Place, QString(), c.Join), 2);
        EXPECT_EQ(f.Names(), c.Expected) << int(c.Place) << c.Join;
        EXPECT_EQ(f.Selected, c.SelectedAfter) << int(c.Place) << c.Join;
        EXPECT_EQ(f.Repaints, 1);
        EXPECT_EQ(editor.InsertPlaylistFile(QDir(dir).filePath(q("missing.m3u8")), c.Place), -1);
        EXPECT_EQ(f.List.Count(), 7);
    }
}

// A move shifts the selected block one row. At either end it returns false and changes nothing.
TEST(PlaylistEditing, BlocksMoveByKeyAndByDragAndStopAtTheEnds)
{
    TEditTestFrame f;
    f.Fill(SixItems);
    TPlaylistEditing editor(f);
    f.Selected = {2, 1};
    ASSERT_TRUE(editor.Run(TCommand::MoveUp));
    // b and c move above a, the selection becomes {0, 1} and row 0 has the focus.
    EXPECT_EQ(f.Names(), (QStringList{q("b"), q("c"), q("a"), q("d"), q("e"), q("f")}));
    EXPECT_EQ(f.Selected, (QVector<int>{0, 1}));
    EXPECT_EQ(f.Focused, 0);
    EXPECT_FALSE(editor.Run(TCommand::MoveUp)) << "the block's top row is the first row";
    EXPECT_EQ(f.Names(), (QStringList{q("b"), q("c"), q("a"), q("d"), q("e"), q("f")}));
    EXPECT_FALSE(f.List.CanUndo()) << "moves push no undo point";
    // A block of three whose top row is the first row dragged further up does nothing.
    f.Selected = {0, 1, 2};
    // Dragging from row 1 to row 0 would push the block above the first row, so it is refused.
    EXPECT_FALSE(editor.DragRows(1, 0));
    // Dragged down by the mouse, one row at a time, until the block reaches the end.
    EXPECT_TRUE(editor.DragRows(1, 3));
    // The block b c a at rows 0 to 2 is dragged from row 1 to row 3, which moves it two rows down
    // and gives d e b c a f.
    EXPECT_EQ(f.Names(), (QStringList{q("d"), q("e"), q("b"), q("c"), q("a"), q("f")}));
    EXPECT_EQ(f.Focused, 3) << "the row under the mouse has the focus";
    // One MoveDown brings the block to the end past f. The next MoveDown and a further drag return
    // false.
    EXPECT_TRUE(editor.Run(TCommand::MoveDown));
    EXPECT_FALSE(editor.Run(TCommand::MoveDown));
    EXPECT_FALSE(editor.DragRows(3, 5));
    EXPECT_EQ(f.Names(), (QStringList{q("d"), q("e"), q("f"), q("b"), q("c"), q("a")}));
    EXPECT_EQ(f.Selected, (QVector<int>{3, 4, 5}));
}

// Drops come from the desktop as URLs, from another view's drag data, and from a names source.
TEST(PlaylistEditing, DropsFromViewsSourcesAndTheDesktop)
{
    const QString dir = test::makeScratchDir(q("drops"));
    for (const char *name : {"album/10.mp3", "album/2.mp3", "album/1.mp3", "album/cover.jpg", "b.mp3", "notes.txt",
                             "list.m3u8"})
        writeFile(QDir(dir).filePath(q(name)), "x");
    const auto path = [&dir](const char *AName) { return QDir(dir).filePath(q(AName)); };

    TEditTestFrame f, other;
    f.Fill({q("x"), q("y")});
    other.Fill({q("o1"), q(""), q("o3")});
    TPlaylistEditing editor(f), otherEditor(other);

    QMimeData desktop;
    // notes.txt and cover.jpg are not playable and are skipped. The album folder is scanned and
    // sorted 1, 2, 10, the list file goes in as an item, and gone.mp3 does not exist. Everything
    // lands at position 1, between x and y.
    desktop.setUrls({QUrl::fromLocalFile(path("notes.txt")), QUrl::fromLocalFile(path("b.mp3")),
                     QUrl::fromLocalFile(path("album")), QUrl::fromLocalFile(path("list.m3u8")),
                     QUrl::fromLocalFile(path("gone.mp3"))});
    EXPECT_TRUE(editor.CanDrop(desktop, nullptr));
    ASSERT_TRUE(editor.Drop(desktop, nullptr, 1));
    EXPECT_EQ(f.Names(), (QStringList{q("x"), path("album/1.mp3"), path("album/2.mp3"), path("album/10.mp3"),
                                      path("b.mp3"), path("list.m3u8"), q("y")}))
        << "the vanished file went nowhere";

    // Rows of another view, in its row order, empty names skipped; on their own view they do nothing.
    other.Selected = {2, 1, 0};
    // The other view's selected rows come in row order, o1 then o3, with row 1's empty name
    // skipped.
    const std::unique_ptr<QMimeData> rows = otherEditor.DragData();
    EXPECT_TRUE(editor.CanDrop(*rows, nullptr));
    ASSERT_TRUE(editor.Drop(*rows, nullptr, 0));
    EXPECT_EQ(f.Names().mid(0, 3), (QStringList{q("o1"), q("o3"), q("x")}));
    // Dropping a view's own rows back on it returns false and adds nothing.
    EXPECT_FALSE(otherEditor.Drop(*rows, nullptr, -1));
    EXPECT_EQ(other.List.Count(), 3);

    TNamesSource search;
    // The empty name is skipped, so only s1.mp3 is appended at position -1, the end.
    search.Names = {q("s1.mp3"), q("")};
    const QMimeData empty;
    EXPECT_TRUE(editor.CanDrop(empty, &search));
    ASSERT_TRUE(editor.Drop(empty, &search, -1));
    EXPECT_EQ(f.Names().last(), q("s1.mp3"));
    // A plain QObject is not a names source, so its drop is refused.
    const QObject stranger;
    EXPECT_FALSE(editor.CanDrop(empty, &stranger));
    EXPECT_FALSE(editor.Drop(empty, &stranger, -1));

    // Nothing playable in a desktop drop inserts nothing.
    TEditTestFrame g;
    TPlaylistEditing gEditor(g);
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(path("notes.txt"))});
    EXPECT_FALSE(gEditor.Drop(text, nullptr, -1));
    EXPECT_EQ(g.List.Count(), 0);
}

// The env's ScanFolder replaces the folder walk; returning nullopt reports a cancelled scan.
TEST(PlaylistEditing, InsertAfterTheSelectionAndScansThatWereCancelled)
{
    const QString dir = test::makeScratchDir(q("inserts"));
    writeFile(QDir(dir).filePath(q("in/t.mp3")), "x");
    TEditTestFrame f;
    f.Fill(SixItems);
    int scans = 0;
    TPlaylistEditEnv env;
    env.ScanFolder = [&scans](const QString &) -> std::optional<QStringList> {
        ++scans;
        return std::nullopt;
    };
    TPlaylistEditing editor(f, env);
    // The existing folder is scanned once and cancelled, gone is not there, and only after is
    // inserted at row 2. So the call returns 1.
    EXPECT_EQ(editor.InsertAtPos({QDir(dir).filePath(q("in")), QDir(dir).filePath(q("gone")), q("after")}, 2), 1);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(f.Names().mid(1, 3), (QStringList{q("b"), q("after"), q("c")}))
        << "a cancelled folder and a vanished one add nothing";
    // A missing file is still appended and counted.
    EXPECT_EQ(editor.InsertAtPos({QDir(dir).filePath(q("missing.mp3"))}, -1), 1) << "a missing file stays, marked";
    f.Selected = {4, 1};
    // The new items go after row 1. d, selected at row 4, moves to row 6 and stays selected, and
    // the first new row, 2, joins the selection.
    EXPECT_EQ(editor.InsertAfterSelected({q("n1"), q("n2")}, q("On air")), 2);
    EXPECT_EQ(f.Names().mid(1, 4), (QStringList{q("b"), q("n1"), q("n2"), q("after")}));
    EXPECT_EQ(f.List.GetPlaylistItem(2)->BroadcastTitle, q("On air"));
    EXPECT_TRUE(f.Selected.contains(2)) << "the first new row joins the selection";
    EXPECT_TRUE(f.Selected.contains(6)) << "the selected row after the insert kept its item";
}

// Rows are removed only for files that reached the trash. Names that failed, like the vanished
// file, are returned and their rows stay.
TEST(PlaylistEditing, RemovedFromDiskOnlyWhenTheFileWentToTheTrash)
{
    const QString dir = test::makeScratchDir(q("remove"));
    const QString kept = QDir(dir).filePath(q("keep.mp3")), binned = QDir(dir).filePath(q("bin.mp3"));
    writeFile(kept, "k");
    writeFile(binned, "b");
    TEditTestFrame f;
    f.Fill({kept, binned, QDir(dir).filePath(q("vanished.mp3"))});
    f.Selected = {1, 2};
    TPlaylistEditing editor(f);
    EXPECT_EQ(editor.DeleteSelectedAndFiles(), QStringList{QDir(dir).filePath(q("vanished.mp3"))});
    EXPECT_EQ(f.Names(), (QStringList{kept, QDir(dir).filePath(q("vanished.mp3"))}));
    EXPECT_FALSE(QFileInfo::exists(binned));
    EXPECT_TRUE(QFileInfo::exists(kept));
    // The trashed file is found with its content under XDG_DATA_HOME's Trash/files folder.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + q("/Trash/files/bin.mp3");
    EXPECT_EQ(readAll(trash), QByteArray("b"));
}

// An existing target is never overwritten, and the Failed hook chooses retry, ignore or abort.
TEST(PlaylistEditing, CopiesNeverOverwriteAndRetryTakesTheSameFile)
{
    const QString dir = test::makeScratchDir(q("copies"));
    QStringList files;
    for (const char *name : {"src/one.mp3", "src/two.mp3", "src/three.mp3"}) {
        files << QDir(dir).filePath(q(name));
        writeFile(files.last(), QByteArray(name));
    }
    const QString target = QDir(dir).filePath(q("target"));
    writeFile(QDir(target).filePath(q("two.mp3")), "mine");
    QStringList asked, copied;
    TCopyJobHooks hooks;
    // The first answer, retry, tries two.mp3 again, and it fails again because the target still
    // exists. The second answer, ignore, moves on, so two copies succeed.
    hooks.Failed = [&asked](const QString &AFile, const QString &) {
        asked << AFile;
        return asked.size() == 1 ? IDRETRY : IDIGNORE;
    };
    hooks.Copied = [&copied](const QString &, const QString &ACopy) { copied << ACopy; };
    QVector<int> progress;
    // Progress is reported after each of the three files in whole percent, with fractions dropped:
    // 33, 66, 100.
    hooks.Progress = [&progress](int APercent) { progress << APercent; };
    EXPECT_EQ(CopyFilesJob(files, target, false, hooks), 2);
    EXPECT_EQ(asked, (QStringList{files[1], files[1]}));
    EXPECT_EQ(readAll(QDir(target).filePath(q("two.mp3"))), QByteArray("mine"));
    EXPECT_EQ(readAll(QDir(target).filePath(q("three.mp3"))), QByteArray("src/three.mp3"));
    EXPECT_EQ(copied, (QStringList{QDir(target).filePath(q("one.mp3")), QDir(target).filePath(q("three.mp3"))}));
    EXPECT_EQ(progress, (QVector<int>{33, 66, 100}));
    // Abort stops before the next file; numbered copies.
    const QString numbered = QDir(dir).filePath(q("numbered"));
    QDir().mkpath(numbered);
    hooks.Failed = [](const QString &, const QString &) { return IDABORT; };
    // Abort on the missing first file stops before files[0]. All three then copy to the numbered
    // folder, with two.mp3 as 002.
    EXPECT_EQ(CopyFilesJob({QDir(dir).filePath(q("none.mp3")), files[0]}, numbered, true, hooks), 0);
    EXPECT_EQ(CopyFilesJob(files, numbered, true, hooks), 3);
    EXPECT_EQ(readAll(QDir(numbered).filePath(q("002. two.mp3"))), QByteArray("src/two.mp3"));
    // Numbers are never cut: 1000 gives "1000. a.mp3".
    EXPECT_EQ(CopyTargetName(q("/m/a.mp3"), 1000, true), q("1000. a.mp3"));
}

// loop links back to dir from inside a/b. Hidden files and upper-case extensions count, while
// notes.txt is skipped.
TEST(PlaylistEditing, FolderWalksSkipLinkedFoldersAndFindHiddenFiles)
{
    const QString dir = test::makeScratchDir(q("walk"));
    for (const char *name : {"a/b/c.flac", "a/.hidden.MP3", "a/notes.txt", "z.wav"})
        writeFile(QDir(dir).filePath(q(name)), "x");
    ASSERT_TRUE(QFile::link(dir, QDir(dir).filePath(q("a/b/loop"))));
    QStringList found, folders;
    // The callback is told of three folders, so the link back to dir is not entered.
    ScanFolderFiles(dir, found, {}, [&folders](const QString &AFolder) { folders << AFolder; });
    // A folder's own files come before its subfolders' files: z.wav first, then a, then a/b.
    SortByFolderThenName(found);
    EXPECT_EQ(found, (QStringList{QDir(dir).filePath(q("z.wav")), QDir(dir).filePath(q("a/.hidden.MP3")),
                                  QDir(dir).filePath(q("a/b/c.flac"))}));
    EXPECT_EQ(folders.size(), 3);
    QStringList none;
    // A missing folder gives no files.
    ScanFolderFiles(QDir(dir).filePath(q("missing")), none, {});
    EXPECT_TRUE(none.isEmpty());
    int asked = 0;
    // The stop check returns false on its first call and true afterwards, and no file is
    // collected.
    ScanFolderFiles(dir, none, [&asked] { return ++asked > 1; });
    EXPECT_TRUE(none.isEmpty()) << "a stopped walk reads no entry";
}

} // namespace
