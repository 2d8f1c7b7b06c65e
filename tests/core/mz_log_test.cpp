/*
 * Tests TLog, whose Log call returns at once while a writer appends the lines later, so every
 * check waits with settleUntil before reading. The second constructor argument is a size limit in
 * MB, with 0 meaning no rotation. The bool on Log adds a bracketed time stamp. The cases cover
 * per-thread order across rotation, one encoding mark per file and folding of embedded line
 * breaks. They also cover waiting out a lock held elsewhere, a bound on held-back lines, and
 * writing queued lines after destruction.
 */
#include "core/util/mz_log.h"
#include "test_files.h"

#include "test_env.h"
#include "wait.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The lines of a UTF-8 log file, its mark checked and removed.
QStringList utf8Lines(const QString &AFileName)
{
    // An empty or missing file gives no lines. Otherwise the file must start with the mark and end
    // in CRLF, and the empty piece after the last break is dropped.
    QByteArray data = readAll(AFileName);
    if (data.isEmpty())
        return {};
    EXPECT_TRUE(data.startsWith(kUtf8Bom)) << qPrintable(AFileName);
    // Searching from offset 1 catches a mark written again when the file was reopened for
    // appending.
    EXPECT_EQ(data.indexOf(kUtf8Bom, 1), -1) << "a second mark in " << qPrintable(AFileName);
    data.remove(0, kUtf8Bom.size());
    EXPECT_TRUE(data.endsWith("\r\n"));
    QStringList lines = QString::fromUtf8(data).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

TEST(Log, ConcurrentWritersLoseNothingAcrossRotation)
{
    const QString fn = orvanta::test::makeScratchDir(QStringLiteral("log")) + QStringLiteral("/sub/dir/play.log");
    constexpr int kThreads = 4;
    constexpr int kLines = 1000;
    const QString payload(300, QLatin1Char('x')); // about 1.2 MB in all: one rotation at 1 MB
    {
        // The 1 MB limit with about 1.2 MB of lines forces exactly one rotation partway through.
        TLog log(fn, 1, QStringConverter::Utf8);
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&log, &payload, t] {
                for (int i = 0; i < kLines; ++i)
                    log.Log(QStringLiteral("T%1 L%2 %3").arg(t).arg(i).arg(payload), true);
            });
        }
        for (auto &w : writers)
            w.join();
        // The writer may still be busy after the threads join. Counting line breaks in both files
        // together covers a rotation that happens while waiting.
        ASSERT_TRUE(orvanta::test::settleUntil([&] {
            return readAll(fn).count('\n') + readAll(GetPrevLogFileName(fn)).count('\n') >= kThreads * kLines;
        }, 10000));
    }
    const QString prev = GetPrevLogFileName(fn);
    EXPECT_GT(QFile(prev).size(), 1048576) << "the batch that crossed the limit went to the previous file";
    // The previous file holds the older lines, so it comes first to keep writing order.
    const QStringList lines = utf8Lines(prev) + utf8Lines(fn);
    ASSERT_EQ(lines.size(), kThreads * kLines);
    const QRegularExpression shape(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] T(\\d) L(\\d+) (x+)$"));
    // next maps each thread number to the line index it should show next, starting at 0 by default
    // insertion.
    std::map<int, int> next;
    for (const QString &line : lines) {
        const auto m = shape.match(line);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(line.left(80));
        ASSERT_EQ(m.capturedLength(3), payload.size());
        const int t = m.captured(1).toInt();
        EXPECT_EQ(m.captured(2).toInt(), next[t]++) << "lines of one thread keep their order";
    }
}

TEST(Log, LineFormatAndMarks)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("logfmt"));
    const QString fn8 = dir + QStringLiteral("/a.log");
    // The stamp keeps only whole seconds, so the lower bound is set one second back.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    {
        TLog log(fn8, 2, QStringConverter::Utf8);
        log.Log(QStringLiteral("ready"), true);
        log.Log(QStringLiteral("plain ü"), false);
    }
    // Reads wait on the file rather than assuming the block's end has written everything.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return readAll(fn8).count('\n') == 2; }, 10000));
    QStringList lines = utf8Lines(fn8);
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression stamped(QStringLiteral("^\\[(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\] ready$"));
    const auto m = stamped.match(lines[0]);
    ASSERT_TRUE(m.hasMatch()) << qPrintable(lines[0]);
    const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_GE(at, before);
    EXPECT_LE(at, QDateTime::currentDateTime());
    // Without the stamp flag the text is written bare, and ü survives as UTF-8.
    EXPECT_EQ(lines[1], QStringLiteral("plain ü"));

    // Appending to an existing file writes no second mark; a text from outside never forges a line of its
    // own, whatever line break or control character it holds.
    {
        TLog log(fn8, 2, QStringConverter::Utf8);
        log.Log(QStringLiteral("again"), false);
        // CR, LF, U+2028, U+0085 and vertical tab each become one space, so CRLF gives two, while
        // tab is kept. The forged stamp stays inside the one line.
        log.Log(QStringLiteral("a\r\n[2020-01-01 00:00:00] b\rc\nd\u2028e\u0085f\x0bg\th"), true);
    }
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return readAll(fn8).count('\n') == 4; }, 10000));
    lines = utf8Lines(fn8);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2], QStringLiteral("again"));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("] a  [2020-01-01 00:00:00] b c d e f g\th"))) << qPrintable(lines[3]);

    const QString fn16 = dir + QStringLiteral("/teaser.log");
    {
        TLog log(fn16, 5, QStringConverter::Utf16);
        log.Log(QStringLiteral("one"), false);
        log.Log(QStringLiteral("two"), false);
    }
    // The expected bytes are a two-byte mark, then each character low byte first with CRLF
    // endings. There are no stamps because both calls pass false.
    const QByteArray expected = QByteArray("\xFF\xFE", 2) + QByteArray("o\0n\0e\0\r\0\n\0t\0w\0o\0\r\0\n\0", 20);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return readAll(fn16).size() >= expected.size(); }, 10000));
    EXPECT_EQ(readAll(fn16), expected);
}

TEST(Log, RotationThreshold)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("logrot"));
    // Rotation needs a size strictly above the limit: 2097152 bytes is exactly 2 MB and stays,
    // 2097153 rotates. A limit of 0 or below never rotates.
    const struct { qint64 size; int limitMB; bool rotated; } cases[] = {
        {2097152, 2, false},
        {2097153, 2, true},
        {5000000, 0, false},
        {100, -1, false},
    };
    for (const auto &c : cases) {
        const QString fn = dir + QStringLiteral("/r.log");
        const QString prev = dir + QStringLiteral("/r_prv.log");
        QFile::remove(fn);
        QFile::remove(prev);
        {
            QFile old(prev);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older generation");
            QFile f(fn);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(c.size));
        }
        RotateLogFile(fn, c.limitMB);
        EXPECT_EQ(QFile::exists(fn), !c.rotated) << c.size << " / " << c.limitMB;
        // Rotating replaces the previous file with the current one, taking its size. Otherwise
        // that file keeps its 16 bytes of older generation.
        EXPECT_EQ(QFile(prev).size(), c.rotated ? c.size : 16) << c.size << " / " << c.limitMB;
    }
}

TEST(Log, PreviousGenerationName)
{
    // _prv goes before the file name's last suffix only. A dot in a folder name such as v1.2 is no
    // suffix, and a name without a suffix gets it at the end.
    const struct { const char *name; const char *prev; } cases[] = {
        {"Log/teaser.log", "Log/teaser_prv.log"},
        {"/data/Log/video", "/data/Log/video_prv"},
        {"/data/v1.2/relay", "/data/v1.2/relay_prv"},
        {"/data/a.b.txt", "/data/a.b_prv.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetPrevLogFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.prev));
}

// While another holder locks the file, callers go on at once and the lines wait; they are written when
// the file is free again, not dropped.
TEST(Log, LockedFileDelaysLinesWithoutBlockingOrLosingThem)
{
    const QString fn = orvanta::test::makeScratchDir(QStringLiteral("loglock")) + QStringLiteral("/l.log");
    // The exclusive flock on this separate descriptor keeps the log from writing until it is
    // released below.
    const int fd = ::open(QFile::encodeName(fn).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    TLog log(fn, 2, QStringConverter::Utf8);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        log.Log(QStringLiteral("line %1").arg(i), false);
    // A hundred calls finishing within 500 ms shows that Log does not wait on the lock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    QThread::msleep(300);
    // 300 ms later the file is still empty, so nothing got past the lock.
    EXPECT_EQ(QFile(fn).size(), 0);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return readAll(fn).count('\n') == 100; }, 10000));
    const QStringList lines = utf8Lines(fn);
    ASSERT_EQ(lines.size(), 100);
    EXPECT_EQ(lines.first(), QStringLiteral("line 0"));
    EXPECT_EQ(lines.last(), QStringLiteral("line 99"));
}

// What a file that stays unwritable holds back is bounded: the oldest lines go, and the file says so.
TEST(Log, HeldBackLinesAreBoundedWhileTheFileCannotBeWritten)
{
    const QString fn = orvanta::test::makeScratchDir(QStringLiteral("logfull")) + QStringLiteral("/f.log");
    const int fd = ::open(QFile::encodeName(fn).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    constexpr int kLines = 17000; // 17 MB, above what is held back
    const QString payload(996, QLatin1Char('y'));
    // Limit 0 keeps rotation from splitting the lines across two files.
    TLog log(fn, 0, QStringConverter::Utf8);
    for (int i = 0; i < kLines; ++i)
        log.Log(QStringLiteral("%1 %2").arg(i, 5, 10, QLatin1Char('0')).arg(payload), false);
    // Hold the lock until the writer has taken every line and failed on them at least once more.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !log.HasQueuedLines(); }, 10000));
    // The failure count is taken after the queue has emptied and then must rise. That proves the
    // writer retried while holding every line, so the bound has been applied before the lock goes.
    const int failuresWithAllLines = log.FailedWrites();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return log.FailedWrites() > failuresWithAllLines; }, 10000));
    ::flock(fd, LOCK_UN);
    ::close(fd);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return readAll(fn).contains(QStringLiteral("%1 ").arg(kLines - 1).toUtf8()); }, 10000));
    const QStringList lines = utf8Lines(fn);
    ASSERT_GT(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("bytes of log lines were lost"))) << qPrintable(lines[0]);
    EXPECT_LT(lines.size(), kLines);
    // About 16 MB of the 17 MB is kept, so at least 16000 lines plus the note survive.
    EXPECT_GE(lines.size(), 16000);
    const QString first = lines[1].left(5);
    const int firstKept = first.toInt();
    // Every kept line follows the one before with no gaps, so only the oldest lines were dropped.
    for (int i = 1; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], QStringLiteral("%1 %2").arg(firstKept + i - 1, 5, 10, QLatin1Char('0')).arg(payload));
    EXPECT_EQ(firstKept + lines.size() - 1, kLines);
}

TEST(Log, DestroyRightAfterLoggingStillWrites)
{
    const QString fn = orvanta::test::makeScratchDir(QStringLiteral("logend")) + QStringLiteral("/e.log");
    {
        // All 500 stamped lines must arrive even though the log is destroyed right after the last
        // call.
        TLog log(fn, 0, QStringConverter::Utf8);
        for (int i = 0; i < 500; ++i)
            log.Log(QStringLiteral("last words %1").arg(i), true);
    }
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return readAll(fn).count('\n') == 500; }, 10000));
    EXPECT_EQ(utf8Lines(fn).size(), 500);
}

} // namespace
