/*
 * Tests the main window procedure and start-up helpers. It covers the answer to each message and
 * whether its handler runs, which depends on whether the message comes from another process. It
 * also covers record handlers and posted messages, and the exception handler's log lines, message
 * boxes and GuardAliveReply with and without the watchdog. Hint text and the control panel heights
 * kept across maximise, restore and minimise are tested too.
 */
#include "app/events/app_exceptions.h"
#include "mainwindow/view/panel_heights.h"
#include "app/events/main_wndproc.h"
#include "app/startup/ov_init.h"
#include "audio/playback/eventlog_hook.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_wndmsg.h"
#include "player/core/player_globals.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// One row: the message, whether it comes from another process, the expected return value and
// whether the counting handler must run.
struct WndCase
{
    int Msg;
    bool FromOutside;
    qint64 Result;
    bool HandlerRuns;
};

// Messages given an action that is not opened to other processes.
constexpr int OwnMsg = 0x8000 + 0xD1;
constexpr int OtherOwnMsg = 0x8000 + 0xC9;

class MainWndProc : public ::testing::TestWithParam<WndCase>
{
};

TEST_P(MainWndProc, AnswersAndActsPerMessage)
{
    const WndCase &c = GetParam();
    // Set to 1 here because the exception tests change it and the guard query row expects 1.
    GuardAliveReply = 1;
    orvanta::TMainWndProc proc;
    int runs = 0;
    // The same counting handler is set for four messages, so runs shows whether this row's message
    // reached a handler.
    for (int msg : {orvanta::WM_ACTIVATE_INSTANCE, OwnMsg, orvanta::WM_QUERYENDSESSION, OtherOwnMsg})
        proc.SetHandler(msg, [&runs](qint64, qint64) { ++runs; });
    EXPECT_EQ(proc.WndProc(c.Msg, 0, 0, c.FromOutside), c.Result) << std::hex << c.Msg;
    EXPECT_EQ(runs, c.HandlerRuns ? 1 : 0) << std::hex << c.Msg;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MainWndProc,
    ::testing::Values(WndCase{orvanta::WM_PING, true, orvanta::PingAnswer, false},
                      WndCase{orvanta::WM_GUARD_QUERY, true, 1, false},
                      WndCase{orvanta::WM_ACTIVATE_INSTANCE, true, 0, true},
                      WndCase{orvanta::WM_ACTIVATE_INSTANCE, false, 0, true},
                      // The program's own messages are not taken from other processes.
                      WndCase{OwnMsg, true, 0, false},
                      WndCase{OwnMsg, false, 0, true},
                      WndCase{OtherOwnMsg, false, 0, true},
                      WndCase{orvanta::WM_QUERYENDSESSION, false, 1, true},
                      WndCase{0x8000 + 0x999, false, 0, false}));

TEST(MainWndProcEvents, RecordsWithDataReachOnlyHandlersOpenToOutside)
{
    orvanta::TMainWndProc proc;
    QByteArray seen;
    // Open to other processes through the last argument; the handler answers LParam + 1, so 0x80D0
    // gives 0x80D1.
    proc.SetRecordHandler(0x4A, [&](const orvanta::TWndRecord &R) { seen = R.Data; return R.LParam + 1; }, true);
    proc.SetRecordHandler(0x8099, [&](const orvanta::TWndRecord &) { seen = "inside"; return qint64(7); });
    EXPECT_EQ(proc.Dispatch(orvanta::TWndRecord{0x4A, 0, 0x80D0, "block"}, true), 0x80D1);
    EXPECT_EQ(seen, QByteArray("block"));
    // Registered without that flag, so from another process it returns 0 and the handler never
    // runs, which leaves seen as "block".
    EXPECT_EQ(proc.Dispatch(orvanta::TWndRecord{0x8099, 0, 0, {}}, true), 0);
    EXPECT_EQ(seen, QByteArray("block"));
    EXPECT_EQ(proc.Dispatch(orvanta::TWndRecord{0x8099, 0, 0, {}}, false), 7);
    // Messages without a record handler keep their window procedure.
    EXPECT_EQ(proc.Dispatch(orvanta::TWndRecord{quint32(orvanta::WM_PING), 0, 0, {}}, true), orvanta::PingAnswer);
}

TEST(MainWndProcEvents, PostedMessagesOfTheWindowGoThroughIt)
{
    QObject window;
    orvanta::TMainWndProc proc;
    proc.Attach(&window);
    qint64 seen = -1;
    proc.SetHandler(OwnMsg, [&seen](qint64 W, qint64) { seen = W; });
    orvanta::PostWndMessage(&window, OwnMsg, 7);
    // The posted message arrives only through the event loop, so pending events are processed
    // before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, 7);
}

class AppExceptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SystemIni and GuardAliveReply are process-wide, so SetUp swaps in a local ini and
        // TearDown restores both.
        FOld = SystemIni;
        SystemIni = &FIni;
        GuardAliveReply = 1;
        orvanta::setEventLogWriter([this](const QString &AMsg, TReportType, const QString &, const TPlaylistEntry *) {
            Log << AMsg;
        });
    }
    void TearDown() override
    {
        orvanta::setEventLogWriter(nullptr);
        SystemIni = FOld;
        GuardAliveReply = 1;
    }
    void raise(std::exception_ptr AError)
    {
        // Message box text goes into Boxes instead of a dialog.
        orvanta::HandleApplicationException(AError, [this](const QString &AText) { Boxes << AText; });
    }
    TSystemIni FIni;
    TSystemIni *FOld = nullptr;
    QStringList Log;
    QStringList Boxes;
};

TEST_F(AppExceptions, OutOfMemoryWithTheGuardMarksARestart)
{
    FIni.IsWatchdog = true;
    raise(std::make_exception_ptr(std::bad_alloc()));
    // Two log lines, the second announcing the restart; no box is shown and GuardAliveReply drops
    // to 0.
    ASSERT_EQ(Log.size(), 2);
    EXPECT_EQ(Log.at(1), QStringLiteral("Program will be restarted bacause of fatal error."));
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(GuardAliveReply.load(), 0);
}

TEST_F(AppExceptions, OutOfMemoryWithoutTheGuardIsOnlyReported)
{
    FIni.IsWatchdog = false;
    raise(std::make_exception_ptr(std::bad_alloc()));
    EXPECT_EQ(Log.size(), 1);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(GuardAliveReply.load(), 1);
}

TEST_F(AppExceptions, OtherErrorsGoToTheStandardBox)
{
    FIni.IsWatchdog = true;
    raise(std::make_exception_ptr(std::runtime_error("Division by zero")));
    // The exception's text is shown as is, and nothing is logged.
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Division by zero")});
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_EQ(GuardAliveReply.load(), 1);
}

TEST(AppHints, ControlCharacterBecomesABar)
{
    // The control character \x01 becomes a bar; text without one is returned unchanged.
    EXPECT_EQ(orvanta::HintText(QStringLiteral("Play\x01Starts the track")), QStringLiteral("Play|Starts the track"));
    EXPECT_EQ(orvanta::HintText(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(ControlPanelHeights, MaximiseRestoreAndMinimise)
{
    using H = orvanta::TControlPanelHeights;
    H h;
    // Not yet initialised: nothing is remembered.
    EXPECT_EQ(h.AfterSize(H::SizeMaximized, false, 120), -1);
    // -1 marks a height that is not known.
    EXPECT_EQ(h.NormalCPHeight, -1);
    // Maximised from a panel of 120: the normal height is kept; no maximised height known yet.
    EXPECT_EQ(h.AfterSize(H::SizeMaximized, true, 120), -1);
    EXPECT_EQ(h.NormalCPHeight, 120);
    // The operator makes it 200 while maximised, then restores: back to 120, 200 remembered.
    EXPECT_EQ(h.BeforeSize(H::SizeRestored, true, true, 200), 120);
    EXPECT_EQ(h.MaximizedCPHeight, 200);
    // Maximised again: 200.
    EXPECT_EQ(h.AfterSize(H::SizeMaximized, true, 120), 200);
    // Before the deferred start-up stage the restore changes nothing.
    H early;
    early.NormalCPHeight = 90;
    // Even with a normal height of 90 remembered, the restore returns -1 while the third argument
    // is false.
    EXPECT_EQ(early.BeforeSize(H::SizeRestored, true, false, 200), -1);
    // Minimising forgets both.
    EXPECT_EQ(h.AfterSize(H::SizeMinimized, true, 50), -1);
    EXPECT_EQ(h.MaximizedCPHeight, -1);
    EXPECT_EQ(h.NormalCPHeight, -1);
}

TEST(ControlPanelHeights, LeftPanelKeepsRoomAboveTheControls)
{
    // A left panel of 250 under 300 gives 224; with 225, or with the last argument true, -1 is
    // returned.
    EXPECT_EQ(orvanta::ControlPanelHeightForLeftPanel(300, 250, false), 224);
    EXPECT_EQ(orvanta::ControlPanelHeightForLeftPanel(300, 225, false), -1);
    EXPECT_EQ(orvanta::ControlPanelHeightForLeftPanel(300, 250, true), -1);
}

} // namespace
