#include "player/foldermon/mz_foldermon.h"

#include "test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

std::mutex gLock;
std::vector<std::pair<QString, bool>> gWatches;

void onChange(const QString &Path, bool Recurse)
{
    std::lock_guard<std::mutex> g(gLock);
    gWatches.emplace_back(Path, Recurse);
}

std::vector<std::pair<QString, bool>> calls()
{
    std::lock_guard<std::mutex> g(gLock);
    return gWatches;
}

// Waits for the calls to settle: at least AMin, and nothing new for 300 ms.
std::vector<std::pair<QString, bool>> settle(std::size_t AMin)
{
    QElapsedTimer t;
    t.start();
    std::size_t last = 0;
    qint64 since = 0;
    while (t.elapsed() < 5000) {
        const std::size_t n = calls().size();
        if (n != last) {
            last = n;
            since = t.elapsed();
        }
        if (n >= AMin && t.elapsed() - since > 300)
            break;
        QThread::msleep(10);
    }
    return calls();
}

void touch(const QString &AFile, const QByteArray &AData = "x")
{
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write(AData);
}

class FolderMonitor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> g(gLock);
        gWatches.clear();
        Dir = orvanta::test::makeScratchDir(QStringLiteral("foldermon"));
    }
    void TearDown() override { StopAllFolderMonitors(); }
    QString Dir;
};

} // namespace

// A rename calls back once with the path as passed and the sub-folder flag; writing into an existing file
// does not; a second start of the same watch leaves one watch (one call per change).
TEST_F(FolderMonitor, RenameCallsBackOnceWritingDoesNot)
{
    touch(Dir + QStringLiteral("/a.mp3"));
    StartFolderMonitor(Dir, false, &onChange);
    StartFolderMonitor(Dir, false, &onChange);
    EXPECT_EQ(FolderMonitorCount(), 1);
    QThread::msleep(100);

    touch(Dir + QStringLiteral("/a.mp3"), "more");
    EXPECT_TRUE(settle(0).empty());

    ASSERT_TRUE(QFile::rename(Dir + QStringLiteral("/a.mp3"), Dir + QStringLiteral("/b.mp3")));
    const auto got = settle(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, Dir);
    EXPECT_FALSE(got[0].second);
}

// A recursive watch sees changes in sub-folders, also in one created after the start; a plain watch does not.
TEST_F(FolderMonitor, RecursiveWatchFollowsNewSubFolders)
{
    QDir().mkpath(Dir + QStringLiteral("/sub"));
    const QString flat = orvanta::test::makeScratchDir(QStringLiteral("foldermon_flat"));
    QDir().mkpath(flat + QStringLiteral("/sub"));
    StartFolderMonitor(Dir, true, &onChange);
    StartFolderMonitor(flat, false, &onChange);
    QThread::msleep(100);

    touch(flat + QStringLiteral("/sub/x.wav"));
    touch(Dir + QStringLiteral("/sub/x.wav"));
    auto got = settle(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, Dir);
    EXPECT_TRUE(got[0].second);

    ASSERT_TRUE(QDir().mkpath(Dir + QStringLiteral("/new")));
    settle(2);
    QThread::msleep(100);
    touch(Dir + QStringLiteral("/new/y.wav"));
    got = settle(3);
    EXPECT_EQ(got.size(), 3u);
}

// Keys ignore letter case and tell the sub-folder choice apart; a missing folder's watch ends at once and
// still stops; stopping an unknown key does nothing.
TEST_F(FolderMonitor, KeysAndMissingFolders)
{
    const QString upper = Dir + QStringLiteral("/Music");
    QDir().mkpath(upper);
    StartFolderMonitor(upper, false, &onChange);
    StartFolderMonitor(Dir + QStringLiteral("/music"), false, &onChange);
    EXPECT_EQ(FolderMonitorCount(), 1);
    StartFolderMonitor(upper, true, &onChange);
    EXPECT_EQ(FolderMonitorCount(), 2);

    StartFolderMonitor(Dir + QStringLiteral("/missing"), false, &onChange);
    EXPECT_EQ(FolderMonitorCount(), 3);
    StopFolderMonitor(Dir + QStringLiteral("/missing"), false);
    EXPECT_EQ(FolderMonitorCount(), 2);
    StopFolderMonitor(Dir + QStringLiteral("/nowhere"), true);
    EXPECT_EQ(FolderMonitorCount(), 2);
    StopFolderMonitor(upper.toUpper(), true);
    EXPECT_EQ(FolderMonitorCount(), 1);
    StopAllFolderMonitors();
    EXPECT_EQ(FolderMonitorCount(), 0);
}
