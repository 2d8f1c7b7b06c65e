#include "main_window_fixture.h"

#include "audio/playback/audio_playback.h"
#include "core/settings/com_stationtime.h"
#include "mainwindow/ui/plmain.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "remote/services/uac.h"

#include <QApplication>

int TWindowBoxAnswers::ShowMessageBox(const QString &AText, const QString &ACaption, int)
{
    Texts << ACaption + QStringLiteral(": ") + AText;
    return Answers.isEmpty() ? Default : Answers.takeFirst();
}

void MainWindowFixture::SetUp()
{
    PlayerFixture::SetUp();
    QApplication::setQuitOnLastWindowClosed(false);
    orvanta::SetPermissionCheck(nullptr);
    orvanta::SetMessageBoxUi(&Boxes);
}

void MainWindowFixture::OpenWindow(int AWidth, int AHeight)
{
    Dm = std::make_unique<TdmPlayer>();
    Dm->Init();
    Form = std::make_unique<TForm1>();
    Form->ConnectPlayer();
    Form->LoadProfile(ProfileFileName);
    Form->resize(AWidth, AHeight);
    // What the start-up stages do at their end: the console shows.
    Form->Panel24->setVisible(true);
    Form->pnLoading->setVisible(false);
}

void MainWindowFixture::TearDown()
{
    orvanta::SetPermissionCheck(nullptr);
    orvanta::SetMessageBoxUi(nullptr);
    if (PlaybackControl)
        PlaybackControl->DoStop(msNone, 0);
    playertest::spin(50);
    if (Dm)
        Dm->Deinit();
    Form.reset();
    Dm.reset();
    PlayerFixture::TearDown();
}
