/*
 * Sets up and tears down the main window for the window tests, on top of the player fixture. SetUp
 * saves the program folder and language file name, then points them at a copy of the shipped
 * language files in the test's own folder. OpenWindow builds the data module, the recording tray
 * when asked, the window, the overlay manager when asked and the loaded profile, in that order.
 * TearDown stops playback, closes overlays and lets events run, then destroys the window, the
 * overlays and the data module before restoring the two saved settings.
 */
#include "main_window_fixture.h"

#include "audio/playback/audio_playback.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_stationtime.h"
#include "mainwindow/ui/plmain.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/ui/overlay/fr_overlay_view.h"
#include "services/remote/uac.h"
#include "test_env.h"

#include "audio/playlist/m3u.h"
#include "controls/frm_myinputquery.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

void MainWindowFixture::SetUp()
{
    PlayerFixture::SetUp();
    // Closing a test's window or dialog then cannot end the event loop that later tests still
    // need.
    QApplication::setQuitOnLastWindowClosed(false);
    orvanta::SetPermissionCheck(nullptr);
    // The window speaks the English the user sees: the shipped language files beside the program.
    SavedProgramFolder = ProgramFolder;
    SavedLangFileName = LangFileName;
    ProgramFolder = FEnv.Dir + QStringLiteral("program/");
    LangFileName = QStringLiteral("lang.ini");
    // A fatal failure here ends SetUp, and gtest then does not run the test body.
    ASSERT_TRUE(orvanta::test::copyShippedLanguages(ProgramFolder));
}

void MainWindowFixture::OpenWindow(int AWidth, int AHeight, const std::function<void()> &ABeforeLoad)
{
    Dm = std::make_unique<TdmPlayer>();
    Dm->Init();
    if (WithTray) {
        auto tray = std::make_unique<TRecordingTray>();
        // Only a raw pointer is kept here; from this point the data module owns the tray.
        Tray = tray.get();
        Dm->SetTrayIconHost(std::move(tray));
    }
    Form = std::make_unique<TForm1>();
    if (ABeforeLoad)
        ABeforeLoad();
    Form->ConnectPlayer();
    if (WithOverlays) {
        Overlays = std::make_unique<TOverlayManager>(Form->pcOverlay);
        OverlayManager = Overlays.get();
    }
    // An ASSERT in this helper returns only from OpenWindow; the calling test goes on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(Form->LoadProfile(ProfileFileName));
    // As the start-up stages do once the profile is loaded.
    Form->TranslateForm();
    // A width of 0 or less also ignores the height.
    if (AWidth > 0)
        Form->resize(AWidth, AHeight);
    // What the start-up stages do at their end: the console shows.
    Form->Panel24->setVisible(true);
    Form->pnLoading->setVisible(false);
}

void MainWindowFixture::TearDown()
{
    orvanta::SetPermissionCheck(nullptr);
    if (PlaybackControl)
        PlaybackControl->DoStop(msNone, 0);
    if (Overlays)
        Overlays->CloseAll();
    // Lets the events queued by the stop and by the closing overlays run while the window and the
    // module still exist.
    playertest::spin(50);
    if (Overlays)
        OverlayManager = nullptr;
    if (Dm)
        Dm->Deinit();
    // The window goes first, then the overlay manager, then the data module it was built on.
    Form.reset();
    Overlays.reset();
    Dm.reset();
    orvanta::resetLangStrings();
    ProgramFolder = SavedProgramFolder;
    LangFileName = SavedLangFileName;
    PlayerFixture::TearDown();
}

void MainWindowFixture::openShownWindow(QSize ASize, const std::function<void()> &ABeforeLoad)
{
    OpenWindow(ASize.width(), ASize.height(), ABeforeLoad);
    Form->show();
    playertest::spin(100);
}

void answerNameDialog(const QString &AText)
{
    // The zero-delay shot runs from inside the modal dialog's event loop, so this must be called
    // before the step that opens the dialog. A failed ASSERT in the lambda leaves only the lambda.
    QTimer::singleShot(0, qApp, [AText] {
        auto *dlg = qobject_cast<TRenameFrm *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->edString()->setText(AText);
        dlg->btOK()->click();
    });
}

void MainWindowFixture::setTabs(TProfileStd &AProfile, std::initializer_list<const char *> ATabs)
{
    AProfile.PlaylistTabs->Clear();
    for (const char *tabText : ATabs) {
        TPlaylistTab *t = AProfile.PlaylistTabs->Add();
        // "2:News" gives type 2 and caption "News". The caption is everything after the first
        // colon, and a text with no colon gives type 0 and an empty caption.
        t->TabType = QString::fromLatin1(tabText).section(QLatin1Char(':'), 0, 0).toInt();
        t->Caption = QString::fromLatin1(tabText).section(QLatin1Char(':'), 1);
    }
}

void MainWindowFixture::writePlaylistFile(const QString &AFile, const QStringList &ATitles)
{
    QVector<orvanta::M3UWriteItem> items;
    for (const QString &t : ATitles)
        items.append({QStringLiteral("/music/%1.wav").arg(t), t, 1000});
    QString error;
    // If the save fails, the writer's error text is printed with the assertion.
    ASSERT_TRUE(orvanta::saveM3UFile(AFile, items, false, true, error)) << error.toStdString();
}
