// The main window as a first start opens it on a 1280x800 and a 1920x1080 screen (offscreen screens of
// screen_1280x800.json and screen_1920x1080.json): it fits the work area, is centred, shows its clock,
// volume, user menu and status bar whole, and its level meters follow a tone of -6 dBFS; grabs of the whole
// window while it plays.

#include "main_window_fixture.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "controls/mz_level_graph.h"
#include "controls/mz_button.h"
#include "controls/mz_track.h"
#include "controls/now_playing_bar.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "engine_test_util.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/ui/level_meter_feed.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "screenshots.h"
#include "settingsui/ui/settings_sub_dialogs.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

using namespace playertest;

namespace {

QRect screenRectIn(const QWidget &AWindow, const QWidget &AChild)
{
    return QRect(AChild.mapTo(&AWindow, QPoint(0, 0)), AChild.size());
}

// The texts and hints of the window's shown widgets and of its commands that are not English: the built-in
// defaults of the shared texts are Russian, so any of them means the language file was not applied.
QStringList textsNotInEnglish(QWidget &AWindow)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList found;
    const auto look = [&](const QObject *AObject) {
        for (const char *property : {"text", "toolTip", "windowTitle"}) {
            const QString text = AObject->property(property).toString();
            if (text.contains(cyrillic))
                found << AObject->objectName() + QLatin1Char('.') + QLatin1String(property) + QStringLiteral(": ") + text;
        }
    };
    look(&AWindow);
    for (const QWidget *w : AWindow.findChildren<QWidget *>())
        if (w->isVisibleTo(&AWindow))
            look(w);
    for (const QAction *a : AWindow.findChildren<QAction *>())
        look(a);
    return found;
}

class ScreenFitWindow : public MainWindowFixture
{
protected:
    void check(QSize AScreen, const QString &AGrab)
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        if (screen->size() != AScreen)
            GTEST_SKIP() << "runs on an offscreen screen of " << AScreen.width() << "x" << AScreen.height();
        // What a first start on a 1920x1080 screen stored: no place, three quarters of that screen.
        {
            TProfileStd p;
            p.FormLeft = -1;
            p.FormTop = -1;
            p.FormWidth = 1440;
            p.FormHeight = 810;
            p.Save(ProfileFileName, true);
        }
        // The size is the one the profile gave.
        OpenWindow(0, 0);
        if (HasFatalFailure())
            return;
        Form->show();
        spin(200);

        const QRect area = screen->availableGeometry();
        // The client area fits the work area and is centred on it; the platform may shift it by its frame.
        const QRect placed = Form->geometry();
        const int frameMargin = placed.x() - Form->frameGeometry().x();
        EXPECT_LE(placed.width(), area.width());
        EXPECT_LE(placed.height(), area.height());
        EXPECT_LE(std::abs(placed.x() - std::max(0, area.width() / 2 - placed.width() / 2)), frameMargin)
            << placed.x() << "," << placed.y();
        EXPECT_LE(std::abs(placed.y() - std::max(0, area.height() / 2 - placed.height() / 2)), frameMargin)
            << placed.x() << "," << placed.y();
        const QRect client = Form->rect();
        for (QWidget *w : std::initializer_list<QWidget *>{Form->OnAir->lbTimeDisplay, Form->Transport->tbVol, Form->statusBar(),
                                                           Form->LeftPanel->MzLevelGraph21, Form->Transport->SpeedButton2})
            if (w->isVisibleTo(Form.get())) {
                EXPECT_TRUE(client.contains(screenRectIn(*Form, *w))) << w->objectName().toStdString();
            }
        QList<QAction *> menus;
        for (QAction *a : Form->menuBar()->actions())
            if (a->isVisible())
                menus << a;
        ASSERT_FALSE(menus.isEmpty());
        EXPECT_TRUE(Form->menuBar()->rect().contains(Form->menuBar()->actionGeometry(menus.last())))
            << menus.last()->text().toStdString();

        // A tone of -6 dBFS plays; the meters follow it, as peak and as RMS.
        const QString tone = enginetest::wavOf(QStringLiteral("minus6.wav"), 10 * enginetest::kRate, [](int i) {
            return 0.5f * float(std::sin(2 * std::numbers::pi * 1000.0 * i / enginetest::kRate));
        });
        TPlaylist &pl = *Form->PlaylistPage()->Playlist();
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = tone;
        it->T.Filename = tone;
        it->T.Duration = 10000;
        it->TrackTitle = QStringLiteral("Minus Six");
        pl.AddItem(std::move(it));
        Form->PlaylistPage()->SelectOnly(0);
        Form->Transport->SpeedButton2->Click();
        ASSERT_TRUE(orvanta::test::settleUntil([] { return MainPlayer->PlaybackState() == psPlay; }, 5000));
        TSettingsSubDialogs windows{{}}; // the meters' thread, installed as the program installs it
        Form->LevelFeed->Start(); // as the start-up does at its end
        const auto near = [](float AValue, float AWant) { return std::fabs(AValue - AWant) < 0.03f; };
        EXPECT_TRUE(orvanta::test::settleUntil([&] {
            return near(Form->LeftPanel->MzLevelGraph21->LevelL(), 0.5f) && near(Form->Transport->MzLevelGraph22->LevelR(), 0.5f);
        }, 5000)) << Form->LeftPanel->MzLevelGraph21->LevelL() << " " << Form->Transport->MzLevelGraph22->LevelR();
        Form->Transport->RMS1->trigger();
        EXPECT_TRUE(orvanta::test::settleUntil([&] {
            return near(Form->LeftPanel->MzLevelGraph21->LevelL(), 0.3536f) && near(Form->Transport->MzLevelGraph22->LevelR(), 0.3536f);
        }, 5000)) << Form->LeftPanel->MzLevelGraph21->LevelL();
        Form->Transport->Peak1->trigger();
        // The now-playing bar's spectrum view: 256 bands of 86 or 94 Hz, the 1 kHz tone standing out.
        Form->OnAir->NPBar->SetVisMode(visSpectrum);
        EXPECT_TRUE(orvanta::test::settleUntil([&] {
            const QVector<float> &fft = Form->OnAir->NPBar->FFT;
            return fft.size() == 256 && *std::max_element(fft.begin() + 9, fft.begin() + 14) > 0.1f;
        }, 5000)) << Form->OnAir->NPBar->FFT.size();
        spin(300);
        Form->OnAir->maintimerTimer();
        PlaybackControl->UpdatePlaylistStats(); // as the program's idle handler does
        // The grab shows the English the user sees.
        EXPECT_EQ(textsNotInEnglish(*Form), QStringList());
        spin(50); // the clock column takes the date's width
        for (QLabel *l : {Form->OnAir->lbTimeDisplay, Form->OnAir->lbThisHour, Form->OnAir->lbTodayDate}) {
            EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString() << " cut: " << l->text().toStdString();
        }
        orvanta::test::saveScreenshots(*Form, AGrab);

        Form->LevelFeed->Stop();
        EXPECT_FALSE(Form->LevelFeed->Running());
    }
};

class Screen1280 : public ScreenFitWindow
{
};

class Screen1920 : public ScreenFitWindow
{
};

TEST_F(Screen1280, TheWindowFitsIsCentredAndItsMetersMove)
{
    check(QSize(1280, 800), QStringLiteral("main_window_1280x800"));
}

TEST_F(Screen1920, TheWindowFitsIsCentredAndItsMetersMove)
{
    check(QSize(1920, 1080), QStringLiteral("main_window_1920x1080"));
}

} // namespace
