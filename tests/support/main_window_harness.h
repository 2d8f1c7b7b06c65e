#pragma once

// The program's main window in a test, started by its own stages on a program folder of the test's own, with
// message boxes recorded. Two worlds: a bare program folder (openProgram, then createWindow), or the program as
// it runs, with the shipped files beside it, a data folder whose outputs render without a sound card, the
// broadcasting side and the player's data module (openRunningProgram, then startRunningWindow).

#include "app/startup/tag_edit_init.h"
#include "app/ui/broadcast_install.h"
#include "app/ui/window_program_install.h"
#include "mainwindow/ui/plmain_stages.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/shutdown_flag.h"
#include "core/util/startup_log.h"
#include "mainwindow/ui/plmain.h"
#include "no_sound_cards.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/tracklist_unit.h"
#include "recording_boxes.h"
#include "test_env.h"
#include "test_files.h"
#include "wait.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvanta::test {

// settleUntil as the program's own event loop runs: it waits for events between looks, so the window's
// idle work (which runs only when the loop is about to wait) runs too.
inline bool settleIdleUntil(const std::function<bool()> &ADone, int AMs)
{
    return settleUntil(
        [&ADone] {
            if (ADone())
                return true;
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
            return ADone();
        },
        AMs);
}

class MainWindowHarness : public ::testing::Test
{
protected:
    void TearDown() override { closeWindow(); }

    // A bare program folder named AName (with Profile, Log and the shipped languages), the settings unit
    // started on it.
    void openProgram(const QString &AName)
    {
        QApplication::setQuitOnLastWindowClosed(false);
        Prog = makeScratchDir(AName) + QLatin1Char('/');
        QDir().mkpath(Prog + QStringLiteral("Profile"));
        QDir().mkpath(Prog + QStringLiteral("Log"));
        // The window speaks the English the user sees, from the shipped language file.
        ASSERT_TRUE(copyShippedLanguages(Prog));
    }
    void startSettings()
    {
        SettingsStarted = true;
        orvanta::InitSettingsUnit(Prog);
        if (TrackList)
            InitTrackListUnit();
        orvanta::resetStartupLog(QString());
        ExitMode = 0;
    }
    // The window and its stages, handed AArgs as the command line; a started exit watchdog is counted only.
    void createWindow(const QStringList &AArgs = {})
    {
        Form = std::make_unique<TForm1>();
        Stages = new TMainFormStages(Form.get(), nullptr, AArgs);
        Stages->StartExitWatchdogProc = [this] { ++Watchdogs; };
    }
    // Shows the window at ASize and runs the events until AReady holds.
    bool showWindow(QSize ASize, const std::function<bool()> &AReady)
    {
        Form->resize(ASize);
        Form->show();
        return settleUntil(AReady, 20000);
    }

    // The program as it runs: the shipped folders AShipped linked beside it, a data folder whose system
    // settings (made by ASystem after the outputs are set to render without a sound card) are saved.
    void openRunningProgram(const QString &AName, const QStringList &AShipped = {QStringLiteral("Lang")},
                            const std::function<void(TSystemIni &)> &ASystem = {})
    {
        QApplication::setQuitOnLastWindowClosed(false);
        Prog = makeScratchDir(AName) + QLatin1Char('/');
        for (const QString &shipped : AShipped) {
            const QFileInfo fi(QStringLiteral(ORVANTA_PROGRAM_DIR "/") + shipped);
            if (fi.isDir()) {
                ASSERT_TRUE(QFile::link(fi.absoluteFilePath(), Prog + fi.fileName()));
            }
        }
        const QString uid = QStringLiteral("w") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        writeFile(Prog + QStringLiteral("uid.ini"), QStringLiteral("[Settings]\r\nUID=%1\r\n").arg(uid).toLatin1());
        Data = orvanta::dataFolderFor(uid, false);
        TSystemIni ini;
        useNoSoundCards(ini);
        if (ASystem)
            ASystem(ini);
        QDir().mkpath(Data);
        ASSERT_TRUE(ini.Save(Data + QStringLiteral("system.ini")));
    }
    // The program's modules in the start routine's order, the command line AArgs; ABeforeEngine runs once
    // the window and its stages exist, before the broadcasting side is told the engine is ready.
    void startRunningWindow(const QStringList &AArgs, const std::function<void()> &ABeforeEngine = {})
    {
        Running = true;
        // A fresh program: an earlier test's window went through its close handler.
        MainWindowDeinitialised = false;
        LangFileName = QStringLiteral("lang.ini");
        startSettings();
        InitTagEditing(1, true);
        Broadcast = std::make_unique<TBroadcastInstall>();
        Dm = std::make_unique<TdmPlayer>();
        Form = std::make_unique<TForm1>();
        Stages = new TMainFormStages(Form.get(), nullptr, AArgs);
        InitTagEditing(2, true);
        if (ABeforeEngine)
            ABeforeEngine();
        Broadcast->EngineReady();
    }
    bool runningStagesDone() const { return Stages->Initialized && Stages->FinishInitDone; }

    // Ends what was started, in the program's order; a no-op when nothing is open.
    void closeWindow()
    {
        if (Running) {
            if (Stages && !Stages->DeinitDone())
                Stages->SystemShutdown();
            if (Broadcast)
                Broadcast->EngineEnding();
        }
        Form.reset();
        Stages = nullptr;
        windowClosed();
        Dm.reset();
        Broadcast.reset();
        if (SettingsStarted) {
            if (TrackList)
                FinalizeTrackListUnit();
            orvanta::FinalizeSettingsUnit();
        }
        SettingsStarted = false;
        Running = false;
        orvanta::resetLangStrings();
        ExitMode = 0;
    }
    // Runs once the window is gone, before the modules it used end.
    virtual void windowClosed() {}

    // Whether the track list unit starts and ends with the settings.
    bool TrackList = false;
    QString Prog;
    QString Data;
    RecordingBoxes Boxes;
    // The program's side of the window's stages, as the program installs it.
    TWindowProgramInstall Program;
    std::unique_ptr<TBroadcastInstall> Broadcast;
    std::unique_ptr<TdmPlayer> Dm;
    std::unique_ptr<TForm1> Form;
    TMainFormStages *Stages = nullptr; // owned by the window
    int Watchdogs = 0;

private:
    bool SettingsStarted = false;
    bool Running = false;
};

} // namespace orvanta::test
