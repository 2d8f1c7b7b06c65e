// The progress dialog behind folder scans and copies: a scan hands its files over and closes, Esc cancels
// one without a call back, a copy asks about a file it may not overwrite (Retry takes the same file again)
// and passes each copy to the track database; the editor the views get scans dropped folders behind it and
// takes a cart button's command. Pictures of the dialog at device-pixel ratios 1 and 2.

#include "edit_test_frame.h"

#include "core/util/mz_utils_msgbox.h"
#include "services/frames/playlist_editor.h"
#include "frames/ui/frm_progress.h"
#include "services/library/library_commands.h"
#include "player/cart/cart_panel.h"
#include "player/ui/cart/cart_panel_view.h"
#include "screenshots.h"
#include "test_env.h"
#include "test_files.h"
#include "recording_boxes.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace orvanta;

// The track database's side of a copy.
struct TCopiedParams : ILibraryCommands
{
    // Guards Copies so that calls to CopyTrackParams from more than one thread each append one
    // whole entry.
    std::mutex Lock;
    QStringList Copies;
    // Registers itself as the library commands while it lives; the destructor puts back nullptr,
    // so a later test never reaches a destroyed object.
    TCopiedParams() { SetLibraryCommands(this); }
    ~TCopiedParams() override { SetLibraryCommands(nullptr); }
    // The rest of the interface does nothing; only copies are recorded.
    void ProcessMakeLibraryCommand(const QString &) override {}
    QStringList MakeLibrarySources(const QString &) override { return {}; }
    bool DatabaseBackup(const QString &, QString &) override { return false; }
    void CopyTrackParams(const QString &AFile, const QString &ACopy) override
    {
        const std::lock_guard<std::mutex> hold(Lock);
        // Each entry is stored as "source > copy", so the test compares whole pairs in the order
        // they were reported.
        Copies << AFile + q(" > ") + ACopy;
    }
};

// Presses Esc on the progress dialog the moment it is shown, before its worker reads an entry.
struct TEscOnShow : QObject
{
    int Shown = 0;
    // The filter sits on the whole application because the dialog is made inside the scan call,
    // and the test holds no pointer to it.
    TEscOnShow() { qApp->installEventFilter(this); }
    ~TEscOnShow() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        // Only Show events of a TProgressFrm count; every other event passes through unchanged.
        if (AEvent->type() == QEvent::Show)
            if (auto *frm = qobject_cast<TProgressFrm *>(AObject)) {
                ++Shown;
                QTest::keyClick(frm, Qt::Key_Escape);
            }
        return false;
    }
};

// Returns true while any top-level widget is still a progress dialog; each test uses it to check
// that its dialog closed.
bool progressDialogLeft()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TProgressFrm *>(w))
            return true;
    return false;
}

TEST(ProgressDialog, ScansHandOverTheirFilesUnlessCancelled)
{
    const QString dir = test::makeScratchDir(q("scan"));
    // Two audio files, one of them in a subfolder, sit next to a .txt file; the two-entry
    // expectation below shows that the scan goes into subfolders and leaves out c.txt.
    for (const char *name : {"a/1.mp3", "b.ogg", "c.txt"})
        writeFile(QDir(dir).filePath(q(name)), "x");
    QStringList got;
    // The folder is given with a trailing slash, yet the expected paths are built with
    // QDir::filePath and carry no doubled separator.
    EXPECT_TRUE(ScanFolderWithProgress(q("Please wait..."), dir + q("/"), [&got](QStringList AList) { got = AList; }));
    // The result is sorted before the comparison, so the order in which the scan hands files over
    // is not part of what this test checks.
    got.sort();
    EXPECT_EQ(got, (QStringList{QDir(dir).filePath(q("a/1.mp3")), QDir(dir).filePath(q("b.ogg"))}));
    EXPECT_FALSE(progressDialogLeft());

    int calls = 0;
    // A folder that does not exist still returns true and calls back exactly once, with an empty
    // list.
    EXPECT_TRUE(ScanFolderWithProgress(q("x"), QDir(dir).filePath(q("missing")), [&calls](QStringList AList) {
        ++calls;
        EXPECT_TRUE(AList.isEmpty());
    }));
    EXPECT_EQ(calls, 1) << "a missing folder calls back with nothing";

    // From here on, every progress dialog that is shown gets Esc at once, so this scan is
    // cancelled before it reads any entry.
    TEscOnShow esc;
    // The count stays at 1 from the missing-folder case, so any callback from the cancelled scan
    // would show up as 2.
    EXPECT_FALSE(ScanFolderWithProgress(q("x"), dir, [&calls](QStringList) { ++calls; }));
    EXPECT_EQ(esc.Shown, 1);
    EXPECT_EQ(calls, 1) << "a cancelled scan never calls back";
    EXPECT_FALSE(progressDialogLeft()) << "and its dialog closed";
}

TEST(ProgressDialog, CopiesNeverOverwriteAndCarryTheirParameters)
{
    const QString dir = test::makeScratchDir(q("copy"));
    QStringList files;
    for (const char *name : {"one.mp3", "two.mp3", "three.mp3"}) {
        files << QDir(dir).filePath(q("src/") + q(name));
        writeFile(files.last(), name);
    }
    const QString target = QDir(dir).filePath(q("target"));
    // A file already sits at the target under the same name, with different contents; with
    // overwrite off, this copy must fail.
    writeFile(QDir(target).filePath(q("two.mp3")), "mine");
    orvanta::test::RecordingBoxes boxes{IDIGNORE, q("%1|%2")};
    // Each box must offer Abort, Retry and Ignore with an error icon, and it answers from Answers
    // in turn.
    boxes.OnBox = [&boxes](const QString &, const QString &, int AFlags) {
        EXPECT_EQ(AFlags, MB_ABORTRETRYIGNORE | MB_ICONERROR);
        return boxes.nextAnswer();
    };
    // Retry makes the same file fail and ask a second time; Ignore then skips it, and the copy
    // goes on to three.mp3.
    boxes.Answers = {IDRETRY, IDIGNORE};
    TCopiedParams params;
    // One.mp3 and three.mp3 are copied and two.mp3 is skipped, so the count is 2.
    EXPECT_EQ(CopyFilesWithProgress(q("Copying..."), files, target, false), 2);
    ASSERT_EQ(boxes.Shown.size(), 2) << "Retry asks about the same file again";
    EXPECT_TRUE(boxes.Shown[0].startsWith(q("Copy error|Copy error. File: ") + files[1] + q("\r\nError: ")));
    EXPECT_EQ(boxes.Shown[0], boxes.Shown[1]);
    EXPECT_EQ(readAll(QDir(target).filePath(q("two.mp3"))), QByteArray("mine"));
    EXPECT_EQ(readAll(QDir(target).filePath(q("three.mp3"))), QByteArray("three.mp3"));
    // Only the copies that succeeded report their parameters, in copy order; the skipped two.mp3
    // is absent.
    EXPECT_EQ(params.Copies, (QStringList{files[0] + q(" > ") + QDir(target).filePath(q("one.mp3")),
                                          files[2] + q(" > ") + QDir(target).filePath(q("three.mp3"))}));
    // An empty list copies nothing and returns 0, even when overwriting is allowed.
    EXPECT_EQ(CopyFilesWithProgress(q("Copying..."), {}, target, true), 0);
    EXPECT_FALSE(progressDialogLeft());
}

TEST(ProgressDialog, ShowsTitleFolderAndElapsedTime)
{
    // 75,000 ms is 75 s, which shows as 01:15 with minutes and seconds padded to two digits.
    EXPECT_EQ(ElapsedText(q("Elapsed:"), 75'000), q("Elapsed: 01:15"));
    // 3,725,400 ms is 3,725 s, or 1 h 2 min 5 s; the leftover 400 ms does not round up, and the
    // hours stay unpadded.
    EXPECT_EQ(ElapsedText(q("Elapsed:"), 3'725'400), q("Elapsed: 1:02:05"));
    TProgressFrm frm;
    frm.lbTitle->setText(q("Please wait..."));
    // The path is longer than the label is wide, so the checks below expect it cut from the left
    // while the last folder stays whole.
    const QString folder = q("/srv/music/archive/2026/december/a folder with a rather long name/Live sessions");
    frm.UpdateProgress(40, folder);
    EXPECT_EQ(frm.ProgressBar1->value(), 40);
    EXPECT_TRUE(frm.lbSubTitle->text().endsWith(q("Live sessions")));
    EXPECT_LT(frm.lbSubTitle->text().size(), folder.size()) << "leading folders give way";
    // The dialog was just made, so the elapsed text is still within the first ten seconds.
    EXPECT_TRUE(frm.lbElapsed->text().startsWith(q("Elapsed: 00:0")));
    // A negative position leaves the bar at 40.
    frm.UpdateProgress(-1, q("/m"));
    EXPECT_EQ(frm.ProgressBar1->value(), 40);
    // The long folder is set again so that the pictures show it instead of "/m".
    frm.UpdateProgress(40, folder);
    const QList<QImage> shots = test::saveScreenshots(frm, q("progress_dialog"));
    ASSERT_EQ(shots.size(), 2);
    // The second picture is taken at device-pixel ratio 2, so it is twice the widget's size.
    EXPECT_EQ(shots[1].size(), frm.size() * 2);
}

TEST(ProgressDialog, TheViewsEditorScansDroppedFoldersAndTakesCartButtons)
{
    const QString dir = test::makeScratchDir(q("view-drop"));
    // The album files are written in the order 10, 2, 1; the expected order 1, 2, 10 shows numbers
    // within names compared as numbers.
    for (const char *name : {"album/10.mp3", "album/2.mp3", "album/1.mp3", "single.mp3"})
        writeFile(QDir(dir).filePath(q(name)), "x");
    TEditTestFrame f;
    const std::unique_ptr<IPlaylistEditor> editor = CreatePlaylistEditor(f);
    ASSERT_TRUE(editor);
    QMimeData desktop;
    desktop.setUrls({QUrl::fromLocalFile(QDir(dir).filePath(q("single.mp3"))),
                     QUrl::fromLocalFile(QDir(dir).filePath(q("album")))});
    // Folder and file URLs are dropped with no target view and index -1; the expected list puts
    // single.mp3 last, although it was dropped first.
    ASSERT_TRUE(editor->Drop(desktop, nullptr, -1));
    EXPECT_EQ(f.Names(), (QStringList{QDir(dir).filePath(q("album/1.mp3")), QDir(dir).filePath(q("album/2.mp3")),
                                      QDir(dir).filePath(q("album/10.mp3")), QDir(dir).filePath(q("single.mp3"))}));
    EXPECT_FALSE(progressDialogLeft());

    TCartPanel panel;
    TCartPanelView wall(&panel);
    // A 2-by-1 panel gives two buttons: the first holds the command "stop", the second a file.
    panel.SetSize(2, 1);
    panel.Items()->Items(0)->SetFN(q("stop"));
    panel.Items()->Items(1)->SetFN(q("/m/jingle.mp3"));
    QMimeData cart;
    // The payload is empty; what each drop brings depends on the button view passed to Drop.
    cart.setData(q("application/x-orvanta-cart-button"), QByteArray());
    EXPECT_TRUE(editor->CanDrop(cart, wall.View(0)));
    // With nothing selected, indexes 0 and 1 place the two buttons ahead of the folder files
    // already in the list.
    f.Selected.clear();
    ASSERT_TRUE(editor->Drop(cart, wall.View(0), 0));
    ASSERT_TRUE(editor->Drop(cart, wall.View(1), 1));
    // The "stop" button arrives as "stop.command", and the file button brings its path unchanged.
    EXPECT_EQ(f.Names().mid(0, 3), (QStringList{q("stop.command"), q("/m/jingle.mp3"), QDir(dir).filePath(q("album/1.mp3"))}));
}

} // namespace
