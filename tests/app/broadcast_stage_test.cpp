// The streaming outputs follow the main window's stages: outputs stored as running start with the
// deferred stage and are gone after the shutdown (no encoder program, no listening socket, no timer).

#include "app/ui/window_program_install.h"
#include "broadcast_services_stub.h"
#include "mainwindow/ui/plmain_stages.h"
#include "loopback.h"
#include "broadcast/outputs/bo_connect.h"
#include "broadcast/outputs/bo_encoders.h"
#include "services/broadcast/broadcast_services.h"
#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_msgbox.h"
#include "mainwindow/ui/plmain.h"
#include "test_env.h"
#include "wait.h"
#include "child_process.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// The broadcasting services the player calls, reduced to the outputs (the seam the stages call through).
class OutputsOnlyServices : public BroadcastServicesStub
{
public:
    void StartEncoder(int AOutput) override { ::StartEncoder(AOutput); }
    void StopEncoder(int AOutput) override { ::StopEncoder(AOutput); }
    void ResetEncoderFeed(int AOutput) override { ::ResetEncoderFeed(AOutput); }
};

int StageFreePort()
{
    return orvanta::test::freeLoopbackPort();
}

bool Accepts(int APort)
{
    return orvanta::test::acceptsOnLoopback(APort);
}

TEST(BroadcastStages, OutputsStartWithTheProgramAndStopAtItsEnd)
{
    QApplication::setQuitOnLastWindowClosed(false);
    const QString prog = orvanta::test::makeScratchDir(QStringLiteral("broadcast_stages")) + QLatin1Char('/');
    QDir().mkpath(prog + QStringLiteral("Profile"));
    orvanta::InitSettingsUnit(prog);
    OutputsOnlyServices services;
    orvanta::SetBroadcastServices(&services);
    const int children = orvanta::test::childProcessCount();

    const int port = StageFreePort();
    PlayerIni->bEnableBroadcast = true;
    PlayerIni->KeepBroadcastStateOnRestart = true;
    TBroadcastOutput *o = PlayerIni->BOutputs->Add();
    o->bEnabled = true;
    o->sServer = QStringLiteral("[IL]:%1").arg(port);
    o->iFormat = 0; // MP3 through lame
    o->iBitrate = 64;
    {
        TWindowProgramInstall program;
        auto form = std::make_unique<TForm1>();
        auto *stages = new TMainFormStages(form.get(), nullptr, {});
        stages->StartExitWatchdogProc = [] {};
        EXPECT_FALSE(Accepts(port));
        form->show();
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return stages->FinishInitDone && Accepts(port); }, 10000));
        EXPECT_EQ(orvanta::test::childProcessCount(), children + 1); // the encoder program
        EXPECT_TRUE(form->tbBroadcastOn->isChecked());

        stages->SystemShutdown();
        ASSERT_TRUE(stages->DeinitDone());
        EXPECT_FALSE(Accepts(port));
        EXPECT_TRUE(orvanta::test::settleUntil([&] { return orvanta::test::childProcessCount() == children; }, 5000));
        EXPECT_EQ(ReconnectTimerCount(), 0);
        orvanta::BroadcastLocker lock;
        EXPECT_EQ(o->hEncoder, 0u);
        EXPECT_EQ(o->ReaderThrd, nullptr);
    }
    // The connection attempt and the feed free themselves through the event loop.
    orvanta::test::settleUntil([] { return false; }, 300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    orvanta::SetBroadcastServices(nullptr);
    orvanta::FinalizeSettingsUnit();
}

} // namespace
