// The database thread's work for quiet moments: after a quiet spell and never before it, in turns with
// work that keeps coming, and without spinning while it cannot run.
#include "library/db/db_thread.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;

namespace {

// What ran on the thread, in order ("w": queued work, "i": the idle task), and when the idle task ran.
struct TIdleLog
{
    QMutex Lock;
    QStringList Events;
    QList<qint64> IdleAt;
    QElapsedTimer Clock;

    void Add(const QString &AEvent)
    {
        QMutexLocker l(&Lock);
        Events << AEvent;
        if (AEvent == QLatin1String("i"))
            IdleAt << Clock.elapsed();
    }
    QStringList Snapshot()
    {
        QMutexLocker l(&Lock);
        return Events;
    }
};

} // namespace

TEST(DbThreadIdle, RunsAfterAQuietSpellAndNeverBefore)
{
    TDbThread thread(QStringLiteral("DbIdleQuiet"));
    TIdleLog log;
    log.Clock.start();
    thread.SetIdleTask([&] { log.Add(QStringLiteral("i")); return TIdleResult::Done; }, 200ms, 60s);
    QThread::msleep(300);
    EXPECT_TRUE(log.Snapshot().isEmpty()) << "nothing to do before any work";
    const qint64 workAt = log.Clock.elapsed();
    thread.Call([&] { log.Add(QStringLiteral("w")); });
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return log.Snapshot().size() == 2; }, 10000));
    EXPECT_GE(log.IdleAt.first() - workAt, 200);
    QThread::msleep(400);
    EXPECT_EQ(log.Snapshot(), (QStringList{"w", "i"})) << "done: not again without new work";
}

TEST(DbThreadIdle, TakesTurnsWithWorkThatKeepsComing)
{
    TDbThread thread(QStringLiteral("DbIdleBusy"));
    TIdleLog log;
    log.Clock.start();
    std::atomic<int> left{3};
    // Never quiet for 60 s: only the longest delay lets it run, then it drains in turns with the work.
    thread.SetIdleTask(
        [&] {
            log.Add(QStringLiteral("i"));
            return --left > 0 ? TIdleResult::More : TIdleResult::Done;
        },
        60s, 100ms);
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 1500 && left > 0)
        thread.Call([&] {
            log.Add(QStringLiteral("w"));
            QThread::msleep(2);
        });
    const QStringList events = log.Snapshot();
    ASSERT_EQ(events.count(QStringLiteral("i")), 3) << events.join(QString()).toStdString();
    const qsizetype first = events.indexOf(QStringLiteral("i"));
    EXPECT_GT(first, 0);
    // Draining: at most one queued task between two runs of the idle task.
    const QString drained = events.mid(first, events.lastIndexOf(QStringLiteral("i")) - first + 1).join(QString());
    EXPECT_FALSE(drained.contains(QLatin1String("ww"))) << events.join(QString()).toStdString();
}

TEST(DbThreadIdle, ATaskThatCannotRunWaitsForTheNextQuietSpell)
{
    TDbThread thread(QStringLiteral("DbIdleLater"));
    std::atomic<int> tries{0};
    thread.SetIdleTask([&] { ++tries; return TIdleResult::Later; }, 100ms, 60s);
    thread.Call([] {});
    QThread::msleep(650);
    EXPECT_GE(tries.load(), 1);
    EXPECT_LE(tries.load(), 7) << "no spinning";
}
