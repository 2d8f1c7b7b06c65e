// The tool windows offscreen through the settings-windows seam the main window calls: the update check's
// verdicts against a local HTTPS service, the notes window bound to tracks, the playback-queue window and
// the column chooser. Grabs of each for a reviewer.

#include "audio/stream/http_fetch.h"
#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_font.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_files.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/ui/fr_playbackqueue.h"
#include "modal_dialogs.h"
#include "python_servers.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "settingsui/notes/track_notes.h"
#include "settingsui/ui/frm_checkupdates.h"
#include "settingsui/ui/frm_debug.h"
#include "settingsui/ui/frm_notes.h"
#include "settingsui/ui/frm_playbackqueue.h"
#include "settingsui/ui/frm_reportcolumns.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "settingsui/updates/update_check.h"
#include "test_env.h"
#include "recording_boxes.h"
#include "require_service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace orvanta;

namespace {

// Every top-level widget of type T, visible or hidden, in the order QApplication returns them.
template <typename T>
QList<T *> openWindows()
{
    QList<T *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w))
            found << t;
    return found;
}

// The text a note file holds, read as the notes window reads it.
QString savedNote(const QString &AFile)
{
    TTrackNotes reader(DataFolder, [] { return 0; });
    return reader.Load(AFile, QString()).Text;
}

// Each test gets a scratch root with a data folder and a Profile subfolder beneath it, and the
// fixture's own player settings and profile become the globals. TearDown sets those two globals
// back to nullptr rather than to earlier values, and clears the trusted CA file and restores the
// update address.
class ToolWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        FOldData = DataFolder;
        FOldProfileFile = ProfileFileName;
        FRoot = test::makeScratchDir(QStringLiteral("toolwindows"));
        DataFolder = FRoot + QStringLiteral("/data/");
        QDir().mkpath(DataFolder + QStringLiteral("Profile"));
        ProfileFileName = DataFolder + QStringLiteral("Profile/Default.prf");
        PlayerIni = &FPlayer;
        Profile = &FProfile;
        FOldAddress = UpdateCheckAddress();
    }
    void TearDown() override
    {
        SetUpdateCheckAddress(FOldAddress);
        SetTrustedCaFile(QString());
        Profile = nullptr;
        PlayerIni = nullptr;
        ProfileFileName = FOldProfileFile;
        DataFolder = FOldData;
    }
    // The update service, or a skip (a failure in CI).
    bool startService()
    {
        QString error;
        if (test::makeTestCertificates(FRoot, FCerts, error)
            && FServer.startHttp(FCerts, true)) {
            SetTrustedCaFile(FCerts.CaFile);
            return true;
        }
        FServiceError = error + FServer.error();
        return false;
    }
    QString serviceUrl(const QString &AReply, const char *APath = "/check") const
    {
        return QStringLiteral("https://127.0.0.1:%1%2?r=%3")
            .arg(FServer.port())
            .arg(QLatin1String(APath), QString::fromLatin1(QUrl::toPercentEncoding(AReply)));
    }
    // Creates an empty file at FRoot/AName, so the track path exists on disk.
    QString track(const QString &AName) const
    {
        const QString path = FRoot + u'/' + AName;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    TPlayerIni FPlayer;
    TProfileStd FProfile;
    // Every message box in these tests is answered with IDOK.
    orvanta::test::RecordingBoxes FBoxes{IDOK};
    TSettingsSubDialogs FWindows{{}};
    QString FRoot;
    test::TTestCertificates FCerts;
    test::TPythonServer FServer;
    QString FServiceError;

private:
    QString FOldData, FOldProfileFile, FOldAddress;
};

TEST_F(ToolWindows, UpdateWindowShowsEachVerdict)
{
    ORVANTA_REQUIRE_SERVICE(startService(), "no HTTPS test service: " + FServiceError);
    const QString installed = GetFileVersionStr();
    // newer replaces the last character of the installed version with "10"; this yields the next
    // version only if the installed version is seven characters long and its last part is a single
    // digit, which the size check enforces.
    ASSERT_EQ(installed.size(), 7) << installed.toStdString(); // the cases below build on it
    const QString newer = installed.left(6) + QStringLiteral("10"); // e.g. 0.1.0.10
    const struct
    {
        const char *Name;
        QString Address;
        QString Latest;
        QString Result;
        QString Install; // empty: hidden
        bool WhatsNew;
        bool ErrorBox;
    } cases[] = {
        {"newer", serviceUrl(newer + QStringLiteral("\n2026-05-01\nnotes\n")), newer,
         QStringLiteral("A new version of Orvanta is available! (2026-05-01)"), QStringLiteral("Install the latest version"),
         true, false},
        {"latest", serviceUrl(installed + QStringLiteral("\n2026-05-01\nnotes\n")), installed,
         QStringLiteral("You're using the latest version."), QString(), false, false},
        {"bad date", serviceUrl(newer + QStringLiteral("\nsoon\nnotes\n")), newer,
         QStringLiteral("An error occurred while checking for updates."), QStringLiteral("Visit the web site"), false, false},
        {"no connection", QStringLiteral("https://127.0.0.1:1/check"), QLatin1String(UpdateHttpErrorText),
         QStringLiteral("An error occurred while checking for updates."), QStringLiteral("Visit the web site"), false, true},
        {"no address", QString(), QStringLiteral("n/a"), QString(), QString(), false, false},
    };
    // The cases cover a newer version, the installed one, a bad date, an unreachable port (1),
    // which also shows an error box, and no address at all; the last case ends the loop before the
    // stored-result checks.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        FBoxes.Shown.clear();
        SetUpdateCheckAddress(c.Address);
        QString result, install;
        bool installShown = false, whatsNewShown = false;
        QString latest;
        test::whenModal<TCheckUpdateFrm>([&](TCheckUpdateFrm &w) {
            // The window fills Panel1 once the check has finished, so the handler waits up to 15 s
            // for it before reading the labels.
            EXPECT_TRUE(test::settleUntil([&] { return w.Panel1->isVisible(); }, 15000));
            EXPECT_EQ(w.Label2->text(), installed);
            latest = w.Label4->text();
            result = w.lbRes->text();
            installShown = w.btInstall->isVisible();
            install = w.btInstall->text();
            whatsNewShown = w.btWhatsNew->isVisible();
            test::saveScreenshots(w, QStringLiteral("update_check_") + QString::fromLatin1(c.Name).replace(u' ', u'_'));
            QTest::mouseClick(w.btClose, Qt::LeftButton);
        });
        FWindows.ShowCheckForUpdates(nullptr);
        EXPECT_EQ(latest, c.Latest);
        if (c.Address.isEmpty()) {
            EXPECT_TRUE(result.contains(QStringLiteral("No update address is configured"))) << result.toStdString();
        } else {
            EXPECT_EQ(result, c.Result);
        }
        EXPECT_EQ(installShown, !c.Install.isEmpty());
        if (installShown) {
            EXPECT_EQ(install, c.Install);
        }
        EXPECT_EQ(whatsNewShown, c.WhatsNew);
        EXPECT_EQ(FBoxes.Shown.size(), c.ErrorBox ? 1 : 0) << FBoxes.Shown.join(u'|').toStdString();
        if (c.ErrorBox && !FBoxes.Shown.isEmpty()) {
            EXPECT_TRUE(FBoxes.Shown.first().startsWith(QStringLiteral("Error: An error occurred: ")));
        }
        // An empty address leaves no stored result to compare, so the loop stops here.
        if (c.Address.isEmpty())
            break;
        EXPECT_EQ(FWindows.GetUpdateCheckResult().LatestVer, c.Latest);
        // The periodic check keeps the same result for the main window's notice.
        bool done = false;
        // The periodic check reports through its callback, and its result must have the same
        // LatestVer as the one the window showed.
        FWindows.StartAutoUpdateCheck([&] { done = true; });
        EXPECT_TRUE(test::settleUntil([&] { return done; }, 15000));
        EXPECT_EQ(FWindows.GetUpdateCheckResult().LatestVer, c.Latest);
    }
    EXPECT_EQ(WhatsNewAddress(), QStringLiteral("https://www.orvanta.org/enu/newsarchive.htm"));
}

TEST_F(ToolWindows, UpdateWindowClosedBeforeTheAnswerHearsNothing)
{
    ORVANTA_REQUIRE_SERVICE(startService(), "no HTTPS test service: " + FServiceError);
    // The test creates the file named by FServer.released() only after the window has closed; the
    // result still reaches GetUpdateCheckResult, and no box is shown.
    SetUpdateCheckAddress(serviceUrl(QStringLiteral("9.9.9.9\n2026-01-01\nx"), "/hold"));
    test::whenModal<TCheckUpdateFrm>([](TCheckUpdateFrm &w) { QTest::mouseClick(w.btClose, Qt::LeftButton); });
    FWindows.ShowCheckForUpdates(nullptr);
    QFile release(FServer.released());
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    EXPECT_TRUE(test::settleUntil([&] { return FWindows.GetUpdateCheckResult().LatestVer == QStringLiteral("9.9.9.9"); }, 15000));
    EXPECT_TRUE(FBoxes.Shown.isEmpty());
}

TEST_F(ToolWindows, NotesWindowFollowsTheTracksAndTheirNotes)
{
    const QString withNote = track(QStringLiteral("with note.mp3"));
    const QString withoutNote = track(QStringLiteral("without note.mp3"));
    const QString noteFile = NoteFileName(DataFolder, withNote);
    {
        TTrackNotes writer(DataFolder, [] { return 0; });
        writer.Load(noteFile, QString());
        QString error;
        ASSERT_TRUE(writer.Save(QStringLiteral("Read the sponsor line\nat 5 past"), error));
    }

    // The profile's simple mode (its default) keeps the window off the tracks.
    ASSERT_TRUE(FProfile.NotesReadTag);
    FWindows.SetNotesTrack(withNote);
    QTest::qWait(50);
    EXPECT_TRUE(openWindows<TNotesFrm>().isEmpty() || !openWindows<TNotesFrm>().first()->isVisible());
    FProfile.NotesReadTag = false;
    FProfile.NotesFont->Height = -19;

    FWindows.SetNotesTrack(withNote);
    QList<TNotesFrm *> notes;
    ASSERT_TRUE(test::settleUntil([&] { return (notes = openWindows<TNotesFrm>()).size() == 1 && notes.first()->isVisible(); }, 5000));
    TNotesFrm *w = notes.first();
    EXPECT_EQ(w->Memo1->toPlainText(), QStringLiteral("Read the sponsor line\nat 5 past"));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->Memo1->font().pixelSize(), 19);
    // A font chosen from the memo's menu goes into the profile.
    test::whenModal<QFontDialog>([](QFontDialog &d) {
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(23);
        f.setItalic(true);
        d.setCurrentFont(f);
        d.accept();
    });
    // The chosen 23 px italic font is stored as Height -23 and an italic Style.
    w->N1->trigger();
    EXPECT_EQ(QFontInfo(w->Memo1->font()).pixelSize(), 23);
    EXPECT_EQ(FProfile.NotesFont->Height, -23);
    EXPECT_EQ(FProfile.NotesFont->Style, TFont::TFontStyles(TFont::fsItalic));
    test::saveScreenshots(*w, QStringLiteral("notes_window"));

    // A track without a note hides the window; a missing file has no note, and typing then saves nothing.
    FWindows.SetNotesTrack(withoutNote);
    ASSERT_TRUE(test::settleUntil([&] { return !w->isVisible(); }, 5000));
    FWindows.SetNotesTrack(FRoot + QStringLiteral("/gone.mp3"));
    QApplication::processEvents();
    EXPECT_TRUE(w->TxFile().isEmpty());
    FWindows.ToggleNotesWindow();
    ASSERT_TRUE(w->isVisible());
    QTest::keyClicks(w->Memo1, QStringLiteral("lost"));
    FWindows.ToggleNotesWindow();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(QDir(DataFolder + QStringLiteral("Txt")).entryList(QDir::Files), QStringList{QFileInfo(noteFile).fileName()});

    // Back on the noted track, an edit is saved when the window closes; an emptied note goes with the next track.
    FWindows.SetNotesTrack(withNote);
    ASSERT_TRUE(test::settleUntil([&] { return w->isVisible(); }, 5000));
    w->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->Memo1, QStringLiteral("!"));
    // Closing saves the appended "!"; clearing the memo and moving to another track deletes the
    // note file.
    w->close();
    EXPECT_EQ(savedNote(noteFile), QStringLiteral("Read the sponsor line\nat 5 past!"));
    FWindows.SetNotesTrack(withNote);
    ASSERT_TRUE(test::settleUntil([&] { return w->isVisible(); }, 5000));
    w->Memo1->clear();
    FWindows.SetNotesTrack(withoutNote);
    ASSERT_TRUE(test::settleUntil([&] { return !QFile::exists(noteFile); }, 5000));

    // An unreadable note shows its box.
    ASSERT_TRUE(QDir().mkpath(noteFile));
    FWindows.SetNotesTrack(withNote);
    ASSERT_TRUE(test::settleUntil([&] { return !FBoxes.Shown.isEmpty(); }, 5000));
    EXPECT_TRUE(FBoxes.Shown.first().startsWith(QStringLiteral("Error: Error loading notes file: "))) << FBoxes.Shown.first().toStdString();
    // The position is kept per profile.
    w->close();
    EXPECT_TRUE(QFile::exists(DataFolder + QStringLiteral("Profile/Default.notespos")));
    // Its menu's "not bound" mark goes into the profile.
    w->N3->trigger();
    EXPECT_TRUE(FProfile.NotesReadTag);
}

TEST_F(ToolWindows, NotesTypedBeforeTheProgramEndsAreKept)
{
    const QString withNote = track(QStringLiteral("kept.mp3"));
    const QString noteFile = NoteFileName(DataFolder, withNote);
    {
        TTrackNotes writer(DataFolder, [] { return 0; });
        writer.Load(noteFile, QString());
        QString error;
        ASSERT_TRUE(writer.Save(QStringLiteral("first"), error));
    }
    {
        // Destroying the TSettingsSubDialogs at the end of this scope saves the typed text,
        // although the clock at 0 means no save has happened before that.
        TSettingsSubDialogs windows{{}};
        FProfile.NotesReadTag = false;
        windows.SetNotesTrack(withNote);
        TNotesFrm *w = nullptr;
        ASSERT_TRUE(test::settleUntil([&] {
            for (TNotesFrm *n : openWindows<TNotesFrm>())
                if (n->isVisible())
                    w = n;
            return w != nullptr;
        }, 5000));
        w->Memo1->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->Memo1, QStringLiteral(" second"));
        EXPECT_EQ(savedNote(noteFile), QStringLiteral("first")); // within 10 s of loading
    }
    EXPECT_EQ(savedNote(noteFile), QStringLiteral("first second"));
}

TEST_F(ToolWindows, NotesTypingSavesAtMostEveryTenSecondsAndClosingSaves)
{
    // The clock is under the test's control, so each step's time is exact. A save happens when a
    // key comes more than 10000 ms after the last load or save: 10001 saves "ab", 15000 and 20001
    // (10000 after the 10001 save) do not, and 20002 saves "abcde".
    qint64 now = 0;
    TNotesFrm w(DataFolder, [&now] { return now; });
    const QString noteFile = NoteFileName(DataFolder, track(QStringLiteral("typed.mp3")));
    w.SetTxFile(noteFile);
    QApplication::processEvents();
    EXPECT_EQ(w.TxFile(), noteFile);
    w.show();
    const struct
    {
        qint64 At;
        const char *Typed;
        const char *Saved; // nullptr: no file yet
    } steps[] = {{5000, "a", nullptr}, {10001, "b", "ab"}, {15000, "c", "ab"}, {20001, "d", "ab"}, {20002, "e", "abcde"}};
    for (const auto &s : steps) {
        now = s.At;
        QTest::keyClicks(w.Memo1, QString::fromLatin1(s.Typed));
        if (s.Saved) {
            EXPECT_EQ(savedNote(noteFile), QString::fromLatin1(s.Saved)) << s.At;
        } else {
            EXPECT_FALSE(QFile::exists(noteFile)) << s.At;
        }
    }
    QTest::keyClicks(w.Memo1, QStringLiteral("f"));
    // Escape hides the window and saves the last key, "f", without waiting for the interval.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(savedNote(noteFile), QStringLiteral("abcdef"));
}

TEST_F(ToolWindows, PlaybackQueueWindowIsOneAndGoneWhenClosed)
{
    QWidget main;
    main.resize(800, 600);
    main.show();
    FWindows.ShowPlaybackQueueWindow(&main);
    // Two calls still leave one queue window, a child of main, which PlaybackQueueWindow()
    // returns.
    FWindows.ShowPlaybackQueueWindow(&main);
    QList<TPlaybackQueueFrm *> open;
    ASSERT_TRUE(test::settleUntil([&] { return (open = main.findChildren<TPlaybackQueueFrm *>()).size() == 1 && open.first()->isVisible(); }, 5000));
    TPlaybackQueueFrm *w = open.first();
    EXPECT_EQ(PlaybackQueueWindow(), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Playback queue"));
    EXPECT_EQ(w->PlaybackQueueFr1->btClear->text(), QStringLiteral("Clear"));
    test::saveScreenshots(*w, QStringLiteral("playback_queue_window"));

    QPointer<TPlaybackQueueFrm> closed(w);
    // Escape deletes the window and clears PlaybackQueueWindow(); the refresh that follows must
    // not reach the deleted frame.
    QTest::keyClick(w, Qt::Key_Escape);
    ASSERT_TRUE(test::settleUntil([&] { return closed.isNull(); }, 5000));
    EXPECT_EQ(PlaybackQueueWindow(), nullptr);
    // A queue change after closing reaches only live frames (ASan reports any use of the freed one).
    RefreshPlaybackQueueFrames();
    // Default.notespos is in the profile folder after the queue window has closed.
    EXPECT_TRUE(QFile::exists(DataFolder + QStringLiteral("Profile/Default.notespos")));
    // Opened again, it is a new window.
    FWindows.ShowPlaybackQueueWindow(&main);
    ASSERT_NE(PlaybackQueueWindow(), nullptr);
    PlaybackQueueWindow()->close();
}

TEST_F(ToolWindows, ColumnChooserCancelKeepsAndOkAppliesEvenNone)
{
    // Four columns with column 3 hidden; the chooser must start from that state, with column 3's
    // row unticked.
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Type"), QStringLiteral("Event"), QStringLiteral("Info")});
    QTreeView view;
    view.setModel(&model);
    view.header()->setFixedHeight(23);
    view.setColumnHidden(3, true);

    auto tickAll = [](TReportColumnsFrm &d, Qt::CheckState AState) {
        for (int i = 0; i < d.CL->count(); ++i)
            d.CL->item(i)->setCheckState(AState);
    };
    QStringList captions;
    QList<Qt::CheckState> states;
    test::whenModal<TReportColumnsFrm>([&](TReportColumnsFrm &d) {
        for (int i = 0; i < d.CL->count(); ++i) {
            captions << d.CL->item(i)->text();
            states << d.CL->item(i)->checkState();
        }
        test::saveScreenshots(d, QStringLiteral("report_columns"));
        tickAll(d, Qt::Unchecked);
        // Button2 discards the unticking, so only column 3 stays hidden.
        QTest::mouseClick(d.Button2, Qt::LeftButton);
    });
    FWindows.ShowReportColumns(view, nullptr);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Time"), QStringLiteral("Type"), QStringLiteral("Event"), QStringLiteral("Info")}));
    EXPECT_EQ(states, (QList<Qt::CheckState>{Qt::Checked, Qt::Checked, Qt::Checked, Qt::Unchecked}));
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(view.isColumnHidden(c), c == 3) << c;

    test::whenModal<TReportColumnsFrm>([&](TReportColumnsFrm &d) {
        tickAll(d, Qt::Unchecked);
        // Button1 applies even with every row unticked, hiding all four columns, while the header
        // keeps its fixed 23 px height.
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    FWindows.ShowReportColumns(view, nullptr);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(view.isColumnHidden(c)) << c;
    // The header stays to bring them back from its menu.
    EXPECT_EQ(view.header()->height(), 23);

    test::whenModal<TReportColumnsFrm>([&](TReportColumnsFrm &d) {
        d.CL->item(2)->setCheckState(Qt::Checked);
        // Return accepts the dialog as Button1 does, leaving only column 2 shown.
        QTest::keyClick(&d, Qt::Key_Return);
    });
    FWindows.ShowReportColumns(view, nullptr);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(view.isColumnHidden(c), c != 2) << c;
}

TEST_F(ToolWindows, DebugWindowTogglesAndShowsNoBuffersWithoutOutputs)
{
    QWidget main;
    main.show();
    // The first toggle opens the debug window, which stays on top and refreshes every 100 ms; with
    // no outputs lbStreams starts with "N = 0" and Label17 is empty.
    FWindows.ToggleDebugWindow(&main, nullptr);
    QPointer<TfrmDebug> w = DebugWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->Timer1->interval(), 100);
    EXPECT_TRUE(w->lbStreams->text().startsWith(QStringLiteral("N = 0\r\n")));
    EXPECT_TRUE(w->Label17->text().isEmpty());
    // An output shows its line; typed characters go nowhere.
    FPlayer.BOutputs->Add();
    // After one output is added, a direct Timer1Timer call fills Label17 with that output's line.
    w->Timer1Timer();
    EXPECT_EQ(w->Label17->text(), QStringLiteral("e1 0 (0.0s) stmin: -1\r\n"));
    QTest::keyClicks(w, QStringLiteral("abc"));
    test::saveScreenshots(*w, QStringLiteral("debug_window"));
    // The second toggle closes it; the main window's closing closes an open one.
    FWindows.ToggleDebugWindow(&main, nullptr);
    ASSERT_TRUE(test::settleUntil([&] { return w.isNull(); }, 5000));
    FWindows.ToggleDebugWindow(&main, nullptr);
    ASSERT_NE(DebugWindow(), nullptr);
    FWindows.CloseDebugWindow();
    EXPECT_TRUE(test::settleUntil([&] { return DebugWindow() == nullptr; }, 5000));
}

} // namespace
