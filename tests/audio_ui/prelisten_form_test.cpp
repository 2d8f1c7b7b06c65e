/*
 * Drives the pre-listen window against a real playback engine on a decoding mixer. The engine is
 * installed, the window is opened for a file that does not exist and with no list, and the form
 * showing that player's state is found among the top-level widgets. Moving the volume slider must
 * reach the player state, the profile's RearVolume and the label, and Stop must close the window.
 * Engine and view factory are cleared while the engine object is still alive, and the mixer is
 * freed only after that.
 */
#include "audio/ui/prelisten_form.h"

#include "audio/prelisten/prelisten.h"
#include "audio/playback/audio_playback.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "platform/soundlib/soundlib.h"
#include "screenshots.h"
#include "settings_globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

// The window shows the player's state and drives it: the volume and its number, the list buttons only with
// a list, and Stop closes both.
TEST(PrelistenForm, ShowsAndDrivesThePlayer)
{
    orvanta::test::SettingsGlobals settings;
    settings.sys.PadDeviceLists();
    const sl::Handle mixer = sl::mixerCreate(44100, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
    {
        TPlayback main(mixer, nullptr, [] { return 46000.0; });
        SetPrelistenEngine(&main, nullptr);
        InstallPrelistenWindow();
        // Starts from a different volume, so a later 80 can only come from the slider.
        settings.prof.RearVolume = 140;
        ShowPrelisten(QStringLiteral("/nowhere/x.mp3"), nullptr);
        TPrelistenFrm *state = PrelistenWindow();
        ASSERT_NE(state, nullptr);
        TPrelistenForm *form = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TPrelistenForm *>(w); f && f->State() == state)
                form = f;
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->btnNext->isVisible());
        form->tbVolume->setValue(80);
        EXPECT_EQ(state->Volume, 80);
        EXPECT_EQ(settings.prof.RearVolume, 80);
        EXPECT_EQ(form->lbVolume->text(), QStringLiteral("80"));

        EXPECT_EQ(orvanta::test::saveScreenshots(*form, QStringLiteral("prelisten")).size(), 2);
        form->btnStop->click();
        // Runs pending deferred deletions so the closed window is really gone before
        // PrelistenWindow() is asked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(PrelistenWindow(), nullptr);
        SetPrelistenViewFactory(nullptr);
        SetPrelistenEngine(nullptr, nullptr);
    }
    sl::channelFree(mixer);
}
