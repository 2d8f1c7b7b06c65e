/*
 * Tests for running work on the main thread and for stopping worker threads. RunInMainThread
 * blocks a worker until the main thread runs the callable, then returns its result or rethrows its
 * exception in the worker; on the main thread it calls directly. QueueInMainThread posts without
 * waiting, StopThread and FreeThreadInBackground refuse the wait of a worker blocked on the main
 * thread, and report lines and message boxes go to the main thread. The queued work runs while
 * settleUntil waits on the main thread.
 */
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_utils_thread.h"
#include "core/util/mz_notice.h"
#include "wait.h"
#include "recording_boxes.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(MainThread, WorkerCallsRunOnTheMainThreadWithResultsAndExceptions)
{
    EXPECT_TRUE(orvanta::IsMainThread());
    QThread *const mainThread = QThread::currentThread();
    std::atomic<bool> finished{false};
    QThread *ranOn = nullptr;
    int value = 0;
    QString error;
    bool methodRan = false;
    // A local type gives RunMethodInMainThread a member function to call. Mark records whether it
    // ran on the application's thread.
    struct TTarget
    {
        bool *Flag;
        void Mark() { *Flag = QThread::currentThread() == QCoreApplication::instance()->thread(); }
    } target{&methodRan};

    std::thread worker([&] {
        EXPECT_FALSE(orvanta::IsMainThread());
        value = RunInMainThread([&] {
            ranOn = QThread::currentThread();
            return 42;
        });
        try {
            // The exception thrown on the main thread is carried back and rethrown in the worker,
            // with its what() text intact.
            RunInMainThread([] { throw std::runtime_error("refused on main"); });
        } catch (const std::runtime_error &e) {
            error = QString::fromUtf8(e.what());
        }
        RunMethodInMainThread(&target, &TTarget::Mark);
        finished = true;
    });
    // The worker blocks in each call until the main thread serves it here. Calling join before
    // this would leave both threads waiting on each other.
    orvanta::test::settleUntil([&] { return finished.load(); }, 10000);
    worker.join();
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(error, QStringLiteral("refused on main"));
    EXPECT_TRUE(methodRan);

    // On the main thread the call is direct, exceptions included.
    int direct = 0;
    RunInMainThread([&] { direct = 1; });
    EXPECT_EQ(direct, 1);
    // On the main thread there is no hop, so the exception leaves RunInMainThread directly.
    EXPECT_THROW(RunInMainThread([]() -> int { throw std::logic_error("x"); }), std::logic_error);
}

TEST(MainThread, QueuedProceduresRunInOrderOnTheMainThread)
{
    std::vector<int> order;
    std::atomic<bool> queued{false};
    bool allOnMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            // Capturing i by value gives each closure its own index. order and allOnMain are
            // touched only when the closures run on the main thread.
            QueueInMainThread([&, i] {
                allOnMain = allOnMain && orvanta::IsMainThread();
                order.push_back(i);
            });
        }
        queued = true;
    });
    worker.join();
    // The worker has finished posting, but the main thread has not processed events yet, so
    // nothing has run.
    EXPECT_TRUE(order.empty()) << "queued, not run on the worker";
    orvanta::test::settleUntil([&] { return order.size() == 200; }, 10000);
    ASSERT_EQ(order.size(), 200u);
    // All 200 posts from one worker must run in the order they were queued.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(order[size_t(i)], i);
    EXPECT_TRUE(allOnMain);
}

// A worker that keeps asking the main thread for work, stopped by a main thread that does not serve its
// queue: the worker's wait is refused, so neither waits for the other.
class TAskingWorker : public QThread
{
public:
    // Served counts calls the main thread ran, and Refused records an aborted wait. Destroyed, if
    // set, lets a test see when a background free deletes the object.
    std::atomic<bool> Refused{false};
    std::atomic<int> Served{0};
    std::atomic<bool> *Destroyed = nullptr;
    ~TAskingWorker() override
    {
        if (Destroyed)
            *Destroyed = true;
    }

protected:
    void run() override
    {
        try {
            // Between calls the loop checks for interruption, so a stop request ends it. The
            // refused call then throws out of RunInMainThread.
            while (!isInterruptionRequested())
                RunInMainThread([this] { ++Served; });
            RunInMainThread([this] { ++Served; }); // a stopping thread may not wait any more
        } catch (const orvanta::EMainThreadCallAborted &) {
            Refused = true;
        }
    }
};

TEST(MainThread, StoppingAWorkerThatWaitsForTheMainThreadDoesNotDeadlock)
{
    TAskingWorker worker;
    worker.start();
    orvanta::test::settleUntil([&] { return worker.Served >= 3; }, 10000);
    ASSERT_GE(worker.Served, 3);
    // While the main thread sleeps, it cannot serve the worker, so the worker is blocked inside
    // RunInMainThread when StopThread is called.
    QThread::msleep(50); // the worker now waits for the main thread, which is busy here
    const auto start = std::chrono::steady_clock::now();
    // Finishing well under 2 s of the 5000 ms timeout shows that the blocked call was aborted, not
    // waited out.
    EXPECT_TRUE(orvanta::StopThread(&worker, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(worker.Refused);
    const int served = worker.Served;
    // Events processed after the stop must not run the refused call late.
    QCoreApplication::processEvents();
    EXPECT_EQ(worker.Served, served) << "a refused call never runs later";

    // The same through the background terminator.
    std::atomic<bool> destroyed{false};
    auto other = std::make_unique<TAskingWorker>();
    other->Destroyed = &destroyed;
    other->start();
    orvanta::test::settleUntil([&] { return other->Served >= 1; }, 10000);
    QThread::msleep(50);
    // FreeThreadInBackground takes ownership. A true result with destroyed set means the worker
    // was stopped and deleted within the timeout.
    EXPECT_TRUE(FreeThreadInBackground(std::move(other), 5000));
    EXPECT_TRUE(destroyed);
}

// run ignores interruption and sleeps 3 s, so no stop can succeed within 300 ms. The destructor
// dereferences Destroyed unconditionally, so it must be set before start.
class TStubbornThread : public QThread
{
public:
    std::atomic<bool> *Destroyed = nullptr;
    ~TStubbornThread() override { *Destroyed = true; }

protected:
    void run() override { QThread::msleep(3000); }
};

TEST(MainThread, FreeThreadInBackgroundReturnsAtItsTimeoutAndFreesLater)
{
    // A null thread counts as freed.
    EXPECT_TRUE(FreeThreadInBackground(nullptr, 1000));

    std::atomic<bool> destroyed{false};
    auto thread = std::make_unique<TStubbornThread>();
    thread->Destroyed = &destroyed;
    thread->start();
    const auto start = std::chrono::steady_clock::now();
    // The call gives up after its 300 ms timeout and returns false. The 290 ms lower bound allows
    // for timer slack, and the 2500 ms upper bound shows it did not wait for the 3 s run. The
    // object stays alive until run ends and is deleted later, which the loop below waits up to 5 s
    // to see.
    EXPECT_FALSE(FreeThreadInBackground(std::move(thread), 300));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 290ms);
    EXPECT_LT(waited, 2500ms);
    EXPECT_FALSE(destroyed);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!destroyed && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(10);
    EXPECT_TRUE(destroyed);
}

// TReportWindow receives report notices as events through TNoticeHandlers and keeps each text and
// kind. event tries the handlers first and falls back to QObject::event for anything they don't
// take.
class TReportWindow : public QObject
{
public:
    TReportWindow()
    {
        FHandlers.On<orvanta::TReportNotice>([this](const orvanta::TReportNotice &n) {
            Lines << n.Text;
            Kinds << n.Kind;
        });
    }
    QStringList Lines;
    QList<qintptr> Kinds;
    bool event(QEvent *e) override { return FHandlers.Dispatch(e) || QObject::event(e); }

private:
    orvanta::TNoticeHandlers FHandlers;
};

TEST(Report, LinesReachTheReportWindowJoinedFromAnyThread)
{
    // Without a report window, the call throws. The inner catch checks the message and rethrows it
    // so EXPECT_THROW still sees the exception.
    EXPECT_THROW(
        {
            try {
                ReportPlaybackText(QStringLiteral("nowhere"));
            } catch (const std::runtime_error &e) {
                EXPECT_STREQ(e.what(), "Report window handle is not valid.");
                throw;
            }
        },
        std::runtime_error);

    TReportWindow wnd;
    SetReportWindow(&wnd);
    // CR and LF are removed, not replaced, so "first\r\nsecond" becomes "firstsecond". On the main
    // thread the line arrives before the call returns.
    ReportPlayback(QStringLiteral("first\r\nsecond"), 2);
    ASSERT_EQ(wnd.Lines.size(), 1) << "handled before returning on the main thread";
    EXPECT_EQ(wnd.Lines[0], QStringLiteral("firstsecond"));
    EXPECT_EQ(wnd.Kinds[0], 2);

    // From a worker the line is queued: after join the count is still 1, and the line arrives only
    // while the main thread settles. ReportPlaybackText sends kind 0.
    std::thread([] { ReportPlaybackText(QStringLiteral("from\na worker")); }).join();
    EXPECT_EQ(wnd.Lines.size(), 1);
    orvanta::test::settleUntil([&] { return wnd.Lines.size() == 2; }, 10000);
    ASSERT_EQ(wnd.Lines.size(), 2);
    EXPECT_EQ(wnd.Lines[1], QStringLiteral("froma worker"));
    EXPECT_EQ(wnd.Kinds[1], 0);
    // Clearing the window keeps later reports from reaching this local object after it is
    // destroyed.
    SetReportWindow(nullptr);
}

TEST(Report, MessageBoxAnswersOnTheMainThreadAndQueuesFromWorkers)
{
    // The recorder answers IDNO, as the first check expects, and records each box's caption, text
    // and flags.
    orvanta::test::RecordingBoxes boxes{orvanta::IDNO};
    EXPECT_EQ(MyMessageBox(QStringLiteral("Delete?"), QStringLiteral("Q"), orvanta::MB_YESNO), orvanta::IDNO);
    int fromWorker = 0;
    // From a worker the error box does not wait for an answer. It returns -1 at once, and the box
    // is shown later on the main thread.
    std::thread([&] { fromWorker = ShowErrorBox(QStringLiteral("Disk full")); }).join();
    EXPECT_EQ(fromWorker, -1);
    EXPECT_EQ(boxes.Shown.size(), 1);
    orvanta::test::settleUntil([&] { return boxes.Shown.size() == 2; }, 10000);
    ASSERT_EQ(boxes.Shown.size(), 2);
    EXPECT_EQ(boxes.Captions[1], QStringLiteral("Error"));
    EXPECT_EQ(boxes.Texts[1], QStringLiteral("Disk full"));
    EXPECT_EQ(boxes.Flags[1], 16);
}

} // namespace
