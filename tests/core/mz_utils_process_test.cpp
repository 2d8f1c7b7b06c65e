/*
 * Tests for starting external programs, moving files to the trash and the exit watchdog.
 * StartProgram hands back an optional process handle for waiting, killing and reading the exit
 * code, and it reports failure as an error text that is empty on success. StartProgramThrd starts
 * a program without waiting, and SplitCommandLine breaks a command line into words. Each test
 * works in its own scratch directory, and the watchdog test runs its body in a child process.
 */
#include "core/util/mz_utils_process.h"

#include "test_env.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// The arguments hold blanks, quotes, backslashes, an empty string, shell metacharacters, a tab and
// newline, and non-ASCII letters. The test passes only if each one reaches the child as a single,
// unaltered argv entry.
TEST(StartProgram, ArgumentsArriveUnchanged)
{
    const QString out = orvanta::test::makeScratchDir(QStringLiteral("args")) + QStringLiteral("/argv.bin");
    const QStringList args = {
        QStringLiteral("two words"),     QStringLiteral("say \"hi\" twice"), QStringLiteral("it's"),
        QStringLiteral("back\\slash\\"), QString(),                          QStringLiteral("$HOME;rm -rf ~ `id`"),
        QStringLiteral("tab\tnew\nline"), QStringLiteral("*.mp3 ünï"),
    };
    // The child writes each argument it received, NUL-terminated.
    const QString script = QStringLiteral("out=$1; shift; for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out\"");
    std::unique_ptr<orvanta::TProcessHandle> process;
    // With "sh -c script", the next word ("sh") becomes $0, so out is $1 and the test arguments
    // follow it. The script shifts $1 away before looping over "$@".
    ASSERT_EQ(StartProgram(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), out} + args,
                           &process),
              QString());
    ASSERT_TRUE(process);
    ASSERT_TRUE(process->Wait(10000));
    EXPECT_EQ(process->ExitCode(), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every argument ends with a NUL, so splitting on NUL leaves one extra empty item at the end,
    // which the next line drops. The empty argument still gives an empty item in the middle, and
    // that item compares equal to QString().
    QStringList received = QString::fromLocal8Bit(f.readAll()).split(QChar(0));
    received.removeLast();
    EXPECT_EQ(received, args);
}

TEST(StartProgram, FailuresAndBlankCommands)
{
    std::unique_ptr<orvanta::TProcessHandle> process;
    // A command that is only blanks counts as nothing to start. It gives an empty error text and
    // no handle, not a failure.
    EXPECT_EQ(StartProgram(QStringLiteral("  "), {QStringLiteral("x")}, &process), QString());
    EXPECT_FALSE(process);
    EXPECT_EQ(StartProgram(QStringLiteral("orvanta-no-such-program"), {}, &process), qt_error_string(ENOENT));
    EXPECT_FALSE(process);
    // The overload without a handle pointer reports a missing program the same way.
    EXPECT_EQ(StartProgram(QStringLiteral("/nonexistent/dir/prog"), {}), qt_error_string(ENOENT));

    ASSERT_EQ(StartProgram(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, &process), QString());
    ASSERT_TRUE(process->Wait(10000));
    EXPECT_EQ(process->ExitCode(), 3);

    // Wait(50) returns false while the program still runs. After Kill, the test expects an exit
    // code of -1 rather than a normal one.
    ASSERT_EQ(StartProgram(QStringLiteral("sleep"), {QStringLiteral("30")}, &process), QString());
    EXPECT_FALSE(process->Wait(50));
    EXPECT_TRUE(process->Kill());
    ASSERT_TRUE(process->Wait(10000));
    EXPECT_EQ(process->ExitCode(), -1);
}

TEST(StartProgram, FromAThreadWithoutWaiting)
{
    const QString marker = orvanta::test::makeScratchDir(QStringLiteral("thrd")) + QStringLiteral("/started");
    // StartProgramThrd returns nothing, so success shows only as the marker file appearing within
    // 10 s.
    StartProgramThrd(QStringLiteral("touch"), {marker});
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return QFile::exists(marker); }, 10000));
}

TEST(StartProgram, CommandLinesSplitByQuotesOnly)
{
    // Quotes group words and are dropped, while '=' and ';' stay inside plain words.
    EXPECT_EQ(orvanta::SplitCommandLine(QStringLiteral("\"/opt/My Tools/gen\" -p=3 \"a b\" x;y")),
              (QStringList{QStringLiteral("/opt/My Tools/gen"), QStringLiteral("-p=3"), QStringLiteral("a b"),
                           QStringLiteral("x;y")}));
    EXPECT_TRUE(orvanta::SplitCommandLine(QStringLiteral("   ")).isEmpty());
}

TEST(RecycleBin, FileGoesToTheTrash)
{
    const QString fn = orvanta::test::makeScratchDir(QStringLiteral("trash")) + QStringLiteral("/old track.mp3");
    {
        QFile f(fn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    // A result of 0 means success. The trash may rename the file, so the check only matches the
    // start of its name; a second call on the file that is now gone must fail.
    EXPECT_EQ(DeleteFileToRecycleBin(fn), 0);
    EXPECT_FALSE(QFile::exists(fn));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
    EXPECT_FALSE(QDir(trash).entryList({QStringLiteral("old track*")}, QDir::Files).isEmpty());
    EXPECT_NE(DeleteFileToRecycleBin(fn), 0);
}

// A shutdown that hangs is cut off with a failure code and leaves a line in the given log.
TEST(ExitWatchdogDeathTest, HungShutdownEndsWithFailureAndIsLogged)
{
    // The threadsafe style runs this test body again in a fresh child process, so anything the
    // child needs must reach it from outside, here through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs this body again: it takes the log's name from the parent.
    QString log = qEnvironmentVariable("ORVANTA_TEST_WATCHDOG_LOG");
    // Only the parent finds the variable empty; it picks the log path and exports it so the child
    // writes to the same file.
    if (log.isEmpty()) {
        log = orvanta::test::makeScratchDir(QStringLiteral("watchdog")) + QStringLiteral("/shutdown.log");
        qputenv("ORVANTA_TEST_WATCHDOG_LOG", QFile::encodeName(log));
    }
    // The child arms a 300 ms watchdog and never returns, so only the watchdog can end it, with
    // the given code and stderr text.
    EXPECT_EXIT(
        {
            StartExitWatchdog(300, log);
            for (;;)
                QThread::sleep(1);
        },
        ::testing::ExitedWithCode(orvanta::ExitCodeShutdownHung), "Shutdown hung for 300 ms");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Shutdown hung for 300 ms; ending the process with exit code 70."));
    // Clearing the variable lets a later run in this process pick a new log instead of reusing
    // this one.
    qunsetenv("ORVANTA_TEST_WATCHDOG_LOG");
}

} // namespace
