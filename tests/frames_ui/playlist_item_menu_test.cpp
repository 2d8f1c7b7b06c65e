// The playlist view's item menu: availability as the menu opens on the view, expanding a playlist file in
// place (a broken one only removes the item), removing crossfade overrides, renaming that never replaces a
// file, the "stop" command, the rating keys, and grabs of the menu and its Tools submenu.

#include "settings_globals.h"
#include "edit_test_frame.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/trackinfoloader.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "services/frames/playlist_frame.h"
#include "controls/frm_myinputquery.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/ui/fr_playlist.h"
#include "frames/ui/playlist_item_model.h"
#include "frames/ui/playlist_item_tools.h"
#include "frames/ui/playlist_tree.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "recording_boxes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ItemMenuFrame = TEditTestFrame;

// Fixture for one test: a playlist built from file names, a view over it, and callbacks both ways.
// The playlist's change hook refreshes the view, and the view's selection push writes back into
// the frame. The base provides the settings globals, including the profile read later as prof.
struct ItemMenuFixture : orvanta::test::SettingsGlobals
{
    ItemMenuFrame frame;
    // Temporary directory that relative names from path() resolve into; it is removed with the
    // fixture.
    QTemporaryDir dir;
    // Held by pointer so the destructor can destroy the view before it unhooks the playlist
    // callback that uses it.
    std::unique_ptr<TPlaylistFr> view;

    // Tracks are added before the view exists, so its first build already sees every row; the
    // files need not exist yet.
    explicit ItemMenuFixture(const QStringList &AItems)
    {
        orvanta::resetLangStrings();
        for (const QString &n : AItems)
            frame.List.AddTrack(path(n), TPlaylistAddParams());
        view = std::make_unique<TPlaylistFr>(nullptr, frame);
        // Set only once view exists, because the lambda calls through it; a refresh that is not
        // forced lets the model report pasted or deleted blocks as row inserts or removes.
        frame.List.OnPlaylistChange = [this] { view->RefreshView(false); };
        // The view reports its selection here, while select() below goes the other way through
        // PullSelection().
        view->OnSelectionPush = [this](const QVector<int> &ARows, int AFocused) {
            frame.Selected = ARows;
            frame.Focused = AFocused;
        };
        view->Init(nullptr);
        view->resize(700, 240);
        view->show();
        // The predicate is never true, so this just runs the event loop for the full 30 ms,
        // letting the view lay out and paint before a test touches it.
        orvanta::test::settleUntil([] { return false; }, 30);
    }
    // The view goes first and the hook is cleared, so a playlist change during teardown cannot
    // call RefreshView on a destroyed view.
    ~ItemMenuFixture()
    {
        view.reset();
        frame.List.OnPlaylistChange = nullptr;
    }
    // Absolute paths and anything with a scheme are kept as they are, so a stream URL stays a URL;
    // "a.mp3" becomes a file in the temporary directory.
    QString path(const QString &AName) const { return AName.startsWith('/') || AName.contains(QStringLiteral("://")) ? AName : dir.filePath(AName); }
    // Focus goes to the last row given, or -1 for an empty list: select({0, 3}) focuses row 3. The
    // view then pulls the frame's state.
    void select(const QVector<int> &ARows)
    {
        frame.Selected = ARows;
        frame.Focused = ARows.isEmpty() ? -1 : ARows.last();
        view->PullSelection();
    }
    // Opens the menu as a right click on the list does and lets it show.
    void openMenu()
    {
        // The signal is emitted directly instead of clicking, at viewport point (20, 20); the wait
        // gives up after 2000 ms without failing, so callers assert visibility themselves where it
        // matters.
        Q_EMIT view->FLV->customContextMenuRequested(QPoint(20, 20));
        orvanta::test::settleUntil([this] { return view->PlaylistMenu->isVisible(); }, 2000);
    }
    // findChild searches every descendant of the view, so it also reaches actions such as
    // mRenameFile that belong to submenus.
    QAction *action(const char *AName) const
    {
        return view->findChild<QAction *>(QString::fromLatin1(AName));
    }
    // Keeps only the file-name part of each row, so the expected lists do not depend on where the
    // temporary directory is.
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < frame.List.Count(); ++i)
            out << QFileInfo(frame.List.GetPlaylistItem(i)->FN).fileName();
        return out;
    }
    // ASSERT_TRUE here only returns from this helper on failure. The QFile closes at the end of
    // the scope, so the bytes are on disk before the caller triggers anything.
    void writeList(const QString &AName, const QByteArray &ABytes)
    {
        QFile f(path(AName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }
};

} // namespace

// The commands are expected to be enabled or shown according to the selected row's kind: nothing,
// a playlist file, a stream URL, or plain files.
TEST(PlaylistItemMenu, AvailabilityWhenTheMenuOpens)
{
    {
        // With no rows nothing can be selected, so every command tied to an item is off and the
        // crossfade removal is hidden.
        ItemMenuFixture empty({});
        empty.openMenu();
        ASSERT_TRUE(empty.view->PlaylistMenu->isVisible());
        EXPECT_FALSE(empty.action("mPrelisten")->isEnabled());
        EXPECT_FALSE(empty.action("RemoveCustomCrossfade1")->isVisible());
        EXPECT_FALSE(empty.action("Opencontainingfolder1")->isEnabled());
        EXPECT_FALSE(empty.action("Addtoplaybackqueue1")->isEnabled());
        EXPECT_FALSE(empty.action("Calculatestarttime1")->isEnabled());
        empty.view->PlaylistMenu->hide();
    }
    // Row 1 is a playlist file and row 2 a stream URL; rows 0 and 3 are ordinary files.
    ItemMenuFixture f({"a.mp3", "list.m3u8", "http://radio.example/live", "b.mp3"});
    f.select({1});
    f.openMenu();
    EXPECT_TRUE(f.action("Expandplaylist1")->isVisible());
    EXPECT_FALSE(f.action("mPrelisten")->isEnabled());
    EXPECT_TRUE(f.action("Opencontainingfolder1")->isEnabled());
    f.view->PlaylistMenu->hide();

    // On the stream, Expand is hidden and pre-listen is on, but there is no folder to open.
    f.select({2});
    f.openMenu();
    EXPECT_FALSE(f.action("Expandplaylist1")->isVisible());
    EXPECT_TRUE(f.action("mPrelisten")->isEnabled());
    EXPECT_FALSE(f.action("Opencontainingfolder1")->isEnabled());
    EXPECT_FALSE(f.action("RemoveCustomCrossfade1")->isVisible());
    f.view->PlaylistMenu->hide();

    // Two ordinary files: the crossfade removal appears for the selection.
    f.select({0, 3});
    f.openMenu();
    EXPECT_TRUE(f.action("RemoveCustomCrossfade1")->isVisible());
    EXPECT_TRUE(f.action("mPrelisten")->isEnabled());
    // Two grabs are expected per call; only the first is checked for content here.
    const QList<QImage> shots = orvanta::test::saveScreenshots(*f.view->PlaylistMenu, QStringLiteral("playlist_item_menu"));
    ASSERT_EQ(shots.size(), 2);
    EXPECT_FALSE(shots[0].isNull());
    f.view->PlaylistMenu->hide();
}

TEST(PlaylistItemMenu, ExpandAndRemoveCrossfade)
{
    ItemMenuFixture f({"a.mp3", "list.m3u8", "broken.m3u8", "b.mp3"});
    // The list's two entries are relative names, so they show up as x1.mp3 and x2.mp3 in place of
    // row 1.
    f.writeList("list.m3u8", "#EXTM3U\r\nx1.mp3\r\nx2.mp3\r\n");
    f.writeList("broken.m3u8", "\xEF\xBB\xBF#EXTM3U\r\n\xFF\xFE\xFF\r\n");
    // After expansion, row 1 is x1.mp3, and the test expects it to keep this broadcast title.
    f.frame.List.GetPlaylistItem(1)->BroadcastTitle = QStringLiteral("Block");

    f.select({1});
    f.action("Expandplaylist1")->trigger();
    EXPECT_EQ(f.names(), (QStringList{"a.mp3", "x1.mp3", "x2.mp3", "broken.m3u8", "b.mp3"}));
    EXPECT_EQ(f.frame.List.GetPlaylistItem(1)->BroadcastTitle, QStringLiteral("Block"));

    // One row became two, so broken.m3u8 moved from row 2 to row 3.
    f.select({3});
    f.action("Expandplaylist1")->trigger();
    EXPECT_EQ(f.names(), (QStringList{"a.mp3", "x1.mp3", "x2.mp3", "b.mp3"}));

    // Rows 0 and 3 are now a.mp3 and b.mp3; each gets its own cue-in, fade-out, mix and level.
    for (int row : {0, 3}) {
        TPlaylistItem &it = *f.frame.List.GetPlaylistItem(row);
        it.CueIn = 100;
        it.FadeOut = 200;
        it.Mix = 300;
        it.Level = -4;
    }
    // Row 1 is left out of the selection, so its cue-in of 50 must survive the removal.
    f.frame.List.GetPlaylistItem(1)->CueIn = 50;
    f.select({0, 3});
    // Removal puts the three marks back to -1 and the level to 0, the values the segue tests also
    // treat as "no mark".
    f.action("RemoveCustomCrossfade1")->trigger();
    for (int row : {0, 3}) {
        const TPlaylistItem &it = *f.frame.List.GetPlaylistItem(row);
        EXPECT_EQ(it.CueIn, -1);
        EXPECT_EQ(it.FadeOut, -1);
        EXPECT_EQ(it.Mix, -1);
        EXPECT_EQ(it.Level, 0);
    }
    EXPECT_EQ(f.frame.List.GetPlaylistItem(1)->CueIn, 50);
}

namespace {

// A file that is missing reads as "(none)" rather than as empty bytes, so a vanished file fails
// the comparisons below with a readable value.
QByteArray renameTestBytes(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

} // namespace

TEST(PlaylistItemMenu, RenameNeverReplacesAFile)
{
    // gone.mp3 is never written, so row 2 stands for an item whose file is not on disk.
    ItemMenuFixture f({"a.mp3", "b.mp3", "gone.mp3"});
    f.writeList("a.mp3", "A");
    f.writeList("b.mp3", "B");
    f.frame.List.GetPlaylistItem(2)->BroadcastTitle = QStringLiteral("Old title");
    // Records each message box shown and answers it with OK, so the rename error does not block
    // the test.
    orvanta::test::RecordingBoxes boxes{orvanta::IDOK};
    // Why labels the trace, Row is the row renamed, Answer is the name typed into the dialog, and
    // Names and Boxes are the expected row names and box texts.
    struct Case
    {
        const char *Why;
        int Row;
        const char *Answer;
        QStringList Names;
        QStringList Boxes;
    } cases[] = {
        {"renamed on disk", 0, "a2.mp3", {"a2.mp3", "b.mp3", "gone.mp3"}, {}},
        {"onto an existing file", 1, "a2.mp3", {"a2.mp3", "b.mp3", "gone.mp3"}, {"Error: Unable to rename file."}},
        {"the same name", 1, "b.mp3", {"a2.mp3", "b.mp3", "gone.mp3"}, {}},
        {"a file that is not there", 2, "other.mp3", {"a2.mp3", "b.mp3", "other.mp3"}, {}},
    };
    // The cases build on each other. The first renames a.mp3 to a2.mp3, so the second, renaming
    // b.mp3 onto a2.mp3, hits an existing file and only reports the error. The third keeps the
    // name and does nothing. The last renames an item whose file is missing, which changes only
    // the row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Why);
        boxes.Shown.clear();
        f.select({c.Row});
        // Opening and hiding the menu makes the view set up its commands for this row before the
        // rename is triggered.
        f.openMenu();
        f.view->PlaylistMenu->hide();
        QAction *rename = f.action("mRenameFile");
        ASSERT_TRUE(rename->isEnabled());
        const QString answer = f.path(QString::fromLatin1(c.Answer));
        // Registered before trigger(), because the rename dialog runs modally and the trigger call
        // does not return until the handler has clicked OK.
        orvanta::test::whenModal<TRenameFrm>([&answer](TRenameFrm &ADialog) {
            ADialog.edString()->setText(answer);
            ADialog.btOK()->click();
        });
        rename->trigger();
        EXPECT_EQ(f.names(), c.Names);
        EXPECT_EQ(boxes.Shown, c.Boxes);
    }
    // The files kept their contents; nothing was created for the missing one.
    EXPECT_EQ(renameTestBytes(f.path("a2.mp3")), QByteArray("A"));
    EXPECT_EQ(renameTestBytes(f.path("b.mp3")), QByteArray("B"));
    EXPECT_FALSE(QFileInfo::exists(f.path("a.mp3")));
    EXPECT_FALSE(QFileInfo::exists(f.path("other.mp3")));
    // The renamed missing-file row takes the new full path as its title, and its broadcast title
    // is cleared.
    const TPlaylistItem &moved = *f.frame.List.GetPlaylistItem(2);
    EXPECT_EQ(moved.TrackTitle, f.path("other.mp3"));
    EXPECT_TRUE(moved.BroadcastTitle.isEmpty());
}

TEST(PlaylistItemMenu, StopCommandRatingKeysAndTheToolsMenu)
{
    ItemMenuFixture f({"a.mp3", "b.mp3"});
    // From the menu and from a click on the "stop" column: each after the first selected row.
    f.select({0});
    // The stop command goes in directly after the selected row 0, pushing b.mp3 to row 2.
    f.action("InsertStop1")->trigger();
    EXPECT_EQ(f.names(), (QStringList{"a.mp3", "stop.command", "b.mp3"}));
    f.select({2});
    // Clicking row 2 (b.mp3) adds a second stop command after it, which places it at the end.
    Q_EMIT f.view->FLV->clicked(f.view->Model()->index(2, 18));
    EXPECT_EQ(f.names(), (QStringList{"a.mp3", "stop.command", "b.mp3", "stop.command"}));

    // Ctrl+Shift with a digit, as the key or as its shifted symbol, sets that rating; 0 is 10.
    QStringList fired;
    // Hooks all eleven rating actions, 0 to 10. Passing the view as context drops the connections
    // when the view is destroyed.
    for (int r = 0; r <= 10; ++r)
        QObject::connect(f.view->ItemTools->miRating[r], &QAction::triggered, f.view.get(),
                         [&fired, r] { fired << QString::number(r); });
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    f.view->FLV->setFocus();
    // Ctrl+Shift+3 and its shifted symbol # both give rating 3, and Ctrl+Shift+0 gives 10. Ctrl+3
    // without Shift fires nothing, so exactly three entries are expected.
    QTest::keyClick(f.view->FLV, Qt::Key_3, both);
    QTest::keyClick(f.view->FLV, Qt::Key_NumberSign, both);
    QTest::keyClick(f.view->FLV, Qt::Key_0, both);
    QTest::keyClick(f.view->FLV, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(fired, (QStringList{"3", "3", "10"}));

    // The Tools submenu marks the single selected track's stored rating, none for several rows.
    orvanta::setTrackInfoReaders(
        [](const QString &AFile, TPlaylistEntry &AEntry) {
            AEntry.Rating = AFile.endsWith(QStringLiteral("a.mp3")) ? 4 : 12;
            return int(trAdd);
        },
        {});
    // Lists the object names of checked rating actions, so a single string like "miRating4" pins
    // both which action and how many.
    auto checkedRatings = [&f] {
        QStringList out;
        for (QAction *a : f.view->ItemTools->miRating)
            if (a->isChecked())
                out << a->objectName();
        return out;
    };
    const struct
    {
        QVector<int> Rows;
        QStringList Checked;
    } marks[] = {{{0}, {"miRating4"}}, {{2}, {"miRating10"}}, {{0, 2}, {}}};
    for (const auto &m : marks) {
        f.select(m.Rows);
        // The signal is emitted directly: the submenu marks the rating when it is about to show,
        // without being popped up.
        Q_EMIT f.view->miTools1->aboutToShow();
        EXPECT_EQ(checkedRatings(), m.Checked);
    }
    // The readers are global, so they are cleared before anything else loads track info.
    orvanta::setTrackInfoReaders({}, {});

    // The Tools submenu with the rating and file-type lists of the profile.
    f.select({0});
    f.openMenu();
    // The Tools submenu is popped up next to the open item menu so the grab below shows both.
    f.view->miTools1->popup(f.view->mapToGlobal(QPoint(200, 20)));
    ASSERT_TRUE(orvanta::test::settleUntil([&f] { return f.view->miTools1->isVisible(); }, 2000));
    QMenu *types = f.view->ItemTools->SetFileType1;
    // The file-type list starts with "Music" and a separator, and its size is tied to the
    // profile's file-type count.
    ASSERT_GE(types->actions().size(), 3);
    EXPECT_EQ(types->actions().first()->text(), QStringLiteral("Music"));
    EXPECT_TRUE(types->actions().at(1)->isSeparator());
    EXPECT_EQ(types->actions().size(), f.prof.FileTypes->Count() - 2 + 2);
    EXPECT_TRUE(f.action("mRenameFile")->isEnabled());
    EXPECT_TRUE(f.view->ItemTools->Rating1->isEnabled());
    const QList<QImage> shots = orvanta::test::saveScreenshots(*f.view->miTools1, QStringLiteral("playlist_item_tools_menu"));
    ASSERT_EQ(shots.size(), 2);
    EXPECT_FALSE(shots[0].isNull());
    // Hidden in reverse order: submenu first, then the menu it hangs from.
    f.view->miTools1->hide();
    f.view->PlaylistMenu->hide();
}
