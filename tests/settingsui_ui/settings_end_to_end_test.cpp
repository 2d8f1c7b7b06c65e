// From the main window's Settings menu to the air, against a sound server of the test's own (a null sink
// whose monitor is recorded): a user without the settings right is refused; an administrator picks the
// null sink as the main output and a new fade time and presses OK; both settings files are rewritten with
// backups, only the main output is opened again, and the programme reaches the sink.

#include "main_window_fixture.h"

#include "audio/device/audio_device.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "audio_server.h"
#include "audio_test_util.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "modal_dialogs.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "settingsui/devices/device_choices.h"
#include "settingsui/ui/frm_devices.h"
#include "settingsui/ui/frm_settings.h"
#include "settingsui/ui/settings_child_dialogs.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "sub_dialogs_util.h"
#include "require_service.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QByteArray readFile(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class SettingsEndToEnd : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ORVANTA_REQUIRE_SERVICE(FServer.start(), "PulseAudio cannot start: " + FServer.error());
        MainWindowFixture::SetUp();
    }
    void TearDown() override
    {
        orvanta::SetPermissionCheck({});
        MainWindowFixture::TearDown();
    }
    sltest::PulseServer FServer;
};

} // namespace

TEST_F(SettingsEndToEnd, AnAdministratorMovesTheMainOutputToTheSinkAndItIsHeard)
{
    openShownWindow({1000, 560});
    TSettingsChildDialogs dialogs;
    TSettingsSubDialogs windows([this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
    Boxes.Answer = orvanta::IDNO;

    // Without the settings right the dialog does not open.
    orvanta::SetPermissionCheck([](TUACPerm ACap, bool) { return ACap != ucSettings; });
    bool opened = false;
    QTimer::singleShot(1000, [&] {
        if (auto *d = qobject_cast<TfrmSettings *>(QApplication::activeModalWidget())) {
            opened = true;
            d->reject();
        }
    });
    Form->ShellMenus->aSettings->trigger();
    playertest::spin(1100);
    EXPECT_FALSE(opened);

    orvanta::SetPermissionCheck([](TUACPerm, bool) { return true; });
    ASSERT_TRUE(SystemIni->Save());
    ASSERT_TRUE(PlayerIni->Save());
    const QString systemFile = TSystemIni::DefaultFileName(), playerFile = TPlayerIni::DefaultFileName();
    for (const QString &f : {systemFile, playerFile})
        QFile::remove(f + QStringLiteral(".bak"));
    const QByteArray systemBefore = readFile(systemFile);
    const TSplitterArray before = Audio->Outputs();
    Profile->StopFadeDuration = 1000;

    // The server's one sink, the null sink.
    QString sinkId;
    for (const TSoundDeviceInfo &d : CurrentSoundDevices())
        if (d.Method == 1 && !d.IsInput)
            sinkId = d.Id;
    ASSERT_FALSE(sinkId.isEmpty());
    bool seen = false;
    orvanta::test::whenModal<TfrmSettings>([&](TfrmSettings &d) {
        seen = true;
        auto *tree = d.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(2)).center());
        orvanta::test::whenModal<TDevicesFrm>([&](TDevicesFrm &f) {
            f.cbWasapi->click();
            const int sink = orvanta::settingsui::OutputDeviceChoices(1, TSoundDevice::odMixer, CurrentSoundDevices()).IndexOfId(sinkId);
            ASSERT_GE(sink, 0);
            f.cbDevice->setCurrentIndex(sink);
            f.btOK->click();
        });
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Button16")), Qt::LeftButton);
        EXPECT_EQ(d.RestartDevicesIdx, QList<int>{0});
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(2)->child(1)).center());
        sdtest::typeNumber(d.findChild<QDoubleSpinBox *>(QStringLiteral("uStopFadeOut")), QStringLiteral("2.5"));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    Form->ShellMenus->aSettings->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(Profile->StopFadeDuration, 2500);
    EXPECT_EQ(SystemIni->OutputDevice->Items(0)->DeviceID, sinkId);

    // Both files rewritten, the old ones kept as backups.
    // (The main window saves both once more after OK, so the backups hold OK's writing.)
    for (const QString &f : {systemFile, playerFile})
        EXPECT_TRUE(QFile::exists(f + QStringLiteral(".bak"))) << f.toStdString();
    EXPECT_FALSE(systemBefore.contains(sinkId.toUtf8()));
    EXPECT_TRUE(readFile(systemFile).contains(sinkId.toUtf8()));
    EXPECT_TRUE(readFile(systemFile + QStringLiteral(".bak")).contains(sinkId.toUtf8()));

    // Only the main output was opened again.
    const TSplitterArray after = Audio->Outputs();
    ASSERT_NE(after[0].Handle, 0u) << after[0].InitResult;
    EXPECT_NE(after[0].Handle, before[0].Handle);
    for (int slot = 1; slot < int(after.size()); ++slot)
        EXPECT_EQ(after[slot].Handle, before[slot].Handle) << slot;

    // The programme is heard on the sink.
    playertest::playTone(*MainPlayer, *Form->PlaylistPage()->Playlist(), 440);
    ASSERT_TRUE(orvanta::test::settleUntil([] { return MainPlayer->PlaybackState() == psPlay; }, 5000));
    // The track needs a moment to reach the sink; the last half second of the recording is judged.
    playertest::spin(1000);
    const std::vector<float> heard = FServer.recordMonitor(1.5, 48000);
    ASSERT_GT(heard.size(), std::size_t(2 * 48000));
    const std::size_t from = heard.size() / 2 - 24000;
    EXPECT_NEAR(sltest::rms(heard, 0, from), 0.25 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(sltest::zeroCrossingHz(heard, 0, 48000, from), 440, 20);
}
